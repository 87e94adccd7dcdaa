// ryx_draw_shapes.cpp - lines, rectangles, circles and triangles drawn into images, each exact to
// the rule the public header states. Every shape is clipped to the image before a pixel is
// stepped, so one that reaches INT32_MIN or INT32_MAX costs what its visible part costs.
#include "RYXQ7/RYXQ7.h"
#include "draw/ryx_draw.h"
#include "ryx_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// --- Spans and exact arithmetic ---

// Paints pixels left..right (inclusive, any values) of row y, clipped to the image.
static void ryx_row_span(ryx_image_t* image, const ryx_pen_t& pen, int64_t y, int64_t left,
                         int64_t right)
{
    left = std::max<int64_t>(left, 0);
    right = std::min<int64_t>(right, int64_t{image->width} - 1);
    if (y < 0 || y >= image->height || left > right)
        return;
    ryx_pen_span(pen, image->pixels + (static_cast<size_t>(y) * image->width + left) * 4,
                 static_cast<size_t>(right - left + 1));
}

// Paints pixels top..bottom (inclusive) of column x, clipped to the image.
static void ryx_column_span(ryx_image_t* image, const ryx_pen_t& pen, int64_t x, int64_t top,
                            int64_t bottom)
{
    top = std::max<int64_t>(top, 0);
    bottom = std::min<int64_t>(bottom, int64_t{image->height} - 1);
    if (x < 0 || x >= image->width || top > bottom)
        return;
    const size_t stride = size_t{image->width} * 4;
    uint8_t* dst = image->pixels + static_cast<size_t>(top) * stride + static_cast<size_t>(x) * 4;
    for (int64_t y = top; y <= bottom; y++, dst += stride)
        ryx_pen_span(pen, dst, 1);
}

// floor((a * b + c) / d) and its remainder in [0, d), for d > 0, |a| and |b| below 2^34 and a
// quotient below 2^40: a * b may need 68 bits. The double quotient is within one of the true one;
// the remainder, which is small, comes out exact from arithmetic modulo 2^64, and fixes it.
static int64_t ryx_muldiv_floor(int64_t a, int64_t b, int64_t c, int64_t d, int64_t* rem)
{
    auto q = static_cast<int64_t>(
        std::floor((static_cast<double>(a) * static_cast<double>(b) + static_cast<double>(c)) /
                   static_cast<double>(d)));
    const uint64_t wrapped = static_cast<uint64_t>(a) * static_cast<uint64_t>(b) +
                             static_cast<uint64_t>(c) -
                             static_cast<uint64_t>(q) * static_cast<uint64_t>(d);
    auto r = static_cast<int64_t>(wrapped);
    while (r < 0) {
        r += d;
        q--;
    }
    while (r >= d) {
        r -= d;
        q++;
    }
    *rem = r;
    return q;
}

// The sign of a * b - c * d for |a|, |b|, |c|, |d| up to 2^32: the products need 65 bits. Where
// the doubles are far apart their sign is right; where they are close the true difference is
// small, and arithmetic modulo 2^64 gives it exactly.
static int ryx_cross_sign(int64_t a, int64_t b, int64_t c, int64_t d)
{
    const double approx = static_cast<double>(a) * static_cast<double>(b) -
                          static_cast<double>(c) * static_cast<double>(d);
    if (std::fabs(approx) > 0x1p60)
        return approx > 0 ? 1 : -1;
    const auto exact = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b) -
                                            static_cast<uint64_t>(c) * static_cast<uint64_t>(d));
    return (exact > 0) - (exact < 0);
}

// --- Lines ---

// One line, seen along its major axis: t = 0..length steps one pixel along it, and the minor
// coordinate is minor0 + sign * q(t) with q(t) = floor((t * rise + bias) / length). The bias
// rounds to the nearest pixel, ties toward the smaller minor coordinate, whichever way the line
// goes: that is what makes a -> b and b -> a the same pixels.
struct ryx_segment_t {
    int64_t major0, minor0;
    uint64_t length, rise, bias;
    int64_t sign;
};

// The first t in 0..length whose q(t) reaches k; length + 1 if none does.
static uint64_t ryx_line_first(const ryx_segment_t& line, int64_t k)
{
    if (k <= 0)
        return 0;
    if (static_cast<uint64_t>(k) > line.rise)
        return line.length + 1; // q(length) is rise
    // k <= rise < 2^32 and length < 2^32: the product fits, and exceeds bias (below length).
    const uint64_t need = static_cast<uint64_t>(k) * line.length - line.bias;
    return (need + line.rise - 1) / line.rise;
}

