// The batch's fast path: batches that sample unit 0 alone are drawn by a one-sampler program.
// Every test renders a scene both ways, fast path allowed and fast path withheld, and asks for
// the same pixels, besides checking which program drew.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr int window_w = 64;
constexpr int window_h = 48;

// What a frame's draws saw: the program in use at each, and the window read back after the last.
// The picture keeps its own size: Windows widens a window narrower than its title bar needs.
struct draw_log {
    std::vector<GLint> programs;
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

draw_log run_frame(ryx_test_frame& frame)
{
    frame.run();
    return draw_log{frame.programs(), frame.pixels(), frame.width(), frame.height()};
}

struct rgba {
    int r, g, b, a;
};

rgba at(const draw_log& log, int x, int y)
{
    if (x >= log.width || y >= log.height)
        return rgba{-1, -1, -1, -1};
    const uint8_t* p = &log.pixels[4 * (static_cast<size_t>(log.height - 1 - y) * log.width + x)];
    return rgba{p[0], p[1], p[2], p[3]};
}

class FastPaths : public RyxWindow
{
  protected:
    // These tests are about each image's own texture: every image here gets one.
    FastPaths() : RyxWindow(window_w, window_h, "fast paths") { own_textures = true; }
    void SetUp() override
    {
        RyxWindow::SetUp();
        if (HasFatalFailure())
            return;
        ctx = ryx_ctx(ryx);
        ASSERT_NE(ctx->batch.single_program, 0u) << "the one-sampler program did not link";
        shot = std::make_unique<ryx_test_frame>(ryx);
    }

    // Runs one whole frame through ryx_loop; with fast false the one-sampler program is
    // withheld, so every batch takes the general one.
    draw_log frame(bool fast)
    {
        const uint32_t single = ctx->batch.single_program;
        if (!fast)
            ctx->batch.single_program = 0;
        draw_log log = run_frame(*shot);
        ctx->batch.single_program = single;
        return log;
    }

    // The fast and the general path draw the scene alike; returns the fast frame.
    draw_log same_both_ways()
    {
        const draw_log fast = frame(true);
        const draw_log general = frame(false);
        EXPECT_EQ(fast.programs.size(), general.programs.size());
        for (GLint program : general.programs)
            EXPECT_EQ(program, static_cast<GLint>(ctx->batch.program));
        EXPECT_FALSE(fast.programs.empty()) << "nothing was drawn";
        EXPECT_TRUE(fast.pixels == general.pixels) << "the fast path changed pixels";
        return fast;
    }

    ryx_image_t* image(uint32_t w, uint32_t h, uint32_t colour)
    {
        ryx_image_t* img = ryx_new_image(ryx, w, h);
        EXPECT_NE(img, nullptr);
        if (img)
            ryx_test_fill(img, colour);
        return img;
    }

