// ryx_png.cpp - PNG files decoded by LodePNG into caller-owned RGBA textures.
//
// The file is opened and read here, then decoded from memory: that is how a UTF-8 name reaches
// the file on every system (ryx_fopen), and it lets the header be judged before anything is
// inflated. The decoder reserves the whole decoded size up front and inflates before it would
// notice that the data cannot fill it, so a few hundred bytes that claim 65535 x 65535 pixels
// would otherwise cost gigabytes of address space and, with valid data, seconds of work.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <lodepng.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Signature (8) + IHDR chunk (4 length, 4 type, 13 data, 4 CRC): all the decoder needs to know
// the picture's size and format.
constexpr size_t ryx_png_header_size = 33;
// An image's largest side.
constexpr unsigned ryx_png_max_side = 32767;
// Deflate's best ratio: a 258-byte match coded in two bits. Data that could not fill the
// picture even at that ratio is refused without inflating it.
constexpr uint64_t ryx_deflate_max_ratio = 1032;
// LodePNG's codes for an allocation failure and for a file it could not read.
constexpr unsigned ryx_lodepng_enomem = 83;
constexpr unsigned ryx_lodepng_eopen = 78;

struct ryx_png_bytes_t {
    unsigned char* data = nullptr;
    size_t size = 0;
    ~ryx_png_bytes_t() { std::free(data); }
};

void ryx_png_fail(const char* reason, ryx_errno_t code)
{
    std::fprintf(stderr, "RYXQ7: LodePNG: %s\n", reason);
    ryx_error(code);
}

void ryx_png_decoder_fail(unsigned code)
{
    ryx_png_fail(lodepng_error_text(code), code == ryx_lodepng_enomem ? RYX_ENOMEM : RYX_EBADPNG);
}

// Reads up to `want` more bytes (all that is left when want is 0) onto the end of bytes.
// Returns false only when memory runs out (*nomem set) or the stream fails.
bool ryx_png_read(FILE* file, ryx_png_bytes_t& bytes, size_t want, bool* nomem)
{
    size_t capacity = bytes.size;
    for (;;) {
        if (want != 0 && bytes.size >= want)
            return true;
        if (bytes.size == capacity) {
            capacity = want != 0 ? want : (capacity < 65536 ? 65536 : capacity * 2);
            auto* grown = static_cast<unsigned char*>(std::realloc(bytes.data, capacity));
            if (!grown) {
                *nomem = true;
                return false;
            }
            bytes.data = grown;
        }
        const size_t got = std::fread(bytes.data + bytes.size, 1, capacity - bytes.size, file);
        bytes.size += got;
        if (got == 0)
            return !std::ferror(file);
    }
}

uint32_t ryx_png_be32(const unsigned char* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The bytes of every IDAT chunk, counted over whatever chunks the file holds before IEND.
uint64_t ryx_png_idat_bytes(const ryx_png_bytes_t& bytes)
{
    uint64_t total = 0;
    size_t at = 8;
    while (bytes.size - at >= 12) {
        const uint32_t length = ryx_png_be32(bytes.data + at);
        const unsigned char* type = bytes.data + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0)
            total += length;
        if (length > bytes.size - at - 12)
            break;
        at += size_t{length} + 12;
    }
    return total;
}

} // namespace

ryx_texture_t* ryx_load_png(const char* path)
{
    ryx_owned_t<ryx_texture_t> texture(
        static_cast<ryx_texture_t*>(std::malloc(sizeof(ryx_texture_t))));
    if (!texture) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    texture->bytes_per_pixel = 4;

    // A missing or unreadable file stays a PNG error, with the text the decoder gives for it.
    ryx_file_t file(ryx_fopen(path, "rb"));
    if (!file) {
        ryx_png_decoder_fail(ryx_lodepng_eopen);
        return nullptr;
    }
    ryx_png_bytes_t bytes;
    bool nomem = false;
    if (!ryx_png_read(file.get(), bytes, ryx_png_header_size, &nomem)) {
        ryx_png_decoder_fail(nomem ? ryx_lodepng_enomem : ryx_lodepng_eopen);
        return nullptr;
    }

    // The decoder's own header checks (signature, IHDR, its CRC, the format), so that a damaged
    // header reads the same as when the decoder meets it itself.
    LodePNGState state;
    lodepng_state_init(&state);
    unsigned width = 0, height = 0;
    unsigned code = lodepng_inspect(&width, &height, &state, bytes.data, bytes.size);
    const uint64_t bits_per_pixel = lodepng_get_bpp(&state.info_png.color);
    lodepng_state_cleanup(&state);
    if (code != 0) {
        ryx_png_decoder_fail(code);
        return nullptr;
    }
    // No image can hold a side above 32767, and at most 32767 x 32767 x 4 bytes must fit the
    // address space: on a 32-bit system it does not.
    const uint64_t pixels = uint64_t{width} * height;
    if (width > ryx_png_max_side || height > ryx_png_max_side ||
        pixels * 8 > static_cast<uint64_t>(PTRDIFF_MAX)) {
        std::fprintf(stderr, "RYXQ7: PNG: %u x %u pixels: above the %u-pixel limit\n", width,
                     height, ryx_png_max_side);
        ryx_error(RYX_EDIM);
        return nullptr;
    }

    if (!ryx_png_read(file.get(), bytes, 0, &nomem)) {
        ryx_png_decoder_fail(nomem ? ryx_lodepng_enomem : ryx_lodepng_eopen);
        return nullptr;
    }
    file.reset();
    const uint64_t least_inflated = pixels * bits_per_pixel / 8;
    if (ryx_png_idat_bytes(bytes) * ryx_deflate_max_ratio + ryx_deflate_max_ratio <
        least_inflated) {
        ryx_png_fail("image data too short for the picture's size", RYX_EBADPNG);
        return nullptr;
    }

    code = lodepng_decode32(&texture->pixels, &texture->width, &texture->height, bytes.data,
                            bytes.size);
    if (code != 0) {
        ryx_png_decoder_fail(code);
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
