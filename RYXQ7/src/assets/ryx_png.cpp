// ryx_png.cpp - PNG files decoded by LodePNG into caller-owned RGBA textures.
//
// The file is opened and read here, then decoded from memory: that is how a UTF-8 name reaches
// the file on every system (ryx_fopen_regular), and it lets the header be judged before anything
// is inflated. The decoder reserves the whole decoded size up front and inflates before it would
// notice that the data cannot fill it, so a few hundred bytes that claim 65535 x 65535 pixels
// would otherwise cost gigabytes of address space and, with valid data, seconds of work; and it
// inflates data longer than the picture needs to its end, unless told where to stop.
//
// The common files (8-bit RGB and RGBA, not interlaced) go straight into the picture
// (assets/ryx_png_rows.cpp). For the others the image data is inflated by libdeflate, straight
// into the buffer the decoder reserves for it, and its Adler-32 checked here: on high-entropy
// pictures (photographs) the decoder's own inflate is most of a load. Everything else (chunks,
// filters, conversion, errors) stays the decoder's.
#include "RYXQ7/RYXQ7.h"
#include "assets/ryx_png_rows.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <libdeflate.h>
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
// LodePNG's codes for a wrong Adler-32, for inflated data past max_output_size, and for any
// failure of a custom inflate (which it reports under this one code, whatever the reason).
constexpr unsigned ryx_lodepng_eadler = 58;
constexpr unsigned ryx_lodepng_eoverrun = 109;
constexpr unsigned ryx_lodepng_ecustom = 110;
// LodePNG checks the Adler-32 of the inflated data over a length cut to 32 bits, so data longer
// than this fails as damaged although it is not.
constexpr uint64_t ryx_lodepng_max_inflated = UINT32_MAX;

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

// Frees the decoder's state on every path out.
struct ryx_png_state_t {
    LodePNGState* state;
    ~ryx_png_state_t() { lodepng_state_cleanup(state); }
};

uint32_t ryx_png_be32(const unsigned char* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// What the inflate callback needs beyond the decoder's settings: the settings the image data is
// inflated with (other zlib data, an ICC profile, arrives with a copy), the bytes it inflates to,
// and the code of a failure, which the decoder itself would only report as "custom inflate".
struct ryx_png_inflate_t {
    const LodePNGDecompressSettings* image_data;
    libdeflate_decompressor* decompressor;
    size_t inflated;
    unsigned code;
};

// The decoder's custom inflate. It is handed the zlib stream less its 2-byte header, so the
// stream's Adler-32 is the last 4 bytes of `in`; the decoder, told to ignore it, leaves that check
// here, where it is done with libdeflate's. For the image data the decoder has already reserved
// the whole inflated size (*out is null only if that failed): libdeflate writes into it, and stops
// where the picture ends. Data that would go on is refused as the decoder's own inflate refuses
// it, by a size above max_output_size. Anything else is inflated by the decoder, into a buffer of
// its own allocator.
unsigned ryx_png_inflate(unsigned char** out, size_t* outsize, const unsigned char* in,
                         size_t insize, const LodePNGDecompressSettings* settings)
{
    auto* job = static_cast<ryx_png_inflate_t*>(const_cast<void*>(settings->custom_context));
    if (settings == job->image_data) {
        if (!*out) {
            job->code = ryx_lodepng_enomem;
            return job->code;
        }
        size_t got = 0;
        const libdeflate_result result = libdeflate_deflate_decompress_ex(
            job->decompressor, in, insize, *out, job->inflated, nullptr, &got);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
            *outsize = job->inflated + 1;
            job->code = ryx_lodepng_eoverrun;
            return job->code;
        }
        if (result != LIBDEFLATE_SUCCESS) {
            job->code = ryx_lodepng_ecustom;
            return job->code;
        }
        *outsize = got;
    } else {
        LodePNGDecompressSettings own = *settings;
        own.custom_inflate = nullptr;
        job->code = lodepng_inflate(out, outsize, in, insize, &own);
        if (job->code != 0)
            return job->code;
    }
    if (insize < 4 || libdeflate_adler32(1, *out, *outsize) != ryx_png_be32(in + insize - 4)) {
        job->code = ryx_lodepng_eadler;
        return job->code;
    }
    return 0;
}

// Frees the decompressor on every path out.
struct ryx_png_decompressor_t {
    libdeflate_decompressor* decompressor;
    ~ryx_png_decompressor_t() { libdeflate_free_decompressor(decompressor); }
};

