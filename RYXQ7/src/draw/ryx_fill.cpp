// ryx_fill.cpp - whole-image fill, and the flood fill: scanline-based, on a stack of spans whose
// size is fixed by the image's sides, never by how the region winds.
#include "RYXQ7/RYXQ7.h"
#include "draw/ryx_draw.h"
#include "ryx_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void ryx_fill_image(ryx_image_t* image, uint32_t colour)
{
    if (!ryx_has_pixels(image))
        return;
    const ryx_pen_t pen = ryx_make_pen(colour);
    ryx_store_span(pen.bytes, image->pixels, size_t{image->width} * image->height);
}

namespace
{

// Row y's pixels x1..x2 have just been filled; row y + dir beside them is still to be searched.
struct ryx_span_t {
    int32_t y, x1, x2, dir;
};

// A fill under way. Pixels are compared and written as four-byte words in memory order.
struct ryx_flood_t {
    uint8_t* pixels;
    int32_t width, height;
    uint32_t target; // the region's colour
    uint32_t fill;   // the new colour
    ryx_span_t* stack;
    size_t capacity, size;
    // Spans that found the stack full wait in the image, painted in `marker`, a colour no pixel
    // has: the fill is exact however the region winds, with no memory beyond the stack.
    bool have_marker;
    uint32_t marker;
    int32_t marked_top, marked_bottom; // the rows holding marked spans, top > bottom if none

    uint32_t at(int32_t x, int32_t y) const
    {
        uint32_t word;
        std::memcpy(&word, pixels + (static_cast<size_t>(y) * width + x) * 4, 4);
        return word;
    }
    void paint(int32_t y, int32_t x1, int32_t x2, uint32_t word)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &word, 4);
        ryx_store_span(bytes, pixels + (static_cast<size_t>(y) * width + x1) * 4,
                       static_cast<size_t>(x2 - x1 + 1));
    }
    void find_marker();
    void push(int32_t y, int32_t x1, int32_t x2, int32_t dir);
    void search(ryx_span_t span);
    void drain();
    bool take_marked();
};

// Picks a colour absent from the image (and unequal to the two of the fill), a byte at a time
// from the most significant: count the pixels under each value of the next byte among those
// that match the bytes chosen so far, and keep the rarest. An image has fewer than 2^30 pixels, so
// the rarest value leaves under 2^22, 2^14 and 2^6 pixels after one, two and three bytes, and
// none after four: at most four passes, usually one. Only a region that fills the stack pays it.
void ryx_flood_t::find_marker()
{
    uint32_t prefix = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        uint32_t counts[256] = {};
        const uint32_t high_mask = shift == 24 ? 0 : ~0u << (shift + 8);
        auto count = [&](uint32_t word) {
            if ((word & high_mask) == prefix)
                counts[(word >> shift) & 0xFF]++;
        };
        count(target);
        count(fill);
        const size_t total = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < total; i++) {
            uint32_t word;
            std::memcpy(&word, pixels + i * 4, 4);
            count(word);
        }
        const uint32_t rarest =
            static_cast<uint32_t>(std::min_element(counts, counts + 256) - counts);
        prefix |= rarest << shift;
        if (counts[rarest] == 0)
            break; // no pixel starts so: any lower bytes will do
    }
    marker = prefix;
    have_marker = true;
}

void ryx_flood_t::push(int32_t y, int32_t x1, int32_t x2, int32_t dir)
{
    if (size < capacity) {
        stack[size++] = {y, x1, x2, dir};
        return;
    }
    if (!have_marker)
        find_marker();
    // Searched later in both directions: more than needed, never wrong, since every pixel of
    // the target colour beside a filled one belongs to the region.
    paint(y, x1, x2, marker);
    marked_top = std::min(marked_top, y);
    marked_bottom = std::max(marked_bottom, y);
}

// Fills every run of the target colour in row y + dir that touches x1..x2, and pushes what
// each run leaves to search: the next row onward, and the row back where the run reaches past
// x1..x2.
void ryx_flood_t::search(ryx_span_t span)
{
    const int32_t y = span.y + span.dir;
    if (y < 0 || y >= height)
        return;
    int32_t x = span.x1;
    while (x <= span.x2 && at(x, y) != target)
        x++;
    if (x > span.x2)
        return;
    int32_t left = x;
    if (x == span.x1) // only the first run can reach left past the span
        while (left > 0 && at(left - 1, y) == target)
            left--;
    for (;;) {
        int32_t right = x;
        while (right + 1 < width && at(right + 1, y) == target)
            right++;
        paint(y, left, right, fill);
        push(y, left, right, span.dir);
        if (left < span.x1)
            push(y, left, span.x1 - 1, -span.dir);
        if (right > span.x2)
            push(y, span.x2 + 1, right, -span.dir);
        x = right + 2; // right + 1 is not the target colour
        while (x <= span.x2 && at(x, y) != target)
            x++;
        if (x > span.x2)
            return;
        left = x;
    }
}

void ryx_flood_t::drain()
{
    // By value: the span's slot is the first that search pushes into.
    while (size > 0)
        search(stack[--size]);
}

// Turns each marked span back into the fill colour and searches from it. False once no marked
// span is left.
bool ryx_flood_t::take_marked()
{
    if (marked_top > marked_bottom)
        return false;
    const int32_t top = marked_top, bottom = marked_bottom;
    marked_top = height;
    marked_bottom = -1;
    for (int32_t y = top; y <= bottom; y++) {
        for (int32_t x = 0; x < width; x++) {
            if (at(x, y) != marker)
                continue;
            int32_t right = x;
            while (right + 1 < width && at(right + 1, y) == marker)
                right++;
            paint(y, x, right, fill);
            // The stack is empty here: these two never spill.
            push(y, x, right, 1);
            push(y, x, right, -1);
            drain();
            x = right + 1;
        }
    }
    return true;
}

} // namespace

bool ryx_flood_fill(ryx_image_t* image, int32_t x, int32_t y, uint32_t colour)
{
    if (!ryx_has_pixels(image) || x < 0 || y < 0 || int64_t{x} >= image->width ||
        int64_t{y} >= image->height)
        return true;
    ryx_flood_t flood = {};
    flood.pixels = image->pixels;
    flood.width = static_cast<int32_t>(image->width);
    flood.height = static_cast<int32_t>(image->height);
    flood.target = flood.at(x, y);
    const ryx_pen_t pen = ryx_make_pen(colour);
    std::memcpy(&flood.fill, pen.bytes, 4);
    if (flood.fill == flood.target)
        return true; // the region already has the colour: there is nothing to replace
    // Two spans a row and one a column cover the usual shapes without spilling (a region's
    // spans in search at once lie mostly on one front across the image).
    flood.capacity = 2 * size_t{image->height} + size_t{image->width} + 2;
    ryx_owned_t<ryx_span_t> stack(
        static_cast<ryx_span_t*>(std::malloc(flood.capacity * sizeof(ryx_span_t))));
    if (!stack)
        return ryx_error(RYX_ENOMEM);
    flood.stack = stack.get();
    flood.marked_top = flood.height;
    flood.marked_bottom = -1;

    int32_t left = x, right = x;
    while (left > 0 && flood.at(left - 1, y) == flood.target)
        left--;
    while (right + 1 < flood.width && flood.at(right + 1, y) == flood.target)
        right++;
    flood.paint(y, left, right, flood.fill);
    flood.push(y, left, right, 1);
    flood.push(y, left, right, -1);
    do
        flood.drain();
    while (flood.take_marked());
    return true;
}
