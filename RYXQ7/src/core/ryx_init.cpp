// ryx_init.cpp - opening the window: GLFW and the GL 3.3 core context, with the batch's GL objects
// made by render/ryx_pipeline.cpp; and the window settings asked for before it.
#include "RYXQ7/RYXQ7.h"
#include "input/ryx_input.h"
#include "platform/ryx_platform.h"
#include "render/ryx_render.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

static void ryx_framebuffer_callback(GLFWwindow* window, int width, int height)
{
    (void)window;
    // Windows reports a new size from inside ryx_set_window_size, which a hook may call halfway
    // through a frame drawn offscreen (a logical size): that framebuffer keeps its viewport, and
    // the copy to the window at the end of the frame sets the window's.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    if (target == 0)
        glViewport(0, 0, width, height);
}

static bool ryx_init_render(ryx_t* ryx)
{
    GLFWwindow* window = ryx_glfw_window(ryx);
    ryx_context_t* ctx = ryx_ctx(ryx);

    glfwMakeContextCurrent(window);
    glfwSetFramebufferSizeCallback(window, ryx_framebuffer_callback);
    glfwSetWindowUserPointer(window, ryx);
    ryx_input_watch_window_size(ryx);
    if (!ryx_platform_load_gl())
        return ryx_error(RYX_EGLAD);

    return ryx_batch_create(ctx);
}

static void ryx_init_error_callback(int code, const char* description)
{
    std::snprintf(ryx_init_reason, sizeof(ryx_init_reason), "%s", description ? description : "");
    if (ryx_init_chained)
        ryx_init_chained(code, description);
}

// Installs the callback that keeps GLFW's reasons for the span of ryx_init, and gives the caller's
// back on every path out.
namespace
{
class ryx_init_listener
{
  public:
    ryx_init_listener()
    {
        ryx_init_reason[0] = '\0';
        ryx_init_chained = glfwSetErrorCallback(ryx_init_error_callback);
    }
    ~ryx_init_listener()
    {
        glfwSetErrorCallback(ryx_init_chained);
        ryx_init_chained = nullptr;
    }
    ryx_init_listener(const ryx_init_listener&) = delete;
    ryx_init_listener& operator=(const ryx_init_listener&) = delete;
};
} // namespace

const char* ryx_init_error(void)
{
    return ryx_init_reason;
}

ryx_t* ryx_init(int32_t width, int32_t height, const char* title, bool resize)
{
    const ryx_init_listener listener;
    if (!glfwInit()) {
        ryx_error(RYX_EGLFW);
        return nullptr;
    }
    ryx_platform_glfw_started();
    ryx_owned_t<ryx_t> ryx(ryx_calloc<ryx_t>(1));
    if (!ryx) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    ryx->context = ryx_calloc<ryx_context_t>(1);
    if (!ryx->context) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    ryx_context_t* ctx = ryx_ctx(ryx.get());
    ctx->window.start_width = width;
    ctx->window.start_height = height;
    ctx->logical.bar_colour = 0x000000FF;
    ctx->pacing.swap_interval = 1; // what ryx_platform_load_gl asks for
    ryx->width = width;
    ryx->height = height;

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_MAXIMIZED, ryx_settings[RYX_MAXIMIZED]);
    glfwWindowHint(GLFW_DECORATED, ryx_settings[RYX_DECORATED]);
    glfwWindowHint(GLFW_VISIBLE, ryx_settings[RYX_HEADLESS] ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, resize ? GLFW_TRUE : GLFW_FALSE);
    // No depth or stencil buffer: a framebuffer with none lets llvmpipe draw each quad as one
    // rectangle. Scenes that need the depth test draw offscreen (ryx_scene.cpp).
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    ryx_platform_window_hints();
    GLFWmonitor* monitor = ryx_platform_initial_monitor();

    // GLFW 3.3 asserts on a size below 1 and aborts the whole process: refuse it here instead.
    if (width >= 1 && height >= 1)
        ryx->window = glfwCreateWindow(width, height, title, monitor, nullptr);
    if (!ryx->window) {
        ryx_terminate(ryx.release());
        ryx_error(RYX_EWINDOW);
        return nullptr;
    }
    if (!ryx_init_render(ryx.get())) {
        ryx_terminate(ryx.release()); // keeps the number ryx_init_render set
        return nullptr;
    }

    // Last: a run the environment asks for (RYXQ7_REPLAY and the rest) starts with the handle.
    ryx_run_environment(ryx.get());
    return ryx.release();
}

void ryx_set_setting(ryx_settings_t setting, int32_t value)
{
    // A C caller can pass any int; the table has six entries.
    if (static_cast<uint32_t>(setting) > RYX_SCALE_TO_MONITOR)
        return;
    ryx_settings[setting] = value;
}
