// main.cpp - dunvik: the argument check and the fixed map.
#include "dunvik.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    (void)argv;
    if (argc != 2) {
        std::printf("No argument");
        return 1;
    }
    auto* map = static_cast<t_map*>(std::calloc(1, sizeof(t_map)));
    auto* rows = static_cast<const char**>(std::calloc(5, sizeof(const char*)));
    if (!map || !rows) {
        std::free(map);
        std::free(rows);
        return 3;
    }
    rows[0] = "11111";
    rows[1] = "10001";
    rows[2] = "10S01";
    rows[3] = "10101";
    rows[4] = "11111";
    map->map = rows;
    map->size_x = 5;
    map->size_y = 5;
    // The records live as long as the process: nothing is freed on the way out.
    return start_game(map) ? 3 : 0;
}
