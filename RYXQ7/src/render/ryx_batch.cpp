// ryx_batch.cpp - the batch renderer: instances become textured quads, up to 2000 quads and 16
// textures per draw call.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>

#include <utility>

// A batch of few runs, each of one texture (a background, sprites from a page, a HUD): each run
// is drawn on the one-sampler program with its texture put on unit 0, the same pixels in the same
// order. Unit 0 is left holding the last run's texture, and the slots are emptied right after, so
// the next batch binds afresh whatever it claims.
static void ryx_draw_runs(ryx_context_t* ctx)
{
    glUseProgram(ctx->batch.single_program);
    if (ctx->batch.single_stale) {
        glUniformMatrix4fv(ctx->batch.single_projection, 1, GL_FALSE, ctx->batch.projection);
        ctx->batch.single_stale = false;
    }
    glActiveTexture(GL_TEXTURE0);
    for (int32_t run = 0; run < ctx->batch.run_count; run++) {
        const int32_t start = ctx->batch.run_start[run];
        const int32_t end = run + 1 < ctx->batch.run_count ? ctx->batch.run_start[run + 1]
                                                           : ctx->batch.vertex_count;
        glBindTexture(GL_TEXTURE_2D, ctx->batch.slot_textures[ctx->batch.run_slot[run]]);
        glDrawArrays(GL_TRIANGLES, start, end - start);
    }
    glUseProgram(ctx->batch.program);
}

// The batch without colours, its vertices in the vertex buffer.
static void ryx_draw_plain(ryx_context_t* ctx)
{
    // Every vertex samples unit 0: the one-sampler program draws the same pixels for a
    // fraction of the work. `program` is current again before anything else can run.
    const bool single =
        ctx->batch.single_program && ctx->batch.unit0_count == ctx->batch.vertex_count;
    if (single) {
        glUseProgram(ctx->batch.single_program);
        if (ctx->batch.single_stale) {
            glUniformMatrix4fv(ctx->batch.single_projection, 1, GL_FALSE, ctx->batch.projection);
            ctx->batch.single_stale = false;
        }
    }
    if (!single && ctx->batch.single_program && ctx->batch.run_count > 1 &&
        ctx->batch.run_count <= RYX_RUNS) {
        ryx_draw_runs(ctx);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, ctx->batch.vertex_count);
        if (single)
            glUseProgram(ctx->batch.program);
    }
}

void ryx_flush_batch(ryx_context_t* ctx)
{
    if (ctx->batch.vertex_count <= 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, ctx->batch.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(ctx->batch.vertex_count) * sizeof(ryx_vertex_t),
                 ctx->batch.vertices, GL_STATIC_DRAW);
    // Opaque pixels blend to themselves: blending would read and mix every pixel under the quads
    // for nothing. ryx_draw_scene turns it back on.
    if (ctx->batch.opaque != ctx->batch.blend_off) {
        ctx->batch.blend_off = ctx->batch.opaque;
        ctx->batch.blend_off ? glDisable(GL_BLEND) : glEnable(GL_BLEND);
    }
    if (!ryx_colour_flush(ctx))
        ryx_draw_plain(ctx);
    ctx->batch.vertex_count = 0;
    ctx->batch.unit0_count = 0;
    ctx->batch.run_count = 0;
    for (uint32_t& slot : ctx->batch.slot_textures)
        slot = 0;
}

void ryx_end_batches(ryx_context_t* ctx)
{
    ryx_flush_batch(ctx);
    ctx->batch.opaque = false;
    if (ctx->batch.blend_off) {
        glEnable(GL_BLEND);
        ctx->batch.blend_off = false;
    }
}

static int8_t ryx_claim_slot(ryx_context_t* ctx, int8_t slot, uint32_t texture)
{
    ctx->batch.slot_textures[slot] = texture;
    glActiveTexture(GL_TEXTURE0 + slot);
    glBindTexture(GL_TEXTURE_2D, texture);
    return slot;
}

