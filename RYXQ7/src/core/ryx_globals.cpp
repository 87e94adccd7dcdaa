// ryx_globals.cpp - every mutable process global of the library, defined in one place. The
// internal header lists them; adding one is a design change, not a convenience. The web-only
// ones are defined in ryx_platform_web.cpp, the only unit of a page's build that uses them.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

ryx_errno_t ryx_errno = RYX_OK;
int32_t ryx_settings[6] = {0, 0, 0, 1, 0, 0};
bool ryx_sort_queue = false;

// Tests re-point these at broken texts to see the failure paths; the texts themselves are const.
const char* ryx_vert_shader = ryx_builtin_vert_shader;
const char* ryx_frag_shader = ryx_builtin_frag_shader;

uint64_t ryx_pixel_limit = RYX_PIXEL_LIMIT_DEFAULT;

char ryx_init_reason[RYX_INIT_REASON];
void (*ryx_init_chained)(int code, const char* description) = nullptr;

ryx_clock_t ryx_clock = {0, 0, 0};