    ryx_context_t* ctx = nullptr;
    // Made once per window: its loop hook stays registered for the window's life.
    std::unique_ptr<ryx_test_frame> shot;
};

#define EXPECT_RGBA_NEAR(actual, R, G, B)                                                          \
    do {                                                                                           \
        const rgba c_ = (actual);                                                                  \
        EXPECT_NEAR(c_.r, R, 1);                                                                   \
        EXPECT_NEAR(c_.g, G, 1);                                                                   \
        EXPECT_NEAR(c_.b, B, 1);                                                                   \
    } while (0)

TEST_F(FastPaths, OneTextureBatchesDrawTheSamePixelsAsTheGeneralProgram)
{
    // Every colour channel and alpha varies, so a wrong sampler, coordinate or blend shows;
    // 2001 overlapping quads make two batches of this one texture, the second of one quad.
    ryx_image_t* gradient = ryx_new_image(ryx, 40, 30);
    ASSERT_NE(gradient, nullptr);
    for (uint32_t y = 0; y < 30; y++)
        for (uint32_t x = 0; x < 40; x++)
            ryx_put_pixel(gradient, x, y,
                          (x * 6) << 24 | (y * 8) << 16 | (x ^ y) << 10 | (x * 6 + 15));
    for (int i = 0; i < 2001; i++)
        ASSERT_EQ(ryx_image_to_window(ryx, gradient, (i * 7) % 30 - 6, (i * 3) % 25 - 4), i);

    const draw_log fast = same_both_ways();
    ASSERT_EQ(fast.programs.size(), 2u);
    EXPECT_EQ(fast.programs[0], static_cast<GLint>(ctx->batch.single_program));
    EXPECT_EQ(fast.programs[1], static_cast<GLint>(ctx->batch.single_program));
}

TEST_F(FastPaths, BatchesOfSeveralTexturesTakeTheGeneralProgram)
{
    // Queue order is creation order: the first batch starts with red alone and turns mixed at
    // blue; seventeen more textures then force a flush, and the batch after it is blue alone.
    ryx_image_t* red = image(8, 8, 0xFF0000FF);
    ryx_image_t* blue = image(8, 8, 0x0000FF80);
    ASSERT_GE(ryx_image_to_window(ryx, red, 0, 0), 0);
    ASSERT_GE(ryx_image_to_window(ryx, red, 4, 4), 0);
    ASSERT_GE(ryx_image_to_window(ryx, blue, 6, 6), 0);
    for (int n = 0; n < 14; n++)
        ASSERT_GE(ryx_image_to_window(ryx, image(4, 4, 0x10203040u * (n + 1) | 0xFF), 20 + n, 20),
                  0);
    ryx_image_t* green = image(8, 8, 0x00FF00FF);
    ASSERT_GE(ryx_image_to_window(ryx, green, 40, 2), 0); // the 17th texture: a new batch
    ASSERT_GE(ryx_image_to_window(ryx, green, 44, 6), 0);

    const draw_log fast = same_both_ways();
    ASSERT_EQ(fast.programs.size(), 2u);
    EXPECT_EQ(fast.programs[0], static_cast<GLint>(ctx->batch.program));
    EXPECT_EQ(fast.programs[1], static_cast<GLint>(ctx->batch.single_program));
    EXPECT_RGBA_NEAR(at(fast, 1, 1), 255, 0, 0);
    EXPECT_RGBA_NEAR(at(fast, 7, 7), 0x80, 0, 0x80); // blue at alpha 0x80 over red
    EXPECT_RGBA_NEAR(at(fast, 47, 9), 0, 255, 0);
}

TEST_F(FastPaths, DepthDecidesWhatHidesOnTheFastPath)
{
    // Half-transparent red over the grey clear colour (0x33): once gives (153, 25, 25); a
    // second layer on top gives (204, 12, 12). Only a nearer depth may add the second layer.
    ryx_image_t* glass = image(10, 10, 0xFF000080);
    ASSERT_EQ(ryx_image_to_window(ryx, glass, 0, 0), 0);
    ASSERT_EQ(ryx_image_to_window(ryx, glass, 5, 0), 1); // nearer: blends over instance 0
    ASSERT_EQ(ryx_image_to_window(ryx, glass, 20, 0), 2);
    ASSERT_EQ(ryx_image_to_window(ryx, glass, 25, 0), 3); // equal depth: hidden by instance 2
    ryx_set_instance_depth(&glass->instances[3], glass->instances[2].z);

    const draw_log fast = same_both_ways();
    ASSERT_EQ(fast.programs.size(), 1u);
    EXPECT_EQ(fast.programs[0], static_cast<GLint>(ctx->batch.single_program));
    EXPECT_RGBA_NEAR(at(fast, 2, 2), 153, 25, 25);
    EXPECT_RGBA_NEAR(at(fast, 7, 2), 204, 12, 12);
    EXPECT_RGBA_NEAR(at(fast, 27, 2), 153, 25, 25);
    EXPECT_RGBA_NEAR(at(fast, 32, 2), 153, 25, 25);
}

TEST_F(FastPaths, OneSamplerProgramFollowsTheProjection)
{
    // With 2 depths handed out, z = 3 lies beyond the far plane and is not drawn. Two more
    // instances widen the range from the next frame on; a program that kept the old matrix
    // would still hide it.
    ryx_image_t* white = image(6, 6, 0xFFFFFFFF);
    ASSERT_EQ(ryx_image_to_window(ryx, white, 0, 0), 0);
    ASSERT_EQ(ryx_image_to_window(ryx, white, 20, 0), 1);
    ryx_set_instance_depth(&white->instances[1], 3);
    const draw_log before = frame(true);
    EXPECT_RGBA_NEAR(at(before, 22, 2), 0x33, 0x33, 0x33);

    ASSERT_EQ(ryx_image_to_window(ryx, white, 200, 200), 2);
    ASSERT_EQ(ryx_image_to_window(ryx, white, 200, 200), 3);
    const draw_log after = same_both_ways();
    ASSERT_EQ(after.programs.size(), 1u);
    EXPECT_EQ(after.programs[0], static_cast<GLint>(ctx->batch.single_program));
    EXPECT_RGBA_NEAR(at(after, 22, 2), 255, 255, 255);
}

// A batch is only as single as its vertices: one filled by hand with units the slot table never
// handed out still samples those units, and an index outside 0 to 15 still draws opaque red.
TEST_F(FastPaths, HandFilledBatchesKeepTheGeneralProgram)
{
    ryx_image_t* hidden = image(1, 1, 0xFFFFFFFF);
    ASSERT_EQ(ryx_image_to_window(ryx, hidden, 0, 0), 0); // a depth range of 1, nothing drawn
    hidden->enabled = false;
    struct fill {
        ryx_t* ryx;
        int8_t tex;
    };
    // Registered before the frame's own hook, so the batch is filled before the frame closes.
    static fill f;
    f = fill{ryx, 0};
    auto hook = [](void* param) {
        const auto* f = static_cast<fill*>(param);
        ryx_context_t* c = ryx_ctx(f->ryx);
        const float w = window_w, h = window_h;
        const std::array<std::array<float, 2>, 6> corners = {
            {{0, 0}, {w, h}, {w, 0}, {0, 0}, {0, h}, {w, h}}};
        for (int i = 0; i < 6; i++)
            c->batch.vertices[i] = ryx_vertex_t{corners[i][0], corners[i][1], 0, 0, 0, f->tex};
        c->batch.vertex_count = 6;
    };
    ASSERT_TRUE(ryx_loop_hook(ryx, hook, &f));
    for (int8_t tex : {int8_t{16}, int8_t{-1}}) {
        SCOPED_TRACE(testing::Message() << "tex " << int{tex});
        f.tex = tex;
        const draw_log log = frame(true);
        ASSERT_EQ(log.programs.size(), 1u);
        EXPECT_EQ(log.programs[0], static_cast<GLint>(ctx->batch.program));
        EXPECT_RGBA_NEAR(at(log, 10, 10), 255, 0, 0);
    }
}

// Whatever the batch drew with, the general program is the one in use between frames, and its
// samplers still read the units of their names.
TEST_F(FastPaths, GeneralProgramStaysCurrentWithItsSamplers)
{
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, static_cast<GLint>(ctx->batch.program));

