// What a scene costs: depth is cleared and tested only where it decides something, and only the
// images on screen are sent, into texture storage given once per size. Every scene of the table
// is drawn twice, in two windows: once as the library chooses, once with depth always tested;
// the pictures must match byte for byte.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int width = 64;
constexpr int height = 48;

// --- Which depth path each frame took ---

struct depth_log {
    int depth_clears = 0;
    int draws = 0;
    int draws_tested = 0; // draws made with the depth test on
};
depth_log* g_depth = nullptr;
PFNGLCLEARPROC g_real_clear = nullptr;
PFNGLDRAWARRAYSPROC g_real_draw = nullptr;

void APIENTRY log_clear(GLbitfield mask)
{
    if (mask & GL_DEPTH_BUFFER_BIT)
        g_depth->depth_clears++;
    g_real_clear(mask);
}
void APIENTRY log_draw(GLenum mode, GLint first, GLsizei count)
{
    g_depth->draws++;
    if (glIsEnabled(GL_DEPTH_TEST))
        g_depth->draws_tested++;
    g_real_draw(mode, first, count);
}

// A scene, built in steps: step(frame) runs before each frame.
struct stage {
    ryx_t* ryx = nullptr;
    std::vector<ryx_image_t*> images;

    ryx_image_t* image(uint32_t w, uint32_t h, uint32_t colour)
    {
        ryx_image_t* img = ryx_new_image(ryx, w, h);
        EXPECT_NE(img, nullptr);
        if (img)
            ryx_test_fill(img, colour);
        images.push_back(img);
        return img;
    }
    // Valid until the image's next instance: the array may move.
    ryx_instance_t* place(ryx_image_t* img, int32_t x, int32_t y)
    {
        const int32_t index = ryx_image_to_window(ryx, img, x, y);
        EXPECT_GE(index, 0);
        return &img->instances[index];
    }
};

using step_fn = void (*)(stage& s, int frame);

struct frame_result {
    std::vector<uint32_t> pixels;
    depth_log depth;
};

// Runs the scene's frames in a new window and keeps each frame's picture and depth calls.
std::vector<frame_result> run_scene(step_fn step, int frames, bool depth_always)
{
    std::vector<frame_result> out;
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(width, height, "scene", false);
    EXPECT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    if (!ryx)
        return out;
    ryx_ctx(ryx)->test.depth_always = depth_always;
    stage s;
    s.ryx = ryx;
    {
        ryx_test_frame frame(ryx);
        for (int f = 0; f < frames; f++) {
            step(s, f);
            frame_result result;
            g_depth = &result.depth;
            {
                ryx_test_swap<PFNGLCLEARPROC> clear(glad_glClear, log_clear);
                ryx_test_swap<PFNGLDRAWARRAYSPROC> draw(glad_glDrawArrays, log_draw);
                g_real_clear = clear.original();
                g_real_draw = draw.original();
                frame.run();
            }
            g_depth = nullptr;
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                    result.pixels.push_back(frame.rgba(x, y));
            out.push_back(std::move(result));
        }
    }
    ryx_terminate(ryx);
    return out;
}

// Half-transparent red, opaque blue, and a green ring around a fully transparent centre.
constexpr uint32_t glass = 0xFF000080;
constexpr uint32_t blue = 0x0000FFFF;

ryx_image_t* ring(stage& s)
{
    ryx_image_t* img = s.image(10, 10, 0x00FF00FF);
    for (uint32_t y = 2; y < 8; y++)
        for (uint32_t x = 2; x < 8; x++)
            ryx_put_pixel(img, x, y, 0x00000000);
    return img;
}

// Many quads: 2100 of 8 x 8 over 20 images (every batch holds 16 textures, so the scene takes
// several draw calls), at spread positions and increasing depths.
void crowd(stage& s)
{
    for (uint32_t n = 0; n < 20; n++)
        s.image(8, 8, (0x40u + n * 9) << 24 | (0xF0u - n * 7) << 16 | (n * 13) << 8 | 0x90);
    uint32_t seed = 7;
    for (int i = 0; i < 2100; i++) {
        seed = seed * 1664525u + 1013904223u;
        s.place(s.images[static_cast<size_t>(i) % 20], static_cast<int32_t>(seed >> 8) % 60 - 4,
                static_cast<int32_t>(seed >> 20) % 44 - 4);
    }
}

