// ryx_mouse.cpp - button state and the cursor position. Like the keyboard, the queries read GLFW,
// except during a replay; mouse events reach the hooks through ryx_input.cpp.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "frame/ryx_frame.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

static_assert(RYX_MOUSE_BUTTON_LEFT == GLFW_MOUSE_BUTTON_LEFT &&
              RYX_MOUSE_BUTTON_RIGHT == GLFW_MOUSE_BUTTON_RIGHT &&
              RYX_MOUSE_BUTTON_MIDDLE == GLFW_MOUSE_BUTTON_MIDDLE &&
              RYX_MOUSE_BUTTON_4 == GLFW_MOUSE_BUTTON_4 &&
              RYX_MOUSE_BUTTON_5 == GLFW_MOUSE_BUTTON_5 &&
              RYX_MOUSE_BUTTON_6 == GLFW_MOUSE_BUTTON_6 &&
              RYX_MOUSE_BUTTON_7 == GLFW_MOUSE_BUTTON_7 &&
              RYX_MOUSE_BUTTON_8 == GLFW_MOUSE_BUTTON_8);

// Truncation toward zero: -0.5 is 0 and -3.9 is -3, not the floor. Disabled mode leaves the
// position unbounded, and a double past int32 has no defined conversion, so those saturate.
static int32_t ryx_truncate(double pos)
{
    return static_cast<int32_t>(
        std::clamp(pos, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// --- Public functions ---

bool ryx_is_mouse_down(ryx_t* ryx, mouse_button_t key)
{
    bool down = false;
    if (ryx_replayed_button(ryx, key, &down))
        return down;
    return glfwGetMouseButton(ryx_glfw_window(ryx), key) == GLFW_PRESS;
}

void ryx_set_mouse_pos(ryx_t* ryx, int32_t x, int32_t y)
{
    double xpos = x;
    double ypos = y;
    // The middle of the logical pixel: its corner could round into the one before it.
    if (ryx_ctx(ryx)->logical.width) {
        xpos += 0.5;
        ypos += 0.5;
        ryx_logical_to_window(ryx, &xpos, &ypos);
    }
    glfwSetCursorPos(ryx_glfw_window(ryx), xpos, ypos);
}

void ryx_get_mouse_pos(ryx_t* ryx, int32_t* x, int32_t* y)
{
    double xpos = 0;
    double ypos = 0;
    if (!ryx_replayed_cursor(ryx, &xpos, &ypos))
        glfwGetCursorPos(ryx_glfw_window(ryx), &xpos, &ypos);
    // A logical pixel is the one under the cursor, so positions round down: a bar's -0.25 is
    // the pixel left of the picture, not its first one.
    if (ryx_window_to_logical(ryx, &xpos, &ypos)) {
        xpos = std::floor(xpos);
        ypos = std::floor(ypos);
    }
    *x = ryx_truncate(xpos);
    *y = ryx_truncate(ypos);
}
