// Drawing into images and memory: the flood fill makes one allocation whatever the region, and
// a failed one leaves the image as it was; no other drawing call allocates at all. The allocator
// is wrapped at link time (support/ryx_test_alloc.h).
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_alloc.h"
#include "ryx_test_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

const ryx_test_rgba open = {0, 0, 0, 255};
const ryx_test_rgba wall = {255, 255, 255, 255};

// Corridors with rows of teeth below them: more spans wait at once than the fill's stack holds.
void paint_combs(ryx_test_image& img)
{
    for (uint32_t y = 0; y < img.image.height; y++)
        for (uint32_t x = 0; x < img.image.width; x++)
            img.at(x, y) = (y % 3 != 0 && x % 2 == 1) ? wall : open;
}

TEST(DrawAlloc, FloodFillAllocatesOnceSizedByTheSidesAndFailsCleanly)
{
    ryx_test_image img(120, 90, open);
    paint_combs(img);
    const std::vector<ryx_test_rgba> before = img.pixels;

    ryx_errno = RYX_OK;
    {
        ryx_test_fail_nth fail(1);
        EXPECT_FALSE(ryx_flood_fill(&img.image, 0, 0, 0xFF0000FFu));
    }
    EXPECT_TRUE(ryx_test_alloc_failed());
    EXPECT_EQ(ryx_errno, RYX_ENOMEM);
    EXPECT_EQ(img.pixels, before) << "a failed fill changed the image";

    ryx_errno = RYX_OK;
    ryx_test_alloc_reset_largest();
    {
        ryx_test_fail_nth count(0);
        EXPECT_TRUE(ryx_flood_fill(&img.image, 0, 0, 0xFF0000FFu));
        EXPECT_EQ(ryx_test_alloc_count(), 1);
    }
    EXPECT_EQ(ryx_errno, RYX_OK);
    EXPECT_EQ(ryx_test_alloc_largest(), 16u * (2 * 90 + 120 + 2));
    EXPECT_EQ(ryx_test_alloc_live_count(), 0u);
    // Every open pixel is one region through the corridors.
    EXPECT_EQ(std::count(img.pixels.begin(), img.pixels.end(), open), 0);
}

TEST(DrawAlloc, NoOtherCallAllocatesNorDoesAFillThatChangesNothing)
{
    ryx_test_image img(40, 30, open);
    ryx_test_texture tex(3, 3);
    {
        ryx_test_fail_nth fail(1);
        ryx_fill_image(&img.image, 0x102030FFu);
        ryx_draw_line(&img.image, INT32_MIN, 0, INT32_MAX, 29, 0xFF000080u);
        ryx_draw_rect(&img.image, -5, -5, 20, 20, 0x00FF00FFu);
        ryx_fill_rect(&img.image, 3, 3, 10, 10, 0x0000FF80u);
        ryx_draw_circle(&img.image, 20, 15, 12, 0xFFFFFFFFu);
        ryx_fill_circle(&img.image, 20, 15, 6, 0xFFFF0080u);
        ryx_fill_triangle(&img.image, 0, 0, 40, 5, 10, 30, 0x00FFFF80u);
        ryx_blend_texture_scaled(&img.image, &tex.texture, -2, 4, -30, 20, 0x80808080u);
        // The seed's own colour: nothing to replace, nothing to allocate.
        const ryx_test_rgba seed = img.at(39, 0);
        const uint32_t same =
            uint32_t{seed.r} << 24 | uint32_t{seed.g} << 16 | uint32_t{seed.b} << 8 | seed.a;
        EXPECT_TRUE(ryx_flood_fill(&img.image, 39, 0, same));
        EXPECT_TRUE(ryx_flood_fill(&img.image, -1, 0, 0xFFFFFFFFu));
        EXPECT_EQ(ryx_test_alloc_count(), 0);
    }
}

} // namespace
