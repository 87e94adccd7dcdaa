// ryx_platform_web.cpp - the library in a web page (Emscripten, WebGL 2): what its GLFW port
// does not give (a frame loop that lets the browser run between frames, cursors, GL ES shader
// texts) and where the port differs from desktop GLFW. The build compiles this file in place of
// ryx_platform_desktop.cpp.
#include "RYXQ7/RYXQ7_Input.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The web-only process globals (listed with the others in ryx_internal.h, declared in
// ryx_platform.h).
int ryx_web_cursor = 0;
bool ryx_web_cursor_hidden = false;
char* ryx_web_clipboard = nullptr;
char ryx_web_pad_names[RYX_GAMEPAD_COUNT][RYX_WEB_PAD_NAME];

// Every GL function the library and its programs call. WebGL 2 is OpenGL ES 3.0, which the
// desktop loader rightly refuses (it wants 3.3 core, all of it); these are all in ES 3.0, and
// the port hands them out by name. A GL call added to the library belongs here too: unloaded,
// its pointer stays null and the page stops at the first call (the web tests would show it).
// clang-format off
#define RYX_WEB_GL_FUNCTIONS(X)                                                                    \
    X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer)                      \
    X(glBindRenderbuffer) X(glBindTexture) X(glBindVertexArray) X(glBlendFunc)                     \
    X(glBlitFramebuffer) X(glBufferData) X(glBufferSubData) X(glCheckFramebufferStatus)            \
    X(glClear) X(glClearColor)                                                                     \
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

