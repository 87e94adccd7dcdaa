// Error numbers, their messages, and the process globals. The globals' first test must see a
// process nobody has touched yet, so this executable opens no window and the test comes first.
// ryx_init is called here only where it fails.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

TEST(FreshProcess, GlobalsStartAtTheirInitialValues)
{
    const int32_t initial[6] = {0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(ryx_settings[i], initial[i]) << "setting " << i;
    EXPECT_FALSE(ryx_sort_queue);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST(Errors, EveryNumberHasItsMessage)
{
    const char* const messages[] = {
        "No Errors",
        "File has invalid extension",
        "Failed to open the file",
        "PNG file is invalid or corrupted",
        "XPMQ7 file is invalid or corrupted",
        "The specified X or Y positions are out of bounds",
        "The specified Width or Height dimensions are out of bounds",
        "The provided image is invalid, might indicate mismanagement of images",
        "Failed to compile the vertex shader.",
        "Failed to compile the fragment shader.",
        "Failed to compile the shaders.",
        "Failed to allocate memory",
        "Failed to initialize GLAD",
        "Failed to initialize GLFW",
        "Failed to create window",
        "String is too big to be drawn",
        "The value is outside the accepted range",
        "Gamepad mapping text could not be read",
        "Picture or sound is larger than the load limit allows",
        "Input record is malformed",
        "Font file is invalid or unsupported",
        "Sound file is invalid or corrupted",
    };
    static_assert(std::size(messages) == RYX_EBADSOUND + 1);
    for (int n = RYX_OK; n <= RYX_EBADSOUND; n++)
        EXPECT_STREQ(ryx_strerror(static_cast<ryx_errno_t>(n)), messages[n]) << "number " << n;
}

TEST(Errors, StrerrorLooksOnlyAtItsArgument)
{
    ryx_errno = RYX_EDIM;
    EXPECT_STREQ(ryx_strerror(RYX_OK), "No Errors");
    EXPECT_EQ(ryx_errno, RYX_EDIM);
}

TEST(Errors, ErrorStoresTheNumberAndReturnsFalse)
{
    EXPECT_FALSE(ryx_error(RYX_ENOMEM));
    EXPECT_EQ(ryx_errno, RYX_ENOMEM);
    // Nothing in between resets it: only the next ryx_error does.
    EXPECT_STREQ(ryx_strerror(ryx_errno), "Failed to allocate memory");
    EXPECT_EQ(ryx_errno, RYX_ENOMEM);
    EXPECT_FALSE(ryx_error(RYX_EDIM));
    EXPECT_EQ(ryx_errno, RYX_EDIM);
}

TEST(Settings, SetSettingStoresInRangeAndIgnoresTheRest)
{
    int32_t saved[6];
    std::copy(std::begin(ryx_settings), std::end(ryx_settings), saved);
    for (int s = RYX_STRETCH; s <= RYX_SCALE_TO_MONITOR; s++) {
        ryx_set_setting(static_cast<ryx_settings_t>(s), 40 + s);
        EXPECT_EQ(ryx_settings[s], 40 + s);
    }
    // A store outside the table is a global overflow, which the sanitizer run reports; here the
    // table itself must come out unchanged. (Negative numbers come from the C translation unit:
    // a C++ enum cannot hold them.)
    int32_t before[6];
    std::copy(std::begin(ryx_settings), std::end(ryx_settings), before);
    for (int s : {6, 7}) {
        ryx_set_setting(static_cast<ryx_settings_t>(s), 99);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(ryx_settings[i], before[i]) << "after setting " << s;
    }
    for (int i = 0; i < 6; i++)
        ryx_set_setting(static_cast<ryx_settings_t>(i), saved[i]);
}

#ifndef _WIN32
namespace
{
std::string ryx_test_chained_reason;
void ryx_test_chained(int code, const char* description)
{
    (void)code;
    ryx_test_chained_reason = description;
}
} // namespace
#endif

TEST(InitError, GivesGlfwsReasonAndStillReachesTheCallersCallback)
{
    EXPECT_STREQ(ryx_init_error(), "");
#ifndef _WIN32
    // Only X needs a display named in the environment.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    glfwSetErrorCallback(ryx_test_chained);
    EXPECT_EQ(ryx_init(64, 64, "no display", false), nullptr);
    EXPECT_EQ(ryx_errno, RYX_EGLFW);
    EXPECT_STREQ(ryx_init_error(), "X11: The DISPLAY environment variable is missing");
    EXPECT_EQ(ryx_test_chained_reason, ryx_init_error());
    // The caller's callback is the one installed afterwards.
    EXPECT_EQ(glfwSetErrorCallback(nullptr), &ryx_test_chained);
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);

    // A refusal that GLFW never saw leaves no reason of an earlier failure behind.
    if (!display)
        return;
#endif
    EXPECT_EQ(ryx_init(0, 64, "no size", false), nullptr);
    EXPECT_EQ(ryx_errno, RYX_EWINDOW);
    EXPECT_STREQ(ryx_init_error(), "");
}
