// ryx_download.cpp - what goes to the player: a file the program saved, offered for keeping.
#include "RYXQ7/RYXQ7.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <cstdio>

bool ryx_offer_download(ryx_t* ryx, const char* path, const char* name)
{
    // Checked here, the same way on every system, so that a wrong path fails on the desktop
    // too and not only once the program runs in a page.
    bool not_regular = false;
    FILE* file = ryx_fopen_regular(path, &not_regular);
    if (!file)
        return ryx_error(RYX_EOPEN);
    std::fclose(file);
    if (!name) {
        // Both separators: a Windows path may use either.
        name = path;
        for (const char* c = path; *c; ++c)
            if (*c == '/' || *c == '\\')
                name = c + 1;
    }
    if (!ryx_platform_offer_download(ryx, path, name))
        return ryx_error(RYX_EOPEN);
    return true;
}
