// ryx_blend.cpp - textures blended into images, whole or resized, clipped to the image.
#include "RYXQ7/RYXQ7.h"
#include "draw/ryx_draw.h"
#include "ryx_internal.h"

#include <algorithm>
#include <cstdint>

void ryx_blend_texture(ryx_image_t* image, const ryx_texture_t* texture, int32_t x, int32_t y)
{
    // 64 bits: a position near INT32_MAX plus a width must not wrap back into the image.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + texture->width, image->width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + texture->height, image->height);
    if (left >= right || top >= bottom)
        return; // wholly outside, or an empty texture that may have no buffer at all
    const size_t columns = static_cast<size_t>(right - left);
    const size_t tex_stride = static_cast<size_t>(texture->width) * 4;
    const size_t img_stride = static_cast<size_t>(image->width) * 4;
    const uint8_t* src = texture->pixels + static_cast<size_t>(top - y) * tex_stride +
                         static_cast<size_t>(left - x) * 4;
    uint8_t* dst =
        image->pixels + static_cast<size_t>(top) * img_stride + static_cast<size_t>(left) * 4;
    for (int64_t row = top; row < bottom; row++) {
        for (size_t i = 0; i < columns; i++) {
            const uint8_t* s = src + i * 4;
            ryx_blend_over(dst + i * 4, s[0], s[1], s[2], s[3]);
        }
        src += tex_stride;
        dst += img_stride;
    }
}

// Which texel a run of destination pixels shows, one pixel at a time: pixel i of `size` samples
// texel floor((2 i + 1) * texels / (2 size)), the one under its centre. (2 i + 1) < 2^32 and
// texels < 2^32, so the numerator fits 64 bits; the walk keeps it as quotient and remainder.
struct ryx_sampler_t {
    uint64_t texel, rem;  // at the current pixel
    uint64_t step, carry; // per pixel: 2 * texels = step * (2 size) + carry
    uint64_t denominator; // 2 * size
};

static ryx_sampler_t ryx_sampler_at(uint64_t texels, uint64_t size, uint64_t i)
{
    ryx_sampler_t s;
    s.denominator = 2 * size;
    const uint64_t numerator = (2 * i + 1) * texels;
    s.texel = numerator / s.denominator;
    s.rem = numerator % s.denominator;
    s.step = (2 * texels) / s.denominator;
    s.carry = (2 * texels) % s.denominator;
    return s;
}

static void ryx_sampler_next(ryx_sampler_t* s)
{
    s->texel += s->step;
    s->rem += s->carry;
    if (s->rem >= s->denominator) {
        s->rem -= s->denominator;
        s->texel++;
    }
}

// c * t / 255 rounded to nearest: 255 is odd, so no product falls on a half.
static inline uint32_t ryx_tint_channel(uint32_t c, uint32_t t)
{
    return (c * t + 127) / 255;
}

// Blends one row of a resized copy: pixel i shows the texel at src + offsets[i].
template <bool Tinted>
static void ryx_scaled_row(uint8_t* dst, const uint8_t* src, const size_t* offsets, size_t count,
                           uint32_t tint)
{
    const uint32_t tr = tint >> 24, tg = (tint >> 16) & 0xFF, tb = (tint >> 8) & 0xFF;
    const uint32_t ta = tint & 0xFF;
    for (size_t i = 0; i < count; i++) {
        const uint8_t* s = src + offsets[i];
        if (Tinted)
            ryx_blend_over(dst + i * 4, ryx_tint_channel(s[0], tr), ryx_tint_channel(s[1], tg),
                           ryx_tint_channel(s[2], tb), ryx_tint_channel(s[3], ta));
        else
            ryx_blend_over(dst + i * 4, s[0], s[1], s[2], s[3]);
    }
}

void ryx_blend_texture_scaled(ryx_image_t* image, const ryx_texture_t* texture, int32_t x,
                              int32_t y, int32_t width, int32_t height, uint32_t tint)
{
    if (!ryx_has_pixels(image) || !texture || texture->width == 0 || texture->height == 0 ||
        width == 0 || height == 0 || (tint & 0xFF) == 0)
        return;
    // 64 bits: the size of INT32_MIN is 2^31, and a corner plus a size may pass INT32_MAX.
    const int64_t size_x = width < 0 ? -int64_t{width} : width;
    const int64_t size_y = height < 0 ? -int64_t{height} : height;
    const int64_t first_i = std::max<int64_t>(0, -int64_t{x});
    const int64_t end_i = std::min<int64_t>(size_x, int64_t{image->width} - x);
    const int64_t first_j = std::max<int64_t>(0, -int64_t{y});
    const int64_t end_j = std::min<int64_t>(size_y, int64_t{image->height} - y);
    if (first_i >= end_i || first_j >= end_j)
        return;
    const size_t tex_stride = size_t{texture->width} * 4;
    const size_t img_stride = size_t{image->width} * 4;
    const ryx_sampler_t first_row = ryx_sampler_at(texture->height, static_cast<uint64_t>(size_y),
                                                   static_cast<uint64_t>(first_j));
    ryx_sampler_t column = ryx_sampler_at(texture->width, static_cast<uint64_t>(size_x),
                                          static_cast<uint64_t>(first_i));
    // Every row samples the same columns: work them out once for each chunk of columns, on the
    // stack (no allocation), then run down the rows.
    constexpr size_t chunk = 256;
    size_t offsets[chunk];
    uint8_t* dst_column = image->pixels + static_cast<size_t>(int64_t{y} + first_j) * img_stride +
                          static_cast<size_t>(int64_t{x} + first_i) * 4;
    for (int64_t i = first_i; i < end_i; i += chunk, dst_column += chunk * 4) {
        const size_t count = static_cast<size_t>(std::min<int64_t>(end_i - i, chunk));
        for (size_t k = 0; k < count; k++) {
            // A negative size mirrors inside the same rectangle: the last texel comes first.
            const uint64_t u = width < 0 ? texture->width - 1 - column.texel : column.texel;
            offsets[k] = static_cast<size_t>(u) * 4;
            ryx_sampler_next(&column);
        }
        ryx_sampler_t row = first_row;
        uint8_t* dst = dst_column;
        for (int64_t j = first_j; j < end_j; j++, dst += img_stride) {
            const uint64_t v = height < 0 ? texture->height - 1 - row.texel : row.texel;
            const uint8_t* src = texture->pixels + static_cast<size_t>(v) * tex_stride;
            if (tint == 0xFFFFFFFFu)
                ryx_scaled_row<false>(dst, src, offsets, count, tint);
            else
                ryx_scaled_row<true>(dst, src, offsets, count, tint);
            ryx_sampler_next(&row);
        }
    }
}
