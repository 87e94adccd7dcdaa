// Mouse hooks, mouse state and position, cursors and cursor modes, driven through a real
// window on the X server with xdotool and read back with Xlib and XFixes.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"

#include "ryx_test_x11.h"

#include <X11/extensions/Xfixes.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{

// One recorded button event. The comparison lets EXPECT_EQ check a whole vector of clicks at once,
// so order and count are tested along with the values.
struct Click {
    int button;
    int action;
    int mods;
    bool operator==(const Click& o) const
    {
        return button == o.button && action == o.action && mods == o.mods;
    }
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as Click; otherwise a failure prints raw bytes instead of the fields.
void PrintTo(const Click& c, std::ostream* os)
{
    *os << "{button " << c.button << ", action " << c.action << ", mods " << c.mods << "}";
}

// Holds either a cursor position or a scroll offset, x first. Exact comparison of doubles works
// here because the expected values, such as 3.25 and 4.5, have exact binary forms.
struct Pos {
    double x;
    double y;
    bool operator==(const Pos& o) const { return x == o.x && y == o.y; }
};

void PrintTo(const Pos& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

// The cast is unchecked: param must be the std::vector<Click> handed over with the hook. Events
// are appended in order of arrival, so the vector's size tells a step how far the input has come.
void record_click(mouse_button_t button, action_t action, modifier_key_t mods, void* param)
{
    static_cast<std::vector<Click>*>(param)->push_back({button, action, mods});
}

// Serves both the cursor and the scroll hook, which share one signature; param must be a
// std::vector<Pos>.
void record_pos(double x, double y, void* param)
{
    static_cast<std::vector<Pos>*>(param)->push_back({x, y});
}

class Mouse : public RyxXWindow
{
  protected:
    void SetUp() override
    {
        RyxXWindow::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so without this check the
        // calls below would go on with a display and window that may not exist.
        if (HasFatalFailure())
            return;
        // xdotool's buttons go to the window under the pointer.
        XWarpPointer(display, None, xid, 0, 0, 0, 0, 10, 10);
        // Xlib buffers requests. xdotool talks to the server over its own connection, so the warp
        // must have been carried out before a test injects a click.
        XSync(display, False);
    }
    void TearDown() override
    {
        RyxXWindow::TearDown();
        // The X server outlives this test: leave no key or button held for the next one.
        ryx_test_xdo("keyup shift mouseup 1 mouseup 3");
    }
};

TEST_F(Mouse, HookGetsPressThenReleaseWithModifiersOfEveryButton)
{
    const struct {
        const char* xdo;
        int button;
        int mods;
    } cases[] = {
        {"click 1", RYX_MOUSE_BUTTON_LEFT, 0},
        {"keydown shift click 1 keyup shift", RYX_MOUSE_BUTTON_LEFT, RYX_SHIFT},
        {"click 3", RYX_MOUSE_BUTTON_RIGHT, 0},
        {"click 2", RYX_MOUSE_BUTTON_MIDDLE, 0},
        // X buttons 4 to 7 are the wheels; 8 is the first further button, GLFW's number 3.
        {"click 8", 3, 0},
    };
    std::vector<Click> clicks;
    // One slot per case, sized up front, because the steps fill them during the run and the checks
    // come after it.
    std::vector<std::vector<Click>> seen(std::size(cases));
    std::vector<bool> down_after(std::size(cases));
    ryx_mouse_hook(ryx, record_click, &clicks);

    std::vector<ryx_test_step> steps;
    for (size_t i = 0; i < std::size(cases); i++) {
        // The index is captured by value since the step runs after this loop has ended; the rest
        // is captured by reference and lives until run_steps returns.
        steps.push_back({[&, i] {
                             // Drops the previous case's events, so that the count of two below
                             // refers to this click alone.
                             clicks.clear();
                             ryx_test_xdo(cases[i].xdo);
                         },
                         [&, i] {
                             // A click is two events, a press and a release. Returning false keeps
                             // the step waiting until both have come in.
                             if (clicks.size() < 2)
                                 return false;
                             seen[i] = clicks;
                             // Press and release fell between two polls: without sticky
                             // buttons the polled state never saw the press.
                             down_after[i] = ryx_is_mouse_down(
                                 ryx, static_cast<mouse_button_t>(cases[i].button));
                             return true;
                         }});
    }
    const ryx_test_run_t run = run_steps(steps);
    EXPECT_TRUE(run.finished);
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].xdo);
        // Shift is held around the whole click, so the second case expects {left, press, shift}
        // and then {left, release, shift}: the modifier belongs to both events.
        const std::vector<Click> expected = {{cases[i].button, RYX_PRESS, cases[i].mods},
                                             {cases[i].button, RYX_RELEASE, cases[i].mods}};
        EXPECT_EQ(seen[i], expected);
        EXPECT_FALSE(down_after[i]);
    }
}

