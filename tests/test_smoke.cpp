/*
 * Takes one image from creation through placement in a headless window to a single pass of the
 * loop, then shuts down.
 */
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <gtest/gtest.h>

TEST(Smoke, OpensHiddenWindowAndRunsOneFrame)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(320, 240, "smoke", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    ryx_image_t* image = ryx_new_image(ryx, 16, 16);
    ASSERT_NE(image, nullptr);
    ryx_put_pixel(image, 0, 0, 0xFF0000FF);
    ASSERT_EQ(ryx_image_to_window(ryx, image, 0, 0), 0);
    // Closing the window from inside the loop is what lets ryx_loop return here.
    ryx_loop_hook(
        ryx, [](void* p) { ryx_close_window(static_cast<ryx_t*>(p)); }, ryx);
    ryx_loop(ryx);
    ryx_terminate(ryx);
}
