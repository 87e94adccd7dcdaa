// Window state under a real window manager (jwm, small and EWMH-speaking, started by each test on
// the test's display and stopped after it): maximised both ways, minimised by xdotool and brought
// back by activation, focus moved by activating another window and back. Without a manager
// (test_window_state.cpp) maximised never changes and the test has to play the manager's part.
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_x11.h"

#include "ryx_test_wm.h" // Xlib: after the headers above

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

struct state_log {
    ryx_t* ryx = nullptr;
    bool (*poll)(ryx_t*) = nullptr;
    std::vector<bool> changes;
    std::vector<bool> polled; // the matching poll, read inside the hook
};

void record_state(bool state, void* param)
{
    auto* log = static_cast<state_log*>(param);
    log->changes.push_back(state);
    log->polled.push_back(log->poll(log->ryx));
}

class WindowManager : public RyxXWindow
{
  protected:
    void SetUp() override
    {
        // GLFW looks for an EWMH manager once, when it starts: the manager runs before ryx_init.
        std::snprintf(config_, sizeof(config_), "/tmp/ryx-jwmrc-XXXXXX");
        const int fd = mkstemp(config_);
        ASSERT_GE(fd, 0);
        const char text[] = "<?xml version=\"1.0\"?><JWM></JWM>\n"; // no tray, no menus
        ASSERT_EQ(write(fd, text, sizeof(text) - 1), static_cast<ssize_t>(sizeof(text) - 1));
        close(fd);
        Display* probe = XOpenDisplay(nullptr);
        ASSERT_NE(probe, nullptr);
        ryx_test_clear_wm_check(probe);
        manager_ = fork();
        ASSERT_GE(manager_, 0);
        if (manager_ == 0) {
            execlp("jwm", "jwm", "-f", config_, static_cast<char*>(nullptr));
            _exit(127);
        }
        bool running = false, ended = false;
        for (int i = 0; i < 1000 && !running && !ended; i++) {
            ended = waitpid(manager_, nullptr, WNOHANG) != 0;
            running = ryx_test_wm_check(probe) != 0;
            if (!running)
                usleep(10000);
        }
        XCloseDisplay(probe);
        ASSERT_FALSE(ended) << "jwm ended at once (is it installed?)";
        ASSERT_TRUE(running) << "jwm did not start";
        RyxXWindow::SetUp();
    }
    void TearDown() override
    {
        RyxXWindow::TearDown();
        if (manager_ > 0) {
            kill(manager_, SIGTERM);
            waitpid(manager_, nullptr, 0);
            if (Display* probe = XOpenDisplay(nullptr)) {
                ryx_test_clear_wm_check(probe);
                // jwm's root cursor dies with it and leaves the server showing none, which the
                // cursor tests that share the server would read as a fault of theirs.
                XUndefineCursor(probe, DefaultRootWindow(probe));
                XCloseDisplay(probe);
            }
        }
        if (config_[0])
            unlink(config_);
    }

    void ask_maximised(bool on) { ryx_test_ask_maximised(display, xid, on); }

    pid_t manager_ = -1;
    char config_[64] = "";
};

TEST_F(WindowManager, MaximiseHookAndPollFollowTheManagersState)
{
    state_log log;
    log.ryx = ryx;
    log.poll = ryx_is_maximized;
    ryx_maximize_hook(ryx, record_state, &log);
    EXPECT_FALSE(ryx_is_maximized(ryx));
    const ryx_test_run_t run = run_steps({
        {[&] { ask_maximised(true); }, [&] { return log.changes.size() == 1; }},
        {[&] { ask_maximised(false); }, [&] { return log.changes.size() == 2; }},
    });
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(log.changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(log.polled, log.changes);
    EXPECT_FALSE(ryx_is_maximized(ryx));
}

TEST_F(WindowManager, MinimiseByXdotoolAndActivationBack)
{
    state_log minimised, focused;
    minimised.ryx = focused.ryx = ryx;
    minimised.poll = ryx_is_minimized;
    focused.poll = ryx_is_focused;
    const std::string window = std::to_string(xid);
    // The manager gives the new window the focus: settled before the hooks are set.
    run_steps(
        {{[&] { ryx_test_xdo("windowactivate " + window); }, [&] { return ryx_is_focused(ryx); }}});
    ryx_minimize_hook(ryx, record_state, &minimised);
    ryx_focus_hook(ryx, record_state, &focused);
    const ryx_test_run_t run = run_steps({
        {[&] { ryx_test_xdo("windowminimize " + window); },
         [&] { return minimised.changes.size() == 1 && !ryx_is_focused(ryx); }},
        {[&] { ryx_test_xdo("windowactivate " + window); },
         [&] { return minimised.changes.size() == 2 && ryx_is_focused(ryx); }},
    });
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(minimised.changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(minimised.polled, minimised.changes);
    EXPECT_EQ(focused.changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(focused.polled, focused.changes);
}

TEST_F(WindowManager, FocusFollowsActivationOfAnotherWindowAndBack)
{
    const Window other =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 400, 400, 200, 200, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    const std::string window = std::to_string(xid);
    run_steps(
        {{[&] { ryx_test_xdo("windowactivate " + window); }, [&] { return ryx_is_focused(ryx); }}});
    state_log log;
    log.ryx = ryx;
    log.poll = ryx_is_focused;
    ryx_focus_hook(ryx, record_state, &log);
    const ryx_test_run_t run = run_steps({
        {[&] { ryx_test_xdo("windowactivate " + std::to_string(other)); },
         [&] { return log.changes.size() == 1; }},
        {[&] { ryx_test_xdo("windowactivate " + window); },
         [&] { return log.changes.size() == 2; }},
    });
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(log.changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(log.polled, log.changes);
    XDestroyWindow(display, other);
}

} // namespace
