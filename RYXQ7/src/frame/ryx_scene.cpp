// ryx_scene.cpp - one scene: the render queue drawn into the bound framebuffer, with the uploads
// of the images it shows and the depth test where depth decides something.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>

#include <cmath>

// Two clip depths this far apart (2^-20, so 2^-21 of window depth: eight steps of the 24-bit
// depth buffer) stay in the same order through the GPU's rounding and the buffer's steps. Up to
// 2^20 depths handed out, neighbouring depths are that far apart.
constexpr float RYX_DEPTH_STEP = 0x1p-20f;

bool ryx_image_list_intact(const ryx_context_t* ctx)
{
    for (const ryx_list_t* node = ctx->scene.image_list; node; node = node->next)
        if (!node->content)
            return ryx_error(RYX_EIMAGE);
    return true;
}

// Callers write image->pixels directly and no write can be seen, so the buffer is the only truth:
// every image drawn is sent from it, into the storage it got when made or resized. A page image
// sends only the rows that differ from its copy of what the page holds; an image with a texture
// of its own (a side above 256: a canvas rewritten every frame, as a rule) is sent whole, where
// keeping a copy would cost a full-size copy and comparison each frame it changed.
static void ryx_upload_image(ryx_context_t* ctx, const ryx_image_t* image,
                             const ryx_image_context_t* image_ctx)
{
    if (image_ctx->page) {
        ryx_atlas_upload(ctx, image);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, image_ctx->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(image->width),
                    static_cast<GLsizei>(image->height), GL_RGBA, GL_UNSIGNED_BYTE, image->pixels);
}

// Walks the queue as the draw will, before anything is drawn: the batch flushes along the way,
// so whether depth is needed must be known before its first draw call. Sends each image that an
// enabled instance shows, once, and returns true when drawing in queue order without the depth
// test gives exactly what the test gives: each drawn instance lies clearly in front of the one
// drawn before it (and of the cleared buffer), so every one of its fragments would pass. Ties,
// a queue out of order and depths at or beyond the far plane return false. Depths beyond the
// near plane need no check: the GPU clips them on either path.
static bool ryx_prepare_scene(ryx_context_t* ctx)
{
    const uint64_t scene = ++ctx->scene.drawn;
    // Clip z is z times this (the matrix in use; 0 before the first frame has set one).
    const float scale = ctx->batch.projection[10];
    const bool scale_usable = scale < 0.0f && std::isfinite(scale);
    bool in_order = !ryx_seam_depth_always(ctx);
    float nearest = 1.0f; // the cleared buffer: the far plane
    for (ryx_list_t* node = ctx->scene.draw_queue; node; node = node->next) {
        const auto* item = static_cast<ryx_draw_item_t*>(node->content);
        const ryx_image_t* image = item->image;
        const ryx_instance_t* instance = &image->instances[item->instance];
        if (!image->enabled || !instance->enabled)
            continue;
        // Written as a negation so that a NaN depth leaves the order too.
        const float depth = static_cast<float>(instance->z) * scale;
        if (!(scale_usable && depth <= nearest - RYX_DEPTH_STEP))
            in_order = false;
        nearest = depth;
        ryx_image_context_t* image_ctx = ryx_img_ctx(image);
        if (image_ctx->uploaded_scene != scene) {
            image_ctx->uploaded_scene = scene;
            ryx_upload_image(ctx, image, image_ctx);
        }
    }
    return in_order;
}

static void ryx_draw_queue(ryx_context_t* ctx)
{
    for (ryx_list_t* node = ctx->scene.draw_queue; node; node = node->next) {
        const auto* item = static_cast<ryx_draw_item_t*>(node->content);
        ryx_image_t* image = item->image;
        ryx_instance_t* instance = &image->instances[item->instance];
        if (image->enabled && instance->enabled)
            ryx_draw_instance(ctx, image, instance);
    }
}

// The window has no depth buffer: llvmpipe rasterises a quad as a rectangle, a fraction of the
// work of its two triangles, only in a framebuffer without one (and that is most frames). A
// scene that needs the test in the window is drawn in ctx->scene.depth_fb instead, starting from a
// copy of what the window holds, and copied back: both copies are one-to-one, so the pixels are
// those the window would have had. The offscreen targets (a logical size, a picture) have depth
// buffers of their own and draw as they are. False, with RYX_ENOMEM, if the framebuffer could
// not be made: the scene is then drawn in queue order without the test.
static bool ryx_depth_target(ryx_context_t* ctx, int32_t* width, int32_t* height)
{
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    if (bound != 0)
        return true;
    // The window's framebuffer size: its size callback keeps the viewport at it.
    GLint view[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, view);
    *width = view[2];
    *height = view[3];
    ryx_framebuffer_t* fb = &ctx->scene.depth_fb;
    if (fb->framebuffer && (fb->width != *width || fb->height != *height))
        ryx_framebuffer_delete(fb);
    if (!fb->framebuffer && !ryx_framebuffer_make(fb, *width, *height)) {
        ryx_framebuffer_delete(fb);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ryx_error(RYX_ENOMEM);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb->framebuffer);
    glBlitFramebuffer(0, 0, *width, *height, 0, 0, *width, *height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fb->framebuffer);
    return true;
}

void ryx_draw_scene(ryx_context_t* ctx)
{
    if (ryx_sort_queue) {
        ryx_sort_queue = false;
        ryx_sort_renderqueue(&ctx->scene.draw_queue);
    }
    const bool intact = ryx_image_list_intact(ctx);
    // Depth is decided here, every scene, from nothing left by an earlier one: the buffer is
    // cleared right before the instances that are tested against it.
    int32_t width = 0, height = 0; // set when the scene goes to depth_fb
    if (!intact || ryx_prepare_scene(ctx) || !ryx_depth_target(ctx, &width, &height)) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (intact)
        ryx_draw_queue(ctx);
    ryx_end_batches(ctx);
    if (width > 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}
