// Pictures of the window: a screenshot equals the frame the window shows for the same scene, and
// matches the pixels that made it; it disturbs nothing the loop draws.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_posix.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Red sits in the top byte and alpha in the lowest, the order texel() builds, so the two compare
// directly.
constexpr uint32_t grey = 0x333333FFu; // the frame loop's clear colour, opaque

// Bytes are shifted in one by one, so the result is the same on any byte order. x and y are not
// checked and must lie inside the texture.
uint32_t texel(const ryx_texture_t* t, uint32_t x, uint32_t y)
{
    const uint8_t* p = &t->pixels[(static_cast<size_t>(y) * t->width + x) * 4];
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t image_texel(const ryx_image_t* image, uint32_t x, uint32_t y)
{
    const uint8_t* p = &image->pixels[(static_cast<size_t>(y) * image->width + x) * 4];
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

class Screenshot : public RyxWindow
{
  protected:
    Screenshot() : RyxWindow(160, 120, "screenshot", true) {}
    // Corners in four colours (any flip or offset shows), an overlapping translucent image in
    // front of it, a hidden instance, and a line of text.
    void make_scene()
    {
        corners = ryx_new_image(ryx, 8, 6);
        ASSERT_NE(corners, nullptr);
        // Red stays at 0x80 while green grows by 30 a column and blue by 40 a row, so no two
        // pixels are alike: (2, 1) is 0x803C28FF. The largest values, 210 and 200, still fit their
        // bytes.
        for (uint32_t y = 0; y < 6; y++)
            for (uint32_t x = 0; x < 8; x++)
                ryx_put_pixel(corners, x, y, 0x800000FF | (x * 30) << 16 | (y * 40) << 8);
        ryx_put_pixel(corners, 0, 0, 0x00FF00FF);
        ryx_put_pixel(corners, 7, 5, 0xFFFFFFFF);
        ASSERT_EQ(ryx_image_to_window(ryx, corners, 10, 20), 0);
        ryx_image_t* glass = ryx_new_image(ryx, 10, 10);
        ASSERT_NE(glass, nullptr);
        for (uint32_t y = 0; y < 10; y++)
            for (uint32_t x = 0; x < 10; x++)
                ryx_put_pixel(glass, x, y, 0x2040FF80);
        // Covers columns 14 to 23 and rows 22 to 31: it overlaps the lower right of corners but
        // leaves its first two rows bare, which the loop hook test reads. Indices count per image,
        // so this one starts at 0 again.
        ASSERT_EQ(ryx_image_to_window(ryx, glass, 14, 22), 0);
        ASSERT_EQ(ryx_image_to_window(ryx, glass, 100, 100), 1);
        glass->instances[1].enabled = false;
        ASSERT_NE(ryx_put_string(ryx, "Hi!", 40, 60), nullptr);
    }
    void expect_same_picture(const ryx_texture_t* shot, const ryx_test_frame& frame)
    {
        ASSERT_EQ(shot->width, static_cast<uint32_t>(frame.width()));
        ASSERT_EQ(shot->height, static_cast<uint32_t>(frame.height()));
        int wrong = 0;
        for (uint32_t y = 0; y < shot->height; y++)
            for (uint32_t x = 0; x < shot->width; x++) {
                const uint32_t got = texel(shot, x, y);
                // frame.rgb() carries no alpha, so an opaque one is added: 0x333333 becomes
                // 0x333333FF. A shot with any other alpha fails.
                const uint32_t want =
                    frame.rgb(static_cast<int>(x), static_cast<int>(y)) << 8 | 0xFF;
                // The count rises only on a mismatch, so the first three are reported and a wholly
                // wrong picture does not flood the log.
                if (got != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << std::hex << ": shot " << got
                                  << ", window " << want;
            }
    }
    ryx_image_t* corners = nullptr;
};

// A loop hook gets a single pointer, so this carries the handle in and the picture out.
struct shot_taker {
    ryx_t* ryx = nullptr;
    ryx_texture_t* shot = nullptr;
};

void take_once(void* param)
{
    auto* taker = static_cast<shot_taker*>(param);
    // One shot is kept however often the hook runs; a second would overwrite the pointer to the
    // first and leak it.
    if (!taker->shot)
        taker->shot = ryx_screenshot(taker->ryx);
}

TEST_F(Screenshot, FromALoopHookEqualsTheFrameTheWindowShows)
{
    make_scene();
    shot_taker taker{ryx, nullptr};
    ASSERT_TRUE(ryx_loop_hook(ryx, take_once, &taker));
    ryx_test_frame frame(ryx);
    frame.run();
    ASSERT_NE(taker.shot, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(ryx_errno, RYX_OK);
    EXPECT_EQ(taker.shot->bytes_per_pixel, 4);
    expect_same_picture(taker.shot, frame);
    // And against the data itself: the image's own pixels where nothing covers them, the clear
    // colour around, the hidden instance nowhere.
    for (uint32_t y = 0; y < 2; y++)
        for (uint32_t x = 0; x < 8; x++)
            EXPECT_EQ(texel(taker.shot, 10 + x, 20 + y), image_texel(corners, x, y))
                << x << "," << y;
    // Just left of the image, then the window's first pixel, the middle of the hidden instance and
    // the window's last pixel.
    EXPECT_EQ(texel(taker.shot, 9, 20), grey);
    EXPECT_EQ(texel(taker.shot, 0, 0), grey);
    EXPECT_EQ(texel(taker.shot, 105, 105), grey);
    EXPECT_EQ(texel(taker.shot, 159, 119), grey);
    ryx_delete_texture(taker.shot);
}

TEST_F(Screenshot, OutsideTheLoopShowsTheSceneAsItStands)
{
    make_scene();
    // Before any frame: what the first frame will show.
    ryx_texture_t* before = ryx_screenshot(ryx);
    ASSERT_NE(before, nullptr) << ryx_strerror(ryx_errno);
    ryx_test_frame frame(ryx);
    frame.run();
    expect_same_picture(before, frame);
    ryx_delete_texture(before);

    // After ryx_loop returned: new pixels and a new place, drawn as the next frame will be.
    ryx_put_pixel(corners, 0, 0, 0xFF00FFFF);
    // The glass starts at column 14 and row 22, so once the image moves nothing covers its old
    // place at (10, 20).
    corners->instances[0].x = 50;
    ryx_texture_t* after = ryx_screenshot(ryx);
    ASSERT_NE(after, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(texel(after, 50, 20), 0xFF00FFFFu);
    EXPECT_EQ(texel(after, 10, 20), grey);
    frame.run();
    expect_same_picture(after, frame);
    ryx_delete_texture(after);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(Screenshot, SavedAsPngLoadsBackEqual)
{
    make_scene();
    ryx_texture_t* shot = ryx_screenshot(ryx);
    ASSERT_NE(shot, nullptr) << ryx_strerror(ryx_errno);
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char dir[] = "/tmp/ryx_shot_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/shot.png";
    ASSERT_TRUE(ryx_save_png(shot, path.c_str())) << ryx_strerror(ryx_errno);
    ryx_texture_t* loaded = ryx_load_png(path.c_str());
    // Removed before the result is asserted, so a failed load leaves nothing in /tmp.
    unlink(path.c_str());
    rmdir(dir);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->width, shot->width);
    ASSERT_EQ(loaded->height, shot->height);
    EXPECT_EQ(0, std::memcmp(loaded->pixels, shot->pixels, size_t{shot->width} * shot->height * 4));
    ryx_delete_texture(loaded);
    ryx_delete_texture(shot);
}

TEST_F(Screenshot, NullImageInTheListFailsWithEImage)
{
    make_scene();
    ryx_context_t* ctx = ryx_ctx(ryx);
    ryx_list_t* bad = ryx_lstnew(nullptr);
    ASSERT_NE(bad, nullptr);
    ryx_lstadd_front(&ctx->scene.image_list, bad);
    EXPECT_EQ(ryx_screenshot(ryx), nullptr);
    EXPECT_EQ(ryx_errno, RYX_EIMAGE);
    // The fake node is unlinked and freed here, before the fixture goes, so the list is again as
    // make_scene() left it.
    ctx->scene.image_list = bad->next;
    if (ctx->scene.image_list)
        ctx->scene.image_list->prev = nullptr;
    std::free(bad);
}

} // namespace
