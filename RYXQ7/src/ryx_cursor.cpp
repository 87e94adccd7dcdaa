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

#ifdef __EMSCRIPTEN__
// Emscripten's GLFW makes no cursors (it returns none), so a page sets the canvas's CSS cursor
// itself. A cursor there is a number, not a block: nothing to free at teardown.
static int ryx_web_cursor;
static int ryx_web_hidden;

static ryx_cursor_t* ryx_web_checked_cursor(int cursor)
{
    if (!cursor)
        ryx_error(RYX_ENOMEM);
    return reinterpret_cast<ryx_cursor_t*>(static_cast<uintptr_t>(cursor));
}
#endif

ryx_cursor_t* ryx_create_std_cursor(cursor_shape_t ctype)
{
#ifdef __EMSCRIPTEN__
    return ryx_web_checked_cursor(ryx_web_std_cursor(ctype));
#endif
    return ryx_checked_cursor(glfwCreateStandardCursor(ctype));
}

ryx_cursor_t* ryx_create_cursor(const ryx_texture_t* texture)
{
#ifdef __EMSCRIPTEN__
    return ryx_web_checked_cursor(ryx_web_image_cursor(
        texture->pixels, static_cast<int>(texture->width), static_cast<int>(texture->height)));
#endif
    // GLFW copies the pixels, so the texture may be deleted right after.
    const GLFWimage image = {static_cast<int>(texture->width), static_cast<int>(texture->height),
                             texture->pixels};
    return ryx_checked_cursor(glfwCreateCursor(&image, 0, 0));
}

void ryx_set_cursor(ryx_t* ryx, ryx_cursor_t* cursor)
{
#ifdef __EMSCRIPTEN__
    ryx_web_cursor = static_cast<int>(reinterpret_cast<uintptr_t>(cursor));
    ryx_web_set_cursor(ryx_web_cursor, ryx_web_hidden);
    return;
#endif
    glfwSetCursor(ryx_glfw_window(ryx), reinterpret_cast<GLFWcursor*>(cursor));
}

void ryx_set_cursor_mode(ryx_t* ryx, cursor_mode_t mode)
{
#ifdef __EMSCRIPTEN__
    // The port hides no cursor (it prints that it cannot); pointer lock, for disabled, it does.
    ryx_web_hidden = mode != RYX_CURSOR_NORMAL;
    ryx_web_set_cursor(ryx_web_cursor, ryx_web_hidden);
    if (mode == RYX_CURSOR_HIDDEN)
        return;
#endif
    glfwSetInputMode(ryx_glfw_window(ryx), GLFW_CURSOR, mode);
}
