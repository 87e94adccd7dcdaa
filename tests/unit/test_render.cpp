// Pixels on screen: images drawn through instances, read back from the framebuffer.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

constexpr uint32_t grey = 0x333333;  // the clear colour, 0.2 of 255 on each channel
constexpr uint32_t red = 0xFF0000FF; // colours as put in images, 0xRRGGBBAA
constexpr uint32_t blue = 0x0000FFFF;

class Render : public RyxWindow
{
  protected:
    Render() : RyxWindow(160, 120, "render", true) {}
    void TearDown() override
    {
        ryx_set_setting(RYX_STRETCH, 0);
        RyxWindow::TearDown();
    }
    ryx_image_t* image(uint32_t width, uint32_t height, uint32_t colour)
    {
        ryx_image_t* img = ryx_new_image(ryx, width, height);
        EXPECT_NE(img, nullptr);
        ryx_test_fill(img, colour);
        return img;
    }
};

TEST_F(Render, ImageShowsPixelForPixelWithItsFirstRowOnTop)
{
    ryx_image_t* img = image(8, 6, red);
    ryx_put_pixel(img, 0, 0, 0x00FF00FF); // corners in four colours: any flip or offset shows
    ryx_put_pixel(img, 7, 0, 0xFFFF00FF);
    ryx_put_pixel(img, 0, 5, 0x00FFFFFF);
    ryx_put_pixel(img, 7, 5, 0xFFFFFFFF);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 10, 20), 0);
    ryx_test_frame frame(ryx);
    frame.run();

    ASSERT_EQ(frame.width(), 160);
    ASSERT_EQ(frame.height(), 120);
    const struct {
        int x, y;
        uint32_t rgb;
    } probes[] = {
        {10, 20, 0x00FF00}, {17, 20, 0xFFFF00}, {10, 25, 0x00FFFF}, {17, 25, 0xFFFFFF},
        {11, 21, 0xFF0000}, {9, 20, grey},      {10, 19, grey},     {18, 25, grey},
        {17, 26, grey},     {0, 0, grey},       {159, 119, grey},
    };
    for (const auto& p : probes)
        EXPECT_EQ(frame.rgb(p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
}

TEST_F(Render, HigherDepthIsInFrontWhateverTheOrderOfDrawing)
{
    ryx_image_t* back = image(8, 8, red);
    ryx_image_t* front = image(8, 8, blue);
    ASSERT_EQ(ryx_image_to_window(ryx, back, 10, 10), 0);
    ASSERT_EQ(ryx_image_to_window(ryx, front, 14, 14), 0); // made later: one depth higher
    ryx_test_frame frame(ryx);
    frame.run();
    EXPECT_EQ(frame.rgb(12, 12), 0xFF0000u);
    EXPECT_EQ(frame.rgb(15, 15), 0x0000FFu);
    EXPECT_EQ(frame.rgb(20, 20), 0x0000FFu);

    ryx_set_instance_depth(&back->instances[0], 1);
    ryx_set_instance_depth(&front->instances[0], 0);
    frame.run();
    EXPECT_EQ(frame.rgb(15, 15), 0xFF0000u);
    EXPECT_EQ(frame.rgb(20, 20), 0x0000FFu);

    // The depth range is the number of depths handed out (2): beyond it the quad is clipped.
    ryx_set_instance_depth(&back->instances[0], 5);
    frame.run();
    EXPECT_EQ(frame.rgb(12, 12), grey);
    EXPECT_EQ(frame.rgb(15, 15), 0x0000FFu);
}

TEST_F(Render, NextDepthBringsAnInstanceToTheFrontAndIsSharedWithNoLaterOne)
{
    ryx_image_t* back = image(8, 8, red);
    ryx_image_t* front = image(8, 8, blue);
    ASSERT_EQ(ryx_image_to_window(ryx, back, 10, 10), 0);
    ASSERT_EQ(ryx_image_to_window(ryx, front, 10, 10), 0);
    const int32_t depth = ryx_next_depth(ryx);
    EXPECT_EQ(depth, 2); // two handed out before it: 0 and 1
    ryx_set_instance_depth(&back->instances[0], depth);
    ryx_test_frame frame(ryx);
    frame.run();
    EXPECT_EQ(frame.rgb(12, 12), 0xFF0000u);

    // An instance made afterwards is in front of it, not level with it.
    ryx_image_t* later = image(8, 8, 0x00FF00FF);
    ASSERT_EQ(ryx_image_to_window(ryx, later, 10, 10), 0);
    EXPECT_EQ(later->instances[0].z, 3);
    frame.run();
    EXPECT_EQ(frame.rgb(12, 12), 0x00FF00u);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(Render, DisabledInstancesAndImagesAreSkippedUntilEnabledAgain)
{
    ryx_image_t* shown = image(4, 4, red);
    ASSERT_EQ(ryx_image_to_window(ryx, shown, 10, 10), 0);
    ASSERT_EQ(ryx_image_to_window(ryx, shown, 20, 10), 1);
    ryx_image_t* hidden = image(4, 4, blue);
    ASSERT_EQ(ryx_image_to_window(ryx, hidden, 30, 10), 0);
    shown->instances[1].enabled = false;
    hidden->enabled = false;
    ryx_test_frame frame(ryx);
    frame.run();
    EXPECT_EQ(frame.rgb(10, 10), 0xFF0000u);
    EXPECT_EQ(frame.rgb(20, 10), grey);
    EXPECT_EQ(frame.rgb(30, 10), grey);

    // Pixels written while the image was hidden show in the frame that draws it again.
    ryx_test_fill(hidden, 0x00FF00FF);
    hidden->enabled = true;
    shown->instances[1].enabled = true;
    frame.run();
    EXPECT_EQ(frame.rgb(20, 10), 0xFF0000u);
    EXPECT_EQ(frame.rgb(30, 10), 0x00FF00u);
}

TEST_F(Render, HalfTransparentPixelBlendsOverTheClearColour)
{
    ryx_image_t* img = image(2, 2, 0xFF000080);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 50, 50), 0);
    ryx_test_frame frame(ryx);
    frame.run();
    // 255 * a + 51 * (1 - a) with a = 128 / 255 for red; 51 * (1 - a) for green and blue.
    const uint32_t got = frame.rgb(50, 50);
    EXPECT_NEAR(static_cast<int>(got >> 16), 153, 1);
    EXPECT_NEAR(static_cast<int>(got >> 8 & 0xFF), 25, 1);
    EXPECT_NEAR(static_cast<int>(got & 0xFF), 25, 1);
}

