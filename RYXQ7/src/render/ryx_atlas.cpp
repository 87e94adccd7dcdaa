// ryx_atlas.cpp - atlas pages: small images share a few large textures, so that a scene of many
// images binds few textures and its batches take the one-sampler program. Rectangles are placed
// by stb_rect_pack, a skyline packer. It cannot free a rectangle, so a page counts the area given
// back to it and is packed afresh from its live images once that area is worth having. Each image
// keeps a copy of what its rectangle holds, and a scene sends only the rows that differ from it;
// an image that packing afresh, or growing the texture, moves loses its copy and is sent whole
// the next time it is drawn, so moving costs the packing and that one upload.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>

#include <algorithm>
#include <cstring>

// The packer's functions are static here (none of its symbols reaches the user's program), and
// the ones this unit leaves unused must not warn.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#endif
#include <stb_rect_pack.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// A page's size in texels.
struct ryx_page_shape_t {
    int32_t width;
    int32_t height;
};

static bool operator==(ryx_page_shape_t a, ryx_page_shape_t b)
{
    return a.width == b.width && a.height == b.height;
}

static bool operator!=(ryx_page_shape_t a, ryx_page_shape_t b)
{
    return !(a == b);
}

constexpr ryx_page_shape_t ryx_first_page = {RYX_ATLAS_FIRST_PAGE, RYX_ATLAS_FIRST_PAGE};

struct ryx_atlas_page {
    uint32_t texture;
    ryx_page_shape_t shape;
    uint32_t live; // images placed on it
    uint64_t dead; // texels of the rectangles given back since it was last packed afresh
    // Points into nodes and into itself: the record is never copied, only replaced.
    stbrp_context packer;
    stbrp_node* nodes;
};

// A rectangle holds the image and its border.
static uint64_t ryx_rect_texels(uint32_t width, uint32_t height)
{
    return uint64_t{width + 2} * (height + 2);
}

static uint64_t ryx_page_texels(const ryx_atlas_page_t* page)
{
    return uint64_t(page->shape.width) * uint64_t(page->shape.height);
}

static ryx_atlas_page_t* ryx_page_new(ryx_page_shape_t shape)
{
    ryx_owned_t<ryx_atlas_page_t> page(ryx_calloc<ryx_atlas_page_t>(1));
    // One node per column: the packer then never runs short of them.
    ryx_owned_t<stbrp_node> nodes(ryx_calloc<stbrp_node>(static_cast<size_t>(shape.width)));
    if (!page || !nodes)
        return nullptr;
    page->shape = shape;
    page->nodes = nodes.release();
    stbrp_init_target(&page->packer, shape.width, shape.height, page->nodes, shape.width);
    return page.release();
}

static void ryx_page_free(ryx_atlas_page_t* page)
{
    if (page)
        ryx_freen(2, page->nodes, page);
}

