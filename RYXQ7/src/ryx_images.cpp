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
        // The count stays raised over an entry nothing refers to; a disabled blank keeps a
        // caller that walks all `count` entries off uninitialised memory.
        instances[index] = ryx_instance_t{0, 0, 0, false};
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

// Merges two sorted runs, next links only. `earlier` came before `later` in the queue, so on equal
// depths the entry of `later` goes first: that is what keeps ties reversed across merges.
static ryx_list_t* ryx_merge_runs(ryx_list_t* earlier, ryx_list_t* later)
{
    ryx_list_t* head = nullptr;
    ryx_list_t** tail = &head;
    // Each depth costs four dependent loads; the heads' depths are read once per step.
    int32_t earlier_depth = ryx_entry_depth(earlier);
    int32_t later_depth = ryx_entry_depth(later);
    for (;;) {
        if (earlier_depth < later_depth) {
            *tail = earlier;
            tail = &earlier->next;
            earlier = earlier->next;
            if (!earlier) {
                *tail = later;
                return head;
            }
            earlier_depth = ryx_entry_depth(earlier);
        } else {
            *tail = later;
            tail = &later->next;
            later = later->next;
            if (!later) {
                *tail = earlier;
                return head;
            }
            later_depth = ryx_entry_depth(later);
        }
    }
}

// Detaches the run that starts at *rest and advances *rest past it. A strictly ascending run is
// kept as it is (it has no ties); a non-ascending run is reversed, which puts its ties in reverse.
static ryx_list_t* ryx_take_run(ryx_list_t** rest)
{
    ryx_list_t* run = *rest;
    ryx_list_t* next = run->next;
    int32_t depth = ryx_entry_depth(run);
    if (next && ryx_entry_depth(next) > depth) {
        ryx_list_t* last = run;
        while (next && ryx_entry_depth(next) > depth) {
            depth = ryx_entry_depth(next);
            last = next;
            next = next->next;
        }
        last->next = nullptr;
        *rest = next;
        return run;
    }
    run->next = nullptr;
    while (next && ryx_entry_depth(next) <= depth) {
        depth = ryx_entry_depth(next);
        ryx_list_t* after = next->next;
        next->next = run;
        run = next;
        next = after;
    }
    *rest = next;
    return run;
}

// Ascending depth, every run of equal depths reversed: exactly the order of the insertion sort
// that puts each entry before the first equal-or-deeper one, ties included. That insertion sort
// is quadratic on the usual queue (a sorted one with new entries in front), so this is a natural
// merge sort instead: split into runs, merge neighbours like a binary counter, relink in place.
// Linear on a sorted queue with a few entries out of place, n log n at worst, and no allocation.
void ryx_sort_renderqueue(ryx_list_t** lst)
{
    if (!*lst)
        return;
    // pending[k] holds 2^k runs merged; lower levels hold later parts of the queue, so every
    // merge joins two neighbours, earlier one first. 64 levels outlast any list in memory.
    ryx_list_t* pending[64] = {};
    ryx_list_t* rest = *lst;
    while (rest) {
        ryx_list_t* run = ryx_take_run(&rest);
        size_t level = 0;
        for (; pending[level]; level++) {
            run = ryx_merge_runs(pending[level], run);
            pending[level] = nullptr;
        }
        pending[level] = run;
    }
    ryx_list_t* sorted = nullptr;
    for (ryx_list_t* part : pending) {
        if (part)
            sorted = sorted ? ryx_merge_runs(part, sorted) : part;
    }

    ryx_list_t* prev = nullptr;
    for (ryx_list_t* node = sorted; node; node = node->next) {
        node->prev = prev;
        prev = node;
    }
    *lst = sorted;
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
