// ryx_test_window.cpp - the window fixture's one reach into the context: the switch that gives
// each image a texture of its own. Here rather than in ryx_test_window.h, so that a test using
// the fixture needs no internal header.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

void ryx_test_own_textures(ryx_t* ryx);

void ryx_test_own_textures(ryx_t* ryx)
{
    ryx_ctx(ryx)->test.atlas_off = true;
}
