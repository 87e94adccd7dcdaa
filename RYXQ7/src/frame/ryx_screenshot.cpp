// ryx_screenshot.cpp - pictures of the window. The window's own buffers cannot be read after the
// fact: after a swap the back buffer's contents are undefined, and some servers (Xvfb) give
// zeros for the front one. So the scene is drawn again, as the frame loop draws it, into an
// offscreen framebuffer of the window's pixel size, and that is read.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstring>

namespace
{

// The framebuffer, its two renderbuffers and the GL state they displace, given back on every
// path out.
class ryx_offscreen
{
  public:
    ryx_offscreen(GLsizei width, GLsizei height)
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_binding_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_binding_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour_);
        complete_ = ryx_framebuffer_make(&fb_, width, height);
        glViewport(0, 0, width, height);
    }
    ~ryx_offscreen()
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_binding_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_binding_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glClearColor(clear_colour_[0], clear_colour_[1], clear_colour_[2], clear_colour_[3]);
        ryx_framebuffer_delete(&fb_);
    }
    ryx_offscreen(const ryx_offscreen&) = delete;
    ryx_offscreen& operator=(const ryx_offscreen&) = delete;
    bool complete() const { return complete_; }

  private:
    ryx_framebuffer_t fb_ = {};
    GLint draw_binding_ = 0;
    GLint read_binding_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
    GLfloat clear_colour_[4] = {0, 0, 0, 0};
    bool complete_ = false;
};

// The projection the next frame would set, for the picture, and the frame's own given back after
// it: a screenshot taken from a loop hook leaves the rest of that frame as it was.
class ryx_picture_projection
{
  public:
    explicit ryx_picture_projection(const ryx_t* ryx) : ctx_(ryx_ctx(ryx))
    {
        std::memcpy(saved_, ctx_->batch.projection, sizeof(saved_));
        ryx_t now = *ryx;
        glfwGetWindowSize(ryx_glfw_window(ryx), &now.width, &now.height);
        // A minimised window keeps the last projection, as in the frame loop.
        if (now.width > 1 || now.height > 1)
            ryx_update_matrix(&now);
    }
    ~ryx_picture_projection()
    {
        glUniformMatrix4fv(glGetUniformLocation(ctx_->batch.program, "ProjMatrix"), 1, GL_FALSE,
                           saved_);
        std::memcpy(ctx_->batch.projection, saved_, sizeof(saved_));
        ctx_->batch.single_stale = true;
    }
    ryx_picture_projection(const ryx_picture_projection&) = delete;
    ryx_picture_projection& operator=(const ryx_picture_projection&) = delete;

  private:
    ryx_context_t* ctx_;
    float saved_[16];
};

// Checked before anything is drawn, so that a failed picture is reported as one, not handed out
// showing the clear colour alone.
} // namespace

ryx_texture_t* ryx_screenshot(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(ryx_glfw_window(ryx), &width, &height);
    // The logical picture is what the program drew: the bars and the scaling are the window's.
    // The window's own picture follows from it, the view and the bar colour, so no second call.
    if (width >= 1 && height >= 1)
        ryx_logical_size_of(ryx, &width, &height);
    if (width < 1 || height < 1) {
        ryx_error(RYX_EDIM);
        return nullptr;
    }
    if (!ryx_image_list_intact(ctx))
        return nullptr;
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    ryx_owned_t<ryx_texture_t> texture(ryx_calloc<ryx_texture_t>(1));
    ryx_owned_t<uint8_t> pixels(static_cast<uint8_t*>(std::malloc(row_bytes * height)));
    if (!texture || !pixels) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    {
        ryx_offscreen offscreen(width, height);
        if (!offscreen.complete()) {
            ryx_error(RYX_ENOMEM);
            return nullptr;
        }
        ryx_picture_projection projection(ryx);
        // The frame loop's clear colour: the picture starts as a frame does.
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ryx_draw_scene(ctx);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    }
    // GL's rows run bottom to top, a texture's top to bottom: swap them in place.
    uint8_t* data = pixels.get();
    for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; top++, bottom--) {
        uint8_t* a = data + top * row_bytes;
        uint8_t* b = data + bottom * row_bytes;
        for (size_t i = 0; i < row_bytes; i++) {
            const uint8_t keep = a[i];
            a[i] = b[i];
            b[i] = keep;
        }
    }
    // Blending also blends the buffer's alpha, which a window shows nowhere: the window is
    // opaque, and so is its picture.
    for (size_t i = 3; i < row_bytes * height; i += 4)
        data[i] = 255;
    texture->width = static_cast<uint32_t>(width);
    texture->height = static_cast<uint32_t>(height);
    texture->bytes_per_pixel = 4;
    texture->pixels = pixels.release();
    return texture.release();
}
