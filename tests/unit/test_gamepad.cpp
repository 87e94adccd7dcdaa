// Gamepads where no pad can be made (no controller, no /dev/uinput): the mapping call with good
// and bad text, and every poll with no pad connected, in range and out of it. A pad's buttons
// and axes are tested in a page, where the test can fake one.
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_window.h"

#include <string>

namespace
{

// One pad's mapping in the SDL_GameControllerDB format GLFW reads: GUID, name, then elements.
const std::string good_line =
    "03000000deadbeef0000000000000000,RYXQ7 test pad,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,"
    "rightshoulder:b5,back:b6,start:b7,guide:b8,leftstick:b9,rightstick:b10,dpup:h0.1,"
    "dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,rightx:a3,righty:a4,"
    "lefttrigger:a2,righttrigger:a5,";

class Gamepad : public RyxWindow
{
};

TEST_F(Gamepad, MappingTextIsAddedOrRefusedWithEmapping)
{
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"one mapping", good_line + "\n", true},
        {"two, CR LF", good_line + "\r\n" + good_line + "platform:Linux,\r\n", true},
        {"comments and blank lines", "# pads of the test\n\n" + good_line + "\n", true},
        {"empty", "", true},
        {"GUID too short", "03000000deadbeef,short guid,a:b0,\n", false},
        {"GUID alone", "03000000deadbeef0000000000000000\n", false},
        {"a bad line after a good one", good_line + "\n0300,broken\n", false},
        // GLFW skips a line of 1024 bytes or more without a word; the call says so.
        {"a mapping line of 1024 bytes", good_line + std::string(1024, ' ') + "\n", false},
        {"a comment of 1024 bytes", "#" + std::string(1024, '#') + "\n" + good_line, true},
        // Above 1 MiB nothing is read: GLFW's time grows with the square of the line count.
        {"text above 1 MiB", std::string(size_t{1} << 20, '\n') + good_line, false},
        {"text of 1 MiB", std::string((size_t{1} << 20) - good_line.size(), '\n') + good_line,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ryx_errno = RYX_OK;
        EXPECT_EQ(ryx_add_gamepad_mappings(c.text.c_str()), c.ok);
        EXPECT_EQ(ryx_errno, c.ok ? RYX_OK : RYX_EMAPPING);
    }
}

TEST(GamepadWithoutInit, MappingsAreRefusedBeforeInit)
{
    ryx_errno = RYX_OK;
    EXPECT_FALSE(ryx_add_gamepad_mappings(good_line.c_str()));
    EXPECT_EQ(ryx_errno, RYX_EMAPPING);
}

void count_connection(int32_t pad, bool connected, void* param)
{
    (void)pad;
    (void)connected;
    ++*static_cast<int*>(param);
}

TEST_F(Gamepad, WithNoPadEveryPollSaysSoInAndOutOfRange)
{
    int events = 0;
    ryx_gamepad_hook(ryx, count_connection, &events);
    const auto check = [&] {
        for (int32_t pad = -1; pad <= RYX_GAMEPAD_COUNT; pad++) {
            SCOPED_TRACE(testing::Message() << "pad " << pad);
            EXPECT_FALSE(ryx_is_gamepad_connected(ryx, pad));
            EXPECT_EQ(ryx_get_gamepad_name(ryx, pad), nullptr);
            for (int b = -1; b <= RYX_GAMEPAD_BUTTON_LAST + 1; b++)
                EXPECT_FALSE(
                    ryx_is_gamepad_button_down(ryx, pad, static_cast<ryx_gamepad_button_t>(b)));
            for (int a = -1; a <= RYX_GAMEPAD_AXIS_LAST + 1; a++)
                EXPECT_EQ(ryx_get_gamepad_axis(ryx, pad, static_cast<ryx_gamepad_axis_t>(a)), 0.0f);
        }
    };
    check();
    // Frames read the pads after each poll: still none, and no connection event.
    int frames = 0;
    const ryx_test_run_t run = run_steps({{nullptr, [&] { return ++frames == 3; }}});
    EXPECT_TRUE(run.finished);
    check();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

} // namespace
