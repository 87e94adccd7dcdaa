// The content scale, and RYX_SCALE_TO_MONITOR sizing the window by it. A plain virtual X server
// and a fresh Wine prefix both say 96 DPI, a scale of 1; the run that starts an X server of its
// own with Xft.dpi at 192 (tests/e2e/content_scale.sh) says so through RYX_TEST_CONTENT_SCALE.
#include "RYXQ7/RYXQ7.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

float expected_scale()
{
    const char* scale = std::getenv("RYX_TEST_CONTENT_SCALE");
    return scale ? std::strtof(scale, nullptr) : 1.0f;
}

TEST(ContentScale, IsTheSystemsAndScaleToMonitorMultipliesTheWindowBy)
{
    const float scale = expected_scale();
    const struct {
        int to_monitor;
        int32_t width, height; // of the window, and of its framebuffer
    } cases[] = {
        {0, 320, 240},
        {1, static_cast<int32_t>(320 * scale), static_cast<int32_t>(240 * scale)},
    };
    ryx_set_setting(RYX_HEADLESS, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "RYX_SCALE_TO_MONITOR " << c.to_monitor);
        ryx_set_setting(RYX_SCALE_TO_MONITOR, c.to_monitor);
        ryx_t* ryx = ryx_init(320, 240, "content scale", false);
        ryx_set_setting(RYX_SCALE_TO_MONITOR, 0);
        ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
        float x = 0, y = 0;
        ryx_get_content_scale(ryx, &x, &y);
        EXPECT_FLOAT_EQ(x, scale);
        EXPECT_FLOAT_EQ(y, scale);
        EXPECT_EQ(ryx->width, c.width);
        EXPECT_EQ(ryx->height, c.height);
        ryx_view_t view{};
        ryx_get_view(ryx, &view);
        EXPECT_EQ(view.width, c.width);
        EXPECT_EQ(view.height, c.height);
        ryx_terminate(ryx);
    }
}

} // namespace
