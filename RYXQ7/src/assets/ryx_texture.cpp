// ryx_texture.cpp - caller-owned textures: the loaders' pixel limit, deletion, and copies into new
// or existing images.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <cstring>

uint64_t ryx_set_pixel_limit(uint64_t pixels)
{
    const uint64_t replaced = ryx_pixel_limit;
    ryx_pixel_limit = pixels;
    return replaced;
}

void ryx_delete_texture(ryx_texture_t* texture)
{
    ryx_freen(2, texture->pixels, texture);
}

ryx_image_t* ryx_texture_to_image(ryx_t* ryx, const ryx_texture_t* texture)
{
    ryx_image_t* image = ryx_new_image(ryx, texture->width, texture->height);
    if (!image) {
        // Whatever stopped the image (a side of 0 or above 32767 included) is reported as memory.
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    // Same width, same layout: the rows lie back to back in both, so one move copies them all.
    std::memcpy(image->pixels, texture->pixels,
                static_cast<size_t>(texture->width) * texture->height * 4);
    return image;
}

ryx_image_t* ryx_texture_area_to_image(ryx_t* ryx, const ryx_texture_t* texture,
                                       const uint32_t xy[2], const uint32_t wh[2])
{
    const uint32_t x = xy[0], y = xy[1], w = wh[0], h = wh[1];
    if (w > texture->width || h > texture->height) {
        ryx_error(RYX_EDIM);
        return nullptr;
    }
    // An area that starts inside but runs off the edge is refused too: no copy reads past the
    // texture, and no half-filled image is handed out.
    if (x > texture->width || y > texture->height || ryx_past_edge(x, w, texture->width) ||
        ryx_past_edge(y, h, texture->height)) {
        ryx_error(RYX_EPOS);
        return nullptr;
    }
    ryx_image_t* image = ryx_new_image(ryx, w, h);
    if (!image) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    const size_t row_bytes = static_cast<size_t>(w) * 4;
    for (uint32_t r = 0; r < h; r++) {
        const size_t from = (static_cast<size_t>(y + r) * texture->width + x) * 4;
        std::memcpy(image->pixels + r * row_bytes, texture->pixels + from, row_bytes);
    }
    return image;
}

bool ryx_draw_texture(ryx_image_t* image, const ryx_texture_t* texture, uint32_t x, uint32_t y)
{
    if (texture->width > image->width || texture->height > image->height)
        return ryx_error(RYX_EDIM);
    if (y > image->height || x > image->width || ryx_past_edge(x, texture->width, image->width) ||
        ryx_past_edge(y, texture->height, image->height))
        return ryx_error(RYX_EPOS);
    // The image side is counted in the texture's bytes per pixel as well; with the 4 of every
    // texture the library makes, texture and image rows are byte-for-byte interchangeable.
    const size_t b = texture->bytes_per_pixel;
    const size_t row_bytes = texture->width * b;
    if (row_bytes == 0)
        return true; // an empty texture (XPMQ7 width 0) may have no buffer at all
    for (uint32_t r = 0; r < texture->height; r++) {
        const size_t to = (static_cast<size_t>(y + r) * image->width + x) * b;
        std::memcpy(image->pixels + to, texture->pixels + r * row_bytes, row_bytes);
    }
    return true;
}