TEST_F(Mouse, ScrollHookGetsWheelOffsetsXFirstAndNoClicks)
{
    const struct {
        const char* xdo;
        Pos offset;
    } cases[] = {
        {"click 4", {0, 1}},
        {"click 5", {0, -1}},
        {"click 6", {1, 0}},
        {"click 7", {-1, 0}},
    };
    std::vector<Pos> scrolls;
    std::vector<Click> clicks;
    ryx_scroll_hook(ryx, record_pos, &scrolls);
    ryx_mouse_hook(ryx, record_click, &clicks);

    std::vector<ryx_test_step> steps;
    // The vector is not cleared between steps, so step i is done once it holds more than i
    // entries: step 2, "click 6", waits for the third scroll.
    for (size_t i = 0; i < std::size(cases); i++)
        steps.push_back(
            {[&, i] { ryx_test_xdo(cases[i].xdo); }, [&, i] { return scrolls.size() > i; }});
    const ryx_test_run_t run = run_steps(steps);
    EXPECT_TRUE(run.finished);
    // Fatal, because the loop below indexes scrolls by case.
    ASSERT_EQ(scrolls.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].xdo);
        EXPECT_EQ(scrolls[i], cases[i].offset);
    }
    // X reports wheel movement as presses of buttons 4 to 7; none of them may reach the mouse hook
    // as a click.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Mouse, IsMouseDownWhileButtonHeld)
{
    std::vector<Click> clicks;
    ryx_mouse_hook(ryx, record_click, &clicks);
    // These first two start at the opposite of the expected value, so a check that did not run
    // cannot pass for them.
    bool right_held = false;
    bool left_held = true;
    bool right_released = true;
    const ryx_test_run_t run = run_steps({
        {[] { ryx_test_xdo("mousedown 3"); },
         [&] {
             // The hook's first event marks the press as delivered; before that the polled state
             // would say nothing about the held button.
             if (clicks.empty())
                 return false;
             right_held = ryx_is_mouse_down(ryx, RYX_MOUSE_BUTTON_RIGHT);
             left_held = ryx_is_mouse_down(ryx, RYX_MOUSE_BUTTON_LEFT);
             return true;
         }},
        {[] { ryx_test_xdo("mouseup 3"); },
         [&] {
             // The press is still in the vector, so the release is the second event.
             if (clicks.size() < 2)
                 return false;
             right_released = !ryx_is_mouse_down(ryx, RYX_MOUSE_BUTTON_RIGHT);
             return true;
         }},
    });
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(right_held);
    EXPECT_FALSE(left_held);
    EXPECT_TRUE(right_released);
}