static int8_t ryx_find_slot(ryx_context_t* ctx, uint32_t texture)
{
    for (int8_t slot = 0; slot < RYX_TEXTURE_SLOTS; slot++) {
        if (ctx->batch.slot_textures[slot] == texture)
            return slot;
        if (ctx->batch.slot_textures[slot] == 0)
            return ryx_claim_slot(ctx, slot, texture);
    }
    // A 17th texture: draw what the batch holds, then start a new one on unit 0.
    ryx_flush_batch(ctx);
    return ryx_claim_slot(ctx, 0, texture);
}

// A sprite's six vertices: the plain quad's corners and texture coordinates, moved by what the
// instance's properties say. The corners keep their roles (vertex 0 is the picture's top-left
// whatever the turn), so the triangles are the plain quad's.
static void ryx_sprite_vertices(ryx_vertex_t* v, const ryx_image_t* img,
                                const ryx_instance_t* instance, const ryx_sprite_t* sprite,
                                int8_t tex, const ryx_image_context_t* image_ctx)
{
    const uint8_t flags = sprite->flags;
    const bool source = flags & RYX_SPRITE_SOURCE;
    const uint32_t sx = source ? sprite->source_x : 0;
    const uint32_t sy = source ? sprite->source_y : 0;
    const uint32_t sw = source ? sprite->source_width : img->width;
    const uint32_t sh = source ? sprite->source_height : img->height;
    // Computed from the image's size now, not when the rectangle was set: it may have been
    // resized since. Edges at whole pixels, so nearest sampling of a quad at a whole scale lands
    // on texel centres.
    // On a page the rectangle is moved to where the image lies and divided by the page's sides,
    // powers of two: every edge is then exact too.
    const uint32_t ox = image_ctx->page ? static_cast<uint32_t>(image_ctx->atlas_x) : 0;
    const uint32_t oy = image_ctx->page ? static_cast<uint32_t>(image_ctx->atlas_y) : 0;
    const auto width = static_cast<float>(image_ctx->page ? image_ctx->atlas_width : img->width);
    const auto height = static_cast<float>(image_ctx->page ? image_ctx->atlas_height : img->height);
    float u0 = static_cast<float>(ox + sx) / width;
    float u1 = static_cast<float>(ox + sx + sw) / width;
    float v0 = static_cast<float>(oy + sy) / height;
    float v1 = static_cast<float>(oy + sy + sh) / height;
    if (flags & RYX_SPRITE_MIRROR_X)
        std::swap(u0, u1);
    if (flags & RYX_SPRITE_MIRROR_Y)
        std::swap(v0, v1);

    float w = static_cast<float>(sw);
    float h = static_cast<float>(sh);
    if (flags & RYX_SPRITE_SCALE) {
        w *= sprite->scale_x;
        h *= sprite->scale_y;
    }
    const auto left = static_cast<float>(instance->x);
    const auto top = static_cast<float>(instance->y);
    const auto depth = static_cast<float>(instance->z);
    // Corners in the order top-left, top-right, bottom-left, bottom-right.
    float cx[4] = {left, left + w, left, left + w};
    float cy[4] = {top, top, top + h, top + h};
    if (flags & RYX_SPRITE_ROTATE) {
        // Clockwise on screen, y growing downwards. Offsets are taken in the quad's own pixels,
        // before the position is added: with whole or half-pixel pivots and a quarter turn's
        // exact sine and cosine, those corners come out exact.
        const float px = sprite->pivot_x;
        const float py = sprite->pivot_y;
        const float c = sprite->cos_angle;
        const float s = sprite->sin_angle;
        const float lx[4] = {0.0f, w, 0.0f, w};
        const float ly[4] = {0.0f, 0.0f, h, h};
        for (int i = 0; i < 4; i++) {
            const float dx = lx[i] - px;
            const float dy = ly[i] - py;
            cx[i] = left + (px + (dx * c - dy * s));
            cy[i] = top + (py + (dx * s + dy * c));
        }
    }
    v[0] = ryx_vertex_t{cx[0], cy[0], depth, u0, v0, tex};
    v[1] = ryx_vertex_t{cx[3], cy[3], depth, u1, v1, tex};
    v[2] = ryx_vertex_t{cx[1], cy[1], depth, u1, v0, tex};
    v[3] = ryx_vertex_t{cx[0], cy[0], depth, u0, v0, tex};
    v[4] = ryx_vertex_t{cx[2], cy[2], depth, u0, v1, tex};
    v[5] = ryx_vertex_t{cx[3], cy[3], depth, u1, v1, tex};
}

