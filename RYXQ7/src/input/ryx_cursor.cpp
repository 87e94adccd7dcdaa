// ryx_cursor.cpp - cursor shapes (standard or from a texture) and the cursor mode.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

static_assert(RYX_ARROW_CURSOR == GLFW_ARROW_CURSOR && RYX_IBEAM_CURSOR == GLFW_IBEAM_CURSOR &&
              RYX_CROSSHAIR_CURSOR == GLFW_CROSSHAIR_CURSOR &&
              RYX_HAND_CURSOR == GLFW_HAND_CURSOR && RYX_HRESIZE_CURSOR == GLFW_HRESIZE_CURSOR &&
              RYX_VRESIZE_CURSOR == GLFW_VRESIZE_CURSOR);
static_assert(RYX_CURSOR_NORMAL == GLFW_CURSOR_NORMAL && RYX_CURSOR_HIDDEN == GLFW_CURSOR_HIDDEN &&
              RYX_CURSOR_DISABLED == GLFW_CURSOR_DISABLED);

// How a cursor is made and shown differs between a desktop and a page (ryx_platform_*.cpp).

ryx_cursor_t* ryx_create_std_cursor(cursor_shape_t ctype)
{
    return ryx_platform_std_cursor(ctype);
}

ryx_cursor_t* ryx_create_cursor(const ryx_texture_t* texture)
{
    return ryx_platform_image_cursor(texture);
}

void ryx_set_cursor(ryx_t* ryx, ryx_cursor_t* cursor)
{
    ryx_platform_set_cursor(ryx, cursor);
}

void ryx_set_cursor_mode(ryx_t* ryx, cursor_mode_t mode)
{
    ryx_platform_set_cursor_mode(ryx, mode);
}
