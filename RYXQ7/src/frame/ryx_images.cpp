// ryx_images.cpp - images with their textures, and their instances in the render queue.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>

#include <algorithm>
#include <cstring>

// Unsigned wrap-around makes 0 fail the same test as 32768 and above.
static bool ryx_bad_size(uint32_t width, uint32_t height)
{
    return height - 1u > 32766u || width - 1u > 32766u;
}

// The library alone writes the sizes that callers see as const.
static void ryx_set_size(ryx_image_t* image, uint32_t width, uint32_t height)
{
    *const_cast<uint32_t*>(&image->width) = width;
    *const_cast<uint32_t*>(&image->height) = height;
}

// Gives the image a texture of its own with storage of its size. Storage is given once per size,
// here and in ryx_resize_image; each scene that draws the image refreshes it in place, which
// drivers can do without reallocating.
static void ryx_own_texture(ryx_image_context_t* image_ctx, uint32_t width, uint32_t height,
                            const uint8_t* pixels)
{
    if (!image_ctx->texture)
        image_ctx->texture = ryx_new_texture(); // and bound
    else
        glBindTexture(GL_TEXTURE_2D, image_ctx->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

// --- Images ---

ryx_image_t* ryx_new_image(ryx_t* ryx, uint32_t width, uint32_t height)
{
    if (ryx_bad_size(width, height)) {
        ryx_error(RYX_EDIM);
        return nullptr;
    }
    ryx_owned_t<ryx_image_t> image(ryx_calloc<ryx_image_t>(1));
    ryx_owned_t<ryx_image_context_t> image_ctx(ryx_calloc<ryx_image_context_t>(1));
    if (!image || !image_ctx) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    image->enabled = true;
    ryx_set_size(image.get(), width, height);
    ryx_owned_t<uint8_t> pixels(static_cast<uint8_t*>(std::calloc(width * height, 4)));
    if (!pixels) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    ryx_context_t* ctx = ryx_ctx(ryx);
    ryx_list_t* node = ryx_pool_node(&ctx->scene.image_nodes, image.get());
    if (!node) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    // The texture comes after the last allocation: no failure path ever holds a GL object. A
    // page that cannot be had is no failure either: the image takes a texture of its own.
    image_ctx->owner = ctx;
    if (!ryx_atlas_place(ctx, image_ctx.get(), width, height))
        ryx_own_texture(image_ctx.get(), width, height, pixels.get());

    image->pixels = pixels.release();
    image->context = image_ctx.release();
    ryx_lstadd_front(&ctx->scene.image_list, node);
    return image.release();
}

void ryx_delete_image(ryx_t* ryx, ryx_image_t* image)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    while (ryx_list_t* entry = ryx_lstremove(&ctx->scene.draw_queue, image, ryx_equal_inst))
        ryx_freen(2, entry->content, entry);
    ryx_list_t* node = ryx_lstremove(&ctx->scene.image_list, image, ryx_equal_image);
    if (!node)
        return; // not this window's image: only its queue entries were ours to drop
    ryx_image_context_t* image_ctx = ryx_img_ctx(image);
    if (image_ctx->page)
        ryx_atlas_release(ctx, image_ctx, image->width, image->height);
    else
        glDeleteTextures(1, &image_ctx->texture);
    ryx_pool_release(&ctx->scene.image_nodes, node);
    ryx_freen(5, image->pixels, image->instances, image_ctx->sprites, image_ctx, image);
}

// A page keeps one texel of border around an image: a source rectangle that a resize left
// reaching past the image's edge would show its neighbours beyond that. Such an image takes a
// texture of its own, whose clamp repeats the edge however far the rectangle reaches, exactly as
// with pages off; the next resize that brings every rectangle inside gives it a page again.
static bool ryx_source_past_edge(const ryx_image_t* image, uint32_t width, uint32_t height)
{
    const ryx_image_context_t* image_ctx = ryx_img_ctx(image);
    const size_t count =
        std::min(image_ctx->sprite_count, static_cast<size_t>(std::max(image->count, 0)));
    for (size_t i = 0; i < count; i++) {
        const ryx_sprite_t& sprite = image_ctx->sprites[i];
        if ((sprite.flags & RYX_SPRITE_SOURCE) &&
            (uint64_t{sprite.source_x} + sprite.source_width > width ||
             uint64_t{sprite.source_y} + sprite.source_height > height))
            return true;
    }
    return false;
}

void ryx_set_image_opaque(ryx_image_t* image, bool opaque)
{
    ryx_img_ctx(image)->opaque = opaque;
}

bool ryx_resize_image(ryx_image_t* image, uint32_t width, uint32_t height)
{
    if (ryx_bad_size(width, height))
        return ryx_error(RYX_EDIM);
    if (width == image->width && height == image->height)
        return true;
    const size_t old_bytes = static_cast<size_t>(image->width * image->height) * 4;
    const size_t new_bytes = static_cast<size_t>(width * height) * 4;
    auto* pixels = static_cast<uint8_t*>(std::realloc(image->pixels, new_bytes));
    if (!pixels)
        return ryx_error(RYX_ENOMEM);
    // Growth would otherwise show stale heap contents on screen.
    if (new_bytes > old_bytes)
        std::memset(pixels + old_bytes, 0, new_bytes - old_bytes);
    image->pixels = pixels;
    ryx_image_context_t* image_ctx = ryx_img_ctx(image);
    // A rectangle of the new size, anywhere: nothing on a page outlives the scene it was sent
    // for. Or storage of the new size in the image's own texture, freed if a page takes it.
    if (image_ctx->page)
        ryx_atlas_release(image_ctx->owner, image_ctx, image->width, image->height);
    ryx_set_size(image, width, height);
    const uint32_t own = image_ctx->texture;
    if (image_ctx->owner && !ryx_source_past_edge(image, width, height) &&
        ryx_atlas_place(image_ctx->owner, image_ctx, width, height)) {
        if (own)
            glDeleteTextures(1, &own);
    } else {
        ryx_own_texture(image_ctx, width, height, pixels);
    }
    return true;
}

// --- Instances ---

ryx_instance_t* ryx_grow_instances(ryx_image_t* img, bool* did_realloc)
{
    ryx_image_context_t* image_ctx = ryx_img_ctx(img);
    const auto count = static_cast<size_t>(img->count);
    if (count < image_ctx->capacity) {
        *did_realloc = false;
        return img->instances;
    }
    const size_t capacity = image_ctx->capacity ? image_ctx->capacity * 2 : count;
    *did_realloc = true;
    auto* grown = static_cast<ryx_instance_t*>(
        std::realloc(img->instances, capacity * sizeof(ryx_instance_t)));
    if (!grown)
        return nullptr;
    image_ctx->capacity = capacity;
    return grown;
}

int32_t ryx_image_to_window(ryx_t* ryx, ryx_image_t* image, int32_t x, int32_t y)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    const int32_t index = image->count++;
    bool did_realloc = false;
    ryx_instance_t* instances = ryx_grow_instances(image, &did_realloc);
    auto* item = ryx_calloc<ryx_draw_item_t>(1);
    if (!instances) {
        std::free(item);
        image->count = index;
        ryx_error(RYX_ENOMEM);
        return -1;
    }
    // The array may have moved already: it stays with the image on every path from here.
    image->instances = instances;
    if (!item) {
        // The count stays raised over an entry nothing refers to; a disabled blank keeps a
        // caller that walks all `count` entries off uninitialised memory.
        instances[index] = ryx_instance_t{0, 0, 0, false};
        ryx_error(RYX_ENOMEM);
        return -1;
    }
    item->image = image;
    item->instance = index;
    instances[index] = ryx_instance_t{x, y, ctx->scene.depth_count++, true};
    ryx_sort_queue = true;
    ryx_list_t* node = ryx_lstnew(item);
    if (!node) {
        std::free(item);
        ryx_error(RYX_ENOMEM);
        return -1;
    }
    ryx_lstadd_front(&ctx->scene.draw_queue, node);
    return index;
}

void ryx_set_instance_depth(ryx_instance_t* instance, int32_t zdepth)
{
    if (instance->z == zdepth)
        return;
    instance->z = zdepth;
    ryx_sort_queue = true;
}

int32_t ryx_next_depth(ryx_t* ryx)
{
    // The same counter new instances draw from: the depth is in front of every one made so far,
    // no later instance shares it, and the projection's range grows to take it in.
    return ryx_ctx(ryx)->scene.depth_count++;
}