    ASSERT_GE(ryx_image_to_window(ryx, image(4, 4, 0xFFFFFFFF), 0, 0), 0);
    const draw_log log = frame(true);
    ASSERT_EQ(log.programs.size(), 1u);
    EXPECT_EQ(log.programs[0], static_cast<GLint>(ctx->batch.single_program));
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, static_cast<GLint>(ctx->batch.program));
    char name[] = "Texture00";
    for (GLint unit = 0; unit < RYX_TEXTURE_SLOTS; unit++) {
        std::snprintf(name, sizeof(name), "Texture%d", unit);
        GLint value = -1;
        glGetUniformiv(ctx->batch.program, glGetUniformLocation(ctx->batch.program, name), &value);
        EXPECT_EQ(value, unit) << name;
    }
}

} // namespace

// Depth is tested offscreen, in a framebuffer of 24 depth bits and no stencil (the depth clear is
// then a plain fill): a million depths handed out leave neighbours 2^-21 apart in the depth
// buffer, eight steps of 24 bits but one step of 16 or fewer, where the nearer would tie and
// vanish. The window has neither buffer: without them llvmpipe fills a quad as one rectangle.
TEST_F(FastPaths, DepthBufferSeparatesNeighboursAmongAMillionDepths)
{
    ryx_image_t* glass = image(10, 10, 0xFF000080);
    ASSERT_EQ(ryx_image_to_window(ryx, glass, 0, 0), 0);
    ASSERT_EQ(ryx_image_to_window(ryx, glass, 5, 0), 1);
    ctx->scene.depth_count = 1 << 20;
    ryx_set_instance_depth(&glass->instances[0], 1000);
    ryx_set_instance_depth(&glass->instances[1], 1001);
    ctx->test.depth_always = true;

    const draw_log fast = same_both_ways();
    EXPECT_RGBA_NEAR(at(fast, 7, 2), 204, 12, 12); // the nearer layer blends over the farther
    // No attachment at all leaves a size at 0 (the query may also fail: the errors are drained).
    const auto bits = [](GLenum depth, GLenum stencil) {
        GLint depth_bits = 0, stencil_bits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, depth,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth_bits);
        glGetFramebufferAttachmentParameteriv(
            GL_FRAMEBUFFER, stencil, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil_bits);
        while (glGetError() != GL_NO_ERROR) {
        }
        return std::make_pair(depth_bits, stencil_bits);
    };
    EXPECT_EQ(bits(GL_DEPTH, GL_STENCIL), std::make_pair(0, 0));
    ASSERT_NE(ctx->scene.depth_fb.framebuffer, 0u);
    glBindFramebuffer(GL_FRAMEBUFFER, ctx->scene.depth_fb.framebuffer);
    EXPECT_EQ(bits(GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT), std::make_pair(24, 0));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Whether GL_BLEND was on at each draw call, while a scope lives.
