// ryx_test_display.h - keeps one X connection open for the whole test process.
//
// An X server without other clients (Xvfb under xvfb-run) resets when its last client leaves.
// ryx_terminate closes GLFW's connection, so a ryx_init right after it races that reset and now
// and then fails with RYX_EGLFW ("Failed to open display"). Holding a connection of our own means
// the server never sees its last client go. Include this in one file of a test executable that
// opens more than one window; link it with X11. Windows has no such server: there it is empty.
#ifndef RYX_TEST_DISPLAY_H
#define RYX_TEST_DISPLAY_H

#ifndef _WIN32
#include <X11/Xlib.h>
#include <gtest/gtest.h>

class RyxHoldDisplay : public ::testing::Environment
{
  public:
    void SetUp() override { display = XOpenDisplay(nullptr); }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
    }

  private:
    Display* display = nullptr;
};

// Registered before main runs; GoogleTest owns the environment and deletes it.
static ::testing::Environment* const ryx_hold_display =
    ::testing::AddGlobalTestEnvironment(new RyxHoldDisplay);
#endif

#endif // RYX_TEST_DISPLAY_H