void ryx_draw_instance(ryx_context_t* ctx, ryx_image_t* img, ryx_instance_t* instance)
{
    const ryx_image_context_t* image_ctx = ryx_img_ctx(img);
    // Images none of whose instances uses a sprite property stop at the pointer test.
    const ryx_sprite_t* sprite = image_ctx->sprites ? ryx_sprite_of(img, instance) : nullptr;
    // A tint or a flash may make an opaque image's pixels translucent: only its plain quads
    // skip blending.
    const bool opaque = image_ctx->opaque && !(sprite && (sprite->flags & RYX_SPRITE_COLOUR));
    if (opaque != ctx->batch.opaque) {
        ryx_flush_batch(ctx);
        ctx->batch.opaque = opaque;
    }
    const int8_t tex = ryx_find_slot(ctx, image_ctx->texture);
    ryx_vertex_t* v = ctx->batch.vertices + ctx->batch.vertex_count;
    if (sprite && (sprite->flags & RYX_SPRITE_SHAPE)) {
        ryx_sprite_vertices(v, img, instance, sprite, tex, image_ctx);
    } else {
        const auto left = static_cast<float>(instance->x);
        const auto top = static_cast<float>(instance->y);
        const float right = left + static_cast<float>(img->width);
        const float bottom = top + static_cast<float>(img->height);
        const auto depth = static_cast<float>(instance->z);
        float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
        if (image_ctx->page) {
            const auto across = static_cast<float>(image_ctx->atlas_width);
            const auto down = static_cast<float>(image_ctx->atlas_height);
            u0 = static_cast<float>(image_ctx->atlas_x) / across;
            v0 = static_cast<float>(image_ctx->atlas_y) / down;
            u1 = static_cast<float>(image_ctx->atlas_x + static_cast<int32_t>(img->width)) / across;
            v1 = static_cast<float>(image_ctx->atlas_y + static_cast<int32_t>(img->height)) / down;
        }
        v[0] = ryx_vertex_t{left, top, depth, u0, v0, tex};
        v[1] = ryx_vertex_t{right, bottom, depth, u1, v1, tex};
        v[2] = ryx_vertex_t{right, top, depth, u1, v0, tex};
        v[3] = ryx_vertex_t{left, top, depth, u0, v0, tex};
        v[4] = ryx_vertex_t{left, bottom, depth, u0, v1, tex};
        v[5] = ryx_vertex_t{right, bottom, depth, u1, v1, tex};
    }
    if (ctx->camera.on && !image_ctx->fixed) {
        // After the corners are final, so that every property turns and scales about the
        // instance's own position, and two quads that meet in the world meet on screen: each
        // corner is moved by the same arithmetic on the same world value.
        const float zoom = ctx->camera.zoom;
        for (int i = 0; i < 6; i++) {
            v[i].x = v[i].x * zoom - ctx->camera.offset_x;
            v[i].y = v[i].y * zoom - ctx->camera.offset_y;
        }
    }
    if (sprite && (sprite->flags & RYX_SPRITE_COLOUR) && ctx->batch.colours)
        ryx_colour_quad(ctx, sprite->colour);
    if (tex == 0 && ctx->batch.unit0_count == ctx->batch.vertex_count)
        ctx->batch.unit0_count += 6;
    if (ctx->batch.run_count == 0 || (ctx->batch.run_count <= RYX_RUNS &&
                                      ctx->batch.run_slot[ctx->batch.run_count - 1] != tex)) {
        if (ctx->batch.run_count < RYX_RUNS) {
            ctx->batch.run_start[ctx->batch.run_count] = ctx->batch.vertex_count;
            ctx->batch.run_slot[ctx->batch.run_count] = tex;
        }
        ctx->batch.run_count++;
    }
    ctx->batch.vertex_count += 6;
    if (ctx->batch.vertex_count >= RYX_BATCH_SIZE)
        ryx_flush_batch(ctx);
}
