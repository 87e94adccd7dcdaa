// ryx_platform_desktop.cpp - the library on a desktop (Linux, Windows, macOS), where GLFW gives
// everything it needs as it is. ryx_platform_web.cpp takes this file's place in a page.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstring>

// --- Starting ---

void ryx_platform_window_hints(void)
{
#ifdef __APPLE__
    // macOS makes a 3.x core context only when asked for a forward-compatible one; elsewhere
    // the hint would remove nothing the library uses, but it is left at GLFW's default. The one
    // system test of this file: a third platform file for one hint would hide it better than
    // it would explain it.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
#endif
}

GLFWmonitor* ryx_platform_initial_monitor(void)
{
    return ryx_settings[RYX_FULLSCREEN] ? glfwGetPrimaryMonitor() : nullptr;
}

bool ryx_platform_load_gl(void)
{
    // Each swap waits for one retrace: this is what paces the frame loop.
    glfwSwapInterval(1);
    return gladLoadGLLoader(reinterpret_cast<GLADloadproc>(glfwGetProcAddress)) != 0;
}

void ryx_platform_shader_source(GLuint shader, const char* source)
{
    const auto length = static_cast<GLint>(std::strlen(source));
    glShaderSource(shader, 1, &source, &length);
}

// --- Each frame ---

void ryx_platform_end_frame(void)
{
    // The swap has already waited for the retrace.
}

// --- Input and window ---

void ryx_platform_scroll_steps(double* xdelta, double* ydelta)
{
    (void)xdelta;
    (void)ydelta;
}

const char* ryx_platform_key_name(int key, int scancode)
{
    return glfwGetKeyName(key, scancode);
}

void ryx_platform_window_resized(ryx_t* ryx)
{
    // The framebuffer callback sets the viewport when the window's framebuffer changes.
    (void)ryx;
}

// --- Cursors ---
// GLFW owns every cursor and frees them all when it ends.

// GLFW gives no reason for a missing cursor; the nearest of our numbers is "out of memory".
static ryx_cursor_t* ryx_checked_cursor(GLFWcursor* cursor)
{
    if (!cursor)
        ryx_error(RYX_ENOMEM);
    return reinterpret_cast<ryx_cursor_t*>(cursor);
}

ryx_cursor_t* ryx_platform_std_cursor(cursor_shape_t shape)
{
    return ryx_checked_cursor(glfwCreateStandardCursor(shape));
}

ryx_cursor_t* ryx_platform_image_cursor(const ryx_texture_t* texture)
{
    // GLFW copies the pixels, so the texture may be deleted right after.
    const GLFWimage image = {static_cast<int>(texture->width), static_cast<int>(texture->height),
                             texture->pixels};
    return ryx_checked_cursor(glfwCreateCursor(&image, 0, 0));
}

void ryx_platform_set_cursor(ryx_t* ryx, ryx_cursor_t* cursor)
{
    glfwSetCursor(ryx_glfw_window(ryx), reinterpret_cast<GLFWcursor*>(cursor));
}

void ryx_platform_set_cursor_mode(ryx_t* ryx, cursor_mode_t mode)
{
    glfwSetInputMode(ryx_glfw_window(ryx), GLFW_CURSOR, mode);
}