// How many device pixels a CSS pixel covers; 1 outside a browser.
EM_JS(double, ryx_web_js_pixel_ratio, (void), {
    return (typeof window !== "undefined" && window.devicePixelRatio) || 1;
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

// --- Sound ---

// 100 ms: Emscripten's OpenAL schedules Web Audio buffers up to 100 ms ahead of the audio clock;
// a shorter queue runs dry between two frames of a busy page and crackles.
uint32_t ryx_platform_sound_ahead(void)
{
    return 4800;
}

// Browsers keep a page's audio suspended until the first click or key press; Emscripten's OpenAL
// resumes it then. The shell page reads Module.ryxSoundWaiting to say so meanwhile.
bool ryx_platform_sound_waiting(void)
{
    // clang-format off
    return EM_ASM_INT({
        var ctx = typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx;
        var waiting = !!ctx && ctx.state !== 'running';
        Module['ryxSoundWaiting'] = waiting;
        return waiting ? 1 : 0;
    }) != 0;
    // clang-format on
}

// --- Starting ---

void ryx_platform_glfw_started(void) {}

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
void ryx_platform_end_frame(ryx_t* ryx)
{
    (void)ryx;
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

// --- High-DPI ---

void ryx_platform_content_scale(ryx_t* ryx, float* x, float* y)
{
    // The port's canvas is sized in CSS pixels whatever the ratio: the ratio is reported, and
    // the page's image-rendering: pixelated keeps the browser's own upscaling crisp.
    (void)ryx;
    *x = static_cast<float>(ryx_web_js_pixel_ratio());
    *y = *x;
}

// --- Window state, pacing, clipboard, gamepads ---
// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(int, ryx_web_js_window_flag, (int flag), {
    if (typeof document === "undefined")
        return 0;
    if (flag == 0)
        return document.hasFocus() ? 1 : 0;
    if (flag == 1)
        return document.hidden ? 1 : 0;
    return 0;
});

EM_ASYNC_JS(void, ryx_web_js_sleep, (double ms), {
    await new Promise(function(resolve) { setTimeout(resolve, ms); });
});

// The page's clipboard: what the program set, or what was last pasted into the page. Reading
// the system's clipboard needs a permission prompt and a promise, which a game's Ctrl+V cannot
// wait for; writing to it is offered and may be refused.
EM_JS(void, ryx_web_js_set_clipboard, (const char* text), {
    Module['ryxClipboard'] = UTF8ToString(text);
    if (typeof navigator !== "undefined" && navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(Module['ryxClipboard']).catch(function() {});
});

EM_JS(int, ryx_web_js_clipboard_size, (void), {
    if (!Module['ryxPasteWatched'] && typeof document !== "undefined") {
        Module['ryxPasteWatched'] = true;
        document.addEventListener("paste", function(event) {
            if (event.clipboardData)
                Module['ryxClipboard'] = event.clipboardData.getData("text/plain");
        });
    }
    var text = Module['ryxClipboard'];
    return typeof text === "string" ? lengthBytesUTF8(text) + 1 : 0;
});

EM_JS(void, ryx_web_js_clipboard_copy, (char* out, int size), {
    stringToUTF8(Module['ryxClipboard'], out, size);
});

// One pad in the browser's standard mapping, written in GLFW's layout: the browser's buttons are
// A B X Y, bumpers, triggers (6, 7), back, start, thumbs, d-pad up, down, left, right, guide; its
// triggers (0 to 1) become GLFW's trigger axes (-1 to 1).
EM_JS(int, ryx_web_js_read_gamepad, (int pad, uint8_t* buttons, float* axes, char* name, int size), {
    if (typeof navigator === "undefined" || !navigator.getGamepads)
        return 0;
    var gamepad = navigator.getGamepads()[pad];
    if (!gamepad || !gamepad.connected || gamepad.mapping !== "standard")
        return 0;
    var from = [0, 1, 2, 3, 4, 5, 8, 9, 16, 10, 11, 12, 15, 13, 14];
    for (var i = 0; i < from.length; i++) {
        var button = gamepad.buttons[from[i]];
        HEAPU8[buttons + i] = button && button.pressed ? 1 : 0;
    }
    for (var a = 0; a < 4; a++)
        HEAPF32[(axes >> 2) + a] = gamepad.axes[a] || 0;
    for (var t = 0; t < 2; t++) {
        var trigger = gamepad.buttons[6 + t];
        HEAPF32[(axes >> 2) + 4 + t] = (trigger ? trigger.value : 0) * 2 - 1;
    }
    stringToUTF8(gamepad.id, name, size);
    return 1;
});
// clang-format on

// The port stores the focus and iconify callbacks but never calls them: the page's own events
// set flags that each frame compares with what was last reported (ryx_poll_window_state).
bool ryx_platform_watch_window(ryx_t* ryx, ryx_window_flag_callback focus,
                               ryx_window_flag_callback iconify, ryx_window_flag_callback maximize)
{
    (void)ryx;
    (void)focus;
    (void)iconify;
    (void)maximize;
    return false;
}

bool ryx_platform_window_flag(ryx_t* ryx, ryx_window_flag_t flag)
{
    (void)ryx;
    return ryx_web_js_window_flag(flag) != 0;
}

void ryx_platform_swap_interval(int interval)
{
    // The animation frame paces the page; the port's interval would steer a main loop we do
    // not use, and complain that there is none.
    (void)interval;
}

void ryx_platform_wait(double seconds)
{
    ryx_web_js_sleep(seconds * 1000.0);
}

const char* ryx_platform_get_clipboard(ryx_t* ryx)
{
    (void)ryx;
    const int size = ryx_web_js_clipboard_size();
    std::free(ryx_web_clipboard);
    ryx_web_clipboard = nullptr;
    if (size <= 0)
        return nullptr;
    ryx_web_clipboard = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (ryx_web_clipboard)
        ryx_web_js_clipboard_copy(ryx_web_clipboard, size);
    return ryx_web_clipboard;
}

void ryx_platform_set_clipboard(ryx_t* ryx, const char* text)
{
    (void)ryx;
    ryx_web_js_set_clipboard(text);
}

bool ryx_platform_read_gamepad(int pad, ryx_gamepad_state_t* state)
{
    return ryx_web_js_read_gamepad(pad, state->buttons, state->axes, ryx_web_pad_names[pad],
                                   static_cast<int>(sizeof(ryx_web_pad_names[pad]))) != 0;
}

const char* ryx_platform_gamepad_name(int pad)
{
    return ryx_web_pad_names[pad];
}

bool ryx_platform_add_gamepad_mappings(const char* text)
{
    (void)text;
    return true;
}

// --- Full screen and downloads: what a browser allows only in answer to the player ---
// clang-format off
// One listener waits for the next click or key press on the canvas and asks there: a browser
// grants full screen only inside the handler of such an event. Leaving needs no gesture.
// Once granted, the canvas's backing store takes the screen's box, as a window's framebuffer
// takes the monitor's: the browser then shows it pixel for pixel rather than scaled to fit
// (object-fit), a logical picture fits by whole multiples, and the mouse maps through the same
// view. The port does this only for its own request (which wraps the canvas in a box of its
// own), so the change is made here through the port's window record and its size callbacks:
// the resize hook runs, and the viewport follows. Leaving gives the windowed size back.
EM_JS(void, ryx_web_js_fullscreen, (int on), {
    var canvas = Module['canvas'];
    if (!canvas || typeof document === "undefined")
        return;
    if (!Module['ryxFullscreenWatch']) {
        Module['ryxFullscreenWatch'] = function() {
            var win = typeof GLFW !== "undefined" ? GLFW.active : null;
            if (!win)
                return;
            if (document.fullscreenElement === canvas) {
                var box = canvas.getBoundingClientRect();
                if (!win.ryxWindowed)
                    win.ryxWindowed = [win.width, win.height];
                win.width = Math.max(1, Math.round(box.width));
                win.height = Math.max(1, Math.round(box.height));
            } else if (win.ryxWindowed) {
                win.width = win.ryxWindowed[0];
                win.height = win.ryxWindowed[1];
                win.ryxWindowed = null;
            } else {
                return;
            }
            Browser.setCanvasSize(win.width, win.height, true);
            GLFW.onWindowSizeChanged();
            GLFW.onFramebufferSizeChanged();
        };
        document.addEventListener("fullscreenchange", Module['ryxFullscreenWatch']);
    }
    var pending = Module['ryxFullscreenAsk'];
    if (pending) {
        canvas.removeEventListener("click", pending);
        canvas.removeEventListener("keydown", pending);
        Module['ryxFullscreenAsk'] = null;
    }
    if (!on) {
        if (document.fullscreenElement)
            document.exitFullscreen().catch(function() {});
        return;
    }
    if (document.fullscreenElement === canvas)
        return;
    var ask = function() {
        canvas.removeEventListener("click", ask);
        canvas.removeEventListener("keydown", ask);
        Module['ryxFullscreenAsk'] = null;
        if (canvas.requestFullscreen)
            canvas.requestFullscreen().catch(function() {});
    };
    Module['ryxFullscreenAsk'] = ask;
    canvas.addEventListener("click", ask);
    canvas.addEventListener("keydown", ask);
});

// The file's bytes as they are now, handed to the browser through a link it follows itself.
EM_JS(int, ryx_web_js_offer_download, (const char* path, const char* name), {
    var bytes;
    try {
        bytes = FS.readFile(UTF8ToString(path));
    } catch (e) {
        return 0;
    }
    var url = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    var link = document.createElement("a");
    link.href = url;
    link.download = UTF8ToString(name);
    link.style.display = "none";
    document.body.appendChild(link);
    link.click();
    link.remove();
    // Revoked later: the browser reads the blob after this handler returns.
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    return 1;
});
// clang-format on

bool ryx_platform_defer_fullscreen(ryx_t* ryx, bool fullscreen)
{
    (void)ryx;
    ryx_web_js_fullscreen(fullscreen ? 1 : 0);
    return true;
}

bool ryx_platform_offer_download(ryx_t* ryx, const char* path, const char* name)
{
    (void)ryx;
    return ryx_web_js_offer_download(path, name) != 0;
}
