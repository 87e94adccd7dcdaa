// ryx_pipeline.cpp - the batch's GL objects: its two programs, the vertex layout, blending, the
// sixteen samplers, the projection each frame uploads, and the textures images and pages live in.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "platform/ryx_platform.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

unsigned int ryx_compile_shader(const char* source, unsigned int type)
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

// What ryx_frag_shader computes for unit 0, without the switch.
// clang-format off
static const char* const ryx_single_frag_shader =
    "#version 330 core\nin vec2 TexCoord;out vec4 FragColor;uniform sampler2D Texture0;"
    "void main(){    FragColor = texture(Texture0, TexCoord);}";
// clang-format on

// The batch's fast path beside `program`, sharing its vertex shader. Its sampler keeps the value
// every uniform has after linking, 0: unit 0, where it belongs. Nothing here is an error: if the
// driver refuses, every batch takes `program`, as it would anyway. A ryx_frag_shader re-pointed at
// another text gets no fast path, since nothing says that text samples unit 0 the same way.
static void ryx_link_single_program(ryx_context_t* ctx, GLuint vshader)
{
    if (ryx_frag_shader != ryx_builtin_frag_shader)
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
            ctx->batch.single_program = program;
            ctx->batch.single_projection = glGetUniformLocation(program, "ProjMatrix");
        } else {
            glDeleteProgram(program);
        }
    }
    glDeleteShader(fshader);
}

static const void* ryx_offset(uintptr_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// The programs first: a failure to build them leaves no other object behind, and names which.
static bool ryx_build_programs(ryx_context_t* ctx)
{
    const GLuint vshader = ryx_compile_shader(ryx_vert_shader, GL_VERTEX_SHADER);
    if (!vshader)
        return ryx_error(RYX_EVERTEX);
    const GLuint fshader = ryx_compile_shader(ryx_frag_shader, GL_FRAGMENT_SHADER);
    if (!fshader)
        return ryx_error(RYX_EFRAGMENT);
    ctx->batch.program = glCreateProgram();
    if (!ctx->batch.program)
        return ryx_error(RYX_ESHADERS);
    glAttachShader(ctx->batch.program, vshader);
    glAttachShader(ctx->batch.program, fshader);
    glLinkProgram(ctx->batch.program);

    GLint linked = GL_FALSE;
    glGetProgramiv(ctx->batch.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = {0};
        glGetProgramInfoLog(ctx->batch.program, sizeof(log), nullptr, log);
        std::fprintf(stderr, "%s", log);
        return ryx_error(RYX_ESHADERS);
    }
    ryx_link_single_program(ctx, vshader);
    // Still attached to the linked programs, which keep them alive as long as they need them.
    glDeleteShader(vshader);
    glDeleteShader(fshader);
    glUseProgram(ctx->batch.program);
    for (uint32_t& slot : ctx->batch.slot_textures)
        slot = 0;
    return true;
}

bool ryx_batch_create(ryx_context_t* ctx)
{
    if (!ryx_build_programs(ctx))
        return false;
    ctx->scene.depth_count = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenVertexArrays(1, &ctx->batch.vertex_array);
    glGenBuffers(1, &ctx->batch.vertex_buffer);
    glBindVertexArray(ctx->batch.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, ctx->batch.vertex_buffer);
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
        glUniform1i(glGetUniformLocation(ctx->batch.program, name), unit);
    }
    return true;
}

uint32_t ryx_new_texture(void)
{
    // Nearest and clamped: a pixel is a block, and the edge repeats rather than wraps.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// --- Projection ---

// Orthographic: left 0, right W, top 0, bottom H, near -D, far +D, where D is the number of
// depths handed out so far. Larger z lands nearer, so it wins the default GL_LESS depth test.
void ryx_update_matrix(const ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    const bool stretch = ryx_settings[RYX_STRETCH] != 0;
    int32_t width = stretch ? ctx->window.start_width : ryx->width;
    int32_t height = stretch ? ctx->window.start_height : ryx->height;
    ryx_logical_size_of(ryx, &width, &height);
    const auto depth = static_cast<float>(ctx->scene.depth_count);

    // clang-format off
    const float matrix[16] = {
        2.0f / static_cast<float>(width), 0, 0, 0,
        0, 2.0f / static_cast<float>(-height), 0, 0,
        0, 0, -1.0f / depth, 0,
        -1.0f, 1.0f, -0.0f, 1.0f,
    };
    // clang-format on
    glUniformMatrix4fv(glGetUniformLocation(ctx->batch.program, "ProjMatrix"), 1, GL_FALSE, matrix);
    // The one-sampler program gets it at its next draw, and only when it changed: most frames
    // repeat the last matrix.
    if (std::memcmp(ctx->batch.projection, matrix, sizeof(matrix)) != 0) {
        std::memcpy(ctx->batch.projection, matrix, sizeof(matrix));
        ctx->batch.single_stale = true;
    }
}
