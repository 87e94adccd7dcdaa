// ryx_init.cpp - opening the window: GLFW, the GL 3.3 core context, the two shaders, the batch's
// vertex layout and the sixteen samplers; and the window settings asked for before it.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

static void framebuffer_callback(GLFWwindow* window, int width, int height)
{
    (void)window;
    // Windows reports a new size from inside ryx_set_window_size, which a hook may call halfway
    // through a frame drawn offscreen (a logical size): that framebuffer keeps its viewport, and
    // the copy to the window at the end of the frame sets the window's.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    if (target == 0)
        glViewport(0, 0, width, height);
}

static GLuint ryx_compile_shader(const char* source, GLenum type)
{
    char log[512] = {0};
    if (!source)
        return 0;
    const GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    ryx_platform_shader_source(shader, source);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    std::fprintf(stderr, "%s", log);
    glDeleteShader(shader);
    return 0;
}

// What frag_shader computes for unit 0, without the switch.
// clang-format off
static const char* const ryx_single_frag_shader =
    "#version 330 core\nin vec2 TexCoord;out vec4 FragColor;uniform sampler2D Texture0;"
    "void main(){    FragColor = texture(Texture0, TexCoord);}";
// clang-format on

// The batch's fast path beside `program`, sharing its vertex shader. Its sampler keeps the value
// every uniform has after linking, 0: unit 0, where it belongs. Nothing here is an error: if the
// driver refuses, every batch takes `program`, as it would anyway. A frag_shader re-pointed at
// another text gets no fast path, since nothing says that text samples unit 0 the same way.
static void ryx_link_single_program(ryx_context_t* ctx, GLuint vshader)
{
    if (frag_shader != ryx_builtin_frag_shader)
        return;
    const GLuint fshader = glCreateShader(GL_FRAGMENT_SHADER);
    if (!fshader)
        return;
    ryx_platform_shader_source(fshader, ryx_single_frag_shader);
    glCompileShader(fshader);
    GLint ok = GL_FALSE;
    glGetShaderiv(fshader, GL_COMPILE_STATUS, &ok);
    const GLuint program = ok ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vshader);
        glAttachShader(program, fshader);
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok) {
            ctx->single_program = program;
            ctx->single_projection = glGetUniformLocation(program, "ProjMatrix");
        } else {
            glDeleteProgram(program);
        }
    }
    glDeleteShader(fshader);
}

static bool ryx_init_render(ryx_t* ryx)
{
    GLFWwindow* window = ryx_glfw_window(ryx);
    ryx_context_t* ctx = ryx_ctx(ryx);

    glfwMakeContextCurrent(window);
    glfwSetFramebufferSizeCallback(window, framebuffer_callback);
    glfwSetWindowUserPointer(window, ryx);
    ryx_watch_window_size(ryx);
    if (!ryx_platform_load_gl())
        return ryx_error(RYX_EGLAD);

    const GLuint vshader = ryx_compile_shader(vert_shader, GL_VERTEX_SHADER);
    if (!vshader)
        return ryx_error(RYX_EVERTEX);
    const GLuint fshader = ryx_compile_shader(frag_shader, GL_FRAGMENT_SHADER);
    if (!fshader)
        return ryx_error(RYX_EFRAGMENT);
    ctx->program = glCreateProgram();
    if (!ctx->program)
        return ryx_error(RYX_ESHADERS);
    glAttachShader(ctx->program, vshader);
    glAttachShader(ctx->program, fshader);
    glLinkProgram(ctx->program);

    GLint linked = GL_FALSE;
    glGetProgramiv(ctx->program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = {0};
        glGetProgramInfoLog(ctx->program, sizeof(log), nullptr, log);
        std::fprintf(stderr, "%s", log);
        return ryx_error(RYX_ESHADERS);
    }
    ryx_link_single_program(ctx, vshader);
    // Still attached to the linked programs, which keep them alive as long as they need them.
    glDeleteShader(vshader);
    glDeleteShader(fshader);
    glUseProgram(ctx->program);
    for (uint32_t& slot : ctx->slot_textures)
        slot = 0;
    return true;
}