// Storage for the page's size; what it held is gone, and every image drawn is sent again anyway.
static void ryx_page_storage(const ryx_atlas_page_t* page)
{
    glBindTexture(GL_TEXTURE_2D, page->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, page->shape.width, page->shape.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
}

static void ryx_assign(ryx_image_context_t* image_ctx, const ryx_atlas_page_t* page, uint32_t index,
                       const stbrp_rect& rect)
{
    // A new rectangle, or the old one in storage given anew: nothing in it is known.
    std::free(image_ctx->sent);
    image_ctx->sent = nullptr;
    image_ctx->page = index + 1;
    image_ctx->texture = page->texture;
    image_ctx->atlas_x = rect.x + 1;
    image_ctx->atlas_y = rect.y + 1;
    image_ctx->atlas_width = page->shape.width;
    image_ctx->atlas_height = page->shape.height;
}

static bool ryx_page_take(ryx_atlas_page_t* page, uint32_t index, ryx_image_context_t* image_ctx,
                          uint32_t width, uint32_t height)
{
    stbrp_rect rect = {
        0, static_cast<stbrp_coord>(width + 2), static_cast<stbrp_coord>(height + 2), 0, 0, 0};
    if (!stbrp_pack_rects(&page->packer, &rect, 1))
        return false;
    ryx_assign(image_ctx, page, index, rect);
    page->live++;
    return true;
}

// Packs page `index`'s live images, and the newcomer if there is one, afresh into a page of
// `shape`. All or nothing: a skyline packer given the same rectangles in another
// order may not fit them all, and then the page stays exactly as it was.
static bool ryx_page_repack(ryx_context_t* ctx, uint32_t index, ryx_page_shape_t shape,
                            ryx_image_context_t* newcomer, uint32_t width, uint32_t height)
{
    ryx_atlas_page_t* old = ctx->atlas.pages[index];
    const size_t count = old->live + (newcomer ? 1u : 0u);
    ryx_owned_t<stbrp_rect> rects(ryx_calloc<stbrp_rect>(std::max<size_t>(count, 1)));
    ryx_owned_t<ryx_image_context_t*> owners(
        ryx_calloc<ryx_image_context_t*>(std::max<size_t>(count, 1)));
    ryx_atlas_page_t* page = rects && owners ? ryx_page_new(shape) : nullptr;
    if (!page)
        return false;
    size_t n = 0;
    for (const ryx_list_t* node = ctx->scene.image_list; node && n < count; node = node->next) {
        const auto* image = static_cast<const ryx_image_t*>(node->content);
        ryx_image_context_t* image_ctx = image ? ryx_img_ctx(image) : nullptr;
        if (!image_ctx || image_ctx->page != index + 1)
            continue;
        rects.get()[n] = stbrp_rect{static_cast<int>(n),
                                    static_cast<stbrp_coord>(image->width + 2),
                                    static_cast<stbrp_coord>(image->height + 2),
                                    0,
                                    0,
                                    0};
        owners.get()[n++] = image_ctx;
    }
    if (newcomer) {
        rects.get()[n] = stbrp_rect{static_cast<int>(n),
                                    static_cast<stbrp_coord>(width + 2),
                                    static_cast<stbrp_coord>(height + 2),
                                    0,
                                    0,
                                    0};
        owners.get()[n++] = newcomer;
    }
    if (n != count || !stbrp_pack_rects(&page->packer, rects.get(), static_cast<int>(n))) {
        ryx_page_free(page);
        return false;
    }
    page->texture = old->texture;
    page->live = static_cast<uint32_t>(n);
    if (shape != old->shape)
        ryx_page_storage(page);
    for (size_t i = 0; i < n; i++)
        ryx_assign(owners.get()[i], page, index, rects.get()[i]);
    ctx->atlas.pages[index] = page;
    ryx_page_free(old);
    return true;
}

// The size pages grow to: RYX_ATLAS_PAGE squared texels, as tall as RYX_ATLAS_TALL where the
// driver allows and square at worst. A narrow page keeps an image's rows close together, which
// llvmpipe's samplers read faster. Sides stay powers of two, so texture coordinates are exact.
static ryx_page_shape_t ryx_page_limit()
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    int32_t side = RYX_ATLAS_FIRST_PAGE;
    while (side < RYX_ATLAS_TALL && side * 2 <= most)
        side *= 2;
    const int32_t width = std::max(RYX_ATLAS_FIRST_PAGE, RYX_ATLAS_PAGE * RYX_ATLAS_PAGE / side);
    return {std::min(width, side), side};
}

// The next size up: taller first, then wider.
static ryx_page_shape_t ryx_page_grown(const ryx_atlas_page_t* page, ryx_page_shape_t limit)
{
    const ryx_page_shape_t now = page->shape;
    if (now.height < limit.height)
        return {now.width, std::min(limit.height, now.height * 2)};
    return {std::min(limit.width, now.width * 2), now.height};
}

