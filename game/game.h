// game.h - the player, the game record and the key handling of the game.
#ifndef GAME_H
#define GAME_H

#include "RYXQ7/RYXQ7.h"

typedef struct s_player {
    double pos_x;
    double pos_y;
} t_ply;

typedef struct s_game {
    ryx_t* ryx;
    ryx_image_t* window;
    t_ply* ply;
} t_game;

// The key hook; param is the game record.
void manage(ryx_key_data_t keydata, void* param);
// 1 when the event moved the player, else 0.
int manage_keys(ryx_key_data_t keys, t_game* game);
int movement(double* to_add, double add);
int raycasting(t_game* game);

#endif
