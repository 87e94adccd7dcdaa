// Focus, minimised and maximised on a real window, driven the way a user and a window manager
// drive them. Xvfb runs no window manager, so for minimising the test plays the manager's part:
// it takes the root window's redirect, answers xdotool's WM_CHANGE_STATE request by unmapping
// the window and writing WM_STATE, and maps it back on the map request, as a manager does.
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace
{

struct state_log {
    std::vector<bool> changes;
    ryx_t* ryx = nullptr;
    std::vector<bool> polled; // the matching poll, read inside the hook
    bool (*poll)(ryx_t*) = nullptr;
};

void record_state(bool state, void* param)
{
    auto* log = static_cast<state_log*>(param);
    log->changes.push_back(state);
    log->polled.push_back(log->poll(log->ryx));
}

// The part of a window manager that minimising needs: ICCCM's WM_CHANGE_STATE and WM_STATE.
class fake_wm
{
  public:
    fake_wm()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        XSelectInput(display_, DefaultRootWindow(display_),
                     SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display_, False);
        change_state_ = XInternAtom(display_, "WM_CHANGE_STATE", False);
        wm_state_ = XInternAtom(display_, "WM_STATE", False);
    }
    ~fake_wm()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    fake_wm(const fake_wm&) = delete;
    fake_wm& operator=(const fake_wm&) = delete;
    bool ok() const { return display_ != nullptr; }

    // Handles what has arrived; called once a frame.
    void pump()
    {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == change_state_ &&
                event.xclient.data.l[0] == IconicState) {
                set_state(event.xclient.window, IconicState);
                XUnmapWindow(display_, event.xclient.window);
            } else if (event.type == MapRequest) {
                XMapWindow(display_, event.xmaprequest.window);
                set_state(event.xmaprequest.window, NormalState);
            }
            XFlush(display_);
        }
    }

  private:
    void set_state(Window window, long state)
    {
        const long value[2] = {state, None};
        XChangeProperty(display_, window, wm_state_, wm_state_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value), 2);
    }
    Display* display_ = nullptr;
    Atom change_state_ = 0;
    Atom wm_state_ = 0;
};

class WindowState : public RyxXWindow
{
};

TEST_F(WindowState, FocusHookAndPollFollowFocusToAnotherWindowAndBack)
{
    // Another program's window, mapped, that can take the focus.
    const Window other =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 400, 400, 50, 50, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    // The focus SetUp gave arrives at the first poll: taken before the hook is set.
    run_steps({{nullptr, [] { return true; }}});
    EXPECT_TRUE(ryx_is_focused(ryx));
    state_log log;
    log.ryx = ryx;
    log.poll = ryx_is_focused;
    ryx_focus_hook(ryx, record_state, &log);
    const ryx_test_run_t run = run_steps({
        {[&] { ryx_test_xdo("windowfocus " + std::to_string(other)); },
         [&] { return log.changes.size() == 1; }},
        {[&] { ryx_test_xdo("windowfocus " + std::to_string(xid)); },
         [&] { return log.changes.size() == 2; }},
    });
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(log.changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(log.polled, log.changes);
    // Silenced: a change no longer reaches the old hook.
    ryx_focus_hook(ryx, nullptr, nullptr);
    ryx_test_xdo("windowfocus " + std::to_string(other));
    run_steps({{nullptr, [&] { return !ryx_is_focused(ryx); }}});
    EXPECT_FALSE(ryx_is_focused(ryx));
    EXPECT_EQ(log.changes.size(), 2u);
    XDestroyWindow(display, other);
}

TEST_F(WindowState, MinimiseHookAndPollFollowXdotoolMinimiseAndMapBack)
{
    fake_wm wm;
    ASSERT_TRUE(wm.ok());
    state_log log;
    log.ryx = ryx;
    log.poll = ryx_is_minimized;
    ryx_minimize_hook(ryx, record_state, &log);
    EXPECT_FALSE(ryx_is_minimized(ryx));
    const ryx_test_run_t run = run_steps({
        {[&] { ryx_test_xdo("windowminimize " + std::to_string(xid)); },
         [&] {
             wm.pump();
             return log.changes.size() == 1;
         }},
        {[&] { ryx_test_xdo("windowmap " + std::to_string(xid)); },
         [&] {
             wm.pump();
             return log.changes.size() == 2;
         }},
    });
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(log.changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(log.polled, log.changes);
    EXPECT_FALSE(ryx_is_minimized(ryx));
}

TEST_F(WindowState, NoWindowManagerMeansNeverMaximised)
{
    // GLFW reads maximised from _NET_WM_STATE, which only a window manager that says it speaks
    // EWMH maintains; without one the poll stays false and the hook silent.
    state_log log;
    log.ryx = ryx;
    log.poll = ryx_is_maximized;
    ryx_maximize_hook(ryx, record_state, &log);
    const ryx_test_run_t run = run_steps({{nullptr, [] { return true; }}});
    EXPECT_TRUE(run.finished);
    EXPECT_FALSE(ryx_is_maximized(ryx));
    EXPECT_TRUE(log.changes.empty());
}

} // namespace
