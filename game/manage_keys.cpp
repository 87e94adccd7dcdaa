// manage_keys.cpp - what each key does to the player.
#include "game.h"

// Every event moves, press, repeat and release alike: only the key is looked at.
int manage_keys(ryx_key_data_t keys, t_game* game)
{
    int is_moving = 0;

    if (keys.key == RYX_KEY_ESCAPE)
        ryx_close_window(game->ryx);
    else if (keys.key == RYX_KEY_W)
        is_moving = movement(&game->ply->pos_y, -0.1);
    else if (keys.key == RYX_KEY_S)
        is_moving = movement(&game->ply->pos_y, 0.1);
    else if (keys.key == RYX_KEY_D)
        is_moving = movement(&game->ply->pos_x, 0.1);
    else if (keys.key == RYX_KEY_A)
        is_moving = movement(&game->ply->pos_x, -0.1);
    return is_moving;
}

int movement(double* to_add, double add)
{
    *to_add += add;
    return 1;
}
