// raycasting.cpp - the drawing step; for now it only says that it ran.
#include "game.h"

#include <unistd.h>

int raycasting(t_game* game)
{
    (void)game;
    // Unbuffered, so each line is out the moment its key event is handled; a failed write has
    // nowhere to be reported.
    const ssize_t written = write(1, "raycasting...\n", 14);
    (void)written;
    return 0;
}
