// ryx_test_x11.h - a visible, focused window for tests that drive the X server with real input
// (xdotool) and read the window back through Xlib. Only those tests include it: everything else
// runs wherever GL does. Link with X11 (the "x11" column of the table in tests/CMakeLists.txt).
//
// The server must not reset between two windows of one process: the tests run under
// `xvfb-run -s "... -noreset"` (the Makefile's command), or on a desktop that never resets.
#ifndef RYX_TEST_X11_H
#define RYX_TEST_X11_H

#include "ryx_test_window.h"

#include <cstdlib>
#include <string>

// Xlib comes last: its macros (None, Bool, Status...) must not reach the headers above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

// Runs xdotool with args on the test's display (xvfb-run exports DISPLAY to children). The
// timeout catches an xdotool that waits forever (--sync on a window that never maps).
inline void ryx_test_xdo(const std::string& args)
{
    const std::string command = "timeout 10 xdotool " + args;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

class RyxXWindow : public RyxWindow
{
  protected:
    void SetUp() override
    {
        visible = true; // X sends input to mapped windows only
        resizable = true;
        RyxWindow::SetUp();
        if (HasFatalFailure())
            return;
        display = glfwGetX11Display();
        xid = glfwGetX11Window(window);
        // Xvfb runs no window manager: whoever wants focus takes it.
        XSetInputFocus(display, xid, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    std::string window_arg() const { return "--window " + std::to_string(xid); }

    Display* display = nullptr;
    Window xid = 0;
};

#endif // RYX_TEST_X11_H
