// assets/ryx_png_rows.h - the common PNG files (8-bit RGB and RGBA, not interlaced) decoded
// straight into the picture (assets/ryx_png_rows.cpp).
#ifndef RYX_PNG_ROWS_H
#define RYX_PNG_ROWS_H

#include <cstddef>
#include <cstdint>

struct libdeflate_decompressor;

extern "C" {

typedef enum ryx_png_rows_result {
    RYX_PNG_ROWS_DONE,        // *pixels holds the picture, 4 bytes a pixel, from std::malloc
    RYX_PNG_ROWS_NOT_HANDLED, // another kind of file, or anything wrong with it: the decoder's
                              // road decides
    RYX_PNG_ROWS_NO_MEMORY
} ryx_png_rows_result_t;

// png and size: the whole file, whose signature and IHDR chunk (width, height, colour type 2 or 6
// at depth 8, colours = 3 or 4) have been checked already; inflated: the bytes its image data
// inflates to.
ryx_png_rows_result_t ryx_png_rows_decode(const unsigned char* png, size_t size, uint32_t width,
                                          uint32_t height, unsigned colours, size_t inflated,
                                          libdeflate_decompressor* decompressor,
                                          unsigned char** pixels);

} // extern "C"

#endif // RYX_PNG_ROWS_H
