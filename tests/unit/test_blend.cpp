// Blending into images: the blended copy of a texture and text drawn into an existing image, both
// checked pixel by pixel against a reference written from the stated formula, at every edge.
#include "RYXQ7/RYXQ7.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct rgba_t {
    uint8_t r, g, b, a;
    bool operator==(const rgba_t& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const rgba_t& p)
{
    return out << "(" << int{p.r} << ", " << int{p.g} << ", " << int{p.b} << ", " << int{p.a}
               << ")";
}

// The stated formula in real numbers, rounded to nearest with halves up. Every quotient here is
// exact enough in double for that rounding to be the exact one.
rgba_t reference_over(rgba_t d, rgba_t s)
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

// Images and textures made by hand: these calls need no window.
struct owned_image {
    explicit owned_image(uint32_t width, uint32_t height, rgba_t fill)
        : pixels(static_cast<size_t>(width) * height, fill)
    {
        const ryx_image_t init = {
            width, height, reinterpret_cast<uint8_t*>(pixels.data()), nullptr, 0, true, nullptr};
        std::memcpy(static_cast<void*>(&image), &init, sizeof(init));
    }
    rgba_t at(uint32_t x, uint32_t y) const { return pixels[y * image.width + x]; }
    std::vector<rgba_t> pixels;
    ryx_image_t image{0, 0, nullptr, nullptr, 0, false, nullptr};
};

struct owned_texture {
    owned_texture(uint32_t width, uint32_t height) : pixels(static_cast<size_t>(width) * height)
    {
        texture = {width, height, 4, reinterpret_cast<uint8_t*>(pixels.data())};
    }
    rgba_t& at(uint32_t x, uint32_t y) { return pixels[y * texture.width + x]; }
    std::vector<rgba_t> pixels;
    ryx_texture_t texture{};
};

const uint8_t alphas[] = {0, 1, 127, 128, 254, 255};

TEST(BlendTexture, MatchesTheFormulaForEveryAlphaOnBothSides)
{
    const rgba_t colours[][2] = {
        {{200, 17, 255, 0}, {30, 240, 0, 0}},
        {{0, 0, 0, 0}, {255, 255, 255, 0}},
        {{255, 128, 1, 0}, {254, 127, 0, 0}},
    };
    for (const auto& pair : colours) {
        for (uint8_t sa : alphas) {
            for (uint8_t da : alphas) {
                rgba_t s = pair[0], d = pair[1];
                s.a = sa;
                d.a = da;
                owned_image img(1, 1, d);
                owned_texture tex(1, 1);
                tex.at(0, 0) = s;
                ryx_blend_texture(&img.image, &tex.texture, 0, 0);
                EXPECT_EQ(img.at(0, 0), reference_over(d, s)) << "source " << s << " over " << d;
            }
        }
    }
}

TEST(BlendTexture, MatchesTheFormulaForAllAlphaPairs)
{
    // One 256 x 256 blend: source alpha along x, destination alpha along y, channels varied so
    // that every shortcut and the general path meet many values.
    owned_image img(256, 256, {0, 0, 0, 0});
    owned_texture tex(256, 256);
    for (uint32_t y = 0; y < 256; y++) {
        for (uint32_t x = 0; x < 256; x++) {
            img.pixels[y * 256 + x] = {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3),
                                       static_cast<uint8_t>(255 - x), static_cast<uint8_t>(y)};
            tex.at(x, y) = {static_cast<uint8_t>(y * 5 + x), static_cast<uint8_t>(x * 11),
                            static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(x)};
        }
    }
    const std::vector<rgba_t> before = img.pixels;
    ryx_blend_texture(&img.image, &tex.texture, 0, 0);
    int wrong = 0;
    for (uint32_t y = 0; y < 256 && wrong < 5; y++)
        for (uint32_t x = 0; x < 256 && wrong < 5; x++) {
            const rgba_t want = reference_over(before[y * 256 + x], tex.at(x, y));
            if (!(img.at(x, y) == want)) {
                wrong++;
                ADD_FAILURE() << "sa " << x << " da " << y << ": got " << img.at(x, y) << ", want "
                              << want;
            }
        }
}

// An 8 x 6 opaque image under a 3 x 3 texture of distinct opaque pixels, at positions on and
// past every edge: each pixel the texture covers is the texture's, every other one unchanged.
TEST(BlendTexture, IsClippedAtEveryEdgeAndSkipsWhatLiesOutside)
{
    const rgba_t background = {10, 20, 30, 255};
    const struct {
        int32_t x, y;
    } positions[] = {
        // clang-format off
        {2, 1},   {0, 0},   {5, 3},          // inside, touching corners
        {-1, 1},  {-2, 2},  {6, 1},  {7, 4}, // left and right edges
        {3, -1},  {3, -2},  {2, 4},  {1, 5}, // top and bottom edges
        {-2, -2}, {7, 5},   {-1, 4},         // corners
        {-3, 0},  {8, 0},   {0, -3}, {0, 6}, // just outside each side
        {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}, {INT32_MAX - 1, -1},
        // clang-format on
    };
    owned_texture tex(3, 3);
    for (uint32_t y = 0; y < 3; y++)
        for (uint32_t x = 0; x < 3; x++)
            tex.at(x, y) = {static_cast<uint8_t>(100 + x), static_cast<uint8_t>(200 + y), 7, 255};
    for (const auto& p : positions) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
        owned_image img(8, 6, background);
        ryx_blend_texture(&img.image, &tex.texture, p.x, p.y);
        for (int64_t y = 0; y < 6; y++) {
            for (int64_t x = 0; x < 8; x++) {
                const int64_t tx = x - p.x, ty = y - p.y;
                const bool covered = tx >= 0 && tx < 3 && ty >= 0 && ty < 3;
                const rgba_t want =
                    covered ? tex.at(static_cast<uint32_t>(tx), static_cast<uint32_t>(ty))
                            : background;
                ASSERT_EQ(img.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), want)
                    << "pixel " << x << ", " << y;
            }
        }
    }
}