// A new page in the first free slot, with the image on it.
static bool ryx_page_add(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                         uint32_t height)
{
    if (!ctx->atlas.staging) {
        constexpr size_t side = RYX_ATLAS_LIMIT + 2;
        ctx->atlas.staging = static_cast<uint8_t*>(std::malloc(side * side * 4));
        if (!ctx->atlas.staging)
            return false;
    }
    uint32_t index = 0;
    while (index < ctx->atlas.page_count && ctx->atlas.pages[index])
        index++;
    if (index == ctx->atlas.page_count) {
        const uint32_t count = ctx->atlas.page_count ? ctx->atlas.page_count * 2 : 4;
        auto* grown = static_cast<ryx_atlas_page_t**>(
            std::realloc(ctx->atlas.pages, count * sizeof(ryx_atlas_page_t*)));
        if (!grown)
            return false;
        std::fill(grown + ctx->atlas.page_count, grown + count, nullptr);
        ctx->atlas.pages = grown;
        ctx->atlas.page_count = count;
    }
    ryx_atlas_page_t* page = ryx_page_new(ryx_first_page);
    if (!page)
        return false;
    // As an image's own texture is; the border keeps neighbours apart.
    page->texture = ryx_new_texture();
    ryx_page_storage(page);
    ctx->atlas.pages[index] = page;
    return ryx_page_take(page, index, image_ctx, width, height);
}

bool ryx_atlas_place(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                     uint32_t height)
{
    if (ryx_seam_atlas_off(ctx) || width > RYX_ATLAS_LIMIT || height > RYX_ATLAS_LIMIT)
        return false;
    // First fit, in page order: the first pages fill up and the later ones stay few.
    for (uint32_t i = 0; i < ctx->atlas.page_count; i++)
        if (ctx->atlas.pages[i] && ryx_page_take(ctx->atlas.pages[i], i, image_ctx, width, height))
            return true;
    // Given-back area, once it is an eighth of a page and enough for the newcomer: packing is
    // linear in the page's images, so it waits until it wins something worth that.
    const uint64_t need = ryx_rect_texels(width, height);
    for (uint32_t i = 0; i < ctx->atlas.page_count; i++) {
        const ryx_atlas_page_t* page = ctx->atlas.pages[i];
        const uint64_t eighth = page ? ryx_page_texels(page) / 8 : 0;
        if (page && page->dead >= need && page->dead >= eighth &&
            ryx_page_repack(ctx, i, page->shape, image_ctx, width, height))
            return true;
    }
    // A larger page before another one: fewer pages, fewer textures per batch.
    const ryx_page_shape_t limit = ryx_page_limit();
    for (uint32_t i = 0; i < ctx->atlas.page_count; i++) {
        const ryx_atlas_page_t* page = ctx->atlas.pages[i];
        if (page && page->shape != limit &&
            ryx_page_repack(ctx, i, ryx_page_grown(page, limit), image_ctx, width, height))
            return true;
    }
    return ryx_page_add(ctx, image_ctx, width, height);
}

void ryx_atlas_release(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                       uint32_t height)
{
    const uint32_t index = image_ctx->page - 1;
    ryx_atlas_page_t* page = ctx->atlas.pages[index];
    std::free(image_ctx->sent);
    image_ctx->sent = nullptr;
    image_ctx->page = 0;
    image_ctx->texture = 0;
    if (--page->live > 0) {
        page->dead += ryx_rect_texels(width, height);
        return;
    }
    // An empty page: freed while another page remains, else kept for the next image (deleting
    // and creating one by one, as a soak does, then makes no GL call), at its first size.
    bool other = false;
    for (uint32_t i = 0; i < ctx->atlas.page_count && !other; i++)
        other = i != index && ctx->atlas.pages[i];
    if (other) {
        glDeleteTextures(1, &page->texture);
        ryx_page_free(page);
        ctx->atlas.pages[index] = nullptr;
    } else if (page->shape == ryx_first_page ||
               !ryx_page_repack(ctx, index, ryx_first_page, nullptr, 0, 0)) {
        stbrp_init_target(&page->packer, page->shape.width, page->shape.height, page->nodes,
                          page->shape.width);
        page->dead = 0;
    }
}

