// game.cpp - setting the game up and running it.
#include "game.h"
#include "../dunvik.h"

#include <cstdio>
#include <cstdlib>

int start_game(t_map* map)
{
    (void)map;
    auto* game = static_cast<t_game*>(std::calloc(1, sizeof(t_game)));
    auto* ply = static_cast<t_ply*>(std::calloc(1, sizeof(t_ply)));
    if (!game || !ply) {
        std::free(game);
        std::free(ply);
        return 1;
    }
    // The centre of the map's 'S' cell.
    ply->pos_x = 2.5;
    ply->pos_y = 2.5;
    game->ply = ply;
    game->ryx = ryx_init(1920, 1080, "brel omai", true);
    if (!game->ryx) {
        // The one failure a player can act on (no display, no GL 3.3): say which it was.
        std::fprintf(stderr, "dunvik: %s: %s\n", ryx_strerror(ryx_errno), ryx_init_error());
        return 1;
    }
    game->window = ryx_new_image(game->ryx, 128, 128);
    if (!game->window || ryx_image_to_window(game->ryx, game->window, 0, 0) == -1) {
        // The loop never runs, so asking the window to close would release nothing.
        ryx_terminate(game->ryx);
        return 1;
    }
    ryx_key_hook(game->ryx, manage, game);
    ryx_loop(game->ryx);
    ryx_terminate(game->ryx);
    return 0;
}