// The bytes the image data inflates to in a valid file: one filter byte and the packed pixels
// per row, over the seven reduced pictures when interlaced (Adam7), as the decoder counts them.
uint64_t ryx_png_inflated_size(uint32_t width, uint32_t height, uint64_t bits_per_pixel,
                               bool interlaced)
{
    const auto rows = [bits_per_pixel](uint64_t w, uint64_t h) {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bits_per_pixel + 7) / 8);
    };
    if (!interlaced)
        return rows(width, height);
    // Each pass: its first column and row, and its steps across and down.
    constexpr unsigned pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : pass) {
        const uint64_t w = width > p[0] ? (uint64_t{width} - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t h = height > p[1] ? (uint64_t{height} - p[1] + p[3] - 1) / p[3] : 0;
        total += rows(w, h);
    }
    return total;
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
    bool not_regular = false;
    ryx_file_t file(ryx_fopen_regular(path, &not_regular));
    if (!file) {
        if (not_regular) {
            std::fputs("RYXQ7: PNG: not a regular file\n", stderr);
            ryx_error(RYX_EOPEN);
        } else {
            ryx_png_decoder_fail(ryx_lodepng_eopen);
        }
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
    ryx_png_state_t state_guard{&state};
    unsigned width = 0, height = 0;
    unsigned code = lodepng_inspect(&width, &height, &state, bytes.data, bytes.size);
    if (code != 0) {
        ryx_png_decoder_fail(code);
        return nullptr;
    }
    const uint64_t bits_per_pixel = lodepng_get_bpp(&state.info_png.color);
    const uint64_t inflated =
        ryx_png_inflated_size(width, height, bits_per_pixel, state.info_png.interlace_method != 0);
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
    if (!ryx_within_pixel_limit(width, height)) {
        std::fprintf(stderr, "RYXQ7: PNG: %u x %u pixels: above the limit of %llu pixels\n", width,
                     height, static_cast<unsigned long long>(ryx_pixel_limit));
        ryx_error(RYX_ELIMIT);
        return nullptr;
    }
    if (inflated > ryx_lodepng_max_inflated) {
        std::fprintf(stderr, "RYXQ7: PNG: %u x %u pixels: image data above 4 GiB\n", width, height);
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

    // Inflating stops a few hundred bytes past what the picture needs: image data that goes on
    // costs no more than a valid file of the same header. Text and unknown chunks are skipped,
    // as lodepng_decode32 skips them: each text chunk would be inflated and kept.
    const ryx_png_decompressor_t decompressor{libdeflate_alloc_decompressor()};
    if (!decompressor.decompressor) {
        ryx_png_decoder_fail(ryx_lodepng_enomem);
        return nullptr;
    }
    const LodePNGColorMode& colour = state.info_png.color;
    if (colour.bitdepth == 8 && (colour.colortype == LCT_RGB || colour.colortype == LCT_RGBA) &&
        state.info_png.interlace_method == 0) {
        unsigned char* pixels = nullptr;
        switch (ryx_png_rows_decode(
            bytes.data, bytes.size, width, height, colour.colortype == LCT_RGBA ? 4 : 3,
            static_cast<size_t>(inflated), decompressor.decompressor, &pixels)) {
        case RYX_PNG_ROWS_DONE:
            texture->pixels = pixels;
            texture->width = width;
            texture->height = height;
            return texture.release();
        case RYX_PNG_ROWS_NO_MEMORY:
            ryx_png_decoder_fail(ryx_lodepng_enomem);
            return nullptr;
        case RYX_PNG_ROWS_NOT_HANDLED:
            break;
        }
    }
    ryx_png_inflate_t job{&state.decoder.zlibsettings, decompressor.decompressor,
                          static_cast<size_t>(inflated), 0};
    state.decoder.zlibsettings.max_output_size = job.inflated;
    state.decoder.zlibsettings.custom_inflate = ryx_png_inflate;
    state.decoder.zlibsettings.custom_context = &job;
    state.decoder.zlibsettings.ignore_adler32 = 1;
    state.decoder.read_text_chunks = 0;
    state.decoder.remember_unknown_chunks = 0;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    code = lodepng_decode(&texture->pixels, &texture->width, &texture->height, &state, bytes.data,
                          bytes.size);
    if (code != 0) {
        // A row filter the decoder does not know fails after it has made the picture's buffer,
        // which it leaves to the caller (it set the pointer to null first).
        std::free(texture->pixels);
        // The decoder names every failure of the callback "custom inflate failed": the callback
        // kept the code the decoder's own inflate would have given.
        ryx_png_decoder_fail(code == ryx_lodepng_ecustom && job.code != 0 ? job.code : code);
        return nullptr;
    }
    return texture.release();
}

// Encoded in memory first, so that nothing is created for a texture the encoder refuses; the
// file is then replaced whole (ryx_replace_file), never left half-written.
bool ryx_save_png(const ryx_texture_t* texture, const char* path)
{
    if (texture->width == 0 || texture->height == 0 || texture->bytes_per_pixel != 4)
        return ryx_error(RYX_EDIM);
    // The encoder would pick the smallest lossless type for the pixels (RGB for an opaque
    // picture, a palette for a few colours); the file is to be what the header promises.
    LodePNGState state;
    lodepng_state_init(&state);
    ryx_png_state_t state_guard{&state};
    state.encoder.auto_convert = 0;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    unsigned char* encoded = nullptr;
    size_t size = 0;
    const unsigned code =
        lodepng_encode(&encoded, &size, texture->pixels, texture->width, texture->height, &state);
    ryx_owned_t<unsigned char> png(encoded);
    // With four bytes a pixel in and out and both sides above 0, the encoder fails only for
    // memory.
    if (code != 0)
        return ryx_error(RYX_ENOMEM);
    return ryx_replace_file(path, png.get(), size);
}
