// ryx_mouse.cpp - the scroll, button and cursor hooks, button state and the cursor position.
// Like the keyboard, no state of our own: hooks forward GLFW's events, queries read GLFW.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>

static_assert(RYX_MOUSE_BUTTON_LEFT == GLFW_MOUSE_BUTTON_LEFT &&
              RYX_MOUSE_BUTTON_RIGHT == GLFW_MOUSE_BUTTON_RIGHT &&
              RYX_MOUSE_BUTTON_MIDDLE == GLFW_MOUSE_BUTTON_MIDDLE &&
              RYX_MOUSE_BUTTON_4 == GLFW_MOUSE_BUTTON_4 &&
              RYX_MOUSE_BUTTON_5 == GLFW_MOUSE_BUTTON_5 &&
              RYX_MOUSE_BUTTON_6 == GLFW_MOUSE_BUTTON_6 &&
              RYX_MOUSE_BUTTON_7 == GLFW_MOUSE_BUTTON_7 &&
              RYX_MOUSE_BUTTON_8 == GLFW_MOUSE_BUTTON_8);

static const ryx_context_t* ryx_ctx_of(GLFWwindow* window)
{
    return ryx_ctx(static_cast<ryx_t*>(glfwGetWindowUserPointer(window)));
}

// Truncation toward zero: -0.5 is 0 and -3.9 is -3, not the floor. Disabled mode leaves the
// position unbounded, and a double past int32 has no defined conversion, so those saturate.
static int32_t ryx_truncate(double pos)
{
    return static_cast<int32_t>(
        std::clamp(pos, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// --- GLFW callbacks ---

static void ryx_scroll_cb(GLFWwindow* window, double xdelta, double ydelta)
{
    const ryx_scroll_slot_t& hook = ryx_ctx_of(window)->on_scroll;
    ryx_platform_scroll_steps(&xdelta, &ydelta);
    hook.func(xdelta, ydelta, hook.param);
}

static void ryx_mouse_cb(GLFWwindow* window, int button, int action, int mods)
{
    const ryx_mouse_slot_t& hook = ryx_ctx_of(window)->on_mouse;
    hook.func(static_cast<mouse_button_t>(button), static_cast<action_t>(action),
              static_cast<modifier_key_t>(mods), hook.param);
}

static void ryx_cursor_cb(GLFWwindow* window, double xpos, double ypos)
{
    const ryx_cursor_slot_t& hook = ryx_ctx_of(window)->on_cursor;
    hook.func(xpos, ypos, hook.param);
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
    return glfwGetMouseButton(ryx_glfw_window(ryx), key) == GLFW_PRESS;
}

void ryx_set_mouse_pos(ryx_t* ryx, int32_t x, int32_t y)
{
    glfwSetCursorPos(ryx_glfw_window(ryx), static_cast<double>(x), static_cast<double>(y));
}

void ryx_get_mouse_pos(ryx_t* ryx, int32_t* x, int32_t* y)
{
    double xpos = 0;
    double ypos = 0;
    glfwGetCursorPos(ryx_glfw_window(ryx), &xpos, &ypos);
    *x = ryx_truncate(xpos);
    *y = ryx_truncate(ypos);
}
