// ryx_batch_colour.cpp - tint and flash per instance: a second stream of eight bytes per vertex,
// and the two programs that read it beside the batch's own (one sampler, sixteen). A batch with
// no coloured quad never comes here, so it draws with the same calls and pixels as before.
#include "RYXQ7/RYXQ7.h"
#include "platform/ryx_platform.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <glad/glad.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

struct ryx_colour_batch {
    GLuint vertex_array; // the batch's layout, plus the colours at locations 3 and 4
    GLuint buffer;       // the colour stream
    GLuint program;      // sixteen samplers
    GLuint single;       // unit 0 alone
    GLint program_projection;
    GLint single_projection;
    // The matrix each program last got: a frame that keeps it makes no upload.
    float program_matrix[16];
    float single_matrix[16];
    // Vertices, from the start of the batch, whose colours are written; 0 while the batch holds
    // no coloured quad.
    int32_t count;
    uint8_t stream[RYX_BATCH_SIZE * 8];
};

// The neutral colour: a white tint at full opacity and no flash.
static const uint8_t ryx_no_colour[8] = {255, 255, 255, 255, 0, 0, 0, 0};

// The rounding the header states, in integers so that every driver gets the same bytes: the
// texel back to its byte, times the tint rounded to nearest, then the flash mixed in with the
// amount, rounded to nearest again. (n + 127) / 255 is n / 255 rounded to nearest, and no n here
// lies halfway. Quads with neither keep the texel as sampled, as the plain programs draw it.
// clang-format off
#define RYX_COLOUR_HEAD                                                                            \
    "#version 330 core\n"                                                                          \
    "in vec2 TexCoord; flat in int TexIndex; flat in uvec4 Tint; flat in uvec4 Flash;\n"           \
    "out vec4 FragColor;\n"                                                                        \
    "vec4 ryx_colour(vec4 c) {\n"                                                                  \
    "    if (Tint == uvec4(255u) && Flash.a == 0u) return c;\n"                                    \
    "    uvec4 k = uvec4(c * 255.0 + 0.5);\n"                                                      \
    "    uvec4 m = (k * Tint + 127u) / 255u;\n"                                                    \
    "    uvec3 o = (m.rgb * (255u - Flash.a) + Flash.rgb * Flash.a + 127u) / 255u;\n"              \
    "    return vec4(vec3(o), float(m.a)) / 255.0;\n"                                              \
    "}\n"
#define RYX_SAMPLER(n) "uniform sampler2D Texture" #n ";\n"
#define RYX_CASE(n) "    case " #n ": c = texture(Texture" #n ", TexCoord); break;\n"

static const char ryx_colour_vert_shader[] =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPos; layout(location = 1) in vec2 aTexCoord;\n"
    "layout(location = 2) in int aTexIndex; layout(location = 3) in uvec4 aTint;\n"
    "layout(location = 4) in uvec4 aFlash;\n"
    "out vec2 TexCoord; flat out int TexIndex; flat out uvec4 Tint; flat out uvec4 Flash;\n"
    "uniform mat4 ProjMatrix;\n"
    "void main() {\n"
    "    gl_Position = ProjMatrix * vec4(aPos, 1.0);\n"
    "    TexCoord = aTexCoord; TexIndex = aTexIndex; Tint = aTint; Flash = aFlash;\n"
    "}\n";

static const char ryx_colour_single_shader[] =
    RYX_COLOUR_HEAD
    RYX_SAMPLER(0)
    "void main() { FragColor = ryx_colour(texture(Texture0, TexCoord)); }\n";

// The sixteen-way program's switch, as the plain one's: opaque red for an index out of range.
static const char ryx_colour_frag_shader[] =
    RYX_COLOUR_HEAD
    RYX_SAMPLER(0) RYX_SAMPLER(1) RYX_SAMPLER(2) RYX_SAMPLER(3)
    RYX_SAMPLER(4) RYX_SAMPLER(5) RYX_SAMPLER(6) RYX_SAMPLER(7)
    RYX_SAMPLER(8) RYX_SAMPLER(9) RYX_SAMPLER(10) RYX_SAMPLER(11)
    RYX_SAMPLER(12) RYX_SAMPLER(13) RYX_SAMPLER(14) RYX_SAMPLER(15)
    "void main() {\n"
    "    vec4 c = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "    switch (TexIndex) {\n"
    RYX_CASE(0) RYX_CASE(1) RYX_CASE(2) RYX_CASE(3)
    RYX_CASE(4) RYX_CASE(5) RYX_CASE(6) RYX_CASE(7)
    RYX_CASE(8) RYX_CASE(9) RYX_CASE(10) RYX_CASE(11)
    RYX_CASE(12) RYX_CASE(13) RYX_CASE(14) RYX_CASE(15)
    "    default: break;\n"
    "    }\n"
    "    FragColor = ryx_colour(c);\n"
    "}\n";
// clang-format on

static GLuint ryx_colour_program(GLuint vshader, const char* source)
{
    const GLuint fshader = ryx_compile_shader(source, GL_FRAGMENT_SHADER);
    GLuint program = fshader ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vshader);
        glAttachShader(program, fshader);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (fshader)
        glDeleteShader(fshader);
    return program;
}

