// ryx_web.cpp - what a web page needs that Emscripten's GLFW port does not give: a frame loop
// that lets the browser run between frames, and cursors.
#ifdef __EMSCRIPTEN__
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <emscripten.h>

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

bool ryx_web_load_gl(void)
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

// The library is an archive: a JS function comes along only with a C function of its unit that
// the program calls.
void ryx_web_wait_frame(void)
{
    ryx_web_js_wait_frame();
}

int ryx_web_std_cursor(int shape)
{
    return ryx_web_js_std_cursor(shape);
}

int ryx_web_image_cursor(const uint8_t* rgba, int width, int height)
{
    return ryx_web_js_image_cursor(rgba, width, height);
}

void ryx_web_set_cursor(int cursor, int hidden)
{
    ryx_web_js_set_cursor(cursor, hidden);
}
#endif
