// dunvik.h - the map record and the entry point of the game.
#ifndef DUNVIK_H
#define DUNVIK_H

#include "RYXQ7/RYXQ7.h"

#include <cstddef>
#include <cstdint>

typedef struct s_map {
    const char** map; // size_y rows, top to bottom; no terminating entry
    size_t size_x;
    size_t size_y;
    void* img[4];
    int64_t color_bot;
    int64_t color_top;
} t_map;

// 0 after a normal run, 1 when the window, the image or its placement could not be set up.
int start_game(t_map* map);

#endif
