// ryx_window.cpp - the projection that maps window pixels to clip space, window control, full
// screen, focus, the monitor's size, and the close and resize hooks.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstring>

// --- GLFW callbacks ---

static void ryx_close_callback(GLFWwindow* window)
{
    ryx_event_t event = {};
    event.type = RYX_EVENT_CLOSE;
    ryx_input_event(static_cast<ryx_t*>(glfwGetWindowUserPointer(window)), &event);
}

void ryx_watch_close(ryx_t* ryx)
{
    glfwSetWindowCloseCallback(ryx_glfw_window(ryx), ryx_close_callback);
}

// Installed from the start, hook or not: the frame takes the window's size from here rather than
// asking for it every frame (a round trip to the X server that a frame need not make).
static void ryx_resize_callback(GLFWwindow* window, int width, int height)
{
    auto* ryx = static_cast<ryx_t*>(glfwGetWindowUserPointer(window));
    // The window's real size, even while a replay ignores the event itself.
    ryx->width = width;
    ryx->height = height;
    ryx_event_t event = {};
    event.type = RYX_EVENT_RESIZE;
    event.a = width;
    event.b = height;
    ryx_input_event(ryx, &event);
}

void ryx_watch_window_size(ryx_t* ryx)
{
    // The size it was created at may not be the one asked for (maximised, full screen); later
    // changes come to the callback.
    glfwGetWindowSize(ryx_glfw_window(ryx), &ryx->width, &ryx->height);
    glfwSetWindowSizeCallback(ryx_glfw_window(ryx), ryx_resize_callback);
}

// --- Projection ---

// Orthographic: left 0, right W, top 0, bottom H, near -D, far +D, where D is the number of
// depths handed out so far. Larger z lands nearer, so it wins the default GL_LESS depth test.
void ryx_update_matrix(const ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    const bool stretch = ryx_settings[RYX_STRETCH] != 0;
    int32_t width = stretch ? ctx->start_width : ryx->width;
    int32_t height = stretch ? ctx->start_height : ryx->height;
    ryx_logical_size_of(ryx, &width, &height);
    const auto depth = static_cast<float>(ctx->depth_count);

    // clang-format off
    const float matrix[16] = {
        2.0f / static_cast<float>(width), 0, 0, 0,
        0, 2.0f / static_cast<float>(-height), 0, 0,
        0, 0, -1.0f / depth, 0,
        -1.0f, 1.0f, -0.0f, 1.0f,
    };
    // clang-format on
    glUniformMatrix4fv(glGetUniformLocation(ctx->program, "ProjMatrix"), 1, GL_FALSE, matrix);
    // The one-sampler program gets it at its next draw, and only when it changed: most frames
    // repeat the last matrix.
    if (std::memcmp(ctx->projection, matrix, sizeof(matrix)) != 0) {
        std::memcpy(ctx->projection, matrix, sizeof(matrix));
        ctx->single_stale = true;
    }
}

// --- Window control ---

void ryx_close_hook(ryx_t* ryx, ryx_close_func func, void* param)
{
    ryx_ctx(ryx)->on_close = ryx_close_slot_t{param, func};
    glfwSetWindowCloseCallback(ryx_glfw_window(ryx), ryx_close_callback);
}

void ryx_resize_hook(ryx_t* ryx, ryx_resize_func func, void* param)
{
    ryx_ctx(ryx)->on_resize = ryx_resize_slot_t{param, func};
}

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

void ryx_set_window_size(ryx_t* ryx, int32_t new_width, int32_t new_height)
{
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
        glfwGetWindowPos(window, &ctx->windowed_x, &ctx->windowed_y);
        glfwGetWindowSize(window, &ctx->windowed_width, &ctx->windowed_height);
        glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        if (ctx->windowed_width < 1 || ctx->windowed_height < 1) {
            // Full screen since ryx_init: its size, centred on the monitor it filled.
            ctx->windowed_width = ctx->start_width;
            ctx->windowed_height = ctx->start_height;
            ctx->windowed_x = mode ? (mode->width - ctx->start_width) / 2 : 0;
            ctx->windowed_y = mode ? (mode->height - ctx->start_height) / 2 : 0;
        }
        glfwSetWindowMonitor(window, nullptr, ctx->windowed_x, ctx->windowed_y, ctx->windowed_width,
                             ctx->windowed_height, GLFW_DONT_CARE);
    }
    // Some systems reset the interval when the window changes monitor; the loop's pacing
    // depends on it.
    ryx_platform_swap_interval(ctx->swap_interval);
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
