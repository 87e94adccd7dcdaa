// ryx_loop.cpp - the frame loop and the loop hooks.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "input/ryx_input.h"
#include "platform/ryx_platform.h"
#include "render/ryx_render.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"
#include "sound/ryx_sound.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

static void ryx_run_loop_hooks(GLFWwindow* window, ryx_context_t* ctx)
{
    // next is read after the call: a hook may append a hook, which then runs this frame.
    for (ryx_list_t* node = ctx->loop.hooks; node; node = node->next) {
        if (glfwWindowShouldClose(window))
            return;
        const auto* hook = static_cast<ryx_loop_hook_t*>(node->content);
        hook->func(hook->param);
    }
}

void ryx_loop(ryx_t* ryx)
{
    GLFWwindow* window = ryx_glfw_window(ryx);
    ryx_context_t* ctx = ryx_ctx(ryx);
    double previous = 0;

    while (!glfwWindowShouldClose(window)) {
        double now = 0;
        if (ryx_clock.step > 0) {
            now = ryx_get_time();
            ryx->delta_time = ryx_clock.step;
        } else {
            now = glfwGetTime();
            ryx->delta_time = now - previous;
        }
        // Without a logical size this makes no GL call: the frame is what it always was.
        const bool logical = ryx_logical_begin(ryx);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT); // depth is the scene's business
        // ryx->width and ryx->height follow the window through its size callback.
        // A minimised window keeps the last projection rather than a degenerate one.
        if (ryx->width > 1 || ryx->height > 1)
            ryx_update_matrix(ryx);

        ryx_run_loop_hooks(window, ctx);
        ryx_draw_scene(ctx);
        if (logical)
            ryx_logical_present(ryx);
        // The frame's sound, after every call of its hooks and before its capture.
        ryx_sound_frame(ryx);
        if (ctx->run && ctx->run->capture)
            ryx_capture_frame(ryx);

        glfwSwapBuffers(window);
        ryx_platform_end_frame(ryx);
        ryx_poll_window_state(ryx);
        ryx_pace_frame(ctx);
        glfwPollEvents();
        // After the poll, which is where a pad's connection is noticed.
        if (ctx->gamepads.read)
            ryx_read_gamepads(ryx);
        // The replay's events for this frame, after the live ones it ignores; the frame count.
        ryx_run_end_frame(ryx);
        previous = now;
    }
}

bool ryx_loop_hook(ryx_t* ryx, ryx_loop_func func, void* param)
{
    ryx_owned_t<ryx_loop_hook_t> hook(ryx_calloc<ryx_loop_hook_t>(1));
    if (!hook)
        return ryx_error(RYX_ENOMEM);
    hook->param = param;
    hook->func = func;
    ryx_list_t* node = ryx_lstnew(hook.get());
    if (!node)
        return ryx_error(RYX_ENOMEM);
    hook.release();
    ryx_lstadd_back(&ryx_ctx(ryx)->loop.hooks, node);
    return true;
}