struct blend_log {
    static std::vector<bool>& states()
    {
        static std::vector<bool> seen;
        return seen;
    }
    static PFNGLDRAWARRAYSPROC& real()
    {
        static PFNGLDRAWARRAYSPROC draw = nullptr;
        return draw;
    }
    static void APIENTRY draw(GLenum mode, GLint first, GLsizei count)
    {
        states().push_back(glIsEnabled(GL_BLEND) == GL_TRUE);
        real()(mode, first, count);
    }
    ryx_test_swap<PFNGLDRAWARRAYSPROC> swap{glad_glDrawArrays, draw};
    blend_log()
    {
        states().clear();
        real() = swap.original();
    }
};

// Queue order: an opaque backdrop, glass over it, an opaque tile over that, glass again. With
// the promise, each change of kind starts a batch and only the glass blends; the pixels are those
// of the same scene blended throughout, and blending is on again between frames.
TEST_F(FastPaths, OpaqueImagesDrawWithoutBlendingAndTheSamePixels)
{
    ryx_image_t* backdrop = ryx_new_image(ryx, window_w, window_h);
    ASSERT_NE(backdrop, nullptr);
    for (uint32_t y = 0; y < window_h; y++)
        for (uint32_t x = 0; x < window_w; x++)
            ryx_put_pixel(backdrop, x, y, (x * 4) << 24 | (y * 5) << 16 | (x ^ y) << 8 | 0xFF);
    ryx_image_t* glass = image(16, 16, 0x00FF0080);
    ryx_image_t* tile = image(8, 8, 0xFF8000FF);
    ASSERT_GE(ryx_image_to_window(ryx, backdrop, 0, 0), 0);
    ASSERT_GE(ryx_image_to_window(ryx, glass, 4, 4), 0);
    ASSERT_GE(ryx_image_to_window(ryx, tile, 10, 10), 0);
    ASSERT_GE(ryx_image_to_window(ryx, glass, 14, 14), 0);

    std::vector<bool> plain_blends;
    draw_log plain;
    {
        const blend_log blends;
        plain = frame(true);
        plain_blends = blend_log::states();
    }
    EXPECT_EQ(plain_blends, std::vector<bool>(plain_blends.size(), true));

    ryx_set_image_opaque(backdrop, true);
    ryx_set_image_opaque(tile, true);
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "one-sampler program" : "general program");
        const blend_log blends;
        const draw_log promised = frame(fast);
        EXPECT_EQ(blend_log::states(), (std::vector<bool>{false, true, false, true}));
        EXPECT_TRUE(promised.pixels == plain.pixels) << "the promise changed pixels";
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
    }
    // Glass over the backdrop's (80, 100, 0): it blended.
    EXPECT_RGBA_NEAR(at(plain, 20, 20), 40, 178, 0);
}