TEST_F(Render, ResizedImageDrawsAtItsNewSize)
{
    ryx_image_t* img = image(4, 4, red);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 10, 10), 0);
    ASSERT_TRUE(ryx_resize_image(img, 8, 2));
    ryx_test_frame frame(ryx);
    frame.run();
    // The bytes stay in place: 16 red pixels fill both rows of 8, nothing is scaled.
    EXPECT_EQ(frame.rgb(17, 11), 0xFF0000u);
    EXPECT_EQ(frame.rgb(18, 11), grey);
    EXPECT_EQ(frame.rgb(10, 12), grey);
}

TEST_F(Render, EmptyFrameIsTheClearColour)
{
    ryx_test_frame frame(ryx);
    frame.run();
    EXPECT_EQ(frame.rgb(0, 0), grey);
    EXPECT_EQ(frame.rgb(80, 60), grey);
}

// Opened at 200 x 150 and resized to 400 x 300: with RYX_STRETCH the projection keeps the opening
// size, so everything doubles; without it, images keep their size in pixels.
TEST(RenderStretch, ResizedWindowScalesTheDrawingOnlyWithStretch)
{
    const struct {
        int32_t stretch;
        int first, last, outside;
    } cases[] = {{1, 200, 219, 220}, {0, 100, 109, 110}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "RYX_STRETCH " << c.stretch);
        ryx_set_setting(RYX_HEADLESS, 1);
        ryx_set_setting(RYX_STRETCH, c.stretch);
        ryx_t* ryx = ryx_init(200, 150, "stretch", true);
        ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
        ryx_image_t* img = ryx_new_image(ryx, 10, 10);
        ASSERT_NE(img, nullptr);
        ryx_test_fill(img, red);
        ASSERT_EQ(ryx_image_to_window(ryx, img, 100, 75), 0);
        ryx_set_window_size(ryx, 400, 300);
        ryx_test_frame frame(ryx);
        frame.run(2); // the first frame's poll delivers the new framebuffer size
        EXPECT_EQ(frame.width(), 400);
        EXPECT_EQ(frame.rgb(c.first, c.first * 3 / 4), 0xFF0000u);
        EXPECT_EQ(frame.rgb(c.last, c.first * 3 / 4), 0xFF0000u);
        EXPECT_EQ(frame.rgb(c.outside, c.first * 3 / 4), grey);
        EXPECT_EQ(frame.rgb(c.first - 1, c.first * 3 / 4), grey);
        ryx_terminate(ryx);
        ryx_set_setting(RYX_STRETCH, 0);
    }
}

} // namespace
