// ryx_test_image.h - images and textures made by hand for the tests of the calls that draw into
// images on the CPU (no window needed), and the public header's blending rule in real numbers.
//
//     ryx_test_image img(8, 6, {10, 20, 30, 255});   // every pixel that colour
//     ryx_blend_texture(&img.image, &tex.texture, 2, 1);
//     EXPECT_EQ(img.at(2, 1), (ryx_test_rgba{100, 200, 7, 255}));
#ifndef RYX_TEST_IMAGE_H
#define RYX_TEST_IMAGE_H

#include "RYXQ7/RYXQ7.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

struct ryx_test_rgba {
    uint8_t r, g, b, a;
    bool operator==(const ryx_test_rgba& o) const
    {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    bool operator!=(const ryx_test_rgba& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const ryx_test_rgba& p)
{
    return out << "(" << int{p.r} << ", " << int{p.g} << ", " << int{p.b} << ", " << int{p.a}
               << ")";
}

// 0xRRGGBBAA as its four bytes.
inline ryx_test_rgba ryx_test_colour(uint32_t colour)
{
    return {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
            static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)};
}

// The stated source-over formula in real numbers, rounded to nearest with halves up. Every
// quotient here is exact enough in double for that rounding to be the exact one.
inline ryx_test_rgba ryx_test_over(ryx_test_rgba d, ryx_test_rgba s)
{
    if (s.a == 0)
        return d;
    const double sa = s.a, da = d.a;
    const double weight = 255.0 * sa + (255.0 - sa) * da;
    auto channel = [&](double sc, double dc) {
        return static_cast<uint8_t>(
            std::floor((255.0 * sa * sc + (255.0 - sa) * da * dc) / weight + 0.5));
    };
    return {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b),
            static_cast<uint8_t>(std::floor(weight / 255.0 + 0.5))};
}

// An image record over a vector the test owns. Width or height 0 gives a record without pixels.
struct ryx_test_image {
    ryx_test_image(uint32_t width, uint32_t height, ryx_test_rgba fill)
        : pixels(static_cast<size_t>(width) * height, fill)
    {
        // The record's sizes are const: only the library writes them, so a test copies them in.
        const ryx_image_t init = {
            width, height, reinterpret_cast<uint8_t*>(pixels.data()), nullptr, 0, true, nullptr};
        std::memcpy(static_cast<void*>(&image), &init, sizeof(init));
    }
    ryx_test_image(const ryx_test_image&) = delete;
    ryx_test_image& operator=(const ryx_test_image&) = delete;
    ryx_test_rgba& at(uint32_t x, uint32_t y) { return pixels[y * image.width + x]; }
    const ryx_test_rgba& at(uint32_t x, uint32_t y) const { return pixels[y * image.width + x]; }
    std::vector<ryx_test_rgba> pixels;
    ryx_image_t image{0, 0, nullptr, nullptr, 0, false, nullptr};
};

struct ryx_test_texture {
    ryx_test_texture(uint32_t width, uint32_t height) : pixels(static_cast<size_t>(width) * height)
    {
        texture = {width, height, 4, reinterpret_cast<uint8_t*>(pixels.data())};
    }
    ryx_test_texture(const ryx_test_texture&) = delete;
    ryx_test_texture& operator=(const ryx_test_texture&) = delete;
    ryx_test_rgba& at(uint32_t x, uint32_t y) { return pixels[y * texture.width + x]; }
    std::vector<ryx_test_rgba> pixels;
    ryx_texture_t texture{};
};

#endif // RYX_TEST_IMAGE_H
