// Window control and the close and resize hooks on a real window, read back the way a window
// manager would: through Xlib, from the window's attributes and properties.
#include "RYXQ7/RYXQ7.h"

#include "ryx_test_x11.h"

#include <glad/glad.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The library's glfwSwapInterval calls pass through here (the link wraps them).
std::vector<int> ryx_test_swap_interval_calls;
extern "C" void __real_glfwSwapInterval(int interval);
extern "C" void __wrap_glfwSwapInterval(int interval)
{
    ryx_test_swap_interval_calls.push_back(interval);
    __real_glfwSwapInterval(interval);
}

namespace
{

class WindowControl : public RyxXWindow
{
  protected:
    // A window property of 32-bit items, empty when missing. Xlib hands each item over in a
    // long, sign-extended: only the low 32 bits are the property's.
    std::vector<unsigned long> property32(const char* name, Atom type)
    {
        std::vector<unsigned long> values;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, xid, XInternAtom(display, name, False), 0, LONG_MAX, False,
                           type, &actual, &format, &count, &after, &data);
        if (data && actual == type && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; i++)
                values.push_back(longs[i] & 0xFFFFFFFFul);
        }
        if (data)
            XFree(data);
        return values;
    }
    // A window property of bytes, empty when missing.
    std::string property8(const char* name, Atom type)
    {
        std::string value;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, xid, XInternAtom(display, name, False), 0, LONG_MAX, False,
                           type, &actual, &format, &count, &after, &data);
        if (data && actual == type && format == 8)
            value.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        return value;
    }
};

void count_close(void* param)
{
    ++*static_cast<int*>(param);
}

TEST_F(WindowControl, CloseHookRunsOnceOnDeleteWindowAndEndsTheLoop)
{
    // What a window manager does with the title bar's close control: look up the protocols the
    // window takes part in, and send it WM_DELETE_WINDOW from its own connection.
    Display* wm = XOpenDisplay(nullptr);
    ASSERT_NE(wm, nullptr);
    const Atom protocols = XInternAtom(wm, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(wm, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int count = 0;
    ASSERT_NE(XGetWMProtocols(wm, xid, &list, &count), 0);
    EXPECT_NE(std::find(list, list + count, delete_window), list + count);
    XFree(list);

    int calls = 0;
    ryx_close_hook(ryx, count_close, &calls);
    const ryx_test_run_t run =
        run_steps({{[&] {
                        XEvent event{};
                        event.xclient.type = ClientMessage;
                        event.xclient.window = xid;
                        event.xclient.message_type = protocols;
                        event.xclient.format = 32;
                        event.xclient.data.l[0] = static_cast<long>(delete_window);
                        event.xclient.data.l[1] = CurrentTime;
                        XSendEvent(wm, xid, False, NoEventMask, &event);
                        XFlush(wm);
                    },
                    // Never done: only the close request may end this loop, in the very
                    // poll that ran the hook.
                    [&] {
                        if (calls)
                            ADD_FAILURE() << "a frame ran after the close hook";
                        return false;
                    }}});
    XCloseDisplay(wm);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(run.timed_out);
}

TEST_F(WindowControl, CloseWindowDoesNotRunTheCloseHook)
{
    int calls = 0;
    ryx_close_hook(ryx, count_close, &calls);
    const ryx_test_run_t run = run_steps({{[&] { ryx_close_window(ryx); }, [] { return false; }}});
    EXPECT_EQ(run.frames, 1);
    EXPECT_EQ(calls, 0);
}

struct Size {
    int32_t w, h;
    bool operator==(const Size& o) const { return w == o.w && h == o.h; }
};

void PrintTo(const Size& s, std::ostream* os)
{
    *os << s.w << "x" << s.h;
}

void record_size(int32_t width, int32_t height, void* param)
{
    static_cast<std::vector<Size>*>(param)->push_back({width, height});
}

TEST_F(WindowControl, ResizeHookGetsTheNewSizeAndNullSilencesIt)
{
    std::vector<Size> sizes;
    const auto resize = [&](ryx_resize_func func, Size size) {
        ryx_resize_hook(ryx, func, &sizes);
        ryx_set_window_size(ryx, size.w, size.h);
    };
    // X delivers events in order: once the last size arrives, the silenced one has been handled.
    const ryx_test_run_t run = run_steps({
        {[&] {
             resize(record_size, {400, 300});
         },
         [&] { return !sizes.empty(); }},
        {[&] {
             resize(nullptr, {500, 350});
         },
         [] { return true; }},
        {[&] {
             resize(record_size, {450, 320});
         },
         [&] { return sizes.size() > 1; }},
    });
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(sizes, (std::vector<Size>{{400, 300}, {450, 320}}));
}

TEST_F(WindowControl, SetWindowSizeWritesTheSizeAtOnceAndReachesX)
{
    ryx_set_window_size(ryx, 640, 480);
    EXPECT_EQ(ryx->width, 640);
    EXPECT_EQ(ryx->height, 480);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, xid, &attributes), 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);
}