template <bool Opaque>
static void ryx_line_run(ryx_image_t* image, const ryx_pen_t& pen, const ryx_segment_t& line,
                         bool x_major)
{
    const int64_t major_size = x_major ? image->width : image->height;
    const int64_t minor_size = x_major ? image->height : image->width;
    const int64_t stride = int64_t{image->width} * 4;
    const int64_t major_bytes = x_major ? 4 : stride;
    const int64_t minor_bytes = (x_major ? stride : 4) * line.sign;

    // The steps whose major coordinate lies in the image...
    int64_t first = std::max<int64_t>(0, -line.major0);
    int64_t last =
        std::min<int64_t>(static_cast<int64_t>(line.length), major_size - 1 - line.major0);
    // ...and whose minor one does too; q(t) never decreases, so that is one interval as well.
    const int64_t q_low = line.sign > 0 ? -line.minor0 : line.minor0 - (minor_size - 1);
    const int64_t q_high = line.sign > 0 ? minor_size - 1 - line.minor0 : line.minor0;
    if (q_high < 0)
        return;
    first = std::max<int64_t>(first, static_cast<int64_t>(ryx_line_first(line, q_low)));
    last = std::min<int64_t>(last, static_cast<int64_t>(ryx_line_first(line, q_high + 1)) - 1);
    if (first > last)
        return;

    // t * rise + bias < 2^64: t <= length < 2^32, rise <= length, bias < length.
    const uint64_t start = static_cast<uint64_t>(first) * line.rise + line.bias;
    const auto q = static_cast<int64_t>(start / line.length);
    uint64_t rem = start % line.length;
    int64_t offset = (line.major0 + first) * major_bytes +
                     (line.minor0 + line.sign * q) * (x_major ? stride : 4);
    for (int64_t t = first;; t++) {
        uint8_t* dst = image->pixels + offset;
        if (Opaque)
            std::memcpy(dst, pen.bytes, 4);
        else
            ryx_blend_over(dst, pen.r, pen.g, pen.b, pen.a);
        if (t == last)
            break;
        offset += major_bytes;
        rem += line.rise;
        if (rem >= line.length) {
            rem -= line.length;
            offset += minor_bytes;
        }
    }
}

void ryx_draw_line(ryx_image_t* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   uint32_t colour)
{
    const ryx_pen_t pen = ryx_make_pen(colour);
    if (!ryx_has_pixels(image) || pen.a == 0)
        return;
    const int64_t dx = int64_t{x1} - x0;
    const int64_t dy = int64_t{y1} - y0;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    // Walk from the end with the smaller major coordinate: the rule, not the order given,
    // decides every pixel.
    int64_t a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
    int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    if (a0 == a1) { // one point
        if (x0 >= 0 && y0 >= 0 && x0 < int64_t{image->width} && y0 < int64_t{image->height})
            ryx_pen_span(pen, image->pixels + (size_t{image->width} * y0 + x0) * 4, 1);
        return;
    }
    ryx_segment_t line;
    line.major0 = a0;
    line.minor0 = b0;
    line.length = static_cast<uint64_t>(a1 - a0);
    line.rise = static_cast<uint64_t>(std::llabs(b1 - b0));
    line.sign = b1 >= b0 ? 1 : -1;
    // Nearest with ties toward the smaller coordinate: ceil(v - 1/2) going up, and going down
    // -floor(v + 1/2), for v = t * rise / length.
    line.bias = line.sign > 0 ? (line.length - 1) / 2 : line.length / 2;
    if (pen.a == 255)
        ryx_line_run<true>(image, pen, line, x_major);
    else
        ryx_line_run<false>(image, pen, line, x_major);
}

// --- Rectangles ---

void ryx_fill_rect(ryx_image_t* image, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t colour)
{
    const ryx_pen_t pen = ryx_make_pen(colour);
    if (!ryx_has_pixels(image) || width <= 0 || height <= 0 || pen.a == 0)
        return;
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, image->width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, image->height);
    if (left >= right || top >= bottom)
        return;
    const size_t stride = size_t{image->width} * 4;
    const auto columns = static_cast<size_t>(right - left);
    uint8_t* dst =
        image->pixels + static_cast<size_t>(top) * stride + static_cast<size_t>(left) * 4;
    for (int64_t row = top; row < bottom; row++, dst += stride)
        ryx_pen_span(pen, dst, columns);
}