TEST_F(Mouse, CursorHookGetsContentAreaPositions)
{
    // Away from the screen's origin, so that screen and content coordinates differ.
    ryx_set_window_pos(ryx, 100, 80);
    std::vector<Pos> moves;
    ryx_cursor_hook(ryx, record_pos, &moves);
    const ryx_test_run_t run = run_steps({{[&] {
                                               // Positions reported before this step are dropped,
                                               // so the wait ends on a move that came in later.
                                               moves.clear();
                                               ryx_test_xdo("mousemove " + window_arg() + " 37 41");
                                           },
                                           [&] { return !moves.empty(); }}});
    EXPECT_TRUE(run.finished);
    ASSERT_FALSE(moves.empty());
    // One pointer move may be reported more than once, so the last position is the one compared.
    EXPECT_EQ(moves.back(), (Pos{37, 41}));
}

TEST_F(Mouse, CursorHookKeepsFractionsInDisabledMode)
{
    // Disabled mode adds the pointer's whole-pixel motion to a virtual position that can hold
    // fractions: the only way an X pointer produces them.
    std::vector<Pos> moves;
    ryx_cursor_hook(ryx, record_pos, &moves);
    // The mode is switched in a step of its own, before the virtual position is set; its check
    // passes at once.
    const ryx_test_run_t run = run_steps({
        {[&] { ryx_set_cursor_mode(ryx, RYX_CURSOR_DISABLED); }, [] { return true; }},
        {[&] {
             moves.clear();
             glfwSetCursorPos(window, 0.25, 0.5);
             // GLFW keeps the pointer at the window's centre (160, 120).
             ryx_test_xdo("mousemove " + window_arg() + " 163 124");
         },
         [&] { return !moves.empty(); }},
    });
    EXPECT_TRUE(run.finished);
    // From the centre (160, 120) to (163, 124) is a motion of (3, 4); added to (0.25, 0.5) it
    // gives (3.25, 4.5). A second entry would mean that setting the position or recentring the
    // pointer was reported too.
    EXPECT_EQ(moves, (std::vector<Pos>{{3.25, 4.5}}));
}

