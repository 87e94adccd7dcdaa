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

// Encoded in memory first, so that nothing is created for a texture the encoder refuses, and the
// file is written through ryx_fopen, which takes UTF-8 names on every system.
bool ryx_save_png(const ryx_texture_t* texture, const char* path)
{
    if (texture->width == 0 || texture->height == 0 || texture->bytes_per_pixel != 4)
        return ryx_error(RYX_EDIM);
    unsigned char* encoded = nullptr;
    size_t size = 0;
    const unsigned code =
        lodepng_encode32(&encoded, &size, texture->pixels, texture->width, texture->height);
    ryx_owned_t<unsigned char> png(encoded);
    // With four bytes a pixel and both sides above 0, the encoder fails only for memory.
    if (code != 0)
        return ryx_error(RYX_ENOMEM);
    FILE* file = ryx_fopen(path, "wb");
    if (!file)
        return ryx_error(RYX_EOPEN);
    const bool written = std::fwrite(png.get(), 1, size, file) == size;
    // fclose flushes the stream's last block: its failure is a failed write too. What was
    // written stays: the path may name a device or a pipe, which is not ours to remove.
    if (std::fclose(file) != 0 || !written)
        return ryx_error(RYX_EOPEN);
    return true;
}