struct scene_case {
    const char* name;
    step_fn step;
    std::vector<bool> fast; // per frame: whether the library may skip depth
};

const scene_case scenes[] = {
    {"distinct depths in order",
     [](stage& s, int) {
         ryx_image_t* g = s.image(10, 10, glass);
         s.place(g, 0, 0);
         s.place(g, 5, 0);
         s.place(s.image(6, 6, blue), 8, 4);
         s.place(g, 9, 6);
     },
     {true}},
    {"equal depths overlapping through transparent pixels",
     [](stage& s, int) {
         ryx_image_t* r = ring(s);
         s.place(r, 0, 0);
         ryx_instance_t* over = s.place(s.image(6, 6, blue), 4, 4);
         ryx_set_instance_depth(over, r->instances[0].z);
     },
     {false}},
    {"depths swapped with ryx_set_instance_depth",
     [](stage& s, int) {
         ryx_image_t* g = s.image(10, 10, glass);
         ryx_instance_t* first = s.place(g, 0, 0);
         s.place(s.image(10, 10, blue), 4, 2);
         ryx_set_instance_depth(first, 2);
         ryx_set_instance_depth(s.place(g, 8, 4), 0);
     },
     {true}},
    {"depth written into z without re-sorting",
     [](stage& s, int frame) {
         if (frame == 0) {
             ryx_image_t* g = s.image(10, 10, glass);
             s.place(g, 0, 0);
             s.place(s.image(10, 10, blue), 4, 2);
             s.place(g, 8, 4);
         } else {
             s.images[0]->instances[1].z = -1; // now the farthest, still drawn last
         }
     },
     {true, false}},
    {"instance beyond the near plane",
     [](stage& s, int) {
         ryx_image_t* g = s.image(10, 10, glass);
         s.place(g, 0, 0);
         ryx_set_instance_depth(s.place(g, 5, 0), 5); // 2 depths handed out: clipped
     },
     {true}},
    {"instance beyond the far plane",
     [](stage& s, int) {
         ryx_image_t* g = s.image(10, 10, glass);
         ryx_set_instance_depth(s.place(g, 0, 0), -5);
         s.place(g, 5, 0);
     },
     {false}},
    {"disabled instances and images between enabled ones",
     [](stage& s, int) {
         ryx_image_t* g = s.image(10, 10, glass);
         s.place(g, 0, 0);
         ryx_instance_t* off = s.place(g, 3, 3); // shares the first's depth, but is not drawn
         ryx_set_instance_depth(off, g->instances[0].z);
         off->enabled = false;
         ryx_image_t* hidden = s.image(10, 10, blue);
         s.place(hidden, 4, 4);
         hidden->enabled = false;
         s.place(g, 6, 2);
     },
     {true}},
    // Frame 0 ties c and d (depth path), frame 1 unties them (no depth), frame 2 ties them again
    // without b: a depth buffer left from frame 0 would hide a where b was.
    {"depth path, then none, then depth again",
     [](stage& s, int frame) {
         if (frame == 0) {
             ryx_image_t* g = s.image(10, 10, glass);
             s.place(g, 0, 0);  // a
             s.place(g, 5, 0);  // b
             s.place(g, 20, 0); // c
             ryx_set_instance_depth(s.place(g, 25, 0), 2);
         }
         ryx_image_t* g = s.images[0];
         ryx_set_instance_depth(&g->instances[3], frame == 1 ? 3 : 2);
         g->instances[1].enabled = frame != 2;
     },
     {false, true, false}},
    {"several batches and more than 16 textures", [](stage& s, int) { crowd(s); }, {true}},
    {"a tie after the first batch was drawn",
     [](stage& s, int) {
         crowd(s);
         ryx_instance_t* late = &s.images[2050 % 20]->instances[2050 / 20];
         ryx_set_instance_depth(late, late->z - 1);
     },
     {false}},
};

