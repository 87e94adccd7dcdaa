// ryx_mouse.cpp - the scroll, button and cursor hooks, button state and the cursor position.
// Like the keyboard, the queries read GLFW, except during a replay.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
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

// --- GLFW callbacks ---

// The hooks are called from ryx_input_event, which also records and replays the events. The
// cursor goes there in window coordinates and the scroll in steps: a record then replays the
// same under any logical size and on any system.
static void ryx_send(GLFWwindow* window, const ryx_event_t& event)
{
    ryx_input_event(static_cast<ryx_t*>(glfwGetWindowUserPointer(window)), &event);
}

static void ryx_scroll_cb(GLFWwindow* window, double xdelta, double ydelta)
{
    ryx_platform_scroll_steps(&xdelta, &ydelta);
    ryx_event_t event = {};
    event.type = RYX_EVENT_SCROLL;
    event.x = xdelta;
    event.y = ydelta;
    ryx_send(window, event);
}

static void ryx_mouse_cb(GLFWwindow* window, int button, int action, int mods)
{
    ryx_event_t event = {};
    event.type = RYX_EVENT_MOUSE;
    event.a = button;
    event.c = action;
    event.d = mods;
    ryx_send(window, event);
}

static void ryx_cursor_cb(GLFWwindow* window, double xpos, double ypos)
{
    ryx_event_t event = {};
    event.type = RYX_EVENT_CURSOR;
    event.x = xpos;
    event.y = ypos;
    ryx_send(window, event);
}

void ryx_watch_mouse(ryx_t* ryx)
{
    glfwSetScrollCallback(ryx_glfw_window(ryx), ryx_scroll_cb);
    glfwSetMouseButtonCallback(ryx_glfw_window(ryx), ryx_mouse_cb);
    glfwSetCursorPosCallback(ryx_glfw_window(ryx), ryx_cursor_cb);
}

// --- Public functions ---

void ryx_scroll_hook(ryx_t* ryx, ryx_scroll_func func, void* param)
{
    ryx_ctx(ryx)->on_scroll = ryx_scroll_slot_t{param, func};
    glfwSetScrollCallback(ryx_glfw_window(ryx), ryx_scroll_cb);
}

void ryx_mouse_hook(ryx_t* ryx, ryx_mouse_func func, void* param)
{
    ryx_ctx(ryx)->on_mouse = ryx_mouse_slot_t{param, func};
    glfwSetMouseButtonCallback(ryx_glfw_window(ryx), ryx_mouse_cb);
}

void ryx_cursor_hook(ryx_t* ryx, ryx_cursor_func func, void* param)
{
    ryx_ctx(ryx)->on_cursor = ryx_cursor_slot_t{param, func};
    glfwSetCursorPosCallback(ryx_glfw_window(ryx), ryx_cursor_cb);
}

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
    if (ryx_ctx(ryx)->logical_width) {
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
