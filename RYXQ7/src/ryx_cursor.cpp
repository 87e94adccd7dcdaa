// ryx_cursor.cpp - cursor shapes (standard or from a texture) and the cursor mode. GLFW owns
// every cursor and frees them all when it ends.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

static_assert(RYX_ARROW_CURSOR == GLFW_ARROW_CURSOR && RYX_IBEAM_CURSOR == GLFW_IBEAM_CURSOR &&
              RYX_CROSSHAIR_CURSOR == GLFW_CROSSHAIR_CURSOR &&
              RYX_HAND_CURSOR == GLFW_HAND_CURSOR && RYX_HRESIZE_CURSOR == GLFW_HRESIZE_CURSOR &&
              RYX_VRESIZE_CURSOR == GLFW_VRESIZE_CURSOR);
static_assert(RYX_CURSOR_NORMAL == GLFW_CURSOR_NORMAL && RYX_CURSOR_HIDDEN == GLFW_CURSOR_HIDDEN &&
              RYX_CURSOR_DISABLED == GLFW_CURSOR_DISABLED);

// GLFW gives no reason for a missing cursor; the nearest of our numbers is "out of memory".
static ryx_cursor_t* ryx_checked_cursor(GLFWcursor* cursor)
{
    if (!cursor)
        ryx_error(RYX_ENOMEM);
    return reinterpret_cast<ryx_cursor_t*>(cursor);
}

ryx_cursor_t* ryx_create_std_cursor(cursor_shape_t ctype)
{
    return ryx_checked_cursor(glfwCreateStandardCursor(ctype));
}

ryx_cursor_t* ryx_create_cursor(const ryx_texture_t* texture)
{
    // GLFW copies the pixels, so the texture may be deleted right after.
    const GLFWimage image = {static_cast<int>(texture->width), static_cast<int>(texture->height),
                             texture->pixels};
    return ryx_checked_cursor(glfwCreateCursor(&image, 0, 0));
}

void ryx_set_cursor(ryx_t* ryx, ryx_cursor_t* cursor)
{
    glfwSetCursor(ryx_glfw_window(ryx), reinterpret_cast<GLFWcursor*>(cursor));
}

void ryx_set_cursor_mode(ryx_t* ryx, cursor_mode_t mode)
{
    glfwSetInputMode(ryx_glfw_window(ryx), GLFW_CURSOR, mode);
}
