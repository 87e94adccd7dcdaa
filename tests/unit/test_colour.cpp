// Tint and flash per instance: drawn pixels against a model of the rounding the header states,
// computed here in doubles; every path of the batch, with atlas pages and without; and scenes
// that use neither drawing with the calls and pixels they always had.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_gl.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// round(x) of the header: to nearest; no x it is given lies halfway.
uint32_t nearest(double x)
{
    return static_cast<uint32_t>(std::floor(x + 0.5));
}

uint32_t byte_of(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFFu;
}

// The pixel (0xRRGGBBAA) an instance shows for an image pixel, by the header's formulas.
uint32_t model(uint32_t pixel, uint32_t tint, uint32_t flash)
{
    const uint32_t a = byte_of(flash, 0);
    uint32_t out = nearest(byte_of(pixel, 0) * byte_of(tint, 0) / 255.0);
    for (int shift = 8; shift <= 24; shift += 8) {
        const uint32_t m = nearest(byte_of(pixel, shift) * byte_of(tint, shift) / 255.0);
        out |= nearest((m * (255.0 - a) + byte_of(flash, shift) * a) / 255.0) << shift;
    }
    return out;
}

class Colour : public RyxWindow
{
  protected:
    Colour() : RyxWindow(256, 256, "colour") {}
};

