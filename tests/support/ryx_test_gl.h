// ryx_test_gl.h - records the GL calls the library makes. Every GL call goes through one of the
// loader's glad_glXxx pointers, so a test puts a recording function in its place for a scope:
//
//     static int draws = 0;
//     ryx_test_swap<PFNGLDRAWARRAYSPROC> draw(glad_glDrawArrays, [](GLenum, GLint, GLsizei) {
//         draws++;
//     });
//
// A recorder that must still make the call saves original() in a static first.
#ifndef RYX_TEST_GL_H
#define RYX_TEST_GL_H

#include <glad/glad.h>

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

#endif // RYX_TEST_GL_H
