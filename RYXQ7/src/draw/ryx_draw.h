// ryx_draw.h - what drawing into images shares: the source-over blend of one pixel and the pens
// that paint spans.
#ifndef RYX_DRAW_H
#define RYX_DRAW_H

#include "ryx_internal.h"

// Source-over blending of one straight-alpha RGBA colour onto the pixel at dst, exactly as the
// public header states it: with t = (255 - sa) * da and A = 255 * sa + t,
//   alpha = round(A / 255),  channel = round((255 * sa * s + t * d) / A),  halves up;
// sa = 0 leaves the pixel alone. Inline: the blended copy and the text call it once a pixel.
// The shortcuts give the formula's own result: sa = 255 or da = 0 make it the source, and
// da = 255 makes A = 255 * 255, so the division by A is one by 255 of a 255th as much.
static inline void ryx_blend_over(uint8_t* dst, uint32_t sr, uint32_t sg, uint32_t sb, uint32_t sa)
{
    if (sa == 0)
        return;
    const uint32_t da = dst[3];
    if (sa == 255 || da == 0) {
        dst[0] = static_cast<uint8_t>(sr);
        dst[1] = static_cast<uint8_t>(sg);
        dst[2] = static_cast<uint8_t>(sb);
        dst[3] = static_cast<uint8_t>(sa);
        return;
    }
    const uint32_t keep = 255 - sa;
    if (da == 255) {
        dst[0] = static_cast<uint8_t>((sr * sa + dst[0] * keep + 127) / 255);
        dst[1] = static_cast<uint8_t>((sg * sa + dst[1] * keep + 127) / 255);
        dst[2] = static_cast<uint8_t>((sb * sa + dst[2] * keep + 127) / 255);
        return;
    }
    const uint32_t t = keep * da;
    const uint32_t a = 255 * sa + t; // above 0: sa is
    const uint32_t s = 255 * sa;
    const uint32_t half = a / 2;
    dst[0] = static_cast<uint8_t>((s * sr + t * dst[0] + half) / a);
    dst[1] = static_cast<uint8_t>((s * sg + t * dst[1] + half) / a);
    dst[2] = static_cast<uint8_t>((s * sb + t * dst[2] + half) / a);
    dst[3] = static_cast<uint8_t>((a + 127) / 255);
}

// --- Drawing into images (ryx_draw_shapes.cpp, ryx_fill.cpp, ryx_blend.cpp) ---

// The drawing calls take a NULL image, and a hand-made record with no pixels, and draw nothing.
static inline bool ryx_has_pixels(const ryx_image_t* image)
{
    return image && image->width != 0 && image->height != 0 && image->pixels;
}

// A colour ready for spans: its channels for blending, and its bytes in memory order for the
// plain stores an opaque colour gets (the result the blend would give, without the arithmetic).
typedef struct ryx_pen {
    uint32_t r, g, b, a;
    uint8_t bytes[4];
} ryx_pen_t;

static inline ryx_pen_t ryx_make_pen(uint32_t colour)
{
    ryx_pen_t pen;
    pen.r = colour >> 24;
    pen.g = (colour >> 16) & 0xFF;
    pen.b = (colour >> 8) & 0xFF;
    pen.a = colour & 0xFF;
    pen.bytes[0] = static_cast<uint8_t>(pen.r);
    pen.bytes[1] = static_cast<uint8_t>(pen.g);
    pen.bytes[2] = static_cast<uint8_t>(pen.b);
    pen.bytes[3] = static_cast<uint8_t>(pen.a);
    return pen;
}

// Stores the pen's four bytes in count pixels from dst. memcpy of four bytes, not a uint32_t
// store: the buffer is bytes, and compilers turn the loop into wide stores all the same.
static inline void ryx_store_span(const uint8_t bytes[4], uint8_t* dst, size_t count)
{
    uint8_t word[4];
    std::memcpy(word, bytes, 4);
    for (size_t i = 0; i < count; i++)
        std::memcpy(dst + i * 4, word, 4);
}

// Paints count pixels from dst with the pen: stores when it is opaque, blends otherwise.
static inline void ryx_pen_span(const ryx_pen_t& pen, uint8_t* dst, size_t count)
{
    if (pen.a == 255) {
        ryx_store_span(pen.bytes, dst, count);
        return;
    }
    // Copies: the stores are bytes, which may alias the pen, so its fields would be read again
    // after every pixel.
    const uint32_t r = pen.r, g = pen.g, b = pen.b, a = pen.a;
    for (size_t i = 0; i < count; i++)
        ryx_blend_over(dst + i * 4, r, g, b, a);
}

#endif // RYX_DRAW_H
