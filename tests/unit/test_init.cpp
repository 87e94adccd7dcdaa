// Opening and ending the window: the context record, the GL state ryx_init leaves behind, the
// settings that shape the window, and every failure of ryx_init with its clean-up.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The tests drive ryx_init and ryx_terminate through the Init fixture, whose open() keeps the
// handle in ryx so that TearDown can end a window the test leaves open. They look at the result
// from two sides: the library's own context record, and what GLFW and OpenGL answer when asked
// directly. A test that ends its window itself must set ryx to null, or TearDown would terminate
// it a second time. Settings, ryx_errno and the shader text pointers outlive a window, so they are
// reset or put back around the code that changes them.
GLFWwindow* window_of(ryx_t* ryx)
{
    return static_cast<GLFWwindow*>(ryx->window);
}

// ryx_terminate ends GLFW itself; a call after that fails with GLFW_NOT_INITIALIZED.
bool glfw_is_terminated()
{
    // glfwGetError returns the last error and clears it, so this drops anything left from earlier.
    // The monitor call is only a probe: it sets GLFW_NOT_INITIALIZED when GLFW is not running.
    glfwGetError(nullptr);
    glfwGetPrimaryMonitor();
    return glfwGetError(nullptr) == GLFW_NOT_INITIALIZED;
}

// Settings are process globals: every test leaves them as it found them.
class Init : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Must come before the first ryx_set_setting, or the copy would hold this fixture's
        // headless value instead of the one found.
        std::memcpy(saved_settings, ryx_settings, sizeof(saved_settings));
        ryx_set_setting(RYX_HEADLESS, 1);
        ryx_errno = RYX_OK;
    }
    void TearDown() override
    {
        // Null after a failed open, or when the test has already ended its window.
        if (ryx)
            ryx_terminate(ryx);
        std::memcpy(ryx_settings, saved_settings, sizeof(saved_settings));
    }
    ryx_t* open(int32_t width = 320, int32_t height = 240, bool resize = false)
    {
        // Overwrites the previous handle, so a test that opens several windows must terminate each
        // one before the next. A failed open leaves null here, which TearDown skips.
        ryx = ryx_init(width, height, "init", resize);
        return ryx;
    }
    ryx_t* ryx = nullptr;
    // The length follows ryx_settings, so a setting added there is saved and restored too.
    int32_t saved_settings[sizeof(ryx_settings) / sizeof(ryx_settings[0])] = {};
};

} // namespace

TEST_F(Init, HandleAndContextStartEmpty)
{
    ASSERT_NE(open(320, 240), nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(ryx_errno, RYX_OK);
    EXPECT_NE(ryx->window, nullptr);
    // GLFW hands its callbacks only the window; the user pointer is how they can get back to the
    // handle.
    EXPECT_EQ(glfwGetWindowUserPointer(window_of(ryx)), ryx);
    EXPECT_EQ(ryx->width, 320);
    EXPECT_EQ(ryx->height, 240);
    EXPECT_EQ(ryx->delta_time, 0.0);

    const ryx_context_t* ctx = ryx_ctx(ryx);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->window.start_width, 320);
    EXPECT_EQ(ctx->window.start_height, 240);
    // GL does not hand out 0 as the name of a vertex array, buffer or program, so non-zero shows
    // that each was created.
    EXPECT_NE(ctx->batch.vertex_array, 0u);
    EXPECT_NE(ctx->batch.vertex_buffer, 0u);
    EXPECT_NE(ctx->batch.program, 0u);
    EXPECT_EQ(ctx->scene.depth_count, 0);
    EXPECT_EQ(ctx->batch.vertex_count, 0);
    for (uint32_t texture : ctx->batch.slot_textures)
        EXPECT_EQ(texture, 0u);
    EXPECT_EQ(ctx->loop.hooks, nullptr);
    EXPECT_EQ(ctx->scene.image_list, nullptr);
    EXPECT_EQ(ctx->scene.draw_queue, nullptr);
    // Casting the functions to data pointers lets the parameter and function of hooks with
    // different signatures share one table and one loop.
    const void* const slots[][2] = {
        {ctx->hooks.scroll.param, reinterpret_cast<const void*>(ctx->hooks.scroll.func)},
        {ctx->hooks.mouse.param, reinterpret_cast<const void*>(ctx->hooks.mouse.func)},
        {ctx->hooks.cursor.param, reinterpret_cast<const void*>(ctx->hooks.cursor.func)},
        {ctx->hooks.key.param, reinterpret_cast<const void*>(ctx->hooks.key.func)},
        {ctx->hooks.resize.param, reinterpret_cast<const void*>(ctx->hooks.resize.func)},
        {ctx->hooks.close.param, reinterpret_cast<const void*>(ctx->hooks.close.func)},
    };
    for (const auto& slot : slots) {
        EXPECT_EQ(slot[0], nullptr);
        EXPECT_EQ(slot[1], nullptr);
    }
}

