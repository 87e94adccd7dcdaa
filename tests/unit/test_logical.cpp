// The logical size: where the picture lands in windows of every shape, that each logical pixel
// arrives whole and unblurred, the bars, the screenshot, a resize between frames, and that a
// program which never sets a logical size makes the same GL calls as before.
#include "RYXQ7/RYXQ7.h"

#include "ryx_test_frame.h"
#include "ryx_test_gl.h"
#include "ryx_test_window.h"

#include <set>
#include <string>
#include <vector>

namespace
{

// Wider than the narrowest window Windows allows (about 108 pixels), so that a window smaller
// than one picture is still the size asked for there.
constexpr uint32_t LW = 160;
constexpr uint32_t LH = 90;
constexpr uint32_t BAR = 0xFF00FFFFu; // no logical pixel is magenta

// Every logical pixel its own colour, so a pixel that lands in the wrong place shows.
uint32_t logical_colour(uint32_t x, uint32_t y)
{
    return x << 24 | y << 16 | 0x40u << 8 | 0xFF;
}

class Logical : public RyxWindow
{
  protected:
    Logical() : RyxWindow(480, 270, "logical", true) {}
    void SetUp() override
    {
        RyxWindow::SetUp();
        if (HasFatalFailure())
            return;
        picture = ryx_new_image(ryx, LW, LH);
        ASSERT_NE(picture, nullptr);
        for (uint32_t y = 0; y < LH; y++)
            for (uint32_t x = 0; x < LW; x++)
                ryx_put_pixel(picture, x, y, logical_colour(x, y));
        ASSERT_GE(ryx_image_to_window(ryx, picture, 0, 0), 0);
        ryx_set_bar_colour(ryx, BAR);
    }
    // Sets the window's size and waits until the framebuffer has it.
    void resize(int w, int h)
    {
        ryx_set_window_size(ryx, w, h);
        for (int i = 0; i < 100; i++) {
            int fw = 0, fh = 0;
            glfwGetFramebufferSize(window, &fw, &fh);
            if (fw == w && fh == h)
                return;
            glfwPollEvents();
        }
        FAIL() << "the window never became " << w << "x" << h;
    }
    ryx_image_t* picture = nullptr;
};

struct ViewCase {
    int w, h;
    ryx_scale_mode_t mode;
    ryx_view_t view;
};

// The documented rectangles: integer mode takes the largest whole scale, centred, and fits a
// window smaller than one picture; fit rounds the free side to whole pixels.
const ViewCase view_cases[] = {
    {480, 270, RYX_SCALE_INTEGER, {0, 0, 480, 270, 3, 3}},    // an exact multiple
    {479, 270, RYX_SCALE_INTEGER, {79, 45, 320, 180, 2, 2}},  // one pixel short of it
    {1200, 270, RYX_SCALE_INTEGER, {360, 0, 480, 270, 3, 3}}, // much wider
    {480, 800, RYX_SCALE_INTEGER, {0, 265, 480, 270, 3, 3}},  // much taller
    {150, 80, RYX_SCALE_INTEGER, {4, 0, 142, 80, 142.0f / 160, 80.0f / 90}}, // smaller: fit
    {480, 270, RYX_SCALE_FIT, {0, 0, 480, 270, 3, 3}},
    {479, 270, RYX_SCALE_FIT, {0, 0, 479, 269, 479.0f / 160, 269.0f / 90}},
    {1200, 270, RYX_SCALE_FIT, {360, 0, 480, 270, 3, 3}},
    {480, 800, RYX_SCALE_FIT, {0, 265, 480, 270, 3, 3}},
    {150, 80, RYX_SCALE_FIT, {4, 0, 142, 80, 142.0f / 160, 80.0f / 90}},
    {479, 270, RYX_SCALE_STRETCH, {0, 0, 479, 270, 479.0f / 160, 3}},
    {1200, 270, RYX_SCALE_STRETCH, {0, 0, 1200, 270, 7.5f, 3}},
    {150, 80, RYX_SCALE_STRETCH, {0, 0, 150, 80, 150.0f / 160, 80.0f / 90}},
};

std::set<uint32_t> logical_colours()
{
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < LH; y++)
        for (uint32_t x = 0; x < LW; x++)
            colours.insert(logical_colour(x, y) >> 8);
    return colours;
}

