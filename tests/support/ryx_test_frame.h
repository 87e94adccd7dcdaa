// ryx_test_frame.h - runs frames of ryx_loop and keeps the picture they drew, read back from the
// back buffer before the swap; plus a guard that swaps one of the loader's GL pointers for a scope.
//
//     ryx_test_frame frame(ryx);   // after the test's own loop hooks are registered
//     frame.run();                 // one frame; run(3) for three
//     EXPECT_EQ(frame.rgb(10, 20), 0xFF0000u);
//
// Copy freely; it needs only the public header, glad and GLFW.
#ifndef RYX_TEST_FRAME_H
#define RYX_TEST_FRAME_H

#include "RYXQ7/RYXQ7.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdint>
#include <vector>

// Puts replacement in *slot until the end of the scope, whatever way the scope is left.
template <typename T> class ryx_test_swap
{
  public:
    ryx_test_swap(T& slot, T replacement) : slot_(slot), saved_(slot) { slot_ = replacement; }
    ~ryx_test_swap() { slot_ = saved_; }
    ryx_test_swap(const ryx_test_swap&) = delete;
    ryx_test_swap& operator=(const ryx_test_swap&) = delete;
    T original() const { return saved_; }

  private:
    T& slot_;
    T saved_;
};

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
        real_draw() = draw.original();
        real_clear() = clear.original();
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

  private:
    static void count_down(void* param)
    {
        auto* self = static_cast<ryx_test_frame*>(param);
        if (--self->frames_left_ <= 0)
            ryx_close_window(self->ryx_);
    }

    // The last draw of a frame leaves the finished picture (only the swap follows the final
    // flush); a frame without a draw is read right after its clear.
    void read()
    {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width_ = viewport[2];
        height_ = viewport[3];
        pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    static void APIENTRY draw_and_read(GLenum mode, GLint first, GLsizei count)
    {
        real_draw()(mode, first, count);
        active()->read();
    }
    static void APIENTRY clear_and_read(GLbitfield mask)
    {
        real_clear()(mask);
        active()->read();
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
};

#endif // RYX_TEST_FRAME_H
