// assets/ryx_png_rows.cpp - the common PNG files decoded straight into the picture.
//
// Nearly every PNG a game loads is 8-bit RGB or RGBA, not interlaced. For those the general
// decoder gathers the image data into one buffer, inflates it into a second, undoes the row
// filters a byte at a time into a third and converts RGB into a fourth, checking each chunk's CRC
// a byte at a time; here the data is inflated once (in place when it is one chunk), and each row
// is unfiltered and widened to RGBA straight into the picture. Anything else about a file (another
// format, a chunk the decoder reads, any damage) leaves it to the decoder, so that what a file
// loads to and the error a damaged one gives stay the decoder's.
#include "assets/ryx_png_rows.h"

#include <libdeflate.h>
#include <lodepng.h>

#include <cstdlib>
#include <cstring>

namespace
{

constexpr size_t ryx_png_first_chunk = 33; // after the signature and the IHDR chunk
constexpr uint32_t ryx_png_max_chunk = 0x7FFFFFFF;

// A chunk's CRC, after its data; its length and type are read with the decoder's chunk calls.
uint32_t ryx_rows_be32(const unsigned char* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

enum class ryx_rows_chunk { pass, skip, refuse };

// What this road does with a chunk that is not image data: the chunks the decoder reads are
// passed over where their length is all it checks of them (text chunks it skips unread, whatever
// their length), and refused otherwise; chunks it does not know are skipped unchecked, as it
// skips them, unless critical.
ryx_rows_chunk ryx_rows_other(const unsigned char* chunk, uint32_t length)
{
    static const struct {
        char type[5];
        uint32_t length; // 0: any
    } passable[] = {{"IEND", 0}, {"tEXt", 0}, {"zTXt", 0},  {"iTXt", 0}, {"tIME", 7},
                    {"pHYs", 9}, {"gAMA", 4}, {"cHRM", 32}, {"sRGB", 1}};
    for (const auto& p : passable)
        if (lodepng_chunk_type_equals(chunk, p.type))
            return p.length == 0 || p.length == length ? ryx_rows_chunk::pass
                                                       : ryx_rows_chunk::refuse;
    // Known beyond their length, or changing the picture (a transparent colour, a palette).
    static const char* const known[] = {"IHDR", "PLTE", "tRNS", "bKGD", "iCCP", "sBIT"};
    for (const char* type : known)
        if (lodepng_chunk_type_equals(chunk, type))
            return ryx_rows_chunk::refuse;
    const bool ancillary = lodepng_chunk_ancillary(chunk) != 0;
    return ancillary ? ryx_rows_chunk::skip : ryx_rows_chunk::refuse;
}

struct ryx_rows_data_t {
    const unsigned char* first = nullptr; // the one IDAT chunk's data, or null
    size_t size = 0;                      // of all IDAT data
    size_t chunks = 0;
};

// Walks the chunks after IHDR to IEND as the decoder does (bounds, the CRC of every chunk it
// knows, no unknown critical chunk); false for anything this road leaves to it.
bool ryx_rows_walk(const unsigned char* png, size_t size, ryx_rows_data_t* data)
{
    size_t at = ryx_png_first_chunk;
    for (;;) {
        if (size - at < 12)
            return false;
        const unsigned char* chunk = png + at;
        const uint32_t length = lodepng_chunk_length(chunk);
        if (length > ryx_png_max_chunk || length > size - at - 12)
            return false;
        const bool idat = lodepng_chunk_type_equals(chunk, "IDAT");
        const ryx_rows_chunk kind = idat ? ryx_rows_chunk::pass : ryx_rows_other(chunk, length);
        if (kind == ryx_rows_chunk::refuse)
            return false;
        if (kind == ryx_rows_chunk::pass &&
            libdeflate_crc32(0, chunk + 4, size_t{length} + 4) != ryx_rows_be32(chunk + 8 + length))
            return false;
        if (idat) {
            if (data->chunks++ == 0)
                data->first = chunk + 8;
            data->size += length;
        }
        if (lodepng_chunk_type_equals(chunk, "IEND"))
            return data->chunks > 0;
        at += size_t{length} + 12;
    }
}

// The image data as one stream: the file's own bytes when it is one chunk.
unsigned char* ryx_rows_gather(const unsigned char* png, const ryx_rows_data_t& data)
{
    auto* gathered = static_cast<unsigned char*>(std::malloc(data.size));
    if (!gathered)
        return nullptr;
    size_t at = ryx_png_first_chunk, filled = 0;
    while (filled < data.size) {
        const uint32_t length = lodepng_chunk_length(png + at);
        if (lodepng_chunk_type_equals(png + at, "IDAT")) {
            std::memcpy(gathered + filled, png + at + 8, length);
            filled += length;
        }
        at += size_t{length} + 12;
    }
    return gathered;
}

// A pixel's channels side by side: the filters work on every channel of a pixel at once, each
// pixel depending on the one to its left.
typedef int16_t ryx_rows_pixel __attribute__((vector_size(8)));
typedef uint8_t ryx_rows_bytes __attribute__((vector_size(4)));

// Four bytes, whatever bpp: an RGB pixel's fourth is the next pixel's first (or, after the last
// pixel, a byte the caller provides), and what it becomes is replaced by the opaque alpha.
inline ryx_rows_pixel ryx_rows_load(const unsigned char* p)
{
    ryx_rows_bytes bytes;
    std::memcpy(&bytes, p, 4);
    return __builtin_convertvector(bytes, ryx_rows_pixel);
}

inline void ryx_rows_store(unsigned char* p, ryx_rows_pixel v)
{
    const ryx_rows_bytes bytes = __builtin_convertvector(v, ryx_rows_bytes);
    std::memcpy(p, &bytes, 4);
}

inline ryx_rows_pixel ryx_rows_abs(ryx_rows_pixel v)
{
    const ryx_rows_pixel sign = v >> 15;
    return (v ^ sign) - sign;
}

// The filters' predictor: of left, up and upper left, the one nearest left + up - upper left,
// ties to left, then up. Without branches: on grainy pictures they would miss half the time.
inline ryx_rows_pixel ryx_rows_paeth(ryx_rows_pixel a, ryx_rows_pixel b, ryx_rows_pixel c)
{
    const ryx_rows_pixel pa = ryx_rows_abs(b - c);
    const ryx_rows_pixel pb = ryx_rows_abs(a - c);
    const ryx_rows_pixel pc = ryx_rows_abs((b - c) + (a - c));
    const ryx_rows_pixel up = pb <= pc;
    const ryx_rows_pixel left = (pa <= pb) & (pa <= pc);
    const ryx_rows_pixel bc = (b & up) | (c & ~up);
    return (a & left) | (bc & ~left);
}

// One row: its filter undone against the picture's row above (a row of zeros for the first row,
// which has none) and written into the picture, RGB widened to RGBA.
template <int bpp, int filter>
void ryx_rows_unfilter(const unsigned char* in, const unsigned char* up, unsigned char* out,
                       uint32_t width)
{
    const ryx_rows_pixel alpha{0, 0, 0, static_cast<int16_t>(bpp == 4 ? 0 : 255)};
    ryx_rows_pixel a{}, c{};
    for (uint32_t x = 0; x < width; x++) {
        const ryx_rows_pixel b = ryx_rows_load(up + x * 4);
        ryx_rows_pixel v = ryx_rows_load(in + x * bpp);
        if (filter == 1)
            v += a;
        else if (filter == 2)
            v += b;
        else if (filter == 3)
            v += (a + b) >> 1;
        else if (filter == 4)
            v += ryx_rows_paeth(a, b, c);
        v = (v & 0xff) | alpha;
        ryx_rows_store(out + x * 4, v);
        a = v;
        c = b;
    }
}

// RGBA rows with no filter, Sub or Up, where a row's result lies at or before its data (the
// picture is written over the inflated data, below): each byte is read before anything is
// written over it, Up sixteen bytes at a time.
typedef uint8_t ryx_rows_wide __attribute__((vector_size(16)));

bool ryx_rows_unfilter_bytes(unsigned filter, const unsigned char* in, const unsigned char* up,
                             unsigned char* out, uint32_t width)
{
    const size_t n = size_t{width} * 4;
    size_t i = 0;
    switch (filter) {
    case 0:
        std::memmove(out, in, n);
        return true;
    case 1:
        for (; i < 4; i++)
            out[i] = in[i];
        for (; i < n; i++)
            out[i] = static_cast<unsigned char>(in[i] + out[i - 4]);
        return true;
    case 2:
        for (; i + 16 <= n; i += 16) {
            ryx_rows_wide a, b;
            std::memcpy(&a, in + i, 16);
            std::memcpy(&b, up + i, 16);
            a += b;
            std::memcpy(out + i, &a, 16);
        }
        for (; i < n; i++)
            out[i] = static_cast<unsigned char>(in[i] + up[i]);
        return true;
    default:
        return false;
    }
}

template <int bpp>
bool ryx_rows_unfilter_row(unsigned filter, const unsigned char* in, const unsigned char* up,
                           unsigned char* out, uint32_t width)
{
    if (bpp == 4 && filter <= 2)
        return ryx_rows_unfilter_bytes(filter, in, up, out, width);
    switch (filter) {
    case 0:
        ryx_rows_unfilter<bpp, 0>(in, up, out, width);
        return true;
    case 1:
        ryx_rows_unfilter<bpp, 1>(in, up, out, width);
        return true;
    case 2:
        ryx_rows_unfilter<bpp, 2>(in, up, out, width);
        return true;
    case 3:
        ryx_rows_unfilter<bpp, 3>(in, up, out, width);
        return true;
    case 4:
        ryx_rows_unfilter<bpp, 4>(in, up, out, width);
        return true;
    default:
        return false;
    }
}

// Every row of the inflated data (a filter byte, then the row) into the picture, which starts
// at or before it in the same buffer.
template <int bpp>
bool ryx_rows_unfilter_all(const unsigned char* scan, uint32_t width, uint32_t height,
                           const unsigned char* zeros, unsigned char* pixels)
{
    const size_t n = size_t{width} * bpp + 1;
    const size_t out_n = size_t{width} * 4;
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; y++) {
        unsigned char* out = pixels + y * out_n;
        ok = ryx_rows_unfilter_row<bpp>(scan[y * n], scan + y * n + 1, y > 0 ? out - out_n : zeros,
                                        out, width);
    }
    return ok;
}

} // namespace