// Sizes X refuses (a side of 0 is BadValue, which ends the program) or cannot carry (a software
// driver's 32767 x 32767 picture aborts in xcb) are brought within what the system takes, from
// ryx_set_window_size and from a replayed record alike (Windows records 0 x 0 when minimised).
TEST_F(WindowControl, SizesTheSystemRefusesAreClampedFromCallsAndReplays)
{
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    const struct {
        Size asked;
        Size got;
    } cases[] = {
        {{0, 0}, {1, 1}},
        {{0, 150}, {1, 150}},
        {{200, 0}, {200, 1}},
        {{-5, -7}, {1, 1}},
        {{32767, 32767}, {std::min(32767, most[0]), std::min(32767, most[1])}},
        {{300, 200}, {300, 200}},
    };
    const std::string record = testing::TempDir() + "ryx_window_sizes.rec";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.w << "x" << c.asked.h);
        ryx_set_window_size(ryx, c.asked.w, c.asked.h);
        EXPECT_EQ((Size{ryx->width, ryx->height}), c.got);
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(display, xid, &attributes), 0);
        EXPECT_EQ((Size{attributes.width, attributes.height}), c.got);
        ryx_set_window_size(ryx, 160, 120);

        // A record holds no negative size, and the largest is the same call: its frames would
        // each send a gigabyte to the X server.
        if (c.asked.w < 0 || c.asked.h < 0 || c.asked.w > 10000)
            continue;
        FILE* file = std::fopen(record.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "RYXQ7 input 1\n1 resize %d %d\n3 end\n", c.asked.w, c.asked.h);
        std::fclose(file);
        ASSERT_TRUE(ryx_replay_input(ryx, record.c_str(), false)) << ryx_run_error(ryx);
        const ryx_test_run_t run = run_steps({{nullptr, [&] {
                                                   XWindowAttributes now{};
                                                   XGetWindowAttributes(display, xid, &now);
                                                   return Size{now.width, now.height} == c.got;
                                               }}});
        EXPECT_TRUE(run.finished) << "the window never took the clamped size";
        ryx_set_window_size(ryx, 160, 120);
    }
    std::remove(record.c_str());
}

TEST_F(WindowControl, TitleReachesXAsWmNameAndNetWmName)
{
    const char* titles[] = {"brel omai", "caf\xC3\xA9 \xE2\x98\x95"};
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        ryx_set_window_title(ryx, title);
        EXPECT_EQ(property8("_NET_WM_NAME", utf8), title);
    }
    // WM_NAME is Latin-1 text: only a plain title comes back through it unchanged.
    ryx_set_window_title(ryx, "brel omai");
    char* name = nullptr;
    ASSERT_NE(XFetchName(display, xid, &name), 0);
    EXPECT_STREQ(name, "brel omai");
    XFree(name);
}

