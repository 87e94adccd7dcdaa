// ryx_test_window.h - a visible, focused window on the X server for tests that drive it with
// real input and read it back through Xlib, and a frame driver that waits for events, not time.
#ifndef RYX_TEST_WINDOW_H
#define RYX_TEST_WINDOW_H

#include "RYXQ7/RYXQ7.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Xlib comes last: its macros (None, Bool, Status...) must not reach the headers above.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

// One step of a scripted run: act() runs once, then frames go on until done() holds.
struct ryx_test_step {
    std::function<void()> act;
    std::function<bool()> done;
};

struct ryx_test_run_t {
    int frames = 0;         // frames whose loop hooks ran
    bool finished = false;  // every step done
    bool timed_out = false; // the frame limit closed the window
};

struct ryx_test_driver {
    ryx_t* ryx = nullptr;
    std::vector<ryx_test_step> steps;
    int limit = 0;
    size_t current = 0;
    bool acted = false;
    ryx_test_run_t run;
};

inline void ryx_test_drive(void* param)
{
    auto* d = static_cast<ryx_test_driver*>(param);
    d->run.frames++;
    // Events arrive in the poll at the end of a frame, so a step's act and its check are
    // always at least one frame apart.
    while (d->current < d->steps.size()) {
        ryx_test_step& step = d->steps[d->current];
        if (!d->acted) {
            if (step.act)
                step.act();
            d->acted = true;
            return;
        }
        if (!step.done || !step.done())
            break;
        d->current++;
        d->acted = false;
    }
    if (d->current == d->steps.size() && !d->steps.empty()) {
        d->run.finished = true;
        ryx_close_window(d->ryx);
    } else if (d->run.frames >= d->limit) {
        d->run.timed_out = true;
        ryx_close_window(d->ryx);
    }
}

// Runs ryx_loop through the steps, once per window: the close flag stays set afterwards, and a
// loop hook cannot be taken back. The frame limit is only a safety net for events that never
// come; a passing run ends as soon as its last step is done.
inline ryx_test_run_t ryx_test_run(ryx_t* ryx, std::vector<ryx_test_step> steps, int limit = 2000)
{
    // The driver must outlive the loop hook, which stays registered until ryx_terminate.
    static ryx_test_driver driver;
    driver = ryx_test_driver();
    driver.ryx = ryx;
    driver.steps = std::move(steps);
    driver.limit = limit;
    EXPECT_TRUE(ryx_loop_hook(ryx, ryx_test_drive, &driver));
    ryx_loop(ryx);
    return driver.run;
}

// Runs xdotool with args on the test's display (xvfb-run exports DISPLAY to children).
inline void ryx_test_xdo(const std::string& args)
{
    const std::string command = "xdotool " + args;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// GLFW reports its own errors only to a callback, and the library installs none.
inline std::vector<int> ryx_test_glfw_errors;
inline std::string ryx_test_glfw_last_error;

inline void ryx_test_glfw_error_cb(int code, const char* description)
{
    ryx_test_glfw_errors.push_back(code);
    ryx_test_glfw_last_error = description;
}

// An X server left without clients resets, and refuses connections while it does: one that
// stays open until the process ends keeps each test's window from racing the previous one's.
inline void ryx_test_keep_server()
{
    static Display* keeper = XOpenDisplay(nullptr);
    ASSERT_NE(keeper, nullptr) << "no X display: run the tests under xvfb-run";
}

class RyxXWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ryx_test_keep_server();
        if (HasFatalFailure())
            return;
        ryx_test_glfw_errors.clear();
        ryx_test_glfw_last_error.clear();
        glfwSetErrorCallback(ryx_test_glfw_error_cb);
        ryx_set_setting(RYX_HEADLESS, 0);
        ryx = ryx_init(320, 240, "ryx test", true);
        ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno) << ": " << ryx_test_glfw_last_error;
        ryx_errno = RYX_OK;
        window = static_cast<GLFWwindow*>(ryx->window);
        display = glfwGetX11Display();
        xid = glfwGetX11Window(window);
        // Xvfb runs no window manager: whoever wants focus takes it.
        XSetInputFocus(display, xid, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    void TearDown() override
    {
        if (ryx)
            ryx_terminate(ryx);
        glfwSetErrorCallback(nullptr);
    }
    std::string window_arg() const { return "--window " + std::to_string(xid); }

    ryx_t* ryx = nullptr;
    GLFWwindow* window = nullptr;
    Display* display = nullptr;
    Window xid = 0;
};

#endif // RYX_TEST_WINDOW_H
