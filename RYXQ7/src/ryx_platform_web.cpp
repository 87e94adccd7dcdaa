// ryx_platform_web.cpp - the library in a web page (Emscripten, WebGL 2): what its GLFW port
// does not give (a frame loop that lets the browser run between frames, cursors, GL ES shader
// texts) and where the port differs from desktop GLFW. The build compiles this file in place of
// ryx_platform_desktop.cpp.
#include "RYXQ7/RYXQ7_Input.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <emscripten.h>

#include <cstdint>
#include <cstring>

// Every GL function the library and its programs call. WebGL 2 is OpenGL ES 3.0, which the
// desktop loader rightly refuses (it wants 3.3 core, all of it); these are all in ES 3.0, and
// the port hands them out by name. A GL call added to the library belongs here too: unloaded,
// its pointer stays null and the page stops at the first call (the web tests would show it).
// clang-format off
#define RYX_WEB_GL_FUNCTIONS(X)                                                                    \
    X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer)                      \
    X(glBindRenderbuffer) X(glBindTexture) X(glBindVertexArray) X(glBlendFunc) X(glBufferData)     \
    X(glBufferSubData) X(glCheckFramebufferStatus) X(glClear) X(glClearColor)                      \
    X(glCompileShader) X(glCreateProgram) X(glCreateShader) X(glDeleteBuffers)                     \
    X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteRenderbuffers) X(glDeleteShader)          \
    X(glDeleteTextures) X(glDeleteVertexArrays) X(glDisable) X(glDrawArrays) X(glEnable)           \
    X(glEnableVertexAttribArray) X(glFramebufferRenderbuffer) X(glGenBuffers)                      \
    X(glGenFramebuffers) X(glGenRenderbuffers) X(glGenTextures) X(glGenVertexArrays)               \
    X(glGetError) X(glGetFloatv) X(glGetIntegerv) X(glGetProgramInfoLog) X(glGetProgramiv)         \
    X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetString) X(glGetUniformLocation)                  \
    X(glLinkProgram) X(glPixelStorei) X(glReadBuffer) X(glReadPixels) X(glRenderbufferStorage)     \
    X(glShaderSource) X(glTexImage2D) X(glTexParameteri) X(glTexSubImage2D) X(glUniform1i)         \
    X(glUniformMatrix4fv) X(glUseProgram) X(glVertexAttribIPointer) X(glVertexAttribPointer)       \
    X(glViewport)
// clang-format on

static bool ryx_web_load_gl(void)
{
    bool complete = true;
#define RYX_WEB_LOAD(name)                                                                         \
    glad_##name = reinterpret_cast<decltype(glad_##name)>(glfwGetProcAddress(#name));              \
    complete = complete && glad_##name;
    RYX_WEB_GL_FUNCTIONS(RYX_WEB_LOAD)
#undef RYX_WEB_LOAD
    return complete;
}

// The browser paints and runs event handlers only once control returns to it, so the blocking
// frame loop waits here (ASYNCIFY unwinds and later rewinds the stack). An animation frame, not
// a zero timeout: it paces the loop to the display as the desktop's swap interval does, and
// stops in a hidden tab. ryxFrames counts the frames shown, for whoever watches the page.
// JavaScript, which clang-format would take for C++.
// clang-format off
EM_ASYNC_JS(void, ryx_web_js_wait_frame, (void), {
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    Module['ryxFrames'] = (Module['ryxFrames'] | 0) + 1;
});

// GLFW's six standard shapes, in the order of cursor_shape_t (GLFW_ARROW_CURSOR on).
EM_JS(int, ryx_web_js_std_cursor, (int shape), {
    var css = ["default", "text", "crosshair", "pointer", "ew-resize", "ns-resize"];
    var name = css[shape - 0x36001];
    if (name === undefined)
        return 0;
    Module['ryxCursors'] = Module['ryxCursors'] || [];
    return Module['ryxCursors'].push(name);
});

// The texture becomes a PNG data URL with its hot spot at the top-left pixel, as on the desktop.
EM_JS(int, ryx_web_js_image_cursor, (const uint8_t* rgba, int width, int height), {
    if (width <= 0 || height <= 0 || typeof document === "undefined")
        return 0;
    var canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext("2d");
    if (!context)
        return 0;
    var pixels = new ImageData(width, height);
    pixels.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    context.putImageData(pixels, 0, 0);
    Module['ryxCursors'] = Module['ryxCursors'] || [];
    return Module['ryxCursors'].push("url(" + canvas.toDataURL() + ") 0 0, default");
});

