// The shortest road through the library: a hidden window, one image placed, one frame drawn.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

class Smoke : public RyxWindow
{
};

TEST_F(Smoke, OpensHiddenWindowAndRunsOneFrame)
{
    ryx_image_t* image = ryx_new_image(ryx, 16, 16);
    ASSERT_NE(image, nullptr);
    ryx_put_pixel(image, 0, 0, 0xFF0000FF);
    ASSERT_EQ(ryx_image_to_window(ryx, image, 0, 0), 0);
    ryx_test_frame frame(ryx);
    frame.run();
    // The one opaque pixel shows; the transparent rest of the image leaves the clear grey.
    EXPECT_EQ(frame.rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(frame.rgb(1, 0), 0x333333u);
    EXPECT_EQ(ryx_errno, RYX_OK);
}