// Every pair of channel and tint level, and every pair of tinted level and flash amount, with
// opaque pixels: what is drawn is the formula's result itself, byte for byte.
TEST_F(Colour, EveryLevelRoundsAsTheHeaderSays)
{
    ryx_image_t* ramp = ryx_new_image(ryx, 256, 1); // a grey ramp, 0 to 255
    ASSERT_NE(ramp, nullptr);
    for (uint32_t x = 0; x < 256; x++)
        ryx_put_pixel(ramp, x, 0, x << 24 | x << 16 | x << 8 | 0xFF);
    // Red tests every tint level, green its mirror; blue rounds the flash towards 128.
    const struct {
        const char* name;
        uint32_t (*tint)(uint32_t row);
        uint32_t (*flash)(uint32_t row);
    } cases[] = {
        {"tint", [](uint32_t row) { return row << 24 | (255 - row) << 16 | row << 8 | 0xFF; },
         [](uint32_t) { return 0u; }},
        {"flash", [](uint32_t) { return 0xFFFFFFFFu; },
         [](uint32_t row) { return 0xFF008000u | row; }},
        {"both", [](uint32_t row) { return (255 - row) << 24 | 0x80FF40FFu; },
         [](uint32_t row) { return 0x20E0FF00u | row; }},
    };
    for (uint32_t row = 0; row < 256; row++)
        ASSERT_EQ(ryx_image_to_window(ryx, ramp, 0, static_cast<int32_t>(row)),
                  static_cast<int32_t>(row));
    ryx_test_frame frame(ryx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t row = 0; row < 256; row++) {
            ASSERT_TRUE(ryx_set_instance_tint(ramp, static_cast<int32_t>(row), c.tint(row)));
            ASSERT_TRUE(ryx_set_instance_flash(ramp, static_cast<int32_t>(row), c.flash(row)));
        }
        frame.run();
        int wrong = 0;
        for (uint32_t row = 0; row < 256; row++)
            for (uint32_t x = 0; x < 256; x++) {
                const uint32_t want = model(x * 0x01010100u | 0xFF, c.tint(row), c.flash(row));
                const uint32_t got = frame.rgb(static_cast<int>(x), static_cast<int>(row));
                if (got != want >> 8 && wrong++ < 5)
                    ADD_FAILURE() << "level " << x << " row " << row << ": " << std::hex << got
                                  << " instead of " << (want >> 8);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The batch's three ways to draw, each with atlas pages and without.
enum class path { one_texture, few_runs, many_runs };

struct path_case {
    path way;
    bool atlas;
};

std::string path_name(const ::testing::TestParamInfo<path_case>& info)
{
    const char* names[] = {"OneTexture", "FewRuns", "ManyRuns"};
    return std::string(names[static_cast<int>(info.param.way)]) +
           (info.param.atlas ? "Pages" : "OwnTextures");
}

class ColourPaths : public RyxWindow, public ::testing::WithParamInterface<path_case>
{
  protected:
    ColourPaths() : RyxWindow(96, 64, "colour paths") {}
    void SetUp() override
    {
        RyxWindow::SetUp();
        if (HasFatalFailure())
            return;
        if (!GetParam().atlas)
            ryx_test_own_textures(ryx);
    }
};

// Sixteen pixels from transparent to opaque, dark to light, none of them the clear colour.
uint32_t swatch(uint32_t i)
{
    const uint32_t alphas[] = {0, 1, 127, 128, 254, 255, 255, 255};
    const uint32_t level = 17 * i;
    return level << 24 | (255 - level) << 16 | (i * 97 % 256) << 8 | alphas[i % 8];
}

// A table of tints and flashes, each on an instance of a 4 x 4 swatch, drawn beside the same
// scene made of plain images holding the model's pixels: the two pictures must be equal in every
// byte, blending over the background included. Quads between them, of images large enough for a
// texture of their own, make the runs.
TEST_P(ColourPaths, TableMatchesTheModelDrawnPlain)
{
    const uint32_t tints[] = {0xFFFFFFFF, 0xFF000080, 0x80808080, 0x01FE7FFF,
                              0x00000000, 0xFFFFFF00, 0xC0A08040};
    const uint32_t flashes[] = {0x00000000, 0xFFFFFFFF, 0xFFFFFF80, 0x00FF0001, 0x123456FE};
    ryx_image_t* source = ryx_new_image(ryx, 4, 4);
    ASSERT_NE(source, nullptr);
    for (uint32_t i = 0; i < 16; i++)
        ryx_put_pixel(source, i % 4, i / 4, swatch(i));
    // Wider than a page takes: a texture each, and a unit each in the batch.
    std::vector<ryx_image_t*> breakers;
    const int breaker_count = GetParam().way == path::many_runs ? 6 : 2;
    for (int b = 0; b < breaker_count && GetParam().way != path::one_texture; b++) {
        breakers.push_back(ryx_new_image(ryx, 300, 1));
        ASSERT_NE(breakers.back(), nullptr);
        ryx_fill_image(breakers.back(), 0x2040C0FF + static_cast<uint32_t>(b) * 0x10000000u);
    }

    struct cell {
        int32_t x, y;
        uint32_t tint, flash;
    };
    std::vector<cell> cells;
    for (uint32_t tint : tints)
        for (uint32_t flash : flashes) {
            const auto n = static_cast<int32_t>(cells.size());
            cells.push_back({2 + 6 * (n % 15), 2 + 6 * (n / 15), tint, flash});
        }
    // Tinted instances, the breakers halfway through them, below the cells (two or three runs
    // around two breakers, eight around six); then, for the reference, one plain image per cell
    // with the model's pixels.
    for (size_t i = 0; i < cells.size(); i++) {
        for (size_t b = 0; i == cells.size() / 2 && b < breakers.size(); b++) {
            ASSERT_GE(ryx_image_to_window(ryx, breakers[b], 0, 40 + 3 * static_cast<int>(b)), 0);
        }
        const int32_t index = ryx_image_to_window(ryx, source, cells[i].x, cells[i].y);
        ASSERT_GE(index, 0);
        ASSERT_TRUE(ryx_set_instance_tint(source, index, cells[i].tint));
        ASSERT_TRUE(ryx_set_instance_flash(source, index, cells[i].flash));
    }
    ryx_test_frame frame(ryx);
    frame.run();
    const std::vector<uint8_t> tinted = frame.pixels();
    const std::vector<GLint> programs = frame.programs();
    const ryx_context_t* ctx = ryx_ctx(ryx);
    for (GLint program : programs) {
        EXPECT_NE(program, static_cast<GLint>(ctx->batch.program));
        EXPECT_NE(program, static_cast<GLint>(ctx->batch.single_program));
    }
    if (GetParam().way == path::one_texture)
        EXPECT_EQ(programs.size(), 1u);
    else if (GetParam().way == path::few_runs)
        EXPECT_GT(programs.size(), 1u) << "run by run";
    else
        EXPECT_EQ(programs.size(), 1u) << "sixteen units in one call";

    for (int32_t i = 0; i < source->count; i++)
        source->instances[i].enabled = false;
    for (const cell& c : cells) {
        ryx_image_t* plain = ryx_new_image(ryx, 4, 4);
        ASSERT_NE(plain, nullptr);
        for (uint32_t i = 0; i < 16; i++)
            ryx_put_pixel(plain, i % 4, i / 4, model(swatch(i), c.tint, c.flash));
        ASSERT_EQ(ryx_image_to_window(ryx, plain, c.x, c.y), 0);
    }
    frame.run();
    ASSERT_EQ(frame.pixels().size(), tinted.size());
    int wrong = 0;
    for (size_t at = 0; at < tinted.size(); at += 4) {
        const int x = static_cast<int>(at / 4 % static_cast<size_t>(frame.width()));
        const int y = frame.height() - 1 - static_cast<int>(at / 4 / frame.width());
        if (frame.rgb(x, y) !=
                (uint32_t{tinted[at]} << 16 | uint32_t{tinted[at + 1]} << 8 | tinted[at + 2]) &&
            wrong++ < 5)
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << frame.rgb(x, y)
                          << " in the model";
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Batch, ColourPaths,
    ::testing::Values(path_case{path::one_texture, true}, path_case{path::one_texture, false},
                      path_case{path::few_runs, true}, path_case{path::few_runs, false},
                      path_case{path::many_runs, true}, path_case{path::many_runs, false}),
    path_name);

// The GL calls of one frame, by name, in order.
std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}

// A scene whose instances have no colour, though one had and another had it set back, draws with
// the calls and the pixels of the same scene before any colour was asked for.
TEST_F(Colour, InstancesWithoutColourDrawAsBefore)
{
    ryx_image_t* a = ryx_new_image(ryx, 8, 8);
    ryx_image_t* b = ryx_new_image(ryx, 300, 2); // a texture of its own: two runs
    ASSERT_TRUE(a && b);
    for (uint32_t i = 0; i < 64; i++)
        ryx_put_pixel(a, i % 8, i / 8, swatch(i % 16));
    ryx_fill_image(b, 0x80FF2080);
    for (int32_t i = 0; i < 3; i++) {
        ASSERT_EQ(ryx_image_to_window(ryx, a, 10 * i, 5 * i), i);
        ASSERT_EQ(ryx_image_to_window(ryx, b, 3 * i, 4 + 5 * i), i);
    }
    static PFNGLUSEPROGRAMPROC use = nullptr;
    static PFNGLBINDVERTEXARRAYPROC bind_array = nullptr;
    static PFNGLBUFFERDATAPROC data = nullptr;
    static PFNGLBINDBUFFERPROC bind_buffer = nullptr;
    const auto record = [&](ryx_test_frame& frame) {
        calls().clear();
        ryx_test_swap<PFNGLUSEPROGRAMPROC> s1(glad_glUseProgram, [](GLuint p) {
            calls().push_back("UseProgram " + std::to_string(p));
            use(p);
        });
        ryx_test_swap<PFNGLBINDVERTEXARRAYPROC> s2(glad_glBindVertexArray, [](GLuint v) {
            calls().push_back("BindVertexArray");
            bind_array(v);
        });
        ryx_test_swap<PFNGLBUFFERDATAPROC> s3(
            glad_glBufferData, [](GLenum t, GLsizeiptr n, const void* p, GLenum u) {
                calls().push_back("BufferData " + std::to_string(n));
                data(t, n, p, u);
            });
        ryx_test_swap<PFNGLBINDBUFFERPROC> s4(glad_glBindBuffer, [](GLenum t, GLuint b) {
            calls().push_back("BindBuffer");
            bind_buffer(t, b);
        });
        use = s1.original();
        bind_array = s2.original();
        data = s3.original();
        bind_buffer = s4.original();
        // ryx_test_frame swaps glDrawArrays itself; a draw shows as the program it used.
        frame.run();
        std::vector<std::string> out = calls();
        for (GLint p : frame.programs())
            out.push_back("draw with " + std::to_string(p));
        return out;
    };
    ryx_test_frame frame(ryx);
    const std::vector<std::string> before = record(frame);
    const std::vector<uint8_t> before_pixels = frame.pixels();
    ASSERT_EQ(ryx_ctx(ryx)->batch.colours, nullptr);

    ASSERT_TRUE(ryx_set_instance_tint(a, 0, 0x10203040));
    ASSERT_TRUE(ryx_set_instance_flash(a, 0, 0xFFFFFF80));
    ASSERT_TRUE(ryx_set_instance_tint(a, 0, 0xFFFFFFFF));
    ASSERT_TRUE(ryx_set_instance_flash(a, 0, 0xFFFFFF00)); // amount 0: none, whatever the colour
    ASSERT_TRUE(ryx_set_instance_flash(b, 2, 0x00000000));
    ASSERT_NE(ryx_ctx(ryx)->batch.colours, nullptr);
    EXPECT_EQ(record(frame), before);
    EXPECT_TRUE(frame.pixels() == before_pixels);

    // The check above can fail: one coloured quad changes the calls.
    ASSERT_TRUE(ryx_set_instance_tint(b, 1, 0xFFFFFFFE));
    EXPECT_NE(record(frame), before);
}

TEST_F(Colour, RefusedCallsSetTheirErrorAndChangeNothing)
{
    ryx_image_t* img = ryx_new_image(ryx, 2, 2);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), 0);
    for (int32_t index : {-1, 1, INT32_MIN}) {
        SCOPED_TRACE(index);
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_set_instance_tint(img, index, 0xFF0000FF));
        EXPECT_EQ(ryx_errno, RYX_EIMAGE);
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_set_instance_flash(img, index, 0xFF0000FF));
        EXPECT_EQ(ryx_errno, RYX_EIMAGE);
    }
    EXPECT_EQ(ryx_img_ctx(img)->sprites, nullptr);
    EXPECT_EQ(ryx_ctx(ryx)->batch.colours, nullptr);
}

} // namespace