EM_JS(void, ryx_web_js_set_cursor, (int cursor, int hidden), {
    var canvas = Module['canvas'];
    if (!canvas)
        return;
    var cursors = Module['ryxCursors'] || [];
    canvas.style.cursor = hidden ? "none" : (cursor > 0 ? cursors[cursor - 1] : "");
});
// clang-format on

// --- Starting ---

void ryx_platform_window_hints(void)
{
    // A canvas with alpha lets the page show through wherever blending left alpha below 1
    // (blending scales the destination's alpha too); a desktop window ignores it.
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
}

GLFWmonitor* ryx_platform_initial_monitor(void)
{
    // A page goes full screen only on a click; asked now, the port would leave the canvas
    // unsized and the browser would refuse.
    return nullptr;
}

bool ryx_platform_load_gl(void)
{
    // No swap interval: in a page the loop's wait for the browser's next frame paces it, and
    // the port's swap interval only steers a main loop we do not use.
    return ryx_web_load_gl();
}

// WebGL 2 speaks GLSL ES 3.00, which reads the library's texts as they are once the version line
// says so and the default precisions that ES leaves to the program are given; the text itself is
// passed unchanged after its version line.
void ryx_platform_shader_source(GLuint shader, const char* source)
{
    static const char es_header[] =
        "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    const char* body = std::strchr(source, '\n');
    if (std::strncmp(source, "#version", 8) == 0 && body) {
        const char* parts[2] = {es_header, body + 1};
        const GLint lengths[2] = {static_cast<GLint>(sizeof(es_header) - 1),
                                  static_cast<GLint>(std::strlen(body + 1))};
        glShaderSource(shader, 2, parts, lengths);
        return;
    }
    const auto length = static_cast<GLint>(std::strlen(source));
    glShaderSource(shader, 1, &source, &length);
}

// --- Each frame ---

// The library is an archive: a JS function comes along only with a C function of its unit that
// the program calls, as these are.
void ryx_platform_end_frame(void)
{
    ryx_web_js_wait_frame();
}

// --- Input and window ---

void ryx_platform_scroll_steps(double* xdelta, double* ydelta)
{
    // The port passes the browser's wheel deltas as they come: pixels, positive downwards. GLFW
    // counts steps, positive upwards; 100 pixels make a step, as the port itself reckons.
    *xdelta /= -100.0;
    *ydelta /= -100.0;
}

const char* ryx_platform_key_name(int key, int scancode)
{
    // The port names no key (it throws, which would stop the page): no name, as for a key
    // without one.
    (void)key;
    (void)scancode;
    return nullptr;
}

void ryx_platform_window_resized(ryx_t* ryx)
{
    // The port resizes the canvas but reports no framebuffer change: without this the drawing
    // would keep the old size in a corner of the new canvas.
    int fb_width = 0, fb_height = 0;
    glfwGetFramebufferSize(ryx_glfw_window(ryx), &fb_width, &fb_height);
    glViewport(0, 0, fb_width, fb_height);
}

// --- Cursors ---
// Emscripten's GLFW makes no cursors (it returns none), so a page sets the canvas's CSS cursor
// itself. A cursor here is a number from 1, not a block: nothing to free at teardown.

static ryx_cursor_t* ryx_web_checked_cursor(int cursor)
{
    if (!cursor)
        ryx_error(RYX_ENOMEM);
    return reinterpret_cast<ryx_cursor_t*>(static_cast<uintptr_t>(cursor));
}

ryx_cursor_t* ryx_platform_std_cursor(cursor_shape_t shape)
{
    return ryx_web_checked_cursor(ryx_web_js_std_cursor(shape));
}

ryx_cursor_t* ryx_platform_image_cursor(const ryx_texture_t* texture)
{
    return ryx_web_checked_cursor(ryx_web_js_image_cursor(
        texture->pixels, static_cast<int>(texture->width), static_cast<int>(texture->height)));
}

void ryx_platform_set_cursor(ryx_t* ryx, ryx_cursor_t* cursor)
{
    (void)ryx;
    ryx_web_cursor = static_cast<int>(reinterpret_cast<uintptr_t>(cursor));
    ryx_web_js_set_cursor(ryx_web_cursor, ryx_web_cursor_hidden);
}

void ryx_platform_set_cursor_mode(ryx_t* ryx, cursor_mode_t mode)
{
    // The port hides no cursor (it prints that it cannot); pointer lock, for disabled, it does.
    ryx_web_cursor_hidden = mode != RYX_CURSOR_NORMAL;
    ryx_web_js_set_cursor(ryx_web_cursor, ryx_web_cursor_hidden);
    if (mode != RYX_CURSOR_HIDDEN)
        glfwSetInputMode(ryx_glfw_window(ryx), GLFW_CURSOR, mode);
}
