// The batch renderer and the projection, judged by the GL calls they make: the loader's pointers
// are swapped for recorders, so what is checked is what GL was asked to do.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Every batch-related GL call in order, as short strings: "unit 3", "bind 7", "draw 96".
std::vector<std::string> calls;
// Byte sizes passed to glBufferData, in call order. They stay out of calls, so the exact sequences
// compared below hold only units, binds and draws.
std::vector<GLsizeiptr> uploads;

void APIENTRY record_active_texture(GLenum unit)
{
    // The texture unit constants are consecutive, so GL_TEXTURE3 is logged as "unit 3", the slot
    // index the batch uses.
    calls.push_back("unit " + std::to_string(unit - GL_TEXTURE0));
}
void APIENTRY record_bind_texture(GLenum, GLuint texture)
{
    calls.push_back("bind " + std::to_string(texture));
}
void APIENTRY record_buffer_data(GLenum, GLsizeiptr size, const void*, GLenum)
{
    uploads.push_back(size);
}
void APIENTRY record_draw_arrays(GLenum mode, GLint first, GLsizei count)
{
    EXPECT_EQ(mode, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(first, 0);
    calls.push_back("draw " + std::to_string(count));
}
// Buffer binds are swallowed without a log entry, so they cannot disturb the sequences the tests
// compare.
void APIENTRY ignore_bind_buffer(GLenum, GLuint) {}

class Batch : public RyxWindow
{
  protected:
    // These tests are about each image's own texture: every image here gets one.
    Batch() : RyxWindow(64, 48, "batch") { own_textures = true; }
    // The base class goes first because it makes the window. If it fails fatally, recording stays
    // null, which the reset in TearDown accepts.
    void SetUp() override
    {
        RyxWindow::SetUp();
        if (HasFatalFailure())
            return;
        recording = std::make_unique<recorders>();
        calls.clear();
        uploads.clear();
    }
    void TearDown() override
    {
        // The recorders go before the window does, the reverse of the order in SetUp.
        recording.reset();
        RyxWindow::TearDown();
    }
    ryx_context_t* ctx() const { return ryx_ctx(ryx); }
    uint32_t texture(const ryx_image_t* img) const { return ryx_img_ctx(img)->texture; }
    // Uses the same wording as record_bind_texture, because texture names are handed out at run
    // time and expected sequences cannot spell them out.
    std::string bind(const ryx_image_t* img) const
    {
        return "bind " + std::to_string(texture(img));
    }

    // Made after ryx_init, whose loader fills the pointers.
    struct recorders {
        ryx_test_swap<PFNGLACTIVETEXTUREPROC> active{glad_glActiveTexture, record_active_texture};
        ryx_test_swap<PFNGLBINDTEXTUREPROC> bound{glad_glBindTexture, record_bind_texture};
        ryx_test_swap<PFNGLBUFFERDATAPROC> data{glad_glBufferData, record_buffer_data};
        ryx_test_swap<PFNGLDRAWARRAYSPROC> draw{glad_glDrawArrays, record_draw_arrays};
        ryx_test_swap<PFNGLBINDBUFFERPROC> buffer{glad_glBindBuffer, ignore_bind_buffer};
    };
    // Held by pointer because the fixture's members are constructed before SetUp runs, which is
    // too early to swap the pointers.
    std::unique_ptr<recorders> recording;
};

std::vector<std::string> draws()
{
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const std::string& call : calls)
        if (call.rfind("draw ", 0) == 0)
            out.push_back(call);
    return out;
}

TEST_F(Batch, TwoThousandQuadsFillOneDrawIssuedByTheQuadThatFillsIt)
{
    // A quad is six vertices: 1999 quads give 11994 and 2000 give 12000. With 2001, the full batch
    // is drawn during appending and the last quad's 6 vertices wait for the flush.
    const struct {
        int quads;
        std::vector<std::string> while_appending, after_flush;
    } cases[] = {
        {1999, {}, {"draw 11994"}},
        {2000, {"draw 12000"}, {"draw 12000"}},
        {2001, {"draw 12000"}, {"draw 12000", "draw 6"}},
    };
    ryx_image_t* img = ryx_new_image(ryx, 1, 1);
    ryx_instance_t instance = {0, 0, 0, true};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quads << " quads");
        calls.clear();
        uploads.clear();
        for (int i = 0; i < c.quads; i++)
            ryx_draw_instance(ctx(), img, &instance);
        EXPECT_EQ(draws(), c.while_appending);
        // The log is not cleared here, so after_flush also holds the draws made while appending.
        // For 2000 quads the flush finds an empty batch and must add nothing.
        ryx_flush_batch(ctx());
        EXPECT_EQ(draws(), c.after_flush);
        // Each draw uploads exactly the used part of the batch, 24 bytes a vertex.
        ASSERT_EQ(uploads.size(), c.after_flush.size());
        // For 2001 quads the uploads are 288000 and 144 bytes, which give back 12000 and 6
        // vertices.
        for (size_t i = 0; i < uploads.size(); i++)
            EXPECT_EQ("draw " + std::to_string(uploads[i] / 24), c.after_flush[i]);
        EXPECT_EQ(ctx()->batch.vertex_count, 0);
    }
}

