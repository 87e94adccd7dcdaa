// ryx_vert_shader.cpp - the vertex shader: window pixels through ProjMatrix, the texture
// coordinate and the texture unit index passed on.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

// Byte-exact: a test pins the length (294 characters). One line feed, after the version line.
// clang-format off
const char ryx_builtin_vert_shader[] =
    "#version 330 core\nlayout(location = 0) in vec3 aPos;"
    "layout(location = 1) in vec2 aTexCoord;layout(location = 2) in int aTexIndex;"
    "out vec2 TexCoord;flat out int TexIndex;uniform mat4 ProjMatrix;"
    "void main(){\tgl_Position = ProjMatrix * vec4(aPos, 1.0);"
    "\tTexCoord = aTexCoord;\tTexIndex = aTexIndex;"
    "}";
// clang-format on
