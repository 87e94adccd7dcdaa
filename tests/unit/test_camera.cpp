// The camera: pictures drawn through it against the same scenes moved and scaled by hand, fixed
// images that stay, and the mapping between screen and world.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

class Camera : public RyxWindow
{
  protected:
    Camera() : RyxWindow(96, 72, "camera") {}

    // A small world: tiles that meet edge to edge, a turned and mirrored sprite, a translucent
    // quad over them, and a score fixed to the screen, between the world's depths.
    void build()
    {
        tile = pattern(4, 4, 0x10);
        sprite = pattern(5, 3, 0x80);
        glass = ryx_new_image(ryx, 6, 6);
        score = pattern(7, 4, 0xC0);
        ASSERT_TRUE(tile && sprite && glass && score);
        ryx_fill_image(glass, 0x20F04080);
        ryx_set_image_fixed(score, true);
        for (int32_t i = 0; i < 6; i++)
            ASSERT_EQ(ryx_image_to_window(ryx, tile, 20 + 4 * i, 30), i);
        ASSERT_EQ(ryx_image_to_window(ryx, score, 30, 28), 0);
        ASSERT_EQ(ryx_image_to_window(ryx, sprite, 33, 25), 0);
        ASSERT_TRUE(ryx_set_instance_rotation(sprite, 0, 90, 1, 1));
        ASSERT_TRUE(ryx_set_instance_mirror(sprite, 0, true, false));
        ASSERT_EQ(ryx_image_to_window(ryx, glass, 24, 27), 0);
    }

    ryx_image_t* pattern(uint32_t w, uint32_t h, uint32_t base)
    {
        ryx_image_t* img = ryx_new_image(ryx, w, h);
        if (img)
            for (uint32_t y = 0; y < h; y++)
                for (uint32_t x = 0; x < w; x++)
                    ryx_put_pixel(img, x, y, (base + 20 * x) << 24 | (40 * y) << 16 | 0x60FF);
        return img;
    }

    // Moves every world instance (all but the score's) by (dx, dy).
    void move_world(int32_t dx, int32_t dy)
    {
        for (ryx_image_t* img : {tile, sprite, glass})
            for (int32_t i = 0; i < img->count; i++) {
                img->instances[i].x += dx;
                img->instances[i].y += dy;
            }
    }

    std::vector<uint8_t> picture()
    {
        ryx_test_frame frame(ryx);
        frame.run();
        return frame.pixels();
    }

    ryx_image_t* tile = nullptr;
    ryx_image_t* sprite = nullptr;
    ryx_image_t* glass = nullptr;
    ryx_image_t* score = nullptr;
};