TEST_F(Batch, SeventeenthTextureDrawsTheSixteenBeforeItAndTakesSlotZero)
{
    std::vector<ryx_image_t*> images;
    for (int i = 0; i < 17; i++)
        images.push_back(ryx_new_image(ryx, 1, 1));
    // Drops whatever creating the images logged, so that only the calls made by drawing are
    // compared.
    calls.clear();
    ryx_instance_t instance = {0, 0, 0, true};
    for (ryx_image_t* img : images)
        ryx_draw_instance(ctx(), img, &instance);

    // The first sixteen textures each take a free slot. The seventeenth finds none, so the 16
    // pending quads go out as 96 vertices before it is bound to unit 0.
    std::vector<std::string> expected;
    for (int i = 0; i < 16; i++) {
        expected.push_back("unit " + std::to_string(i));
        expected.push_back(bind(images[i]));
    }
    expected.insert(expected.end(), {"draw 96", "unit 0", bind(images[16])});
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(ctx()->batch.vertex_count, 6);
    EXPECT_EQ(ctx()->batch.vertices[0].tex, 0);
    EXPECT_EQ(ctx()->batch.slot_textures[0], texture(images[16]));
    // Slot 1 held the second image's texture before the draw. Zero shows that drawing empties the
    // whole slot table, not just the slot that is reused.
    EXPECT_EQ(ctx()->batch.slot_textures[1], 0u);
}

TEST_F(Batch, ReturningTextureReusesItsSlotWithoutAnyCall)
{
    ryx_image_t* a = ryx_new_image(ryx, 1, 1);
    ryx_image_t* b = ryx_new_image(ryx, 1, 1);
    calls.clear();
    ryx_instance_t instance = {0, 0, 0, true};
    for (ryx_image_t* img : {a, b, a, a})
        ryx_draw_instance(ctx(), img, &instance);
    // Only the first use of each texture may select a unit and bind. The third and fourth quads
    // find a already in slot 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"unit 0", bind(a), "unit 1", bind(b)}));
    const int8_t slots[] = {0, 1, 0, 0};
    // Quad n starts at vertex 6n, so the third quad's slot is read from vertex 12.
    for (int quad = 0; quad < 4; quad++)
        EXPECT_EQ(ctx()->batch.vertices[quad * 6].tex, slots[quad]) << "quad " << quad;
}

TEST_F(Batch, QuadIsTwoTrianglesFromTopLeftToBottomRight)
{
    // In the second case a 2 x 3 image at (-5, -7) ends at -5 + 2 = -3 and -7 + 3 = -4. The
    // instance's depth goes into every vertex unchanged.
    const struct {
        uint32_t w, h;
        ryx_instance_t instance;
        float left, top, right, bottom, depth;
    } cases[] = {
        {1, 1, {0, 0, 3, true}, 0, 0, 1, 1, 3},
        {2, 3, {-5, -7, -2, true}, -5, -7, -3, -4, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.left << "," << c.top);
        ryx_image_t* img = ryx_new_image(ryx, c.w, c.h);
        ryx_instance_t instance = c.instance;
        ryx_draw_instance(ctx(), img, &instance);
        // Fields are x, y, z, u, v and slot. The two triangles share the top-left to bottom-right
        // diagonal, and the slot is 0 because the batch was empty.
        const ryx_vertex_t expected[6] = {
            {c.left, c.top, c.depth, 0, 0, 0},    {c.right, c.bottom, c.depth, 1, 1, 0},
            {c.right, c.top, c.depth, 1, 0, 0},   {c.left, c.top, c.depth, 0, 0, 0},
            {c.left, c.bottom, c.depth, 0, 1, 0}, {c.right, c.bottom, c.depth, 1, 1, 0},
        };
        ASSERT_EQ(ctx()->batch.vertex_count, 6);
        for (int i = 0; i < 6; i++) {
            const ryx_vertex_t& v = ctx()->batch.vertices[i];
            const ryx_vertex_t& e = expected[i];
            EXPECT_TRUE(v.x == e.x && v.y == e.y && v.z == e.z && v.u == e.u && v.v == e.v &&
                        v.tex == e.tex)
                << "vertex " << i;
        }
        // Empties the batch, so the next case's quad starts at vertex 0 and its texture gets slot
        // 0 again.
        ryx_flush_batch(ctx());
    }
}