TEST_F(Init, ContextIsOpenGL33Core)
{
    ASSERT_NE(open(), nullptr) << ryx_strerror(ryx_errno);
    GLFWwindow* window = window_of(ryx);
    EXPECT_EQ(glfwGetCurrentContext(), window);
    // The driver may give a newer version than the 3.3 asked for, never an older one.
    const int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
    const int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
    // The minor version counts only when the major is 3: 4.1 passes, 3.2 does not.
    EXPECT_TRUE(major > 3 || (major == 3 && minor >= 3)) << major << "." << minor;
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
}

TEST_F(Init, LeavesBlendingDepthTestAndTheBatchLayoutSet)
{
    ASSERT_NE(open(), nullptr) << ryx_strerror(ryx_errno);
    const ryx_context_t* ctx = ryx_ctx(ryx);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint value = 0;
    // Source alpha against one minus source alpha is ordinary transparency: a pixel with alpha
    // 0.25 gives a quarter of its colour and keeps three quarters of what lies beneath.
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    // With GL_LESS a fragment at the same depth as the one already drawn is rejected, so of two
    // equal depths the first drawn stays visible.
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(static_cast<GLuint>(value), ctx->batch.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), ctx->batch.vertex_array);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), ctx->batch.vertex_buffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);

    // Position, texture coordinate and unit index, all out of one 24-byte vertex.
    const struct {
        GLuint index;
        // The integer flag is true when the attribute was set up to reach the shader as an
        // integer, without conversion to float.
        GLint size, type, integer;
        // Bytes from the start of the vertex: three floats fill 0 to 11, two floats fill 12 to 19,
        // and the unit index is the single byte at 20. The stride of 24 leaves three bytes after
        // it.
        uintptr_t offset;
    } attributes[] = {
        {0, 3, GL_FLOAT, GL_FALSE, 0},
        {1, 2, GL_FLOAT, GL_FALSE, 12},
        {2, 1, GL_BYTE, GL_TRUE, 20},
    };
    for (const auto& a : attributes) {
        SCOPED_TRACE(testing::Message() << "attribute " << a.index);
        GLint got = 0;
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &got);
        EXPECT_EQ(got, GL_TRUE);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &got);
        EXPECT_EQ(got, a.size);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &got);
        EXPECT_EQ(got, a.type);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &got);
        EXPECT_EQ(got, a.integer);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &got);
        EXPECT_EQ(got, GL_FALSE);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &got);
        EXPECT_EQ(got, 24);
        // An attribute remembers the buffer that was bound when its pointer was set, whatever is
        // bound later, so this is checked apart from GL_ARRAY_BUFFER_BINDING above.
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &got);
        EXPECT_EQ(static_cast<GLuint>(got), ctx->batch.vertex_buffer);
        void* pointer = nullptr;
        // With a buffer bound, GL keeps the byte offset in the form of a pointer, hence the cast
        // back to an integer.
        glGetVertexAttribPointerv(a.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), a.offset);
    }
    // GL keeps an error flag until it is read, so this also shows an error raised before the
    // queries and not yet fetched.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Init, SamplerNReadsTextureUnitN)
{
    ASSERT_NE(open(), nullptr) << ryx_strerror(ryx_errno);
    const GLuint program = ryx_ctx(ryx)->batch.program;
    for (int n = 0; n < 16; n++) {
        const std::string name = "Texture" + std::to_string(n);
        const GLint location = glGetUniformLocation(program, name.c_str());
        // The location is -1 for a name the linked program does not use, so this also requires the
        // shader to really use each of the 16 samplers.
        ASSERT_NE(location, -1) << name;
        // Starts at -1 because a query that fails writes nothing, and a start of 0 would then pass
        // for unit 0.
        GLint unit = -1;
        glGetUniformiv(program, location, &unit);
        EXPECT_EQ(unit, n) << name;
    }
}

TEST_F(Init, FramebufferSizeCallbackSetsTheViewport)
{
    ASSERT_NE(open(320, 240), nullptr) << ryx_strerror(ryx_errno);
    GLFWwindow* window = window_of(ryx);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    int fb_width = 0, fb_height = 0;
    // The framebuffer is measured in pixels and the window in screen coordinates, which differ on
    // scaled displays. The expected viewport therefore comes from GLFW and not from 320x240.
    glfwGetFramebufferSize(window, &fb_width, &fb_height);
    EXPECT_EQ(viewport[2], fb_width);
    EXPECT_EQ(viewport[3], fb_height);

    // Call what ryx_init registered, as GLFW would when the framebuffer changes size.
    GLFWframebuffersizefun registered = glfwSetFramebufferSizeCallback(window, nullptr);
    // GLFW can only tell which callback is set by replacing it, so the line above takes it out and
    // this one puts it back.
    glfwSetFramebufferSizeCallback(window, registered);
    ASSERT_NE(registered, nullptr);
    // A size the real framebuffer does not have, so the viewport read next can only have come from
    // this call.
    registered(window, 123, 45);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 123);
    EXPECT_EQ(viewport[3], 45);
}

