// ryx_batch.cpp - the batch renderer: instances become textured quads, up to 2000 quads and 16
// textures per draw call.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <glad/glad.h>

void ryx_flush_batch(ryx_context_t* ctx)
{
    if (ctx->vertex_count <= 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, ctx->vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ctx->vertex_count) * sizeof(ryx_vertex_t),
                 ctx->vertices, GL_STATIC_DRAW);
    // Every vertex samples unit 0: the one-sampler program draws the same pixels for a
    // fraction of the work. `program` is current again before anything else can run.
    const bool single = ctx->single_program && ctx->unit0_count == ctx->vertex_count;
    if (single) {
        glUseProgram(ctx->single_program);
        if (ctx->single_stale) {
            glUniformMatrix4fv(ctx->single_projection, 1, GL_FALSE, ctx->projection);
            ctx->single_stale = false;
        }
    }
    glDrawArrays(GL_TRIANGLES, 0, ctx->vertex_count);
    if (single)
        glUseProgram(ctx->program);
    ctx->vertex_count = 0;
    ctx->unit0_count = 0;
    for (uint32_t& slot : ctx->slot_textures)
        slot = 0;
}

static int8_t ryx_claim_slot(ryx_context_t* ctx, int8_t slot, uint32_t texture)
{
    ctx->slot_textures[slot] = texture;
    glActiveTexture(GL_TEXTURE0 + slot);
    glBindTexture(GL_TEXTURE_2D, texture);
    return slot;
}

static int8_t ryx_find_slot(ryx_context_t* ctx, uint32_t texture)
{
    for (int8_t slot = 0; slot < RYX_TEXTURE_SLOTS; slot++) {
        if (ctx->slot_textures[slot] == texture)
            return slot;
        if (ctx->slot_textures[slot] == 0)
            return ryx_claim_slot(ctx, slot, texture);
    }
    // A 17th texture: draw what the batch holds, then start a new one on unit 0.
    ryx_flush_batch(ctx);
    return ryx_claim_slot(ctx, 0, texture);
}

void ryx_draw_instance(ryx_context_t* ctx, ryx_image_t* img, ryx_instance_t* instance)
{
    const int8_t tex = ryx_find_slot(ctx, ryx_img_ctx(img)->texture);
    const auto left = static_cast<float>(instance->x);
    const auto top = static_cast<float>(instance->y);
    const float right = left + static_cast<float>(img->width);
    const float bottom = top + static_cast<float>(img->height);
    const auto depth = static_cast<float>(instance->z);

    ryx_vertex_t* v = ctx->vertices + ctx->vertex_count;
    v[0] = ryx_vertex_t{left, top, depth, 0.0f, 0.0f, tex};
    v[1] = ryx_vertex_t{right, bottom, depth, 1.0f, 1.0f, tex};
    v[2] = ryx_vertex_t{right, top, depth, 1.0f, 0.0f, tex};
    v[3] = ryx_vertex_t{left, top, depth, 0.0f, 0.0f, tex};
    v[4] = ryx_vertex_t{left, bottom, depth, 0.0f, 1.0f, tex};
    v[5] = ryx_vertex_t{right, bottom, depth, 1.0f, 1.0f, tex};
    if (tex == 0 && ctx->unit0_count == ctx->vertex_count)
        ctx->unit0_count += 6;
    ctx->vertex_count += 6;
    if (ctx->vertex_count >= RYX_BATCH_SIZE)
        ryx_flush_batch(ctx);
}