TEST_F(Batch, FrameWithNothingEnabledMakesNoDraw)
{
    ryx_image_t* img = ryx_new_image(ryx, 4, 4);
    ASSERT_GE(ryx_image_to_window(ryx, img, 0, 0), 0);
    // Two ways to be hidden are covered: here an enabled image whose only instance is off, below a
    // disabled image whose instance is left on.
    img->instances[0].enabled = false;
    ryx_image_t* off = ryx_new_image(ryx, 4, 4);
    ASSERT_GE(ryx_image_to_window(ryx, off, 0, 0), 0);
    off->enabled = false;
    // The hook closes the window from inside the loop, which lets ryx_loop return.
    ryx_loop_hook(
        ryx, [](void* p) { ryx_close_window(static_cast<ryx_t*>(p)); }, ryx);
    calls.clear();
    ryx_loop(ryx);
    EXPECT_TRUE(draws().empty());
    EXPECT_TRUE(uploads.empty());
}

// --- The projection ---

std::vector<std::string> uniform_names;
std::vector<float> matrix;
// The recorders are plain functions without a user pointer, so the program to watch is passed
// through this global. It must be set before the loop runs.
GLuint main_program = 0;

GLint APIENTRY record_uniform_location(GLuint, const GLchar* name)
{
    uniform_names.push_back(name);
    // An arbitrary location. record_matrix expects it back, which ties the upload to the uniform
    // that was looked up.
    return 7;
}
void APIENTRY record_matrix(GLint location, GLsizei count, GLboolean transpose, const GLfloat* m)
{
    // The one-sampler program's copy of the projection is kept equal by other tests; this one is
    // about the upload into the main program.
    GLint current = 0;
    // glUniformMatrix4fv acts on the program in use and does not name it, so GL is asked which one
    // that is.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) != main_program)
        return;
    EXPECT_EQ(location, 7);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(transpose, GL_FALSE);
    matrix.assign(m, m + 16);
}

TEST(Projection, UploadsTheOrthographicMatrixColumnByColumn)
{
    // The depth scale is -1 divided by the number of instances. With none, the float division
    // gives negative infinity.
    const struct {
        int instances;
        float z_scale;
    } cases[] = {{3, -1.0f / 3.0f}, {0, -INFINITY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.instances << " instances");
        ryx_set_setting(RYX_HEADLESS, 1);
        ryx_t* ryx = ryx_init(1920, 1080, "projection", false);
        ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
        main_program = ryx_ctx(ryx)->batch.program;
        ryx_image_t* img = ryx_new_image(ryx, 1, 1);
        for (int i = 0; i < c.instances; i++)
            ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), i);
        ryx_loop_hook(
            ryx, [](void* p) { ryx_close_window(static_cast<ryx_t*>(p)); }, ryx);
        uniform_names.clear();
        matrix.clear();
        {
            // The inner block ends both swaps before ryx_terminate runs.
            ryx_test_swap<PFNGLGETUNIFORMLOCATIONPROC> where(glad_glGetUniformLocation,
                                                             record_uniform_location);
            ryx_test_swap<PFNGLUNIFORMMATRIX4FVPROC> what(glad_glUniformMatrix4fv, record_matrix);
            ryx_loop(ryx);
        }
        ryx_terminate(ryx);

        EXPECT_EQ(uniform_names, std::vector<std::string>{"ProjMatrix"});
        // Entry i is column i / 4, row i % 4. Along x, 0 maps to -1 and 1920 to 1; along y, 0 maps
        // to 1 and 1080 to -1, so y points down.
        const std::vector<float> expected = {
            2.0f / 1920, 0, 0, 0, 0, -2.0f / 1080, 0, 0, 0, 0, c.z_scale, 0, -1, 1, -0.0f, 1,
        };
        // The vector was cleared before the loop, so this also fails if no matrix reached the main
        // program.
        ASSERT_EQ(matrix.size(), 16u);
        for (size_t i = 0; i < 16; i++)
            EXPECT_EQ(matrix[i], expected[i]) << "column " << i / 4 << ", row " << i % 4;
        // Negative and positive zero compare equal, so the loop above cannot tell them apart and
        // the sign bit is checked separately.
        EXPECT_TRUE(std::signbit(matrix[14])) << "the depth offset is negative zero";
    }
}

} // namespace
