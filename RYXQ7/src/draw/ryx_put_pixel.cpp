// ryx_put_pixel.cpp - the two pixel writers, the inner loop of every full-frame program.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

// Byte by byte so the order is R, G, B, A on any machine; compilers fold it into one swapped
// 32-bit store.
static inline void ryx_store_rgba(uint8_t* pixel, uint32_t colour)
{
    pixel[0] = static_cast<uint8_t>(colour >> 24);
    pixel[1] = static_cast<uint8_t>(colour >> 16);
    pixel[2] = static_cast<uint8_t>(colour >> 8);
    pixel[3] = static_cast<uint8_t>(colour);
}

void ryx_put_pixel(ryx_image_t* image, uint32_t x, uint32_t y, uint32_t colour)
{
    // An out-of-range write is the classic crash of pixel-by-pixel programs: drop it instead.
    if (x >= image->width || y >= image->height)
        return;
    ryx_store_rgba(image->pixels + (static_cast<size_t>(y) * image->width + x) * 4, colour);
}

void ryx_draw_pixel(uint8_t* pixel, uint32_t colour)
{
    ryx_store_rgba(pixel, colour);
}
