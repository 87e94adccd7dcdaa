// ryx_exit.cpp - ending: closing the window and freeing everything the handle owns.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"
#include "sound/ryx_sound.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// No GL call here: the textures went with the context when GLFW ended.
static void ryx_free_image(void* content)
{
    auto* image = static_cast<ryx_image_t*>(content);
    ryx_freen(6, ryx_img_ctx(image)->sprites, ryx_img_ctx(image)->sent, image->context,
              image->pixels, image->instances, image);
}

void ryx_close_window(ryx_t* ryx)
{
    glfwSetWindowShouldClose(ryx_glfw_window(ryx), GLFW_TRUE);
}

void ryx_terminate(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    // Before GLFW ends: a GIF being captured is finished, a record gets its end line.
    if (ctx) {
        ryx_run_free(ryx);
        ryx_sound_free(ryx);
    }
    // Ending GLFW destroys the window, its context and with it every GL object at once.
    glfwTerminate();
    if (ctx) {
        ryx_lstclear(&ctx->loop.hooks, std::free);
        ryx_lstclear(&ctx->scene.draw_queue, std::free);
        while (ryx_list_t* node = ctx->scene.image_list) {
            ctx->scene.image_list = node->next;
            ryx_free_image(node->content);
            ryx_pool_release(&ctx->scene.image_nodes, node);
        }
        ryx_atlas_free(ctx);
        ryx_colour_free(ctx);
    }
    ryx_freen(2, ctx, ryx);
}
