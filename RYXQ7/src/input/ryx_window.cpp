// ryx_window.cpp - window control, full screen, focus and the monitor's size. Its close and resize
// events reach the hooks through ryx_input.cpp.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "input/ryx_input.h"
#include "platform/ryx_platform.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstring>

// --- Window control ---

void ryx_set_icon(ryx_t* ryx, const ryx_texture_t* image)
{
    // GLFW copies the pixels before returning, so the texture may go right after.
    const GLFWimage icon = {static_cast<int>(image->width), static_cast<int>(image->height),
                            image->pixels};
    glfwSetWindowIcon(ryx_glfw_window(ryx), 1, &icon);
}

void ryx_set_window_pos(ryx_t* ryx, int32_t x, int32_t y)
{
    glfwSetWindowPos(ryx_glfw_window(ryx), x, y);
}

void ryx_get_window_pos(ryx_t* ryx, int32_t* x, int32_t* y)
{
    glfwGetWindowPos(ryx_glfw_window(ryx), x, y);
}

void ryx_clamp_window_size(int32_t* width, int32_t* height)
{
    // A side of 0 is BadValue to X, which ends the program; a window past what GL draws into
    // can draw nothing more, and a software driver's 32767 x 32767 picture (4 GiB) ends it in
    // xcb. Windows reports 0 x 0 for a minimised window, so a record made there holds them.
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    *width = std::clamp<int32_t>(*width, 1, std::max<int32_t>(most[0], 1));
    *height = std::clamp<int32_t>(*height, 1, std::max<int32_t>(most[1], 1));
}

void ryx_set_window_size(ryx_t* ryx, int32_t new_width, int32_t new_height)
{
    ryx_clamp_window_size(&new_width, &new_height);
    ryx->width = new_width;
    ryx->height = new_height;
    glfwSetWindowSize(ryx_glfw_window(ryx), new_width, new_height);
    ryx_platform_window_resized(ryx);
}

void ryx_set_window_limit(ryx_t* ryx, int32_t min_w, int32_t min_h, int32_t max_w, int32_t max_h)
{
    glfwSetWindowSizeLimits(ryx_glfw_window(ryx), min_w, min_h, max_w, max_h);
}

void ryx_set_window_title(ryx_t* ryx, const char* title)
{
    glfwSetWindowTitle(ryx_glfw_window(ryx), title);
}

bool ryx_set_fullscreen(ryx_t* ryx, bool fullscreen)
{
    if (ryx_platform_defer_fullscreen(ryx, fullscreen))
        return true;
    GLFWwindow* window = ryx_glfw_window(ryx);
    ryx_context_t* ctx = ryx_ctx(ryx);
    const bool is_fullscreen = glfwGetWindowMonitor(window) != nullptr;
    if (fullscreen == is_fullscreen)
        return true; // a second "on" must not take the full-screen size as the windowed one
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (fullscreen) {
        if (!mode)
            return ryx_error(RYX_EWINDOW);
        glfwGetWindowPos(window, &ctx->window.windowed_x, &ctx->window.windowed_y);
        glfwGetWindowSize(window, &ctx->window.windowed_width, &ctx->window.windowed_height);
        glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        if (ctx->window.windowed_width < 1 || ctx->window.windowed_height < 1) {
            // Full screen since ryx_init: its size, centred on the monitor it filled.
            ctx->window.windowed_width = ctx->window.start_width;
            ctx->window.windowed_height = ctx->window.start_height;
            ctx->window.windowed_x = mode ? (mode->width - ctx->window.start_width) / 2 : 0;
            ctx->window.windowed_y = mode ? (mode->height - ctx->window.start_height) / 2 : 0;
        }
        glfwSetWindowMonitor(window, nullptr, ctx->window.windowed_x, ctx->window.windowed_y,
                             ctx->window.windowed_width, ctx->window.windowed_height,
                             GLFW_DONT_CARE);
    }
    // Some systems reset the interval when the window changes monitor; the loop's pacing
    // depends on it.
    ryx_platform_swap_interval(ctx->pacing.swap_interval);
    return true;
}

void ryx_focus(ryx_t* ryx)
{
    glfwFocusWindow(ryx_glfw_window(ryx));
}

void ryx_get_monitor_size(int32_t index, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    if (!monitors || index < 0 || index >= count)
        return;
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[index]);
    if (!mode)
        return;
    *width = mode->width;
    *height = mode->height;
}