TEST_F(Mouse, SetThenGetMousePosRoundTrips)
{
    // An inner point and two opposite corners: the window is 320 x 240, so (319, 239) is its last
    // pixel.
    const struct {
        int32_t x, y;
    } cases[] = {{100, 50}, {0, 0}, {319, 239}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ryx_set_mouse_pos(ryx, c.x, c.y);
        // No case expects -1, so an output that is not written shows up.
        int32_t x = -1;
        int32_t y = -1;
        ryx_get_mouse_pos(ryx, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // And the X server agrees: the pointer really moved.
        Window root = 0, child = 0;
        int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
        unsigned int mask = 0;
        // win_x and win_y are relative to xid, the test window, and so compare directly with the
        // content coordinates that were set.
        XQueryPointer(display, xid, &root, &child, &root_x, &root_y, &win_x, &win_y, &mask);
        EXPECT_EQ(win_x, c.x);
        EXPECT_EQ(win_y, c.y);
    }
}

TEST_F(Mouse, GetMousePosTruncatesTowardZero)
{
    // In disabled mode GLFW answers the virtual position it was given, fractions and all.
    ryx_set_cursor_mode(ryx, RYX_CURSOR_DISABLED);
    // Converting a double outside the range of int32_t is undefined in C++, so 1e12 has to be
    // clamped before the cast; the last row expects the two limits.
    const struct {
        double gx, gy;
        int32_t x, y;
    } cases[] = {
        {10.75, 20.5, 10, 20}, // not rounded to 11, 21
        {-0.5, -3.9, 0, -3},   // not floored to -1, -4
        {-7.999, 3.999, -7, 3},
        {1e12, -1e12, INT32_MAX, INT32_MIN}, // unbounded positions saturate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gx << ", " << c.gy);
        glfwSetCursorPos(window, c.gx, c.gy);
        int32_t x = 12345;
        // A value that no case expects, so an output left alone cannot pass.
        int32_t y = 12345;
        ryx_get_mouse_pos(ryx, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The cursor the X server shows now, as XFixes reports it; freed with XFree.
struct XCursorImage {
    // Takes a snapshot at construction; a later cursor change needs a new object. The image is
    // null if the request fails, so tests assert it before reading.
    explicit XCursorImage(Display* display) : image(XFixesGetCursorImage(display)) {}
    ~XCursorImage()
    {
        if (image)
            XFree(image);
    }
    // The destructor frees the image, so a copy would free it a second time.
    XCursorImage(const XCursorImage&) = delete;
    XCursorImage& operator=(const XCursorImage&) = delete;
    // True when the alpha byte, the top one of 0xAARRGGBB, is zero in each pixel. The image must
    // not be null.
    bool transparent() const
    {
        for (int i = 0; i < image->width * image->height; i++)
            if (image->pixels[i] & 0xFF000000ul)
                return false;
        return true;
    }
    XFixesCursorImage* image;
};

TEST_F(Mouse, StandardCursorsShowAndNullRestoresTheDefault)
{
    // Taken before a cursor is set, as the reference for the default. The fixture has put the
    // pointer inside the window, so the server shows this window's cursor.
    const XCursorImage initial(display);
    ASSERT_NE(initial.image, nullptr);
    const cursor_shape_t shapes[] = {RYX_ARROW_CURSOR, RYX_IBEAM_CURSOR,   RYX_CROSSHAIR_CURSOR,
                                     RYX_HAND_CURSOR,  RYX_HRESIZE_CURSOR, RYX_VRESIZE_CURSOR};
    for (const cursor_shape_t shape : shapes) {
        SCOPED_TRACE(testing::Message() << std::hex << shape);
        ryx_cursor_t* cursor = ryx_create_std_cursor(shape);
        ASSERT_NE(cursor, nullptr);
        ryx_set_cursor(ryx, cursor);
        const XCursorImage shown(display);
        ASSERT_NE(shown.image, nullptr);
        // The serial identifies the cursor shown, so a differing one proves the change without
        // comparing pixels, which depend on the theme.
        EXPECT_NE(shown.image->cursor_serial, initial.image->cursor_serial);
    }
    ryx_set_cursor(ryx, nullptr);
    const XCursorImage restored(display);
    ASSERT_NE(restored.image, nullptr);
    EXPECT_EQ(restored.image->cursor_serial, initial.image->cursor_serial);
    EXPECT_EQ(ryx_errno, RYX_OK);
    EXPECT_TRUE(ryx_test_glfw_errors.empty());
}

TEST_F(Mouse, TextureCursorShowsWithHotSpotAtTopLeft)
{
    // Zeroed memory makes the pixels transparent, so the three set below stand out and the centre
    // can be checked as empty.
    ryx_texture_t texture = {32, 32, 4, static_cast<uint8_t*>(std::calloc(32 * 32, 4))};
    ASSERT_NE(texture.pixels, nullptr);
    // Writes the colour's bytes from the top down, as red, green, blue, alpha: 0xFF0000FF is
    // stored as FF 00 00 FF, whatever the machine's byte order.
    const auto set = [&](int x, int y, uint32_t rgba) {
        for (int b = 0; b < 4; b++)
            texture.pixels[(y * 32 + x) * 4 + b] = static_cast<uint8_t>(rgba >> (24 - 8 * b));
    };
    set(0, 0, 0xFF0000FF);  // opaque red at the hot spot
    set(31, 0, 0x00FF00FF); // opaque green, top right
    set(0, 31, 0x0000FFFF); // opaque blue, bottom left
    ryx_cursor_t* cursor = ryx_create_cursor(&texture);
    std::memset(texture.pixels, 0xAB, 32 * 32 * 4); // the cursor must own a copy
    std::free(texture.pixels);
    ASSERT_NE(cursor, nullptr);

    ryx_set_cursor(ryx, cursor);
    const XCursorImage shown(display);
    ASSERT_NE(shown.image, nullptr);
    EXPECT_EQ(shown.image->width, 32);
    EXPECT_EQ(shown.image->height, 32);
    EXPECT_EQ(shown.image->xhot, 0);
    EXPECT_EQ(shown.image->yhot, 0);
    // XFixes answers 0xAARRGGBB in an unsigned long per pixel.
    EXPECT_EQ(shown.image->pixels[0] & 0xFFFFFFFFul, 0xFFFF0000ul);
    // Index 31 ends the first row and 31 * 32 starts the last, so a flipped image or swapped
    // channels would fail. The colours are opaque, so XFixes' premultiplied alpha leaves them
    // unchanged.
    EXPECT_EQ(shown.image->pixels[31] & 0xFFFFFFFFul, 0xFF00FF00ul);
    EXPECT_EQ(shown.image->pixels[31 * 32] & 0xFFFFFFFFul, 0xFF0000FFul);
    EXPECT_EQ(shown.image->pixels[16 * 32 + 16] & 0xFFFFFFFFul, 0ul);
}

TEST_F(Mouse, InvalidStandardShapeIsNullWithEnomem)
{
    const int shapes[] = {0, -1, 0x00036000, 0x00034001};
    for (const int shape : shapes) {
        SCOPED_TRACE(testing::Message() << std::hex << shape);
        // Reset per shape; otherwise the code left by the previous one would satisfy the check.
        ryx_errno = RYX_OK;
        EXPECT_EQ(ryx_create_std_cursor(static_cast<cursor_shape_t>(shape)), nullptr);
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
    }
}

// A plain TEST, since the Mouse fixture would open a window first.
TEST(MouseWithoutWindow, CursorsBeforeInitAreNullWithEnomem)
{
    uint8_t pixels[4 * 4 * 4] = {0};
    ryx_texture_t texture = {4, 4, 4, pixels};
    ryx_errno = RYX_OK;
    EXPECT_EQ(ryx_create_std_cursor(RYX_ARROW_CURSOR), nullptr);
    EXPECT_EQ(ryx_errno, RYX_ENOMEM);
    // Cleared again so that the second error is shown to come from ryx_create_cursor.
    ryx_errno = RYX_OK;
    EXPECT_EQ(ryx_create_cursor(&texture), nullptr);
    EXPECT_EQ(ryx_errno, RYX_ENOMEM);
}

TEST_F(Mouse, CursorModesHideShowAndGrabThePointer)
{
    const struct {
        cursor_mode_t mode;
        bool hidden;
        bool grabbed;
    } cases[] = {
        {RYX_CURSOR_HIDDEN, true, false},
        {RYX_CURSOR_DISABLED, true, true},
        {RYX_CURSOR_NORMAL, false, false},
    };
    // Another client, to see the grab from outside the way any other program would.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode);
        ryx_set_cursor_mode(ryx, c.mode);
        // Compared by number: the library's mode values have to equal GLFW's.
        EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), static_cast<int>(c.mode));
        const XCursorImage shown(display);
        ASSERT_NE(shown.image, nullptr);
        // A hidden pointer still has a cursor image on the server, one that is fully transparent.
        EXPECT_EQ(shown.transparent(), c.hidden);
        // X answers AlreadyGrabbed when a different client holds the pointer; a client asking
        // again for its own grab succeeds, which is why this goes through the second connection.
        const int grab = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask,
                                      GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        EXPECT_EQ(grab == AlreadyGrabbed, c.grabbed);
        // A grab that succeeded must be given back, or the disabled mode in the next round could
        // not take the pointer.
        if (grab == GrabSuccess)
            XUngrabPointer(other, CurrentTime);
        // Makes sure the release has reached the server before the next mode is set over the other
        // connection.
        XSync(other, False);
    }
    XCloseDisplay(other);
    EXPECT_TRUE(ryx_test_glfw_errors.empty());
}

} // namespace
