// ryx_font.cpp - the built-in bitmap font, and text drawn with it into new or existing images.
#include "RYXQ7/RYXQ7.h"
#include "draw/ryx_draw.h"
#include "ryx_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Codes 32 to 126, one 12 x 20 cell each: 10 columns of glyph, then 2 of separator that text
// drawing never copies.
constexpr int32_t ryx_first_glyph = 32;
constexpr int32_t ryx_last_glyph = 126;
constexpr int32_t ryx_cell_width = 12;
constexpr uint32_t ryx_glyph_width = 10;
constexpr uint32_t ryx_glyph_height = 20;
constexpr size_t ryx_max_string = 512;

// The pixels come from tools/font/generate.sh (DejaVu Sans Mono; licence in
// ryx_font_atlas.LICENSE). They are already in the image layout: text drawing copies rows.
// clang-format off
static const ryx_font_atlas_t font_atlas = {1140, 20, 4, {
#include "ryx_font_atlas.inc"
}};
// clang-format on

static_assert(offsetof(ryx_font_atlas_t, pixels) == 12, "three uint32 fields, then the pixels");
static_assert(sizeof(font_atlas.pixels) == 1140 * 20 * 4, "95 cells of 12 x 20 RGBA pixels");
static_assert((ryx_last_glyph - ryx_first_glyph + 1) * ryx_cell_width == 1140,
              "one cell per printable ASCII code");

const ryx_font_atlas_t* ryx_get_font(void)
{
    return &font_atlas;
}

int32_t ryx_get_texoffset(char ch)
{
    // char is signed here: a byte from 128 up would be negative, and isprint of a negative value
    // is undefined. Comparing the unsigned byte with the atlas's own range also keeps a locale
    // that calls more bytes printable from reading past the last cell.
    const int32_t code = static_cast<unsigned char>(ch);
    if (code < ryx_first_glyph || code > ryx_last_glyph)
        return -1;
    return (code - ryx_first_glyph) * ryx_cell_width;
}

ryx_image_t* ryx_put_string(ryx_t* ryx, const char* str, int32_t x, int32_t y)
{
    const size_t len = std::strlen(str);
    if (len > ryx_max_string) {
        ryx_error(RYX_ETOOBIG);
        return nullptr;
    }
    // An empty string asks for a width of 0, which ryx_new_image refuses with RYX_EDIM.
    ryx_image_t* image =
        ryx_new_image(ryx, static_cast<uint32_t>(len) * ryx_glyph_width, ryx_glyph_height);
    if (!image)
        return nullptr;

    const ryx_font_atlas_t* atlas = &font_atlas;
    const size_t row_bytes = ryx_glyph_width * 4;
    for (size_t i = 0; i < len; i++) {
        const int32_t offset = ryx_get_texoffset(str[i]);
        if (offset < 0)
            continue; // the cell stays transparent; the pen moves on all the same
        for (size_t j = 0; j < ryx_glyph_height; j++)
            std::memcpy(image->pixels + (j * image->width + ryx_glyph_width * i) * 4,
                        atlas->pixels + (j * atlas->width + static_cast<size_t>(offset)) * 4,
                        row_bytes);
    }

    if (ryx_image_to_window(ryx, image, x, y) < 0) {
        // ryx_errno keeps the placement's number: deleting sets none.
        ryx_delete_image(ryx, image);
        return nullptr;
    }
    return image;
}

void ryx_draw_string(ryx_image_t* image, const char* str, int32_t x, int32_t y, uint32_t colour)
{
    const uint32_t red = colour >> 24, green = (colour >> 16) & 0xFF, blue = (colour >> 8) & 0xFF;
    const uint32_t alpha = colour & 0xFF;
    // Rows are the same for every cell: clip them once. 64 bits against wrap-around.
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + ryx_glyph_height, image->height);
    if (alpha == 0 || top >= bottom)
        return;
    const ryx_font_atlas_t* atlas = &font_atlas;
    const size_t img_stride = static_cast<size_t>(image->width) * 4;
    const size_t atlas_stride = static_cast<size_t>(atlas->width) * 4;
    int64_t pen = x;
    // No strlen: a long string stops being read where its cells leave the image on the right.
    for (const char* p = str; *p && pen < image->width; p++, pen += ryx_glyph_width) {
        const int64_t left = std::max<int64_t>(pen, 0);
        const int64_t right = std::min<int64_t>(pen + ryx_glyph_width, image->width);
        const int32_t offset = ryx_get_texoffset(*p);
        if (offset < 0 || left >= right)
            continue;
        const uint8_t* glyph = atlas->pixels + static_cast<size_t>(top - y) * atlas_stride +
                               static_cast<size_t>(offset + (left - pen)) * 4;
        uint8_t* dst =
            image->pixels + static_cast<size_t>(top) * img_stride + static_cast<size_t>(left) * 4;
        const auto columns = static_cast<size_t>(right - left);
        for (int64_t row = top; row < bottom; row++) {
            for (size_t i = 0; i < columns; i++) {
                // The glyph's ink is its alpha; its colour channels are white and unused.
                const uint32_t ink = glyph[i * 4 + 3];
                if (ink != 0)
                    ryx_blend_over(dst + i * 4, red, green, blue, (ink * alpha + 127) / 255);
            }
            glyph += atlas_stride;
            dst += img_stride;
        }
    }
}