TEST(Scene, SkippingDepthNeverChangesAPixel)
{
    for (const scene_case& c : scenes) {
        SCOPED_TRACE(c.name);
        const int frames = static_cast<int>(c.fast.size());
        const std::vector<frame_result> chosen = run_scene(c.step, frames, false);
        const std::vector<frame_result> tested = run_scene(c.step, frames, true);
        ASSERT_EQ(chosen.size(), c.fast.size());
        ASSERT_EQ(tested.size(), c.fast.size());
        for (size_t f = 0; f < c.fast.size(); f++) {
            SCOPED_TRACE(testing::Message() << "frame " << f);
            EXPECT_TRUE(chosen[f].pixels == tested[f].pixels) << "pixels differ";
            const depth_log& d = chosen[f].depth;
            EXPECT_GT(d.draws, 0);
            if (c.fast[f]) {
                EXPECT_EQ(d.depth_clears, 0);
                EXPECT_EQ(d.draws_tested, 0);
            } else {
                EXPECT_EQ(d.depth_clears, 1);
                EXPECT_EQ(d.draws_tested, d.draws);
            }
            EXPECT_EQ(tested[f].depth.depth_clears, 1);
            EXPECT_EQ(tested[f].depth.draws_tested, tested[f].depth.draws);
        }
    }
}

// The empty frame, the commonest of all, clears colour and nothing else.
TEST(Scene, EmptyFrameClearsNoDepth)
{
    const std::vector<frame_result> frames = run_scene([](stage&, int) {}, 2, false);
    ASSERT_EQ(frames.size(), 2u);
    for (const frame_result& f : frames) {
        EXPECT_EQ(f.depth.depth_clears, 0);
        EXPECT_EQ(f.depth.draws, 0);
    }
}

// The window has no depth buffer: a scene that needs the test is drawn offscreen at the window's
// framebuffer size and copied back, so that framebuffer must follow the window as it grows. Two
// instances at one depth (the later one hidden where they overlap), beyond the first size.
TEST(Scene, DepthTestedSceneFollowsTheWindowSize)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(200, 150, "scene", true);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    stage s;
    s.ryx = ryx;
    ryx_image_t* red = s.image(20, 20, 0xFF0000FF);
    ryx_image_t* front = s.image(20, 20, blue);
    const int32_t depth = s.place(red, 300, 250)->z;
    ryx_set_instance_depth(s.place(front, 310, 250), depth);
    {
        ryx_test_frame frame(ryx);
        frame.run(); // drawn offscreen at 200 x 150
        ryx_set_window_size(ryx, 400, 300);
        frame.run(2); // the first frame's poll delivers the new framebuffer size
        ASSERT_EQ(frame.width(), 400);
        EXPECT_EQ(frame.rgb(305, 255), 0xFF0000u);
        EXPECT_EQ(frame.rgb(315, 255), 0xFF0000u); // the tie: drawn later, hidden
        EXPECT_EQ(frame.rgb(325, 255), 0x0000FFu);
    }
    ryx_terminate(ryx);
}

// --- Uploads ---

// Per texture name: storage given (glTexImage2D) and contents sent (glTexSubImage2D), as sizes.
std::map<GLuint, std::vector<std::string>> storage, sent;
PFNGLTEXIMAGE2DPROC g_real_storage = nullptr;
PFNGLTEXSUBIMAGE2DPROC g_real_sent = nullptr;

GLuint bound_texture()
{
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    return static_cast<GLuint>(texture);
}
std::string size_text(GLsizei w, GLsizei h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}
void APIENTRY log_storage(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
                          GLint border, GLenum format, GLenum type, const void* pixels)
{
    storage[bound_texture()].push_back(size_text(w, h));
    g_real_storage(target, level, internal, w, h, border, format, type, pixels);
}
void APIENTRY log_sent(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h,
                       GLenum format, GLenum type, const void* pixels)
{
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    sent[bound_texture()].push_back(size_text(w, h));
    g_real_sent(target, level, x, y, w, h, format, type, pixels);
}