TEST_F(WindowControl, PositionReachesXAndReadsBack)
{
    const struct {
        int32_t x, y;
    } cases[] = {{100, 150}, {0, 0}, {1500, 800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ryx_set_window_pos(ryx, c.x, c.y);
        int root_x = -1, root_y = -1;
        ::Window child = 0;
        XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &root_x, &root_y,
                              &child);
        EXPECT_EQ(root_x, c.x);
        EXPECT_EQ(root_y, c.y);
        int32_t x = -1, y = -1;
        ryx_get_window_pos(ryx, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(WindowControl, SizeLimitsReachXAsNormalHints)
{
    const struct {
        int32_t min_w, min_h, max_w, max_h;
        bool has_min, has_max;
    } cases[] = {
        {200, 150, 1000, 700, true, true},
        {200, 150, -1, -1, true, false},
        {-1, -1, 1000, 700, false, true},
        {-1, -1, -1, -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.min_w << "x" << c.min_h << " to " << c.max_w << "x" << c.max_h);
        ryx_set_window_limit(ryx, c.min_w, c.min_h, c.max_w, c.max_h);
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_NE(XGetWMNormalHints(display, xid, &hints, &supplied), 0);
        EXPECT_EQ((hints.flags & PMinSize) != 0, c.has_min);
        EXPECT_EQ((hints.flags & PMaxSize) != 0, c.has_max);
        if (c.has_min) {
            EXPECT_EQ(hints.min_width, c.min_w);
            EXPECT_EQ(hints.min_height, c.min_h);
        }
        if (c.has_max) {
            EXPECT_EQ(hints.max_width, c.max_w);
            EXPECT_EQ(hints.max_height, c.max_h);
        }
    }
}

TEST_F(WindowControl, IconFromATextureDeletedRightAfterStays)
{
    // 3 x 2, every pixel distinct and translucent, so that a swapped channel, row or
    // premultiplied colour shows.
    const uint32_t rgba[6] = {0x11223344, 0x55667788, 0x99AABBCC,
                              0xDDEEFF10, 0x20304050, 0x60708090};
    ryx_texture_t texture = {3, 2, 4, static_cast<uint8_t*>(std::malloc(sizeof(rgba)))};
    ASSERT_NE(texture.pixels, nullptr);
    for (int i = 0; i < 6; i++)
        for (int b = 0; b < 4; b++)
            texture.pixels[i * 4 + b] = static_cast<uint8_t>(rgba[i] >> (24 - 8 * b));
    ryx_set_icon(ryx, &texture);
    std::memset(texture.pixels, 0, sizeof(rgba));
    std::free(texture.pixels);

    // _NET_WM_ICON: width, height, then one 0xAARRGGBB per pixel, rows from the top.
    std::vector<unsigned long> expected = {3, 2};
    for (const uint32_t p : rgba)
        expected.push_back((p & 0xFFu) << 24 | p >> 8);
    EXPECT_EQ(property32("_NET_WM_ICON", XA_CARDINAL), expected);
}

TEST_F(WindowControl, MonitorSizeIsTheScreenForIndexZeroOnly)
{
    int count = 0;
    ASSERT_NE(glfwGetMonitors(&count), nullptr);
    ASSERT_EQ(count, 1);
    const struct {
        int32_t index, width, height;
    } cases[] = {
        {0, DisplayWidth(display, DefaultScreen(display)),
         DisplayHeight(display, DefaultScreen(display))},
        {-1, 0, 0},
        {count, 0, 0},
        {INT32_MIN, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        int32_t width = 77, height = 77;
        ryx_get_monitor_size(c.index, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// The window's content area on the screen, as X has it.
struct x_place_t {
    int x, y;
    unsigned width, height;
};

x_place_t x_place(Display* display, ::Window xid)
{
    x_place_t place{};
    ::Window child = 0;
    XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &place.x, &place.y,
                          &child);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, xid, &attributes);
    place.width = static_cast<unsigned>(attributes.width);
    place.height = static_cast<unsigned>(attributes.height);
    return place;
}

TEST_F(WindowControl, FullscreenOnAndOffRestoresTheWindowedPlaceAndKeepsTheSwapInterval)
{
    ryx_set_window_pos(ryx, 70, 90);
    int32_t screen_w = 0, screen_h = 0;
    ryx_get_monitor_size(0, &screen_w, &screen_h);
    ryx_test_swap_interval_calls.clear();
    // Switched from a loop hook, as a game does on a key; ryx->width follows at the next frame.
    auto go_full = [&] { EXPECT_TRUE(ryx_set_fullscreen(ryx, true)); };
    auto is_full = [&] { return ryx->width == screen_w && ryx->height == screen_h; };
    auto check_and_go_back = [&] {
        const x_place_t full = x_place(display, xid);
        EXPECT_EQ(full.x, 0);
        EXPECT_EQ(full.y, 0);
        EXPECT_EQ(full.width, static_cast<unsigned>(screen_w));
        EXPECT_EQ(full.height, static_cast<unsigned>(screen_h));
        EXPECT_NE(glfwGetWindowMonitor(window), nullptr);
        // Asked again: nothing changes, and the windowed place is not forgotten.
        EXPECT_TRUE(ryx_set_fullscreen(ryx, true));
        EXPECT_TRUE(ryx_set_fullscreen(ryx, false));
    };
    auto is_back = [&] { return ryx->width == 320 && ryx->height == 240; };
    const ryx_test_run_t run = run_steps({{go_full, is_full}, {check_and_go_back, is_back}});
    ASSERT_TRUE(run.finished);
    const x_place_t back = x_place(display, xid);
    EXPECT_EQ(back.x, 70);
    EXPECT_EQ(back.y, 90);
    EXPECT_EQ(back.width, 320u);
    EXPECT_EQ(back.height, 240u);
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
    // Each switch asked for one retrace a frame again.
    EXPECT_EQ(ryx_test_swap_interval_calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(WindowControl, WindowStartedFullscreenComesBackAtItsSizeCentred)
{
    ryx_terminate(ryx);
    ryx = nullptr;
    ryx_set_setting(RYX_FULLSCREEN, 1);
    ryx = ryx_init(320, 240, "ryx test", true);
    ryx_set_setting(RYX_FULLSCREEN, 0);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    window = static_cast<GLFWwindow*>(ryx->window);
    display = glfwGetX11Display(); // the first window's connection ended with it
    xid = glfwGetX11Window(window);
    ASSERT_NE(glfwGetWindowMonitor(window), nullptr);
    ASSERT_TRUE(ryx_set_fullscreen(ryx, false));
    const x_place_t back = x_place(display, xid);
    int32_t screen_w = 0, screen_h = 0;
    ryx_get_monitor_size(0, &screen_w, &screen_h);
    EXPECT_EQ(back.width, 320u);
    EXPECT_EQ(back.height, 240u);
    EXPECT_EQ(back.x, (screen_w - 320) / 2);
    EXPECT_EQ(back.y, (screen_h - 240) / 2);
}

TEST(WindowWithoutInit, MonitorSizeIsZero)
{
    int32_t width = 77, height = 77;
    ryx_get_monitor_size(0, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

} // namespace

TEST_F(WindowControl, VsyncAsksForItsSwapIntervalAtInitAfterEachChangeAndAcrossFullscreen)
{
    ryx_terminate(ryx);
    ryx = nullptr;
    ryx_test_swap_interval_calls.clear();
    ryx = ryx_init(320, 240, "vsync", false);
    ASSERT_NE(ryx, nullptr);
    EXPECT_EQ(ryx_test_swap_interval_calls, (std::vector<int>{1}));
    ryx_set_vsync(ryx, false);
    ryx_set_vsync(ryx, false);
    ryx_set_vsync(ryx, true);
    ryx_set_vsync(ryx, false);
    EXPECT_EQ(ryx_test_swap_interval_calls, (std::vector<int>{1, 0, 0, 1, 0}));
    // A full-screen switch asks again for the interval chosen, not for the default.
    ryx_test_swap_interval_calls.clear();
    EXPECT_TRUE(ryx_set_fullscreen(ryx, true));
    EXPECT_TRUE(ryx_set_fullscreen(ryx, false));
    EXPECT_EQ(ryx_test_swap_interval_calls, (std::vector<int>{0, 0}));
}
