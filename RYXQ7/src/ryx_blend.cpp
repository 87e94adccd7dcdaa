// ryx_blend.cpp - textures blended into images, clipped to the image.
#include "RYXQ7/RYXQ7.h"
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