TEST_F(Init, SettingsAndResizeShapeTheWindow)
{
    const struct {
        int32_t decorated, headless;
        bool resize;
    } cases[] = {
        {1, 1, false}, {0, 1, true},  {0, 0, false},
        {1, 0, true},  {7, 3, false}, // any non-zero value counts as on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "decorated " << c.decorated << ", headless "
                                        << c.headless << ", resize " << c.resize);
        ryx_set_setting(RYX_DECORATED, c.decorated);
        ryx_set_setting(RYX_HEADLESS, c.headless);
        ASSERT_NE(open(160, 120, c.resize), nullptr) << ryx_strerror(ryx_errno);
        GLFWwindow* window = window_of(ryx);
        // GLFW reports 0 or 1, so the setting is reduced to a truth value first: 7 is expected to
        // read as 1.
        EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_DECORATED), c.decorated != 0);
        // Visibility is the reverse of the headless setting: 0 shows the window, 1 and 3 hide it.
        EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_VISIBLE), c.headless == 0);
        EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_RESIZABLE), c.resize);
        EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
        // The settings are tested as ryx_init picks them up, so each row needs a window of its
        // own. Clearing the handle afterwards keeps TearDown from ending it again if a later row
        // fails to open.
        ryx_terminate(ryx);
        ryx = nullptr;
    }
}

TEST_F(Init, SettingsChangedAfterInitLeaveTheWindowAlone)
{
    ASSERT_NE(open(), nullptr) << ryx_strerror(ryx_errno);
    GLFWwindow* window = window_of(ryx);
    ryx_set_setting(RYX_DECORATED, 0);
    ryx_set_setting(RYX_HEADLESS, 0);
    ryx_set_setting(RYX_FULLSCREEN, 1);
    // Gives any pending window change the chance to take effect before the attributes are read.
    glfwPollEvents();
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_DECORATED), GLFW_TRUE);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_VISIBLE), GLFW_FALSE);
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
}

