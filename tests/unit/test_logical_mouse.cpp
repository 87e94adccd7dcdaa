// The cursor in logical pixels: xdotool puts the pointer over the picture and over each bar, and
// the cursor hook and ryx_get_mouse_pos give the documented logical positions; ryx_set_mouse_pos
// puts it in the middle of a logical pixel. And a window resized by another X client (xdotool)
// shows the new scale from the frame after.
#include "RYXQ7/RYXQ7.h"

#include "ryx_test_frame.h"
#include "ryx_test_x11.h"

#include <string>
#include <vector>

namespace
{

struct Pos {
    double x;
    double y;
};

void record_pos(double x, double y, void* param)
{
    static_cast<std::vector<Pos>*>(param)->push_back({x, y});
}

class LogicalMouse : public RyxXWindow
{
  protected:
    void TearDown() override
    {
        RyxXWindow::TearDown();
        ryx_test_xdo("mouseup 1");
    }
};

TEST_F(LogicalMouse, HookAndPollGiveLogicalPositionsInsideAndOverEachBar)
{
    // 320 x 240: 16 x 9 at scale 20 is 320 x 180 at (0, 30), bars above and below; 9 x 9 at
    // scale 26 is 234 x 234 at (43, 3), bars left and right.
    const struct {
        uint32_t lw, lh;
        int wx, wy;     // window position given to xdotool
        double hx, hy;  // what the hook reports
        int32_t px, py; // what the poll reports (rounded down)
    } cases[] = {
        {16, 9, 10, 40, 0.5, 0.5, 0, 0},
        {16, 9, 319, 209, 15.95, 8.95, 15, 8},
        {16, 9, 100, 5, 5.0, -1.25, 5, -2},            // above the picture
        {16, 9, 100, 230, 5.0, 10.0, 5, 10},           // below it
        {9, 9, 10, 100, -33.0 / 26, 97.0 / 26, -2, 3}, // left of it
        {9, 9, 300, 100, 257.0 / 26, 97.0 / 26, 9, 3}, // right of it
    };
    std::vector<Pos> moves;
    ryx_cursor_hook(ryx, record_pos, &moves);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lw << "x" << c.lh << " at " << c.wx << ", " << c.wy);
        ASSERT_TRUE(ryx_set_logical_size(ryx, c.lw, c.lh, RYX_SCALE_INTEGER));
        const std::string to =
            "mousemove " + window_arg() + " " + std::to_string(c.wx) + " " + std::to_string(c.wy);
        const ryx_test_run_t run = run_steps({{[&] {
                                                   moves.clear();
                                                   ryx_test_xdo(to);
                                               },
                                               [&] { return !moves.empty(); }}});
        EXPECT_TRUE(run.finished);
        ASSERT_FALSE(moves.empty());
        EXPECT_NEAR(moves.back().x, c.hx, 1e-9);
        EXPECT_NEAR(moves.back().y, c.hy, 1e-9);
        int32_t x = 0, y = 0;
        ryx_get_mouse_pos(ryx, &x, &y);
        EXPECT_EQ(x, c.px);
        EXPECT_EQ(y, c.py);
    }
}

TEST_F(LogicalMouse, SetMousePosGoesToTheMiddleOfTheLogicalPixel)
{
    ASSERT_TRUE(ryx_set_logical_size(ryx, 16, 9, RYX_SCALE_INTEGER));
    const struct {
        int32_t x, y; // logical
        int wx, wy;   // where the X pointer lands in the window
    } cases[] = {
        {3, 4, 70, 120}, {0, 0, 10, 40}, {15, 8, 310, 200}, {2, -1, 50, 20}, // over the top bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ryx_set_mouse_pos(ryx, c.x, c.y);
        ::Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = -1, wy = -1;
        unsigned mask = 0;
        XQueryPointer(display, xid, &root, &child, &rx, &ry, &wx, &wy, &mask);
        EXPECT_EQ(wx, c.wx);
        EXPECT_EQ(wy, c.wy);
        int32_t x = 0, y = 0;
        ryx_get_mouse_pos(ryx, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(LogicalMouse, AResizeByAnotherClientGivesTheNewScaleFromTheNextFrame)
{
    // 16 x 9 at scale 20 in 320 x 240; at scale 30 in 480 x 270, the whole window.
    ryx_image_t* picture = ryx_new_image(ryx, 16, 9);
    ASSERT_NE(picture, nullptr);
    for (uint32_t y = 0; y < 9; y++)
        for (uint32_t x = 0; x < 16; x++)
            ryx_put_pixel(picture, x, y, (x * 16) << 24 | (y * 28) << 16 | 0x40FFu);
    ASSERT_GE(ryx_image_to_window(ryx, picture, 0, 0), 0);
    ASSERT_TRUE(ryx_set_logical_size(ryx, 16, 9, RYX_SCALE_INTEGER));
    ryx_test_frame frame(ryx);
    const ryx_test_run_t run =
        run_steps({{[&] { ryx_test_xdo("windowsize --sync " + std::to_string(xid) + " 480 270"); },
                    [&] { return ryx->width == 480 && ryx->height == 270; }}});
    ASSERT_TRUE(run.finished);
    frame.run(1);
    ryx_view_t view{};
    ryx_get_view(ryx, &view);
    EXPECT_EQ(view.width, 480);
    EXPECT_FLOAT_EQ(view.scale_x, 30.0f);
    ASSERT_EQ(frame.width(), 480);
    ASSERT_EQ(frame.height(), 270);
    const struct {
        int wx, wy;
        uint32_t lx, ly;
    } probes[] = {{0, 0, 0, 0}, {29, 29, 0, 0}, {30, 0, 1, 0}, {0, 30, 0, 1}, {479, 269, 15, 8}};
    for (const auto& p : probes)
        EXPECT_EQ(frame.rgb(p.wx, p.wy), (p.lx * 16) << 16 | (p.ly * 28) << 8 | 0x40u)
            << p.wx << ", " << p.wy;
}

} // namespace