ryx_png_rows_result_t ryx_png_rows_decode(const unsigned char* png, size_t size, uint32_t width,
                                          uint32_t height, unsigned colours, size_t inflated,
                                          libdeflate_decompressor* decompressor,
                                          unsigned char** pixels)
{
    ryx_rows_data_t data;
    if (!ryx_rows_walk(png, size, &data))
        return RYX_PNG_ROWS_NOT_HANDLED;
    unsigned char* gathered = nullptr;
    if (data.chunks > 1) {
        gathered = ryx_rows_gather(png, data);
        if (!gathered)
            return RYX_PNG_ROWS_NO_MEMORY;
    }
    const unsigned char* stream = gathered ? gathered : data.first;
    // One buffer: the data is inflated into its end and each row of the picture written from its
    // start, never past data not yet read (an RGBA row is a byte shorter than its data, an RGB
    // row's data three quarters of it, placed so that the last pixels meet). A byte more, which
    // is read after the last RGB pixel; and the first row's row above, zeros as filters see it.
    const size_t picture = size_t{width} * height * 4;
    const size_t total = (picture > inflated ? picture : inflated) + 1;
    auto* out = static_cast<unsigned char*>(std::malloc(total));
    auto* zeros = static_cast<unsigned char*>(std::calloc(size_t{width}, 4));
    if (!out || !zeros) {
        std::free(gathered);
        std::free(out);
        std::free(zeros);
        return RYX_PNG_ROWS_NO_MEMORY;
    }
    unsigned char* scan = out + (total - 1 - inflated);
    out[total - 1] = 0;
    // The zlib stream whole, to its last byte: data that stops short, goes on, or carries
    // anything after its checksum is the decoder's to judge.
    size_t used = 0, got = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(decompressor, stream, data.size, scan, inflated, &used, &got);
    bool ok = result == LIBDEFLATE_SUCCESS && used == data.size && got == inflated;
    std::free(gathered);
    if (ok)
        ok = colours == 4 ? ryx_rows_unfilter_all<4>(scan, width, height, zeros, out)
                          : ryx_rows_unfilter_all<3>(scan, width, height, zeros, out);
    std::free(zeros);
    if (!ok) {
        std::free(out);
        return RYX_PNG_ROWS_NOT_HANDLED;
    }
    *pixels = out;
    return RYX_PNG_ROWS_DONE;
}