TEST_F(Init, FullscreenSettingPutsTheWindowOnThePrimaryMonitor)
{
    ryx_set_setting(RYX_FULLSCREEN, 1);
    ASSERT_NE(open(640, 480), nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(glfwGetWindowMonitor(window_of(ryx)), glfwGetPrimaryMonitor());
    // Without a monitor both sides of the comparison above would be null and it would pass for
    // nothing.
    EXPECT_NE(glfwGetPrimaryMonitor(), nullptr);
}

TEST_F(Init, NonPositiveSizeFailsWithEWindowAndEndsGlfw)
{
    const struct {
        int32_t width, height;
    } cases[] = {{0, 240}, {320, 0}, {-1, 240}, {320, -5}, {INT32_MIN, INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Cleared for each row, so that the number checked below cannot be left over from the row
        // before.
        ryx_errno = RYX_OK;
        EXPECT_EQ(open(c.width, c.height), nullptr);
        EXPECT_EQ(ryx_errno, RYX_EWINDOW);
        EXPECT_TRUE(glfw_is_terminated());
    }
    // After the failures a valid size must still open, which shows that GLFW can be started again
    // once ryx_init has ended it.
    ryx_errno = RYX_OK;
    ASSERT_NE(open(), nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

// Each built-in shader text in turn replaced: what ryx_init reports, and what it writes to
// standard error. Anything it allocated is freed (the sanitizer run checks) and GLFW is ended.
TEST_F(Init, ShaderFailuresReportTheirNumberAndLogOnce)
{
    // The semicolon missing before the closing brace is what stops this text from compiling;
    // broken_fragment uses the same trick.
    static const char broken_vertex[] = "#version 330 core\nvoid main(){ gl_Position = vec4(1.0) }";
    static const char broken_fragment[] =
        "#version 330 core\nout vec4 FragColor;void main(){ FragColor = vec4(1.0) }";
    // Compiles, but a program needs a main in every stage: only the link can fail it.
    static const char unlinkable_fragment[] =
        "#version 330 core\nout vec4 FragColor;void paint(){ FragColor = vec4(1.0); }";
    const struct {
        const char* name;
        // Address of the library's own text pointer, so the loop can swap the text and put it back
        // without knowing which shader it is.
        const char** global;
        const char* text;
        ryx_errno_t err;
        // With no text there is nothing to compile and so no compiler log: those rows expect
        // standard error to stay empty.
        bool logs;
    } cases[] = {
        {"vertex does not compile", &ryx_vert_shader, broken_vertex, RYX_EVERTEX, true},
        {"no vertex text", &ryx_vert_shader, nullptr, RYX_EVERTEX, false},
        {"fragment does not compile", &ryx_frag_shader, broken_fragment, RYX_EFRAGMENT, true},
        {"no fragment text", &ryx_frag_shader, nullptr, RYX_EFRAGMENT, false},
        {"program does not link", &ryx_frag_shader, unlinkable_fragment, RYX_ESHADERS, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is put back before the first check, because a failing ASSERT leaves the test
        // at once and the broken text would stay in place for later tests.
        const char* const original = *c.global;
        *c.global = c.text;
        ryx_errno = RYX_OK;
        testing::internal::CaptureStderr();
        ryx_t* failed = open();
        const std::string log = testing::internal::GetCapturedStderr();
        *c.global = original;
        ryx = nullptr;

        EXPECT_EQ(failed, nullptr);
        EXPECT_EQ(ryx_errno, c.err);
        EXPECT_TRUE(glfw_is_terminated());
        if (c.logs) {
            ASSERT_FALSE(log.empty());
            // Once: the log's first line does not come round again.
            const std::string first_line = log.substr(0, log.find('\n'));
            // The search starts at 1 to step over the first line itself at 0. A log of "error", a
            // line feed and "error" again would be found at 6, and the check would fail.
            EXPECT_EQ(log.find(first_line, 1), std::string::npos) << log;
            EXPECT_LE(log.size(), 511u);
        } else {
            EXPECT_EQ(log, "");
        }
    }
    // The texts are back in place: the next window opens.
    ASSERT_NE(open(), nullptr) << ryx_strerror(ryx_errno);
}

// Needs no window or GL context, hence no fixture. Any edit to a shader text that changes its
// length, even by a space, needs the number here changed too.
TEST(ShaderTexts, AreByteExact)
{
    const struct {
        const char* name;
        const char* text;
        size_t length;
    } texts[] = {{"vertex", ryx_vert_shader, 294}, {"fragment", ryx_frag_shader, 1693}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        const std::string text = t.text;
        EXPECT_EQ(text.size(), t.length);
        // One line feed, right after the version line; none at the end.
        EXPECT_EQ(text.find('\n'), std::strlen("#version 330 core"));
        // The first and last line feed at the same place means there is exactly one. The version
        // line has 17 characters, so that place is index 17.
        EXPECT_EQ(text.rfind('\n'), text.find('\n'));
        EXPECT_EQ(text.rfind('}'), text.size() - 1);
    }
}

TEST_F(Init, CloseBeforeTheFirstLoopReturnsAtOnce)
{
    ASSERT_NE(open(), nullptr) << ryx_strerror(ryx_errno);
    // Counts the frames through the loop hook; it must still be 0 after ryx_loop, so the close
    // request has to be seen before the first frame runs its hooks.
    int frames = 0;
    ASSERT_TRUE(ryx_loop_hook(
        ryx, [](void* param) { ++*static_cast<int*>(param); }, &frames));
    ryx_close_window(ryx);
    EXPECT_TRUE(glfwWindowShouldClose(window_of(ryx)));
    ryx_loop(ryx);
    EXPECT_EQ(frames, 0);
}

// Everything below is the library's to free; the sanitizer run fails on anything left over.
TEST_F(Init, TerminateFreesImagesInstancesAndLoopHooks)
{
    ASSERT_NE(open(), nullptr) << ryx_strerror(ryx_errno);
    for (int i = 0; i < 3; i++) {
        ryx_image_t* image = ryx_new_image(ryx, 8 + i, 8);
        ASSERT_NE(image, nullptr) << ryx_strerror(ryx_errno);
        // Image 0 gets one instance, image 1 two and image 2 three, so arrays that have grown are
        // freed as well as one that has not.
        for (int n = 0; n <= i; n++)
            ASSERT_GE(ryx_image_to_window(ryx, image, n, n), 0);
        // The hook asks for the window to close, without which ryx_loop would not return here. It
        // is added once per image, so there are three loop hooks to free.
        ASSERT_TRUE(ryx_loop_hook(
            ryx, [](void* param) { ryx_close_window(static_cast<ryx_t*>(param)); }, ryx));
    }
    ryx_loop(ryx);
    // No image is deleted first: the three are still alive with their instances queued, and ending
    // the window has to release them.
    ryx_terminate(ryx);
    ryx = nullptr;
    EXPECT_TRUE(glfw_is_terminated());
}
