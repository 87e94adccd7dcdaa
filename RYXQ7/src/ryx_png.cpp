// ryx_png.cpp - PNG files decoded by LodePNG into caller-owned RGBA textures.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <lodepng.h>

#include <cstdio>

ryx_texture_t* ryx_load_png(const char* path)
{
    ryx_owned_t<ryx_texture_t> texture(
        static_cast<ryx_texture_t*>(std::malloc(sizeof(ryx_texture_t))));
    if (!texture) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    texture->bytes_per_pixel = 4;
    // No extension test and no open of our own: a missing file is one more decoding error, and
    // LodePNG's text says which.
    const unsigned code =
        lodepng_decode32_file(&texture->pixels, &texture->width, &texture->height, path);
    if (code != 0) {
        std::fprintf(stderr, "RYXQ7: LodePNG: %s\n", lodepng_error_text(code));
        ryx_error(RYX_EBADPNG);
        return nullptr;
    }
    return texture.release();
}
