// manage.cpp - the game's key hook.
#include "game.h"

void manage(ryx_key_data_t keydata, void* param)
{
    auto* game = static_cast<t_game*>(param);
    if (manage_keys(keydata, game))
        raycasting(game);
}