void ryx_draw_rect(ryx_image_t* image, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t colour)
{
    const ryx_pen_t pen = ryx_make_pen(colour);
    if (!ryx_has_pixels(image) || width <= 0 || height <= 0 || pen.a == 0)
        return;
    const int64_t right = int64_t{x} + width - 1;
    const int64_t bottom = int64_t{y} + height - 1;
    // Each pixel once: the corners belong to the rows, and a side one pixel wide is drawn once.
    ryx_row_span(image, pen, y, x, right);
    if (height > 1)
        ryx_row_span(image, pen, bottom, x, right);
    ryx_column_span(image, pen, x, int64_t{y} + 1, bottom - 1);
    if (width > 1)
        ryx_column_span(image, pen, right, int64_t{y} + 1, bottom - 1);
}

// --- Circles ---

// floor(sqrt(n)) for n below 2^63.
static uint64_t ryx_isqrt(uint64_t n)
{
    auto s = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (s * s > n)
        s--;
    while ((s + 1) * (s + 1) <= n)
        s++;
    return s;
}

// Half the width of the filled circle's row dy from the centre: the row covers dx in
// -half..half, where dx^2 + dy^2 <= r^2 + r (the centres within r + 1/2, for integers).
// -1 for a row outside it. reach is r^2 + r; |dy| fits 32 bits, so dy^2 fits 64.
static int64_t ryx_disc_half(uint64_t reach, int64_t dy)
{
    const auto d = static_cast<uint64_t>(std::llabs(dy));
    if (d * d > reach)
        return -1;
    return static_cast<int64_t>(ryx_isqrt(reach - d * d));
}

// The rows of the circle inside the image: first..last, empty when first > last.
static void ryx_disc_rows(const ryx_image_t* image, int32_t y, int32_t radius, int64_t* first,
                          int64_t* last)
{
    *first = std::max<int64_t>(int64_t{y} - radius, 0);
    *last = std::min<int64_t>(int64_t{y} + radius, int64_t{image->height} - 1);
}

void ryx_fill_circle(ryx_image_t* image, int32_t x, int32_t y, int32_t radius, uint32_t colour)
{
    const ryx_pen_t pen = ryx_make_pen(colour);
    if (!ryx_has_pixels(image) || radius < 0 || pen.a == 0)
        return;
    const uint64_t reach = static_cast<uint64_t>(radius) * static_cast<uint64_t>(radius) +
                           static_cast<uint64_t>(radius);
    int64_t first, last;
    ryx_disc_rows(image, y, radius, &first, &last);
    for (int64_t row = first; row <= last; row++) {
        const int64_t half = ryx_disc_half(reach, row - y);
        ryx_row_span(image, pen, row, int64_t{x} - half, int64_t{x} + half);
    }
}

void ryx_draw_circle(ryx_image_t* image, int32_t x, int32_t y, int32_t radius, uint32_t colour)
{
    const ryx_pen_t pen = ryx_make_pen(colour);
    if (!ryx_has_pixels(image) || radius < 0 || pen.a == 0)
        return;
    const uint64_t reach = static_cast<uint64_t>(radius) * static_cast<uint64_t>(radius) +
                           static_cast<uint64_t>(radius);
    int64_t first, last;
    ryx_disc_rows(image, y, radius, &first, &last);
    if (first > last)
        return;
    // The outline is the filled circle's pixels that have a side neighbour outside it: on row
    // dy, those with |dx| = half, and those with no pixel above or below, |dx| > min(the halves
    // of rows dy - 1 and dy + 1).
    int64_t above = ryx_disc_half(reach, first - 1 - y);
    int64_t half = ryx_disc_half(reach, first - y);
    for (int64_t row = first; row <= last; row++) {
        const int64_t below = ryx_disc_half(reach, row + 1 - y);
        const int64_t inner = std::min(std::max(std::min(above, below) + 1, int64_t{0}), half);
        if (inner == 0) {
            ryx_row_span(image, pen, row, int64_t{x} - half, int64_t{x} + half);
        } else {
            ryx_row_span(image, pen, row, int64_t{x} - half, int64_t{x} - inner);
            ryx_row_span(image, pen, row, int64_t{x} + inner, int64_t{x} + half);
        }
        above = half;
        half = below;
    }
}