static const void* ryx_offset(uintptr_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

static void ryx_init_error_callback(int code, const char* description)
{
    std::snprintf(ryx_init_reason, sizeof(ryx_init_reason), "%s", description ? description : "");
    if (ryx_init_chained)
        ryx_init_chained(code, description);
}

// Installs the callback that keeps GLFW's reasons for the span of ryx_init, and gives the caller's
// back on every path out.
namespace
{
class ryx_init_listener
{
  public:
    ryx_init_listener()
    {
        ryx_init_reason[0] = '\0';
        ryx_init_chained = glfwSetErrorCallback(ryx_init_error_callback);
    }
    ~ryx_init_listener()
    {
        glfwSetErrorCallback(ryx_init_chained);
        ryx_init_chained = nullptr;
    }
    ryx_init_listener(const ryx_init_listener&) = delete;
    ryx_init_listener& operator=(const ryx_init_listener&) = delete;
};
} // namespace

const char* ryx_init_error(void)
{
    return ryx_init_reason;
}

ryx_t* ryx_init(int32_t width, int32_t height, const char* title, bool resize)
{
    const ryx_init_listener listener;
    if (!glfwInit()) {
        ryx_error(RYX_EGLFW);
        return nullptr;
    }
    ryx_owned_t<ryx_t> ryx(ryx_calloc<ryx_t>(1));
    if (!ryx) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    ryx->context = ryx_calloc<ryx_context_t>(1);
    if (!ryx->context) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    ryx_context_t* ctx = ryx_ctx(ryx.get());
    ctx->start_width = width;
    ctx->start_height = height;
    ctx->bar_colour = 0x000000FF;
    ctx->swap_interval = 1; // what ryx_platform_load_gl asks for
    ryx->width = width;
    ryx->height = height;

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_MAXIMIZED, ryx_settings[RYX_MAXIMIZED]);
    glfwWindowHint(GLFW_DECORATED, ryx_settings[RYX_DECORATED]);
    glfwWindowHint(GLFW_VISIBLE, ryx_settings[RYX_HEADLESS] ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, resize ? GLFW_TRUE : GLFW_FALSE);
    // No depth or stencil buffer: a framebuffer with none lets llvmpipe draw each quad as one
    // rectangle. Scenes that need the depth test draw offscreen (ryx_scene.cpp).
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    ryx_platform_window_hints();
    GLFWmonitor* monitor = ryx_platform_initial_monitor();

    // GLFW 3.3 asserts on a size below 1 and aborts the whole process: refuse it here instead.
    if (width >= 1 && height >= 1)
        ryx->window = glfwCreateWindow(width, height, title, monitor, nullptr);
    if (!ryx->window) {
        ryx_terminate(ryx.release());
        ryx_error(RYX_EWINDOW);
        return nullptr;
    }
    if (!ryx_init_render(ryx.get())) {
        ryx_terminate(ryx.release()); // keeps the number ryx_init_render set
        return nullptr;
    }

    ctx->depth_count = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenVertexArrays(1, &ctx->vertex_array);
    glGenBuffers(1, &ctx->vertex_buffer);
    glBindVertexArray(ctx->vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, ctx->vertex_buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ryx_vertex_t), ryx_offset(0));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ryx_vertex_t), ryx_offset(12));
    glEnableVertexAttribArray(1);
    glVertexAttribIPointer(2, 1, GL_BYTE, sizeof(ryx_vertex_t), ryx_offset(20));
    glEnableVertexAttribArray(2);

    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    char name[] = "Texture00";
    for (int unit = 0; unit < RYX_TEXTURE_SLOTS; unit++) {
        std::snprintf(name, sizeof(name), "Texture%d", unit);
        glUniform1i(glGetUniformLocation(ctx->program, name), unit);
    }
    // Last: a run the environment asks for (RYXQ7_REPLAY and the rest) starts with the handle.
    ryx_run_environment(ryx.get());
    return ryx.release();
}

void ryx_set_setting(ryx_settings_t setting, int32_t value)
{
    // A C caller can pass any int; the table has six entries.
    if (static_cast<uint32_t>(setting) > RYX_SCALE_TO_MONITOR)
        return;
    ryx_settings[setting] = value;
}
