// frames_raw.cpp - the scenes of frames.cpp written by hand with GLFW and GL 3.3 core, in two
// builds. Both keep one persistent texture per image (the images of W3 and W4 as the layers of
// one array texture, W5's sheet as one 2D texture whose cells the quads pick), rebuild the
// vertices and send them in one glBufferData, and draw once per frame, with the library's
// blending (none for the opaque canvas of W1 and W1s), projection and swap interval.
//
// frames_raw does the library's work the plainest fast way: the same depth buffer, clear and
// depth test, and every image on screen sent again with glTexSubImage every frame.
// frames_floor (RYX_FRAMES_FLOOR) does only what the picture needs: a colour clear, no depth
// buffer at all, painter's order, and an image sent only in the frames the CPU rewrote it.
#include "frames_common.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <vector>

#ifndef RYX_FRAMES_FLOOR
#define RYX_FRAMES_FLOOR 0
#endif

namespace
{

constexpr bool floor_program = RYX_FRAMES_FLOOR != 0;
constexpr const char* program_name = floor_program ? "floor" : "raw";

// clang-format off
const char* const vertex_text =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;"
    "layout(location = 1) in vec3 aTexCoord;"
    "out vec3 TexCoord;"
    "uniform mat4 ProjMatrix;"
    "void main() { gl_Position = ProjMatrix * vec4(aPos, 1.0); TexCoord = aTexCoord; }";
const char* const fragment_2d_text =
    "#version 330 core\n"
    "in vec3 TexCoord; out vec4 FragColor; uniform sampler2D Image;"
    "void main() { FragColor = texture(Image, TexCoord.xy); }";
const char* const fragment_array_text =
    "#version 330 core\n"
    "in vec3 TexCoord; out vec4 FragColor; uniform sampler2DArray Images;"
    "void main() { FragColor = texture(Images, TexCoord); }";
// clang-format on

struct vertex {
    float x, y, z, u, v, layer;
};

GLuint compile(GLenum type, const char* text)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {0};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "frames_raw: %s\n", log);
    }
    return shader;
}

GLuint link(const char* fragment_text)
{
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_text);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_text);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

void texture_parameters(GLenum target)
{
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The part of the texture from (u0, v0) to (u1, v1): all of it unless a sheet's cell is named.
struct area {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

void quad(vertex* v, float left, float top, float w, float h, float z, float layer, area t = {})
{
    const float right = left + w;
    const float bottom = top + h;
    v[0] = vertex{left, top, z, t.u0, t.v0, layer};
    v[1] = vertex{right, bottom, z, t.u1, t.v1, layer};
    v[2] = vertex{right, top, z, t.u1, t.v0, layer};
    v[3] = vertex{left, top, z, t.u0, t.v0, layer};
    v[4] = vertex{left, bottom, z, t.u0, t.v1, layer};
    v[5] = vertex{right, bottom, z, t.u1, t.v1, layer};
}

// The library's projection for D depths: y down, larger z in front.
void set_projection(GLuint program, float depth)
{
    // clang-format off
    const float matrix[16] = {
        2.0f / static_cast<float>(frames::window_width), 0, 0, 0,
        0, 2.0f / static_cast<float>(-frames::window_height), 0, 0,
        0, 0, -1.0f / depth, 0,
        -1.0f, 1.0f, -0.0f, 1.0f,
    };
    // clang-format on
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "ProjMatrix"), 1, GL_FALSE, matrix);
}

GLuint new_texture(GLenum target)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    texture_parameters(target);
    return texture;
}

// One vertex array and buffer for every frame's quads (position, then texture coordinate and
// layer), blending as the library sets it, and depth only where the raw program keeps the
// library's depth buffer.
void set_up_vertices()
{
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vertex), nullptr);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(vertex),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(1);
    glEnable(GL_BLEND);
    if (!floor_program)
        glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// W6 and W1s: scenes of two textures in painter's order, so two draw calls. W6: the map's tiles
