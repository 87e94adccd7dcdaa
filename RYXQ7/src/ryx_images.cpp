// ryx_images.cpp - images with their textures, instances and the depth-sorted render queue,
// and the batch renderer that turns instances into textured quads.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <glad/glad.h>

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
    ryx_list_t* node = ryx_lstnew(image.get());
    if (!node) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    // The texture comes after the last allocation: no failure path ever holds a GL object.
    // It gets no storage here; the frame loop specifies it from the pixels before any draw.
    glGenTextures(1, &image_ctx->texture);
    glBindTexture(GL_TEXTURE_2D, image_ctx->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    image->pixels = pixels.release();
    image->context = image_ctx.release();
    ryx_lstadd_front(&ryx_ctx(ryx)->image_list, node);
    return image.release();
}

void ryx_delete_image(ryx_t* ryx, ryx_image_t* image)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    while (ryx_list_t* entry = ryx_lstremove(&ctx->draw_queue, image, ryx_equal_inst))
        ryx_freen(2, entry->content, entry);
    ryx_list_t* node = ryx_lstremove(&ctx->image_list, image, ryx_equal_image);
    if (!node)
        return; // not this window's image: only its queue entries were ours to drop
    ryx_image_context_t* image_ctx = ryx_img_ctx(image);
    glDeleteTextures(1, &image_ctx->texture);
    ryx_freen(5, image->pixels, image->instances, image_ctx, node, image);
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
    ryx_set_size(image, width, height);
    glBindTexture(GL_TEXTURE_2D, ryx_img_ctx(image)->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return true;
}

// --- Instances and the render queue ---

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
        ryx_error(RYX_ENOMEM);
        return -1;
    }
    item->image = image;
    item->instance = index;
    instances[index] = ryx_instance_t{x, y, ctx->depth_count++, true};
    sort_queue = true;
    ryx_list_t* node = ryx_lstnew(item);
    if (!node) {
        std::free(item);
        ryx_error(RYX_ENOMEM);
        return -1;
    }
    ryx_lstadd_front(&ctx->draw_queue, node);
    return index;
}

void ryx_set_instance_depth(ryx_instance_t* instance, int32_t zdepth)
{
    if (instance->z == zdepth)
        return;
    instance->z = zdepth;
    sort_queue = true;
}

static int32_t ryx_entry_depth(const ryx_list_t* node)
{
    const auto* item = static_cast<const ryx_draw_item_t*>(node->content);
    return item->image->instances[item->instance].z;
}

// Ascending depth, and every run of equal depths comes out reversed: exactly what inserting
// each entry before the first equal-or-deeper one gives. That insertion sort is quadratic in
// the common case (new entries arrive in front, already sorted), so instead: reverse the list,
// then merge-sort it stably, bottom-up, relinking nodes without allocating.
void ryx_sort_renderqueue(ryx_list_t** lst)
{
    ryx_list_t* list = nullptr;
    for (ryx_list_t* node = *lst; node;) {
        ryx_list_t* next = node->next;
        node->next = list;
        list = node;
        node = next;
    }
    if (!list)
        return;

    for (size_t run = 1;; run *= 2) {
        ryx_list_t* p = list;
        ryx_list_t* tail = nullptr;
        list = nullptr;
        size_t merges = 0;
        while (p) {
            merges++;
            ryx_list_t* q = p;
            size_t psize = 0;
            for (size_t i = 0; i < run && q; i++) {
                psize++;
                q = q->next;
            }
            size_t qsize = run;
            while (psize > 0 || (qsize > 0 && q)) {
                ryx_list_t* take;
                // <= keeps the left run first among equals: the merge is stable.
                if (psize > 0 && (qsize == 0 || !q || ryx_entry_depth(p) <= ryx_entry_depth(q))) {
                    take = p;
                    p = p->next;
                    psize--;
                } else {
                    take = q;
                    q = q->next;
                    qsize--;
                }
                if (tail)
                    tail->next = take;
                else
                    list = take;
                tail = take;
            }
            p = q;
        }
        tail->next = nullptr;
        if (merges <= 1)
            break;
    }

    ryx_list_t* prev = nullptr;
    for (ryx_list_t* node = list; node; node = node->next) {
        node->prev = prev;
        prev = node;
    }
    *lst = list;
}

// --- The batch renderer ---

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