TEST(BlendTexture, EmptyTextureWithoutPixelsDrawsNothing)
{
    owned_image img(4, 4, {1, 2, 3, 4});
    const ryx_texture_t empty = {0, 5, 4, nullptr};
    ryx_blend_texture(&img.image, &empty, 0, 0);
    const ryx_texture_t flat = {5, 0, 4, nullptr};
    ryx_blend_texture(&img.image, &flat, 0, 0);
    for (const rgba_t& p : img.pixels)
        EXPECT_EQ(p, (rgba_t{1, 2, 3, 4}));
}

// --- Text ---

// What ryx_draw_string should leave at image pixel (ix, iy): the cell of the byte under it, the
// glyph's ink times the colour's alpha as the source alpha, blended by the reference formula.
rgba_t reference_text_pixel(rgba_t under, const std::string& str, int64_t x, int64_t y,
                            uint32_t colour, int64_t ix, int64_t iy)
{
    const int64_t dx = ix - x, dy = iy - y;
    if (dy < 0 || dy >= 20 || dx < 0 || dx >= 10 * static_cast<int64_t>(str.size()))
        return under;
    const int32_t offset = ryx_get_texoffset(str[static_cast<size_t>(dx / 10)]);
    if (offset < 0)
        return under;
    const ryx_font_atlas_t* atlas = ryx_get_font();
    const uint32_t ink =
        atlas->pixels[(static_cast<size_t>(dy) * atlas->width + offset + dx % 10) * 4 + 3];
    const auto sa = static_cast<uint8_t>(std::floor(ink * (colour & 0xFF) / 255.0 + 0.5));
    return reference_over(under,
                          {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
                           static_cast<uint8_t>(colour >> 8), sa});
}

void expect_text(owned_image& img, const std::vector<rgba_t>& before, const std::string& str,
                 int32_t x, int32_t y, uint32_t colour)
{
    int wrong = 0;
    for (uint32_t iy = 0; iy < img.image.height; iy++) {
        for (uint32_t ix = 0; ix < img.image.width; ix++) {
            const rgba_t want =
                reference_text_pixel(before[iy * img.image.width + ix], str, x, y, colour, ix, iy);
            if (!(img.at(ix, iy) == want) && wrong++ < 3)
                ADD_FAILURE() << "pixel " << ix << ", " << iy << ": got " << img.at(ix, iy)
                              << ", want " << want;
        }
    }
}

TEST(DrawString, BlendsTheColourThroughTheGlyphsAndIsClippedAtEveryEdge)
{
    // Bytes without a glyph (a tab, the two bytes of a UTF-8 e-acute) keep their cells as they
    // are and still move the pen.
    const std::string text = "Ag\t\xC3\xA9~|";
    const struct {
        int32_t x, y;
    } positions[] = {
        // clang-format off
        {3, 2},   {0, 0},   {-15, 2}, {-4, 3}, {40, 2}, {55, 1}, // inside, left, right
        {2, -7},  {2, -19}, {2, 10},  {2, 23},                   // top, bottom
        {-69, 0}, {64, 0},  {0, -20}, {0, 24},                   // just outside each side
        {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}, {INT32_MAX - 5, -3},
        // clang-format on
    };
    const uint32_t colours[] = {0xFF2000FF, 0x10C0F080, 0x00000001};
    for (uint32_t colour : colours) {
        for (const auto& p : positions) {
            SCOPED_TRACE(testing::Message() << "colour " << std::hex << colour << std::dec << " at "
                                            << p.x << ", " << p.y);
            owned_image img(64, 24, {40, 80, 120, 255});
            // A translucent stripe, so the general blending path is met too.
            for (uint32_t x = 0; x < 64; x++)
                for (uint32_t y = 8; y < 14; y++)
                    img.pixels[y * 64 + x] = {200, 100, 0, static_cast<uint8_t>(x * 4)};
            const std::vector<rgba_t> before = img.pixels;
            ryx_draw_string(&img.image, text.c_str(), p.x, p.y, colour);
            expect_text(img, before, text, p.x, p.y, colour);
        }
    }
}

TEST(DrawString, DrawsNothingForAnEmptyStringOrATransparentColour)
{
    owned_image img(30, 20, {9, 8, 7, 6});
    ryx_draw_string(&img.image, "", 0, 0, 0xFFFFFFFF);
    ryx_draw_string(&img.image, "MMM", 0, 0, 0xFFFFFF00);
    for (const rgba_t& p : img.pixels)
        EXPECT_EQ(p, (rgba_t{9, 8, 7, 6}));
}

TEST(DrawString, HasNoLengthLimitAndShowsTheEndOfALongString)
{
    // Longer than ryx_put_string takes: only the last two cells land in the image.
    std::string text(2000, ' ');
    text[1998] = 'O';
    text[1999] = 'K';
    owned_image img(20, 20, {0, 0, 0, 255});
    const std::vector<rgba_t> before = img.pixels;
    ryx_errno = RYX_OK;
    ryx_draw_string(&img.image, text.c_str(), -19980, 0, 0xFFFFFFFF);
    EXPECT_EQ(ryx_errno, RYX_OK);
    expect_text(img, before, text, -19980, 0, 0xFFFFFFFF);
    EXPECT_NE(img.pixels, before);
}

} // namespace