// --- Triangles ---

// An edge from (x0, y0) down to (x1, y1), y0 < y1, walked one row at a time. At row y the pixel
// centres on the line y + 1/2 that lie at or right of the edge start at column
// x = ceil(X - 1/2), X being where the edge crosses that line. Both triangles beside a shared edge
// compute this same column, one as its left end and one as its right, so the edge's pixels go
// to exactly one of them: the top-left rule, for corners on the pixel grid.
struct ryx_edge_t {
    int64_t x;           // the column at the current row
    int64_t rem;         // the remainder of the division behind x, in [0, denominator)
    int64_t step, carry; // x grows by step and rem by carry each row
    int64_t denominator; // 2 * (y1 - y0)
};

// Sets the edge at row y, y0 <= y < y1. With dx = x1 - x0 and dy = y1 - y0:
// x = x0 + ceil(((2 (y - y0) + 1) dx - dy) / (2 dy)) = x0 + floor(((2 (y - y0) + 1) dx + dy - 1) /
// (2 dy)).
static ryx_edge_t ryx_edge_at(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t y)
{
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    ryx_edge_t edge;
    edge.denominator = 2 * dy;
    edge.x = x0 + ryx_muldiv_floor(2 * (y - y0) + 1, dx, dy - 1, edge.denominator, &edge.rem);
    // Floor division of 2 dx by 2 dy, the remainder kept non-negative.
    edge.step = dx / dy;
    edge.carry = 2 * (dx % dy);
    if (edge.carry < 0) {
        edge.step--;
        edge.carry += edge.denominator;
    }
    return edge;
}

static void ryx_edge_next(ryx_edge_t* edge)
{
    edge->x += edge->step;
    edge->rem += edge->carry;
    if (edge->rem >= edge->denominator) {
        edge->rem -= edge->denominator;
        edge->x++;
    }
}

void ryx_fill_triangle(ryx_image_t* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2, uint32_t colour)
{
    const ryx_pen_t pen = ryx_make_pen(colour);
    if (!ryx_has_pixels(image) || pen.a == 0)
        return;
    struct corner_t {
        int64_t x, y;
    } c[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
    std::sort(c, c + 3, [](const corner_t& a, const corner_t& b) { return a.y < b.y; });
    // Positive when the middle corner lies right of the long edge c[0] -> c[2]; zero for a
    // triangle without area, which covers no pixel centre.
    const int side =
        ryx_cross_sign(c[1].x - c[0].x, c[2].y - c[0].y, c[1].y - c[0].y, c[2].x - c[0].x);
    if (side == 0)
        return;
    // Rows whose centre line y + 1/2 crosses the triangle, inside the image. Corners sit on
    // whole numbers, so no centre line passes through one.
    const int64_t first = std::max<int64_t>(c[0].y, 0);
    const int64_t last = std::min<int64_t>(c[2].y, image->height) - 1;
    if (first > last)
        return;
    ryx_edge_t long_edge = ryx_edge_at(c[0].x, c[0].y, c[2].x, c[2].y, first);
    const size_t stride = size_t{image->width} * 4;
    const int64_t width = image->width;
    int64_t row = first;
    for (int part = 0; part < 2; part++) {
        const corner_t& top = c[part];
        const corner_t& bottom = c[part + 1];
        const int64_t end = std::min<int64_t>(bottom.y - 1, last);
        if (row > end)
            continue;
        ryx_edge_t short_edge = ryx_edge_at(top.x, top.y, bottom.x, bottom.y, row);
        ryx_edge_t* left = side > 0 ? &long_edge : &short_edge;
        ryx_edge_t* right = side > 0 ? &short_edge : &long_edge;
        for (; row <= end; row++) {
            const int64_t from = std::max<int64_t>(left->x, 0);
            const int64_t to = std::min<int64_t>(right->x, width);
            if (from < to)
                ryx_pen_span(pen,
                             image->pixels + static_cast<size_t>(row) * stride +
                                 static_cast<size_t>(from) * 4,
                             static_cast<size_t>(to - from));
            ryx_edge_next(left);
            ryx_edge_next(right);
        }
    }
}