TEST_F(Logical, EveryWindowShapeGetsTheDocumentedPictureAndBars)
{
    const std::set<uint32_t> colours = logical_colours();
    ryx_test_frame frame(ryx);
    for (const ViewCase& c : view_cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << c.mode);
        ASSERT_TRUE(ryx_set_logical_size(ryx, LW, LH, c.mode));
        resize(c.w, c.h);
        ryx_view_t v{};
        ryx_get_view(ryx, &v);
        EXPECT_EQ(v.x, c.view.x);
        EXPECT_EQ(v.y, c.view.y);
        EXPECT_EQ(v.width, c.view.width);
        EXPECT_EQ(v.height, c.view.height);
        EXPECT_FLOAT_EQ(v.scale_x, c.view.scale_x);
        EXPECT_FLOAT_EQ(v.scale_y, c.view.scale_y);

        frame.run();
        ASSERT_EQ(frame.width(), c.w);
        ASSERT_EQ(frame.height(), c.h);
        const bool whole = c.mode == RYX_SCALE_INTEGER && v.scale_x >= 1;
        int wrong = 0;
        for (int y = 0; y < c.h && wrong < 5; y++) {
            for (int x = 0; x < c.w && wrong < 5; x++) {
                const uint32_t got = frame.rgb(x, y);
                const bool inside = x >= v.x && x < v.x + v.width && y >= v.y && y < v.y + v.height;
                uint32_t want = BAR >> 8;
                if (inside && whole) {
                    // Each logical pixel is a solid scale x scale block of its own colour.
                    const auto s = static_cast<int>(v.scale_x);
                    want = logical_colour((x - v.x) / s, (y - v.y) / s) >> 8;
                } else if (inside) {
                    // Nearest sampling: nothing but the picture's own colours.
                    want = colours.count(got) ? got : 0x1000000u;
                }
                if (got != want) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got;
                    wrong++;
                }
            }
        }
    }
}

TEST_F(Logical, SetLogicalSizeChecksItsArguments)
{
    const struct {
        uint32_t w, h;
        int mode;
        bool ok;
    } cases[] = {
        {320, 180, RYX_SCALE_INTEGER, true},
        {0, 0, RYX_SCALE_FIT, true},
        {1, 32767, RYX_SCALE_STRETCH, true},
        {0, 9, RYX_SCALE_INTEGER, false},
        {16, 0, RYX_SCALE_INTEGER, false},
        {32768, 9, RYX_SCALE_INTEGER, false},
        {16, 9, 3, false},
        {16, 9, -1, false},
    };
    ASSERT_TRUE(ryx_set_logical_size(ryx, LW, LH, RYX_SCALE_INTEGER));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << c.mode);
        ryx_errno = RYX_OK;
        ryx_view_t before{};
        ryx_get_view(ryx, &before);
        EXPECT_EQ(ryx_set_logical_size(ryx, c.w, c.h, static_cast<ryx_scale_mode_t>(c.mode)), c.ok);
        EXPECT_EQ(ryx_errno, c.ok ? RYX_OK : RYX_EDIM);
        if (!c.ok) { // nothing changed
            ryx_view_t after{};
            ryx_get_view(ryx, &after);
            EXPECT_EQ(after.width, before.width);
            EXPECT_FLOAT_EQ(after.scale_x, before.scale_x);
        }
        ryx_set_logical_size(ryx, LW, LH, RYX_SCALE_INTEGER);
    }
}

TEST_F(Logical, OffGivesTheWholeWindowAtScaleOneAndTheWindowsPictureAgain)
{
    ryx_test_frame frame(ryx);
    ASSERT_TRUE(ryx_set_logical_size(ryx, LW, LH, RYX_SCALE_INTEGER));
    frame.run();
    ASSERT_TRUE(ryx_set_logical_size(ryx, 0, 0, RYX_SCALE_INTEGER));
    ryx_view_t v{};
    ryx_get_view(ryx, &v);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.width, 480);
    EXPECT_EQ(v.height, 270);
    EXPECT_FLOAT_EQ(v.scale_x, 1.0f);
    frame.run();
    // Drawn 1:1 again: the image covers the top-left 160 x 90, the clear colour the rest.
    EXPECT_EQ(frame.width(), 480);
    EXPECT_EQ(frame.rgb(159, 89), logical_colour(159, 89) >> 8);
    EXPECT_EQ(frame.rgb(160, 90), 0x333333u);
}

