// ryx_web.cpp - what a web page needs that Emscripten's GLFW port does not give: a frame loop
// that lets the browser run between frames, and cursors.
#ifdef __EMSCRIPTEN__
#include "ryx_internal.h"

#include <emscripten.h>

// The browser paints and runs event handlers only once control returns to it, so the blocking
// frame loop waits here (ASYNCIFY unwinds and later rewinds the stack). An animation frame, not
// a zero timeout: it paces the loop to the display as the desktop's swap interval does, and
// stops in a hidden tab. ryxFrames counts the frames shown, for whoever watches the page.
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
