// ryx_test_frame.h - runs frames of ryx_loop and keeps the picture they drew, read back with
// glReadPixels from the back buffer before the swap: no X calls, so it works wherever GL does.
//
//     ryx_test_frame frame(ryx);   // after the test's own loop hooks are registered
//     frame.run();                 // one frame; run(3) for three
//     EXPECT_EQ(frame.rgb(10, 20), 0xFF0000u);
//     frame.programs();            // the program in use at each draw of the last frame
//
// It needs only the public header, glad and GLFW.
#ifndef RYX_TEST_FRAME_H
#define RYX_TEST_FRAME_H

#include "RYXQ7/RYXQ7.h"
#include "ryx_test_gl.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdint>
#include <vector>

class ryx_test_frame
{
  public:
    explicit ryx_test_frame(ryx_t* ryx) : ryx_(ryx) {}
    ryx_test_frame(const ryx_test_frame&) = delete;
    ryx_test_frame& operator=(const ryx_test_frame&) = delete;

    // Runs `frames` frames and keeps the last one's picture. The first call registers a loop hook
    // that closes the window on the last frame: hooks registered after that first call are
    // skipped in each run's last frame. The object must outlive every ryx_loop of the handle.
    void run(int frames = 1)
    {
        if (!hooked_) {
            ryx_loop_hook(ryx_, ryx_test_frame::count_down, this);
            hooked_ = true;
        }
        frames_left_ = frames;
        glfwSetWindowShouldClose(static_cast<GLFWwindow*>(ryx_->window), GLFW_FALSE);
        active() = this;
        ryx_test_swap<PFNGLDRAWARRAYSPROC> draw(glad_glDrawArrays, ryx_test_frame::draw_and_read);
        ryx_test_swap<PFNGLCLEARPROC> clear(glad_glClear, ryx_test_frame::clear_and_read);
        ryx_test_swap<PFNGLBLITFRAMEBUFFERPROC> blit(glad_glBlitFramebuffer,
                                                     ryx_test_frame::blit_and_read);
        real_draw() = draw.original();
        real_clear() = clear.original();
        real_blit() = blit.original();
        ryx_loop(ryx_);
        active() = nullptr;
    }

    // The pixel at window coordinates (x, y), y from the top, as 0xRRGGBBAA; 0 off the picture.
    uint32_t rgba(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0;
        const uint8_t* p = &pixels_[(static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4];
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    // The same as 0xRRGGBB: whether the window keeps alpha depends on the X visual.
    uint32_t rgb(int x, int y) const { return rgba(x, y) >> 8; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The whole picture as glReadPixels gives it: RGBA rows, bottom row first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // The program in use at each draw call of the last frame, in order.
    const std::vector<GLint>& programs() const { return programs_; }

  private:
    static void count_down(void* param)
    {
        auto* self = static_cast<ryx_test_frame*>(param);
        if (--self->frames_left_ <= 0)
            ryx_close_window(self->ryx_);
    }

    // The last draw of a frame leaves the finished picture (only the swap follows the final
    // flush); a frame without a draw is read right after its clear. With a logical size the
    // frame ends with the copy to the window instead, read right after it. What is read is the
    // framebuffer drawn into, the viewport's size of it.
    void read()
    {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width_ = viewport[2];
        height_ = viewport[3];
        pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
        GLint draw_binding = 0;
        GLint read_binding = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_binding);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_binding);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(draw_binding));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_binding));
    }
    static void APIENTRY draw_and_read(GLenum mode, GLint first, GLsizei count)
    {
        real_draw()(mode, first, count);
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        active()->programs_.push_back(program);
        active()->read();
    }
    static void APIENTRY clear_and_read(GLbitfield mask)
    {
        real_clear()(mask);
        active()->programs_.clear();
        active()->read();
    }
    static void APIENTRY blit_and_read(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0,
                                       GLint dy0, GLint dx1, GLint dy1, GLbitfield mask,
                                       GLenum filter)
    {
        real_blit()(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
        active()->read();
    }
    static PFNGLBLITFRAMEBUFFERPROC& real_blit()
    {
        static PFNGLBLITFRAMEBUFFERPROC fn = nullptr;
        return fn;
    }
    static ryx_test_frame*& active()
    {
        static ryx_test_frame* frame = nullptr;
        return frame;
    }
    static PFNGLDRAWARRAYSPROC& real_draw()
    {
        static PFNGLDRAWARRAYSPROC fn = nullptr;
        return fn;
    }
    static PFNGLCLEARPROC& real_clear()
    {
        static PFNGLCLEARPROC fn = nullptr;
        return fn;
    }

    ryx_t* ryx_;
    bool hooked_ = false;
    int frames_left_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<GLint> programs_;
};

// Every pixel of image set to colour (0xRRGGBBAA): the scenes the read-backs are compared with.
inline void ryx_test_fill(ryx_image_t* image, uint32_t colour)
{
    for (uint32_t y = 0; y < image->height; y++)
        for (uint32_t x = 0; x < image->width; x++)
            ryx_put_pixel(image, x, y, colour);
}

#endif // RYX_TEST_FRAME_H