TEST_F(Logical, AResizeFromTheLoopChangesTheScaleOnTheNextFrame)
{
    ASSERT_TRUE(ryx_set_logical_size(ryx, LW, LH, RYX_SCALE_INTEGER));
    struct Resizer {
        ryx_t* ryx;
        int frames;
        bool at_once;
    } resizer{ryx, 0, false};
    ryx_loop_hook(
        ryx,
        [](void* param) {
            auto* r = static_cast<Resizer*>(param);
            if (++r->frames != 2)
                return;
            ryx_set_window_size(r->ryx, 320, 180);
            // Windows reports the new size from inside the call, halfway through the frame; an
            // X server reports it in the frame's poll, unless the hook waits for it.
            GLFWwindow* window = static_cast<GLFWwindow*>(r->ryx->window);
            int w = 0, h = 0;
            for (int i = 0; r->at_once && w != 320 && i < 100; i++) {
                glfwPollEvents();
                glfwGetFramebufferSize(window, &w, &h);
            }
        },
        &resizer);
    ryx_test_frame frame(ryx);
    for (const bool at_once : {false, true}) {
        SCOPED_TRACE(at_once ? "reported at once" : "reported after the frame");
        resize(480, 270);
        resizer = Resizer{ryx, 0, at_once};
        frame.run(1);
        EXPECT_EQ(frame.width(), 480);
        EXPECT_EQ(frame.rgb(479, 269), logical_colour(159, 89) >> 8);
        // The picture is placed from the framebuffer's size at the end of the frame: the frame
        // that asked already shows scale 2, and no frame shows the old scale in the new window.
        for (int run = 0; run < 2; run++) {
            SCOPED_TRACE(run);
            frame.run(1);
            EXPECT_EQ(frame.width(), 320);
            EXPECT_EQ(frame.rgb(0, 0), logical_colour(0, 0) >> 8);
            EXPECT_EQ(frame.rgb(1, 1), logical_colour(0, 0) >> 8);
            EXPECT_EQ(frame.rgb(2, 0), logical_colour(1, 0) >> 8);
            EXPECT_EQ(frame.rgb(319, 179), logical_colour(159, 89) >> 8);
        }
    }
}

TEST_F(Logical, ScreenshotIsTheLogicalPictureWithoutBars)
{
    ASSERT_TRUE(ryx_set_logical_size(ryx, LW, LH, RYX_SCALE_INTEGER));
    resize(500, 300);
    ryx_texture_t* shot = ryx_screenshot(ryx);
    ASSERT_NE(shot, nullptr) << ryx_strerror(ryx_errno);
    ASSERT_EQ(shot->width, LW);
    ASSERT_EQ(shot->height, LH);
    for (uint32_t y = 0; y < LH; y++)
        for (uint32_t x = 0; x < LW; x++) {
            const uint8_t* p = shot->pixels + (y * LW + x) * 4;
            const uint32_t got = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | p[2] << 8 | p[3];
            EXPECT_EQ(got, logical_colour(x, y)) << x << ", " << y;
        }
    ryx_delete_texture(shot);
}

// The calls that would show an extra pass, each recorded by name in the order made.
std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}

class CallRecorder
{
  public:
    CallRecorder()
        : bind_(glad_glBindFramebuffer,
                [](GLenum t, GLuint f) { calls().push_back("BindFramebuffer"), bind()(t, f); }),
          viewport_(glad_glViewport,
                    [](GLint x, GLint y, GLsizei w, GLsizei h) {
                        calls().push_back("Viewport"), viewport()(x, y, w, h);
                    }),
          clear_(glad_glClear, [](GLbitfield m) { calls().push_back("Clear"), clear()(m); }),
          clear_colour_(glad_glClearColor,
                        [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
                            calls().push_back("ClearColor"), clear_colour()(r, g, b, a);
                        }),
          draw_(glad_glDrawArrays,
                [](GLenum m, GLint f, GLsizei c) {
                    calls().push_back("DrawArrays"), draw()(m, f, c);
                }),
          blit_(glad_glBlitFramebuffer, [](GLint a, GLint b, GLint c, GLint d, GLint e, GLint f,
                                           GLint g, GLint h, GLbitfield m, GLenum n) {
              calls().push_back("BlitFramebuffer"), blit()(a, b, c, d, e, f, g, h, m, n);
          })
    {
        bind() = bind_.original();
        viewport() = viewport_.original();
        clear() = clear_.original();
        clear_colour() = clear_colour_.original();
        draw() = draw_.original();
        blit() = blit_.original();
        calls().clear();
    }