// The camera's offset is its position times zoom rounded to whole pixels, so (2.6, -1.5) moves
// the world as (-3, 1) does.
TEST_F(Camera, PositionDrawsWhatMovingTheWorldByHandDraws)
{
    build();
    const struct {
        float x, y;
        int32_t dx, dy;
    } cases[] = {{5, 3, 5, 3},
                 {-7, 11, -7, 11},
                 {0.4f, -0.4f, 0, 0},
                 {2.6f, -1.5f, 3, -1},
                 {-30, -20, -30, -20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ASSERT_TRUE(ryx_set_camera(ryx, c.x, c.y, 1));
        const std::vector<uint8_t> through = picture();
        ASSERT_TRUE(ryx_set_camera(ryx, 0, 0, 1));
        move_world(-c.dx, -c.dy);
        const std::vector<uint8_t> by_hand = picture();
        move_world(c.dx, c.dy);
        EXPECT_TRUE(through == by_hand);
    }
    // And the score did not move: without it the pictures differ.
    ASSERT_TRUE(ryx_set_camera(ryx, 5, 3, 1));
    const std::vector<uint8_t> through = picture();
    ryx_set_image_fixed(score, false);
    EXPECT_FALSE(picture() == through);
}

// Zoom z at (x, y) draws what scale z at z times each position, less (x, y) times z, draws.
TEST_F(Camera, ZoomDrawsWhatScalingTheWorldByHandDraws)
{
    build();
    const struct {
        float x, y, zoom;
    } cases[] = {{0, 0, 2}, {1, 2, 3}, {-3, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.zoom);
        ASSERT_TRUE(ryx_set_camera(ryx, c.x, c.y, c.zoom));
        const std::vector<uint8_t> through = picture();
        ASSERT_TRUE(ryx_set_camera(ryx, 0, 0, 1));
        const auto z = static_cast<int32_t>(c.zoom);
        const auto ox = static_cast<int32_t>(c.x * c.zoom), oy = static_cast<int32_t>(c.y * c.zoom);
        std::vector<ryx_instance_t> saved;
        for (ryx_image_t* img : {tile, sprite, glass})
            for (int32_t i = 0; i < img->count; i++) {
                saved.push_back(img->instances[i]);
                img->instances[i].x = img->instances[i].x * z - ox;
                img->instances[i].y = img->instances[i].y * z - oy;
                ASSERT_TRUE(ryx_set_instance_scale(img, i, c.zoom, c.zoom));
            }
        // The sprite turns about its pivot in the drawn quad's pixels: scaled with it.
        ASSERT_TRUE(ryx_set_instance_rotation(sprite, 0, 90, c.zoom, c.zoom));
        const std::vector<uint8_t> by_hand = picture();
        size_t n = 0;
        for (ryx_image_t* img : {tile, sprite, glass})
            for (int32_t i = 0; i < img->count; i++) {
                img->instances[i] = saved[n++];
                ASSERT_TRUE(ryx_set_instance_scale(img, i, 1, 1));
            }
        ASSERT_TRUE(ryx_set_instance_rotation(sprite, 0, 90, 1, 1));
        EXPECT_TRUE(through == by_hand);
    }
}

// A 1 x 1 marker at a world point shows at the screen point world_to_screen gives, and
// screen_to_world takes that point back, with and without a logical size (whose pixels are
// then the screen's: two window pixels each here).
TEST_F(Camera, MappingFindsWhatTheCameraDrewAndInvertsIt)
{
    ryx_image_t* marker = ryx_new_image(ryx, 1, 1);
    ASSERT_NE(marker, nullptr);
    ryx_put_pixel(marker, 0, 0, 0xFF00FFFF);
    ASSERT_EQ(ryx_image_to_window(ryx, marker, 0, 0), 0);
    const struct {
        float x, y, zoom;
        int32_t wx, wy;
    } cases[] = {
        {0, 0, 1, 7, 9}, {10, 5, 2, 20, 12}, {-4.5f, 3.25f, 3, 1, 5}, {7, 7, 1.5f, 30, 20}};
    for (bool logical : {false, true}) {
        ASSERT_TRUE(
            ryx_set_logical_size(ryx, logical ? 48 : 0, logical ? 36 : 0, RYX_SCALE_INTEGER));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "logical " << logical << ", camera " << c.x << ","
                                            << c.y << " x" << c.zoom);
            ASSERT_TRUE(ryx_set_camera(ryx, c.x, c.y, c.zoom));
            marker->instances[0].x = c.wx;
            marker->instances[0].y = c.wy;
            double sx = c.wx, sy = c.wy;
            ryx_world_to_screen(ryx, &sx, &sy);
            ryx_test_frame frame(ryx);
            frame.run();
            // The marker's top-left corner: the pixel just inside it shows it. Where the picture
            // lies in the window is the view's business (a system may give the window another
            // size than asked, and bars with it).
            ryx_view_t view;
            ryx_get_view(ryx, &view);
            EXPECT_EQ(frame.rgb(view.x + static_cast<int>(std::floor(sx) * view.scale_x),
                                view.y + static_cast<int>(std::floor(sy) * view.scale_y)),
                      0xFF00FFu);
            double wx = sx, wy = sy;
            ryx_screen_to_world(ryx, &wx, &wy);
            EXPECT_DOUBLE_EQ(wx, c.wx);
            EXPECT_DOUBLE_EQ(wy, c.wy);
            // A point between pixels goes back and forth too.
            double px = 13.25, py = -6.5;
            ryx_screen_to_world(ryx, &px, &py);
            ryx_world_to_screen(ryx, &px, &py);
            EXPECT_NEAR(px, 13.25, 1e-9);
            EXPECT_NEAR(py, -6.5, 1e-9);
        }
    }
}

TEST_F(Camera, RefusedValuesSetTheirErrorAndChangeNothing)
{
    ASSERT_TRUE(ryx_set_camera(ryx, 3, 4, 2));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x, y, zoom;
        ryx_errno_t error;
    } cases[] = {{0, 0, 0, RYX_EDIM},   {0, 0, -1, RYX_EDIM},  {0, 0, nan, RYX_EDIM},
                 {0, 0, inf, RYX_EDIM}, {nan, 0, 1, RYX_EPOS}, {0, -inf, 1, RYX_EPOS}};
    for (const auto& c : cases) {
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_set_camera(ryx, c.x, c.y, c.zoom));
        EXPECT_EQ(ryx_errno, c.error);
    }
    double x = 0, y = 0;
    ryx_screen_to_world(ryx, &x, &y);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 4.0);
}

} // namespace