class Uploads : public RyxWindow
{
  protected:
    // These tests are about each image's own texture: every image here gets one.
    Uploads() : RyxWindow(::width, ::height, "uploads") { own_textures = true; }
    void SetUp() override
    {
        RyxWindow::SetUp();
        if (HasFatalFailure())
            return;
        s.ryx = ryx;
        storage.clear();
        sent.clear();
        texture_storage =
            std::make_unique<ryx_test_swap<PFNGLTEXIMAGE2DPROC>>(glad_glTexImage2D, log_storage);
        texture_sent =
            std::make_unique<ryx_test_swap<PFNGLTEXSUBIMAGE2DPROC>>(glad_glTexSubImage2D, log_sent);
        g_real_storage = texture_storage->original();
        g_real_sent = texture_sent->original();
        frame = std::make_unique<ryx_test_frame>(ryx);
    }
    void TearDown() override
    {
        texture_sent.reset();
        texture_storage.reset();
        RyxWindow::TearDown();
        frame.reset();
    }
    static GLuint texture(const ryx_image_t* img) { return ryx_img_ctx(img)->texture; }
    static std::vector<std::string> times(int n, const std::string& size)
    {
        return std::vector<std::string>(static_cast<size_t>(n), size);
    }

    stage s;
    std::unique_ptr<ryx_test_swap<PFNGLTEXIMAGE2DPROC>> texture_storage;
    std::unique_ptr<ryx_test_swap<PFNGLTEXSUBIMAGE2DPROC>> texture_sent;
    std::unique_ptr<ryx_test_frame> frame;
};

TEST_F(Uploads, OnlyImagesOnScreenAreSentOncePerFrame)
{
    ryx_image_t* shown = s.image(4, 4, blue);
    for (int i = 0; i < 3; i++)
        s.place(shown, i * 5, 0);
    ryx_image_t* unplaced = s.image(4, 4, blue);
    ryx_image_t* instance_off = s.image(4, 4, blue);
    s.place(instance_off, 0, 10)->enabled = false;
    ryx_image_t* image_off = s.image(4, 4, blue);
    s.place(image_off, 10, 10);
    image_off->enabled = false;

    frame->run(2);
    EXPECT_EQ(sent[texture(shown)], times(2, "4x4")); // three instances, one upload a frame
    for (const ryx_image_t* img : {unplaced, instance_off, image_off})
        EXPECT_EQ(sent.count(texture(img)), 0u);
}

TEST_F(Uploads, StorageIsGivenOncePerSizeAndRefreshedInPlace)
{
    ryx_image_t* img = s.image(4, 4, blue);
    s.place(img, 0, 0);
    frame->run(3);
    ASSERT_TRUE(ryx_resize_image(img, 6, 2));
    ASSERT_TRUE(ryx_resize_image(img, 6, 2)); // the same size again: nothing to give
    frame->run(2);
    EXPECT_EQ(storage[texture(img)], (std::vector<std::string>{"4x4", "6x2"}));
    std::vector<std::string> expected = times(3, "4x4");
    expected.insert(expected.end(), {"6x2", "6x2"});
    EXPECT_EQ(sent[texture(img)], expected);
}

// Written every frame, from a loop hook as a program would, and read back the same frame.
TEST_F(Uploads, PixelsWrittenEveryFrameShowInThatFrame)
{
    static ryx_image_t* canvas = nullptr;
    static uint32_t colour = 0;
    canvas = s.image(8, 8, 0);
    s.place(canvas, 2, 2);
    ASSERT_TRUE(ryx_loop_hook(
        ryx,
        [](void*) {
            for (uint32_t y = 0; y < canvas->height; y++)
                for (uint32_t x = 0; x < canvas->width; x++)
                    ryx_put_pixel(canvas, x, y, colour);
        },
        nullptr));
    for (uint32_t c : {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu}) {
        colour = c;
        frame->run();
        EXPECT_EQ(frame->rgba(5, 5) >> 8, c >> 8);
    }
    // Grown while on screen: the new size and the pixels written after it, in the next frame.
    ASSERT_TRUE(ryx_resize_image(canvas, 16, 8));
    colour = 0xFFFF00FF;
    frame->run();
    EXPECT_EQ(frame->rgba(17, 5) >> 8, 0xFFFF00u);
    EXPECT_EQ(frame->rgba(18, 5) >> 8, 0x333333u);
}

} // namespace
