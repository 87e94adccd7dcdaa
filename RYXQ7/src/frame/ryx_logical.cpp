// ryx_logical.cpp - offscreen framebuffers, and the logical size: frames drawn at the program's
// own size into one of them, then copied to the window scaled with nearest sampling and framed
// by bars. The cursor's positions go through the same rectangle the other way.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>

// --- Offscreen framebuffers ---

bool ryx_framebuffer_make(ryx_framebuffer_t* fb, int32_t width, int32_t height)
{
    GLuint buffers[2] = {0, 0};
    glGenRenderbuffers(2, buffers);
    fb->colour = buffers[0];
    fb->depth = buffers[1];
    glBindRenderbuffer(GL_RENDERBUFFER, fb->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // The depth test decides which instance is in front, as in the window.
    glBindRenderbuffer(GL_RENDERBUFFER, fb->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fb->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, fb->framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fb->colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fb->depth);
    fb->width = width;
    fb->height = height;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void ryx_framebuffer_delete(ryx_framebuffer_t* fb)
{
    if (fb->framebuffer) {
        const GLuint buffers[2] = {fb->colour, fb->depth};
        glDeleteFramebuffers(1, &fb->framebuffer);
        glDeleteRenderbuffers(2, buffers);
    }
    *fb = ryx_framebuffer_t{};
}

// --- Where the picture goes ---

namespace
{

struct ryx_sizes {
    int fb_width = 0;
    int fb_height = 0;
    int window_width = 0;
    int window_height = 0;
};

ryx_sizes ryx_sizes_of(const ryx_t* ryx)
{
    ryx_sizes s;
    GLFWwindow* window = ryx_glfw_window(ryx);
    glfwGetFramebufferSize(window, &s.fb_width, &s.fb_height);
    glfwGetWindowSize(window, &s.window_width, &s.window_height);
    return s;
}

// Rounded to nearest, in 64 bits: sides up to 32767 times a framebuffer's side.
int32_t ryx_scaled(int64_t side, int64_t num, int64_t den)
{
    return static_cast<int32_t>((2 * side * num + den) / (2 * den));
}

ryx_view_t ryx_logical_view(const ryx_context_t* ctx, int fb_width, int fb_height)
{
    ryx_view_t view{};
    const int64_t lw = ctx->logical.width;
    const int64_t lh = ctx->logical.height;
    if (fb_width < 1 || fb_height < 1)
        return view;
    view.width = fb_width;
    view.height = fb_height;
    bool fit = ctx->logical.mode == RYX_SCALE_FIT;
    if (ctx->logical.mode == RYX_SCALE_INTEGER) {
        const int64_t scale = std::min(fb_width / lw, fb_height / lh);
        view.width = static_cast<int32_t>(lw * scale);
        view.height = static_cast<int32_t>(lh * scale);
        // Smaller than one picture: a whole fraction would waste up to half the window and
        // drop as many pixels as fitting does, so it fits instead.
        fit = scale < 1;
    }
    // The side that limits fills the framebuffer; the other keeps the aspect ratio, rounded to
    // whole pixels.
    if (fit) {
        view.width = fb_width;
        view.height = fb_height;
        if (fb_width * lh <= fb_height * lw)
            view.height = std::max(1, ryx_scaled(lh, fb_width, lw));
        else
            view.width = std::max(1, ryx_scaled(lw, fb_height, lh));
    }
    view.x = (fb_width - view.width) / 2;
    view.y = (fb_height - view.height) / 2;
    view.scale_x = static_cast<float>(view.width) / static_cast<float>(lw);
    view.scale_y = static_cast<float>(view.height) / static_cast<float>(lh);
    return view;
}

ryx_view_t ryx_view_of(const ryx_t* ryx, const ryx_sizes& s)
{
    const ryx_context_t* ctx = ryx_ctx(ryx);
    if (ctx->logical.width)
        return ryx_logical_view(ctx, s.fb_width, s.fb_height);
    ryx_view_t view{};
    view.width = std::max(0, s.fb_width);
    view.height = std::max(0, s.fb_height);
    const bool stretch = ryx_settings[RYX_STRETCH] != 0;
    const int across = stretch ? ctx->window.start_width : s.window_width;
    const int down = stretch ? ctx->window.start_height : s.window_height;
    view.scale_x = across > 0 ? static_cast<float>(s.fb_width) / static_cast<float>(across) : 1.0f;
    view.scale_y = down > 0 ? static_cast<float>(s.fb_height) / static_cast<float>(down) : 1.0f;
    return view;
}

} // namespace

// --- The frame ---

bool ryx_logical_size_of(const ryx_t* ryx, int32_t* width, int32_t* height)
{
    const ryx_context_t* ctx = ryx_ctx(ryx);
    if (!ctx->logical.width)
        return false;
    *width = static_cast<int32_t>(ctx->logical.width);
    *height = static_cast<int32_t>(ctx->logical.height);
    return true;
}

bool ryx_logical_begin(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    ryx_framebuffer_t* fb = &ctx->logical.fb;
    const auto width = static_cast<int32_t>(ctx->logical.width);
    const auto height = static_cast<int32_t>(ctx->logical.height);
    // Freed at the first frame without a logical size, not in ryx_set_logical_size: from a hook
    // the framebuffer is still the scene's target.
    if (!width) {
        if (fb->framebuffer)
            ryx_framebuffer_delete(fb);
        return false;
    }
    if (fb->framebuffer && (fb->width != width || fb->height != height))
        ryx_framebuffer_delete(fb);
    if (!fb->framebuffer) {
        if (!ryx_framebuffer_make(fb, width, height)) {
            ryx_framebuffer_delete(fb);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return ryx_error(RYX_ENOMEM);
        }
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, fb->framebuffer);
    }
    glViewport(0, 0, width, height);
    return true;
}

void ryx_logical_present(ryx_t* ryx)
{
    const ryx_context_t* ctx = ryx_ctx(ryx);
    const ryx_framebuffer_t& fb = ctx->logical.fb;
    const ryx_sizes s = ryx_sizes_of(ryx);
    const ryx_view_t view = ryx_view_of(ryx, s);
    const uint32_t bar = ctx->logical.bar_colour;
    // The read framebuffer stays the picture: only the target changes.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, s.fb_width, s.fb_height);
    glClearColor(
        static_cast<float>(bar >> 24) / 255.0f, static_cast<float>((bar >> 16) & 0xFF) / 255.0f,
        static_cast<float>((bar >> 8) & 0xFF) / 255.0f, static_cast<float>(bar & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom, the view from the top.
    if (view.width > 0 && view.height > 0)
        glBlitFramebuffer(0, 0, fb.width, fb.height, view.x, s.fb_height - view.y - view.height,
                          view.x + view.width, s.fb_height - view.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// --- The cursor ---

bool ryx_window_to_logical(const ryx_t* ryx, double* x, double* y)
{
    if (!ryx_ctx(ryx)->logical.width)
        return false;
    const ryx_sizes s = ryx_sizes_of(ryx);
    const ryx_view_t view = ryx_view_of(ryx, s);
    if (view.width < 1 || s.window_width < 1 || s.window_height < 1)
        return true; // minimised: no picture to be over
    const double fx = *x * s.fb_width / s.window_width;
    const double fy = *y * s.fb_height / s.window_height;
    *x = (fx - view.x) / view.scale_x;
    *y = (fy - view.y) / view.scale_y;
    return true;
}

bool ryx_logical_to_window(const ryx_t* ryx, double* x, double* y)
{
    if (!ryx_ctx(ryx)->logical.width)
        return false;
    const ryx_sizes s = ryx_sizes_of(ryx);
    const ryx_view_t view = ryx_view_of(ryx, s);
    if (view.width < 1 || s.fb_width < 1 || s.fb_height < 1)
        return true;
    *x = (view.x + *x * view.scale_x) * s.window_width / s.fb_width;
    *y = (view.y + *y * view.scale_y) * s.window_height / s.fb_height;
    return true;
}

// --- Public functions ---

bool ryx_set_logical_size(ryx_t* ryx, uint32_t width, uint32_t height, ryx_scale_mode_t mode)
{
    // A C caller can pass any int as the mode.
    const bool known = static_cast<uint32_t>(mode) <= RYX_SCALE_STRETCH;
    const bool off = width == 0 && height == 0;
    // Unsigned wrap-around makes 0 fail the same test as 32768 and above.
    if (!known || (!off && (width - 1u > 32766u || height - 1u > 32766u)))
        return ryx_error(RYX_EDIM);
    ryx_context_t* ctx = ryx_ctx(ryx);
    ctx->logical.width = width;
    ctx->logical.height = height;
    ctx->logical.mode = mode;
    return true;
}

void ryx_set_bar_colour(ryx_t* ryx, uint32_t colour)
{
    ryx_ctx(ryx)->logical.bar_colour = colour;
}

void ryx_get_view(ryx_t* ryx, ryx_view_t* view)
{
    *view = ryx_view_of(ryx, ryx_sizes_of(ryx));
}

void ryx_get_content_scale(ryx_t* ryx, float* x, float* y)
{
    ryx_platform_content_scale(ryx, x, y);
}
