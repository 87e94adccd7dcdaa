// ryx_test_window.h - the window every GL test opens, and a frame driver that waits for events,
// not for time. No X calls: tests that drive the X server add ryx_test_x11.h.
//
//     class Images : public RyxWindow {};            // hidden, 320 x 240
//     class Small : public RyxWindow {
//       protected:
//         Small() : RyxWindow(64, 48, "small") {}
//     };
//
//     class Uploads : public RyxWindow {             // every image on a texture of its own
//       protected:
//         Uploads() { own_textures = true; }
//     };
//
// The settings are process globals: SetUp sets RYX_HEADLESS from `visible` and leaves the others
// as it found them.
#ifndef RYX_TEST_WINDOW_H
#define RYX_TEST_WINDOW_H

#include "RYXQ7/RYXQ7.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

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

// Runs ryx_loop through scripted steps, as often as a test likes: its loop hook is registered
// on the first run and stays for the handle's life, as every loop hook does.
class ryx_test_driver
{
  public:
    ryx_test_driver() = default;
    ryx_test_driver(const ryx_test_driver&) = delete;
    ryx_test_driver& operator=(const ryx_test_driver&) = delete;

    // The frame limit is only a safety net for events that never come; a passing run ends as
    // soon as its last step is done.
    ryx_test_run_t run(ryx_t* ryx, std::vector<ryx_test_step> steps, int limit = 2000)
    {
        if (!hooked_)
            hooked_ = ryx_loop_hook(ryx, ryx_test_driver::frame, this);
        EXPECT_TRUE(hooked_) << ryx_strerror(ryx_errno);
        ryx_ = ryx;
        steps_ = std::move(steps);
        limit_ = limit;
        current_ = 0;
        acted_ = false;
        result_ = ryx_test_run_t();
        glfwSetWindowShouldClose(static_cast<GLFWwindow*>(ryx->window), GLFW_FALSE);
        ryx_loop(ryx);
        steps_.clear();
        return result_;
    }

  private:
    static void frame(void* param)
    {
        auto* d = static_cast<ryx_test_driver*>(param);
        if (d->steps_.empty())
            return; // a loop run by someone else (ryx_test_frame)
        d->result_.frames++;
        // Events arrive in the poll at the end of a frame, so a step's act and its check are
        // always at least one frame apart.
        while (d->current_ < d->steps_.size()) {
            ryx_test_step& step = d->steps_[d->current_];
            if (!d->acted_) {
                if (step.act)
                    step.act();
                d->acted_ = true;
                return;
            }
            if (!step.done || !step.done())
                break;
            d->current_++;
            d->acted_ = false;
        }
        if (d->current_ == d->steps_.size()) {
            d->result_.finished = true;
            ryx_close_window(d->ryx_);
        } else if (d->result_.frames >= d->limit_) {
            d->result_.timed_out = true;
            ryx_close_window(d->ryx_);
        }
    }

    ryx_t* ryx_ = nullptr;
    bool hooked_ = false;
    std::vector<ryx_test_step> steps_;
    int limit_ = 0;
    size_t current_ = 0;
    bool acted_ = false;
    ryx_test_run_t result_;
};

// Every image made from now on gets a texture of its own, never a rectangle of an atlas page: for
// tests that count an image's own blocks, storage and uploads, or read its texture coordinates.
// Call it before the first image (the fixture does, given own_textures).
void ryx_test_own_textures(ryx_t* ryx);

// GLFW reports its own errors only to a callback, and the library installs none.
inline std::vector<int> ryx_test_glfw_errors;
inline std::string ryx_test_glfw_last_error;

inline void ryx_test_glfw_error_cb(int code, const char* description)
{
    ryx_test_glfw_errors.push_back(code);
    ryx_test_glfw_last_error = description;
}

// Opens the window in SetUp (a failure fails the test, never skips it) and closes it in
// TearDown. A subclass passes its window's size and title to the constructor, or sets the
// fields below before calling RyxWindow::SetUp.
class RyxWindow : public ::testing::Test
{
  protected:
    explicit RyxWindow(int32_t width_ = 320, int32_t height_ = 240, const char* title_ = "ryx test",
                       bool resizable_ = false)
        : width(width_), height(height_), title(title_), resizable(resizable_)
    {
    }

    void SetUp() override
    {
        ryx_test_glfw_errors.clear();
        ryx_test_glfw_last_error.clear();
        glfwSetErrorCallback(ryx_test_glfw_error_cb);
        ryx_set_setting(RYX_HEADLESS, visible ? 0 : 1);
        ryx = ryx_init(width, height, title, resizable);
        ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno) << ": " << ryx_test_glfw_last_error;
        if (own_textures)
            ryx_test_own_textures(ryx);
        // The library never resets it, so each test starts clean.
        ryx_errno = RYX_OK;
        window = static_cast<GLFWwindow*>(ryx->window);
    }
    void TearDown() override
    {
        if (ryx)
            ryx_terminate(ryx);
        ryx = nullptr;
        window = nullptr;
        glfwSetErrorCallback(nullptr);
    }

    // Runs frames through the steps; see ryx_test_driver.
    ryx_test_run_t run_steps(std::vector<ryx_test_step> steps, int limit = 2000)
    {
        return driver_.run(ryx, std::move(steps), limit);
    }

    int32_t width;
    int32_t height;
    const char* title;
    bool resizable;
    bool visible = false;
    bool own_textures = false; // see ryx_test_own_textures

    ryx_t* ryx = nullptr;
    GLFWwindow* window = nullptr;

  private:
    ryx_test_driver driver_;
};

#endif // RYX_TEST_WINDOW_H