// and the sprites as the 64 x 64 layers of one array texture (a sprite in the top-left 48 x 48 of
// its layer), then the HUD from a 2D texture. W1s: the full-window image, then the sprite, each a
// 2D texture. Raw sends every image again each frame; the floor only the ones rewritten (W6's HUD,
// W1's canvas).
int run_two_textures(GLFWwindow* window, const frames::workload& load, const frames::options& opt)
{
    const bool game = load.what == frames::kind::game;
    const GLuint flat = link(fragment_2d_text);
    const GLuint layered = game ? link(fragment_array_text) : flat;
    const auto depth = static_cast<float>(load.instances);
    set_projection(layered, depth);
    set_projection(flat, depth);

    set_up_vertices();

    const int side = frames::tile_side;
    const int layers = frames::map_tiles + frames::game_sprite_images;
    const size_t layer_bytes = size_t{4} * side * side;
    const int first_w = game ? side : frames::window_width;
    const int first_h = game ? side : frames::window_height;
    const int second_w = game ? frames::hud_width : frames::small_sprite_side;
    const int second_h = game ? frames::hud_height : frames::small_sprite_side;
    std::vector<uint8_t> first(game ? layer_bytes * layers : size_t{4} * first_w * first_h, 0);
    std::vector<uint8_t> second(size_t{4} * second_w * second_h, 0);
    if (game) {
        for (int n = 0; n < frames::map_tiles; n++)
            frames::tile(n, 0, first.data() + layer_bytes * n);
        for (int n = 0; n < frames::game_sprite_images; n++)
            frames::game_sprite(n, first.data() + layer_bytes * (frames::map_tiles + n), side);
    } else {
        frames::small_sprite(second.data());
    }
    const GLuint first_texture = new_texture(game ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D);
    if (game)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, side, side, layers, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, first.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, first_w, first_h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    const GLuint second_texture = new_texture(GL_TEXTURE_2D);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, second_w, second_h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 second.data());

    const int first_quads =
        game ? frames::map_columns * frames::map_rows + frames::game_sprites : 1;
    std::vector<vertex> vertices(size_t{6} * static_cast<size_t>(first_quads + 1));
    const float sprite_uv = static_cast<float>(frames::game_sprite_side) / side;

    frames::timer clock;
    clock.frames = opt.frames;
    for (bool last = false; !last;) {
        last = clock.tick();
        const auto frame = static_cast<uint32_t>(clock.frame);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(floor_program ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (game) {
            frames::hud(second.data(), frame);
            glBindTexture(GL_TEXTURE_2D_ARRAY, first_texture);
            if (!floor_program)
                glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, side, side, layers, GL_RGBA,
                                GL_UNSIGNED_BYTE, first.data());
            int q = 0;
            for (int cell = 0; cell < frames::map_columns * frames::map_rows; cell++, q++)
                quad(&vertices[6 * static_cast<size_t>(q)],
                     static_cast<float>(cell % frames::map_columns * side),
                     static_cast<float>(cell / frames::map_columns * side),
                     static_cast<float>(side), static_cast<float>(side), static_cast<float>(q),
                     static_cast<float>(frames::map_tile(cell)));
            for (int i = 0; i < frames::game_sprites; i++, q++) {
                const frames::point at = frames::game_sprite_at(i, frame);
                quad(&vertices[6 * static_cast<size_t>(q)], static_cast<float>(at.x),
                     static_cast<float>(at.y), static_cast<float>(frames::game_sprite_side),
                     static_cast<float>(frames::game_sprite_side), static_cast<float>(q),
                     static_cast<float>(frames::map_tiles + i % frames::game_sprite_images),
                     area{0, 0, sprite_uv, sprite_uv});
            }
            quad(&vertices[6 * static_cast<size_t>(q)], 0,
                 static_cast<float>(frames::window_height - frames::hud_height),
                 static_cast<float>(second_w), static_cast<float>(second_h), static_cast<float>(q),
                 0);
        } else {
            frames::full_window(first.data(), frame);
            glBindTexture(GL_TEXTURE_2D, first_texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, first_w, first_h, GL_RGBA, GL_UNSIGNED_BYTE,
                            first.data());
            quad(vertices.data(), 0, 0, static_cast<float>(first_w), static_cast<float>(first_h), 0,
                 0);
            quad(&vertices[6], 100, 100, static_cast<float>(second_w), static_cast<float>(second_h),
                 1, 0);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(vertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glUseProgram(layered);
        // W1s's canvas is opaque: drawn without blending, as the library draws it.
        if (!game)
            glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, 0, 6 * first_quads);
        if (!game)
            glEnable(GL_BLEND);
        glUseProgram(flat);
        glBindTexture(GL_TEXTURE_2D, second_texture);
        if (game || !floor_program)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, second_w, second_h, GL_RGBA, GL_UNSIGNED_BYTE,
                            second.data());
        glDrawArrays(GL_TRIANGLES, 6 * first_quads, 6);
        glfwSwapBuffers(window);
        glfwPollEvents();
        clock.frame++;
    }
    clock.report(load.name, program_name);
    if (opt.crc) {
        std::vector<uint8_t> shot(size_t{4} * frames::window_width * frames::window_height);
        glReadPixels(0, 0, frames::window_width, frames::window_height, GL_RGBA, GL_UNSIGNED_BYTE,
                     shot.data());
        std::printf("%s %s crc=%08x\n", load.name, program_name,
                    frames::crc32(shot.data(), shot.size()));
    }
    glfwTerminate();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    frames::options opt;
    if (!frames::parse(argc, argv, &opt))
        return frames::usage(argv[0]);
    const frames::workload& load = *opt.load;

    if (!glfwInit())
        return 1;
    // The library's window: 3.3 core, not resizable, 24 depth bits (none for the floor) and no
    // stencil.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, floor_program ? 0 : 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    GLFWwindow* window = glfwCreateWindow(frames::window_width, frames::window_height, program_name,
                                          nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    if (!gladLoadGLLoader(reinterpret_cast<GLADloadproc>(glfwGetProcAddress))) {
        glfwTerminate();
        return 1;
    }

    if (load.what == frames::kind::game || load.what == frames::kind::background_sprite)
        return run_two_textures(window, load, opt);

    const bool layered = load.what == frames::kind::many_images || load.what == frames::kind::tiles;
    const GLuint program = link(layered ? fragment_array_text : fragment_2d_text);
    glUseProgram(program);

    set_up_vertices();
    // W1's canvas is opaque: no blending, as in the library.
    if (load.what == frames::kind::full_window)
        glDisable(GL_BLEND);

    // The images, in CPU memory as the library keeps them, and their textures.
    const bool tiles = load.what == frames::kind::tiles;
    const bool sheet = load.what == frames::kind::sheet;
    const int side = load.what == frames::kind::full_window ? 0
                     : tiles                                ? frames::tile_side
                     : sheet                                ? frames::sheet_side
                                                            : frames::sprite_side;
    const int layers = tiles ? frames::tile_images : layered ? frames::sprite_images : 1;
    const size_t layer_bytes = size_t{4} * side * side;
    std::vector<uint8_t> pixels;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (load.what == frames::kind::full_window) {
        pixels.resize(size_t{4} * frames::window_width * frames::window_height);
        glBindTexture(GL_TEXTURE_2D, texture);
        texture_parameters(GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frames::window_width, frames::window_height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else if (load.what != frames::kind::empty) {
        pixels.resize(layer_bytes * layers);
        for (int n = 0; n < layers; n++) {
            uint8_t* layer = pixels.data() + layer_bytes * n;
            if (tiles)
                frames::tile(n, 0, layer);
            else if (sheet)
                frames::sheet(layer);
            else
                frames::sprite(n, layer);
        }
        // Storage and the first contents at once; the frames send what they must.
        const GLenum target = layered ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
        glBindTexture(target, texture);
        texture_parameters(target);
        if (layered)
            glTexImage3D(target, 0, GL_RGBA, side, side, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels.data());
        else
            glTexImage2D(target, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels.data());
    }
    const auto send_layer = [&](int n) {
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, n, side, side, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels.data() + layer_bytes * n);
    };

    // The library's projection: y down, depth D = number of instances, larger z in front.
    const auto depth = static_cast<float>(load.instances);
    const int draw_width = frames::window_width / load.scale;
    const int draw_height = frames::window_height / load.scale;
    // clang-format off
    const float matrix[16] = {
        2.0f / static_cast<float>(draw_width), 0, 0, 0,
        0, 2.0f / static_cast<float>(-draw_height), 0, 0,
        0, 0, -1.0f / depth, 0,
        -1.0f, 1.0f, -0.0f, 1.0f,
    };
    // clang-format on
    glUniformMatrix4fv(glGetUniformLocation(program, "ProjMatrix"), 1, GL_FALSE, matrix);

    // W7: the scene goes into a framebuffer of the smaller size (with the depth buffer the
    // window would have had), then one nearest blit scales it to the window.
    GLuint framebuffer = 0;
    if (load.scale > 1) {
        GLuint buffers[2] = {0, 0};
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, draw_width, draw_height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffers[0]);
        if (!floor_program) {
            glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, draw_width, draw_height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      buffers[1]);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glfwTerminate();
            return 1;
        }
    }

    const std::vector<frames::point> at = frames::positions(load.instances, load.scale);
    std::vector<vertex> vertices(size_t{6} * static_cast<size_t>(load.instances));

    frames::timer clock;
    clock.frames = opt.frames;
    for (bool last = false; !last;) {
        last = clock.tick();
        if (framebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glViewport(0, 0, draw_width, draw_height);
        }
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(floor_program ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        switch (load.what) {
        case frames::kind::empty:
        case frames::kind::game: // drawn by run_two_textures
        case frames::kind::background_sprite:
            break;
        case frames::kind::full_window:
            frames::full_window(pixels.data(), static_cast<uint32_t>(clock.frame));
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frames::window_width, frames::window_height,
                            GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            quad(vertices.data(), 0, 0, frames::window_width, frames::window_height, 0, 0);
            break;
        case frames::kind::sprites:
        case frames::kind::many_images:
            // Unchanged images: the floor keeps what it sent at start.
            if (!floor_program && layered)
                glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, side, side, layers, GL_RGBA,
                                GL_UNSIGNED_BYTE, pixels.data());
            else if (!floor_program)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels.data());
            for (size_t i = 0; i < at.size(); i++)
                quad(&vertices[6 * i], static_cast<float>(at[i].x), static_cast<float>(at[i].y),
                     static_cast<float>(side), static_cast<float>(side), static_cast<float>(i),
                     static_cast<float>(static_cast<int>(i) % layers));
            break;
        case frames::kind::sheet:
            if (!floor_program)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels.data());
            for (size_t i = 0; i < at.size(); i++) {
                const frames::point cell =
                    frames::sheet_cell(static_cast<int>(i) % frames::sprite_images);
                const float cell_side = static_cast<float>(frames::sprite_side) / side;
                const area t{cell.x / static_cast<float>(side), cell.y / static_cast<float>(side),
                             cell.x / static_cast<float>(side) + cell_side,
                             cell.y / static_cast<float>(side) + cell_side};
                quad(&vertices[6 * i], static_cast<float>(at[i].x), static_cast<float>(at[i].y),
                     static_cast<float>(frames::sprite_side),
                     static_cast<float>(frames::sprite_side), static_cast<float>(i), 0, t);
            }
            break;
        case frames::kind::tiles:
            frames::tile(0, static_cast<uint32_t>(clock.frame), pixels.data());
            // The floor sends the one tile rewritten; raw, every tile on screen.
            for (int n = 0; n < (floor_program ? 1 : frames::tiles_drawn); n++)
                send_layer(frames::tile_of(n));
            for (int i = 0; i < load.instances; i++) {
                const frames::point at = frames::tile_position(i);
                quad(&vertices[6 * static_cast<size_t>(i)], static_cast<float>(at.x),
                     static_cast<float>(at.y), static_cast<float>(side), static_cast<float>(side),
                     static_cast<float>(i), static_cast<float>(frames::tile_of(i)));
            }
            break;
        }
        if (!vertices.empty()) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(vertex)),
                         vertices.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        }
        if (framebuffer) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glViewport(0, 0, frames::window_width, frames::window_height);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glBlitFramebuffer(0, 0, draw_width, draw_height, 0, 0, frames::window_width,
                              frames::window_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        }
        glfwSwapBuffers(window);
        glfwPollEvents();
        clock.frame++;
    }
    clock.report(load.name, program_name);
    if (opt.crc) {
        std::vector<uint8_t> shot(size_t{4} * frames::window_width * frames::window_height);
        glReadPixels(0, 0, frames::window_width, frames::window_height, GL_RGBA, GL_UNSIGNED_BYTE,
                     shot.data());
        std::printf("%s %s crc=%08x\n", load.name, program_name,
                    frames::crc32(shot.data(), shot.size()));
    }
    glfwTerminate();
    return 0;
}