  private:
    static PFNGLBINDFRAMEBUFFERPROC& bind()
    {
        static PFNGLBINDFRAMEBUFFERPROC f;
        return f;
    }
    static PFNGLVIEWPORTPROC& viewport()
    {
        static PFNGLVIEWPORTPROC f;
        return f;
    }
    static PFNGLCLEARPROC& clear()
    {
        static PFNGLCLEARPROC f;
        return f;
    }
    static PFNGLCLEARCOLORPROC& clear_colour()
    {
        static PFNGLCLEARCOLORPROC f;
        return f;
    }
    static PFNGLDRAWARRAYSPROC& draw()
    {
        static PFNGLDRAWARRAYSPROC f;
        return f;
    }
    static PFNGLBLITFRAMEBUFFERPROC& blit()
    {
        static PFNGLBLITFRAMEBUFFERPROC f;
        return f;
    }
    ryx_test_swap<PFNGLBINDFRAMEBUFFERPROC> bind_;
    ryx_test_swap<PFNGLVIEWPORTPROC> viewport_;
    ryx_test_swap<PFNGLCLEARPROC> clear_;
    ryx_test_swap<PFNGLCLEARCOLORPROC> clear_colour_;
    ryx_test_swap<PFNGLDRAWARRAYSPROC> draw_;
    ryx_test_swap<PFNGLBLITFRAMEBUFFERPROC> blit_;
};

// Runs frames with a loop hook that closes the window on the last one.
void run_frames(ryx_t* ryx, int* left, int frames)
{
    *left = frames;
    glfwSetWindowShouldClose(static_cast<GLFWwindow*>(ryx->window), GLFW_FALSE);
    ryx_loop(ryx);
}

TEST_F(Logical, WithoutALogicalSizeAFrameMakesTodaysCallsAndNoMore)
{
    struct Closer {
        ryx_t* ryx;
        int left;
    } closer{ryx, 0};
    ryx_loop_hook(
        ryx,
        [](void* param) {
            auto* c = static_cast<Closer*>(param);
            if (--c->left <= 0)
                ryx_close_window(c->ryx);
        },
        &closer);
    std::vector<std::string> plain;
    {
        CallRecorder recorder;
        run_frames(ryx, &closer.left, 1);
        plain = calls();
    }
    EXPECT_EQ(plain, (std::vector<std::string>{"ClearColor", "Clear", "DrawArrays"}));

    ASSERT_TRUE(ryx_set_logical_size(ryx, LW, LH, RYX_SCALE_INTEGER));
    {
        CallRecorder recorder;
        run_frames(ryx, &closer.left, 1);
        EXPECT_EQ(calls(), (std::vector<std::string>{"BindFramebuffer", "Viewport", "ClearColor",
                                                     "Clear", "DrawArrays", "BindFramebuffer",
                                                     "Viewport", "ClearColor", "Clear",
                                                     "BlitFramebuffer", "BindFramebuffer"}));
    }
    // Off again: one frame lets the framebuffer go, then frames are as they were.
    ASSERT_TRUE(ryx_set_logical_size(ryx, 0, 0, RYX_SCALE_INTEGER));
    run_frames(ryx, &closer.left, 1);
    {
        CallRecorder recorder;
        run_frames(ryx, &closer.left, 1);
        EXPECT_EQ(calls(), plain);
    }
}

TEST_F(Logical, ContentScaleIsPositive)
{
    float x = 0, y = 0;
    ryx_get_content_scale(ryx, &x, &y);
    // Xvfb with no Xft.dpi resource says 96 DPI: 1.
    EXPECT_GT(x, 0.0f);
    EXPECT_GT(y, 0.0f);
}

} // namespace
