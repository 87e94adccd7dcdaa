// ryx_clipboard.cpp - what comes from other programs: the clipboard's text and files dropped on
// the window.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

static void ryx_drop_callback(GLFWwindow* window, int count, const char** paths)
{
    const auto* ryx = static_cast<ryx_t*>(glfwGetWindowUserPointer(window));
    const ryx_drop_slot_t& hook = ryx_ctx(ryx)->on_drop;
    if (hook.func && count > 0)
        hook.func(count, paths, hook.param);
}

void ryx_set_clipboard(ryx_t* ryx, const char* text)
{
    ryx_platform_set_clipboard(ryx, text);
}

const char* ryx_get_clipboard(ryx_t* ryx)
{
    return ryx_platform_get_clipboard(ryx);
}

void ryx_drop_hook(ryx_t* ryx, ryx_drop_func func, void* param)
{
    ryx_ctx(ryx)->on_drop = ryx_drop_slot_t{param, func};
    glfwSetDropCallback(ryx_glfw_window(ryx), ryx_drop_callback);
}