// Rows first to last of the image's rectangle, into out: the image with a copy of each edge around
// it (the corners repeat the corner pixels), so that a sample that strays past an edge reads what
// an own texture's clamp would give. Row 0 and row height + 1 are the border rows; each row is
// width + 2 pixels.
static void ryx_border_rows(uint8_t* out, const ryx_image_t* image, uint32_t first, uint32_t last)
{
    const uint32_t height = image->height;
    const size_t row = static_cast<size_t>(image->width) * 4;
    for (uint32_t y = first; y <= last; y++) {
        const uint8_t* src = image->pixels + (y == 0 ? 0 : std::min(y - 1, height - 1)) * row;
        std::memcpy(out, src, 4);
        std::memcpy(out + 4, src, row);
        std::memcpy(out + 4 + row, src + row - 4, 4);
        out += row + 8;
    }
}

// Brings `sent` up to the image's pixels and returns the rows of the rectangle to send again,
// [*first, *last], or false when none differ. An image that did not change costs one comparison
// of its whole buffer, which runs at the memory's speed; one that did is searched for its first
// and last changed rows, and the rows between are sent whole. Exact: the copy is what the page
// holds, not a digest of it.
static bool ryx_changed_rows(uint8_t* sent, const ryx_image_t* image, uint32_t* first,
                             uint32_t* last)
{
    const uint32_t height = image->height;
    const size_t row = static_cast<size_t>(image->width) * 4;
    const uint8_t* pixels = image->pixels;
    if (std::memcmp(sent, pixels, row * height) == 0)
        return false;
    uint32_t top = 0;
    while (std::memcmp(sent + top * row, pixels + top * row, row) == 0)
        top++;
    uint32_t bottom = height - 1;
    while (std::memcmp(sent + bottom * row, pixels + bottom * row, row) == 0)
        bottom--;
    std::memcpy(sent + top * row, pixels + top * row, (bottom - top + 1) * row);
    // The border rows repeat the edge rows: rectangle row y + 1 holds image row y.
    *first = top == 0 ? 0 : top + 1;
    *last = bottom == height - 1 ? height + 1 : bottom + 1;
    return true;
}

void ryx_atlas_upload(ryx_context_t* ctx, const ryx_image_t* image)
{
    // Pixels are written directly and no write can be seen, so a copy of what each image's
    // rectangle was sent from is kept and compared with: what the page holds is what the pixels
    // held when this scene began, and rows that match are not sent. Without memory for the copy,
    // everything is sent.
    ryx_image_context_t* image_ctx = ryx_img_ctx(image);
    const uint32_t width = image->width;
    const uint32_t height = image->height;
    const size_t size = static_cast<size_t>(width) * height * 4;
    uint32_t first = 0;
    uint32_t last = height + 1;
    if (image_ctx->sent) {
        if (!ryx_changed_rows(image_ctx->sent, image, &first, &last))
            return;
    } else if ((image_ctx->sent = static_cast<uint8_t*>(std::malloc(size)))) {
        std::memcpy(image_ctx->sent, image->pixels, size);
    }
    ryx_border_rows(ctx->atlas.staging, image, first, last);
    glBindTexture(GL_TEXTURE_2D, image_ctx->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, image_ctx->atlas_x - 1,
                    image_ctx->atlas_y - 1 + static_cast<GLint>(first),
                    static_cast<GLsizei>(width + 2), static_cast<GLsizei>(last - first + 1),
                    GL_RGBA, GL_UNSIGNED_BYTE, ctx->atlas.staging);
}

void ryx_atlas_free(ryx_context_t* ctx)
{
    for (uint32_t i = 0; i < ctx->atlas.page_count; i++)
        ryx_page_free(ctx->atlas.pages[i]);
    ryx_freen(2, ctx->atlas.pages, ctx->atlas.staging);
    ctx->atlas.pages = nullptr;
    ctx->atlas.page_count = 0;
    ctx->atlas.staging = nullptr;
}

uint32_t ryx_atlas_pages(const ryx_context_t* ctx, uint64_t* texels)
{
    uint32_t count = 0;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < ctx->atlas.page_count; i++) {
        if (const ryx_atlas_page_t* page = ctx->atlas.pages[i]) {
            count++;
            sum += ryx_page_texels(page);
        }
    }
    if (texels)
        *texels = sum;
    return count;
}
