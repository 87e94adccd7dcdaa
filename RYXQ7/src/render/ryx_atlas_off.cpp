// ryx_atlas_off.cpp - the atlas in a build without stb_rect_pack (RYXQ7_ATLAS=OFF): no pages,
// so every image keeps a texture of its own and draws as it did before pages existed.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

bool ryx_atlas_place(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                     uint32_t height)
{
    (void)ctx;
    (void)image_ctx;
    (void)width;
    (void)height;
    return false;
}

// Never reached: no image is ever placed.
void ryx_atlas_release(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                       uint32_t height)
{
    (void)ctx;
    (void)width;
    (void)height;
    image_ctx->page = 0;
    image_ctx->texture = 0;
}

void ryx_atlas_upload(ryx_context_t* ctx, const ryx_image_t* image)
{
    (void)ctx;
    (void)image;
}

void ryx_atlas_free(ryx_context_t* ctx)
{
    (void)ctx;
}

uint32_t ryx_atlas_pages(const ryx_context_t* ctx, uint64_t* texels)
{
    (void)ctx;
    if (texels)
        *texels = 0;
    return 0;
}