static const void* ryx_at(uintptr_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// The batch's vertex layout, as in vertex_array, and the colour stream.
static void ryx_colour_layout(const ryx_context_t* ctx, ryx_colour_batch* cb)
{
    glGenVertexArrays(1, &cb->vertex_array);
    glGenBuffers(1, &cb->buffer);
    glBindVertexArray(cb->vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, ctx->batch.vertex_buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ryx_vertex_t), ryx_at(0));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ryx_vertex_t), ryx_at(12));
    glEnableVertexAttribArray(1);
    glVertexAttribIPointer(2, 1, GL_BYTE, sizeof(ryx_vertex_t), ryx_at(20));
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, cb->buffer);
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, 8, ryx_at(0));
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, 8, ryx_at(4));
    glEnableVertexAttribArray(4);
    glBindVertexArray(ctx->batch.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, ctx->batch.vertex_buffer);
}

bool ryx_colour_ready(ryx_context_t* ctx)
{
    if (ctx->batch.colours)
        return true;
    ryx_owned_t<ryx_colour_batch> cb(ryx_calloc<ryx_colour_batch>(1));
    if (!cb)
        return ryx_error(RYX_ENOMEM);
    const GLuint vshader = ryx_compile_shader(ryx_colour_vert_shader, GL_VERTEX_SHADER);
    if (!vshader)
        return ryx_error(RYX_ESHADERS);
    cb->program = ryx_colour_program(vshader, ryx_colour_frag_shader);
    cb->single = ryx_colour_program(vshader, ryx_colour_single_shader);
    glDeleteShader(vshader);
    if (!cb->program || !cb->single) {
        glDeleteProgram(cb->program);
        glDeleteProgram(cb->single);
        return ryx_error(RYX_ESHADERS);
    }
    cb->program_projection = glGetUniformLocation(cb->program, "ProjMatrix");
    cb->single_projection = glGetUniformLocation(cb->single, "ProjMatrix");
    // Set apart from any matrix a frame makes, so that the first draw uploads.
    cb->program_matrix[0] = cb->single_matrix[0] = -1.0f;
    // The single program's sampler keeps 0, unit 0, from linking.
    glUseProgram(cb->program);
    char name[] = "Texture00";
    for (int unit = 0; unit < RYX_TEXTURE_SLOTS; unit++) {
        std::snprintf(name, sizeof(name), "Texture%d", unit);
        glUniform1i(glGetUniformLocation(cb->program, name), unit);
    }
    glUseProgram(ctx->batch.program);
    ryx_colour_layout(ctx, cb.get());
    ctx->batch.colours = cb.release();
    return true;
}

// Writes colour for the vertices from cb->count up to end.
static void ryx_colour_fill(ryx_colour_batch* cb, int32_t end, const uint8_t* colour)
{
    for (; cb->count < end; cb->count++)
        std::memcpy(cb->stream + static_cast<size_t>(cb->count) * 8, colour, 8);
}

void ryx_colour_quad(ryx_context_t* ctx, const uint8_t* colour)
{
    ryx_colour_fill(ctx->batch.colours, ctx->batch.vertex_count, ryx_no_colour);
    ryx_colour_fill(ctx->batch.colours, ctx->batch.vertex_count + 6, colour);
}

static void ryx_colour_use(GLuint program, GLint location, float* sent, const float* matrix)
{
    glUseProgram(program);
    if (std::memcmp(sent, matrix, sizeof(float) * 16) != 0) {
        std::memcpy(sent, matrix, sizeof(float) * 16);
        glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
    }
}

bool ryx_colour_flush(ryx_context_t* ctx)
{
    ryx_colour_batch* cb = ctx->batch.colours;
    if (!cb || cb->count == 0)
        return false;
    ryx_colour_fill(cb, ctx->batch.vertex_count, ryx_no_colour);
    glBindBuffer(GL_ARRAY_BUFFER, cb->buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ctx->batch.vertex_count) * 8, cb->stream,
                 GL_STREAM_DRAW);
    glBindVertexArray(cb->vertex_array);
    // The paths of the plain batch: all on unit 0 or few runs on the one-sampler program, run by
    // run with each run's texture put on unit 0; more runs on the sixteen-way one.
    const bool single = ctx->batch.unit0_count == ctx->batch.vertex_count;
    if (single || ctx->batch.run_count <= RYX_RUNS) {
        ryx_colour_use(cb->single, cb->single_projection, cb->single_matrix, ctx->batch.projection);
        if (single) {
            glDrawArrays(GL_TRIANGLES, 0, ctx->batch.vertex_count);
        } else {
            glActiveTexture(GL_TEXTURE0);
            for (int32_t run = 0; run < ctx->batch.run_count; run++) {
                const int32_t start = ctx->batch.run_start[run];
                const int32_t end = run + 1 < ctx->batch.run_count ? ctx->batch.run_start[run + 1]
                                                                   : ctx->batch.vertex_count;
                glBindTexture(GL_TEXTURE_2D, ctx->batch.slot_textures[ctx->batch.run_slot[run]]);
                glDrawArrays(GL_TRIANGLES, start, end - start);
            }
        }
    } else {
        ryx_colour_use(cb->program, cb->program_projection, cb->program_matrix,
                       ctx->batch.projection);
        glDrawArrays(GL_TRIANGLES, 0, ctx->batch.vertex_count);
    }
    glBindVertexArray(ctx->batch.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, ctx->batch.vertex_buffer);
    glUseProgram(ctx->batch.program);
    cb->count = 0;
    return true;
}

void ryx_colour_free(ryx_context_t* ctx)
{
    std::free(ctx->batch.colours);
    ctx->batch.colours = nullptr;
}