// The library keeps no dirty flag: whatever writes an image between two frames, the next frame
// shows it, on a page and on an own texture alike, and again for a second write.
TEST_F(FastPaths, ImageWrittenBetweenFramesIsDrawnWithItsNewPixels)
{
    ctx->test.atlas_off = false;
    const std::pair<const char*, std::function<void(ryx_image_t*, uint32_t)>> writers[] = {
        {"the program",
         [](ryx_image_t* img, uint32_t colour) {
             for (size_t i = 0; i < size_t{img->width} * img->height; i++)
                 for (int b = 0; b < 4; b++)
                     img->pixels[i * 4 + b] = static_cast<uint8_t>(colour >> (24 - 8 * b));
         }},
        {"ryx_put_pixel",
         [](ryx_image_t* img, uint32_t colour) {
             for (uint32_t y = 0; y < img->height; y++)
                 for (uint32_t x = 0; x < img->width; x++)
                     ryx_put_pixel(img, x, y, colour);
         }},
        {"a drawing call", [](ryx_image_t* img, uint32_t colour) { ryx_fill_image(img, colour); }},
        {"memcpy",
         [](ryx_image_t* img, uint32_t colour) {
             std::vector<uint8_t> row(size_t{img->width} * 4);
             for (size_t i = 0; i < row.size(); i++)
                 row[i] = static_cast<uint8_t>(colour >> (24 - 8 * (i % 4)));
             for (uint32_t y = 0; y < img->height; y++)
                 std::memcpy(img->pixels + size_t{y} * row.size(), row.data(), row.size());
         }},
    };
    ryx_image_t* small = image(8, 8, 0x000000FF);    // on a page
    ryx_image_t* large = image(300, 20, 0x000000FF); // a texture of its own
    ASSERT_GE(ryx_image_to_window(ryx, small, 2, 2), 0);
    ASSERT_GE(ryx_image_to_window(ryx, large, 0, 20), 0);
    ASSERT_NE(ryx_img_ctx(small)->page, 0u);
    ASSERT_EQ(ryx_img_ctx(large)->page, 0u);
    ryx_set_image_opaque(large, true);
    uint32_t colour = 0x102030FF;
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        for (int again = 0; again < 2; again++) {
            colour += 0x1F2B3700;
            write(small, colour);
            write(large, colour ^ 0xFFFFFF00);
            const draw_log log = frame(true);
            EXPECT_RGBA_NEAR(at(log, 5, 5), int(colour >> 24), int(colour >> 16 & 0xFF),
                             int(colour >> 8 & 0xFF));
            const uint32_t other = colour ^ 0xFFFFFF00;
            EXPECT_RGBA_NEAR(at(log, 40, 30), int(other >> 24), int(other >> 16 & 0xFF),
                             int(other >> 8 & 0xFF));
        }
    }
}

// The fast path stands in for the built-in fragment text only: pointed at another text, the
// library draws every batch with that text.
TEST(FastPathsReplacedShader, OtherFragmentTextDrawsEveryBatch)
{
    struct restore {
        const char* saved = ryx_frag_shader;
        ~restore() { ryx_frag_shader = saved; }
    } guard;
    ryx_frag_shader = "#version 330 core\nout vec4 FragColor;"
                      "void main(){FragColor = vec4(0.0, 1.0, 0.0, 1.0);}";
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(window_w, window_h, "fast paths", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(ryx_ctx(ryx)->batch.single_program, 0u);
    ryx_image_t* white = ryx_new_image(ryx, 8, 8);
    ASSERT_NE(white, nullptr);
    ASSERT_EQ(ryx_image_to_window(ryx, white, 0, 0), 0);
    draw_log log;
    {
        ryx_test_frame frame(ryx);
        log = run_frame(frame);
    }
    ryx_terminate(ryx);
    ASSERT_EQ(log.programs.size(), 1u);
    const rgba c = at(log, 2, 2);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
}
