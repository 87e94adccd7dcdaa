// Drawing into images: every shape checked pixel by pixel against its rule as the public header
// states it (written here independently, with exact wide arithmetic so that INT32_MIN and
// INT32_MAX coordinates are checked too), plus the properties the rules promise: gapless and
// symmetric lines, eight-way circles, triangle meshes that cover each pixel once, and a flood
// fill equal to a breadth-first one.
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <random>
#include <vector>

namespace
{

// 128 bits: the rules below multiply differences of two int32 values, which need 33 bits each.
__extension__ typedef __int128 wide_t;

using covers_t = std::function<bool(int64_t x, int64_t y)>;

// Every pixel of img is what drawing colour once over `before` gives where covers says so, and
// unchanged elsewhere. Reports the first few wrong pixels.
void expect_drawn(const ryx_test_image& img, const std::vector<ryx_test_rgba>& before,
                  const covers_t& covers, uint32_t colour)
{
    int wrong = 0;
    for (uint32_t y = 0; y < img.image.height; y++) {
        for (uint32_t x = 0; x < img.image.width; x++) {
            const ryx_test_rgba under = before[y * img.image.width + x];
            const ryx_test_rgba want =
                covers(x, y) ? ryx_test_over(under, ryx_test_colour(colour)) : under;
            if (img.at(x, y) != want && wrong++ < 4)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": got " << img.at(x, y) << ", want "
                              << want;
        }
    }
}

// A background of varied, partly translucent pixels, so that a blend shows where it happened.
void paint_background(ryx_test_image& img, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (ryx_test_rgba& p : img.pixels)
        p = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
             static_cast<uint8_t>(rng() % 2 ? 255 : rng())};
}

// --- Lines ---

// The stated rule: one pixel per step along the longer axis, the one nearest the ideal line,
// a tie going to the smaller coordinate.
bool on_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t px, int64_t py)
{
    const bool x_major = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    int64_t a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
    int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
    const int64_t pa = x_major ? px : py, pb = x_major ? py : px;
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    if (pa < a0 || pa > a1)
        return false;
    if (a0 == a1)
        return pb == b0;
    // The ideal minor coordinate is b0 + num / (2 len); pb is chosen when it lies in
    // (pb - 1/2, pb + 1/2].
    const wide_t len = a1 - a0;
    const wide_t num = wide_t{2} * (pa - a0) * (b1 - b0);
    return (wide_t{2} * (pb - b0) - 1) * len < num && num <= (wide_t{2} * (pb - b0) + 1) * len;
}

struct line_t {
    int32_t x0, y0, x1, y1;
};

TEST(DrawLine, DrawsThePixelsOfItsRuleAtAnyCoordinates)
{
    std::vector<line_t> lines = {
        // clang-format off
        {3, 4, 3, 4}, {0, 0, 39, 0}, {0, 0, 0, 29}, {0, 0, 29, 29}, {39, 0, 10, 29},
        {2, 1, 8, 2}, {2, 1, 8, 4}, {5, 5, 6, 9}, {1, 7, 5, 5},     // ties, both ways
        {-10, -3, 50, 40}, {-5, 10, 45, 12}, {20, -100, 22, 100},    // through the image
        {-50, -50, -1, 60}, {41, 0, 100, 29}, {0, 31, 39, 90},       // wholly outside
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
        {INT32_MIN, 5, INT32_MAX, 5}, {7, INT32_MAX, 7, INT32_MIN}, {INT32_MIN, 0, INT32_MAX, 29},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}, {-2000000000, 30, 2000000000, -1},
        {INT32_MIN, 12, 39, 13}, {INT32_MAX, 3, 0, 2}, {20, INT32_MIN, 21, INT32_MAX},
        // clang-format on
    };
    std::mt19937 rng(28);
    std::uniform_int_distribution<int32_t> near(-30, 70);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 300; i++)
        lines.push_back({near(rng), near(rng), near(rng), near(rng)});
    for (int i = 0; i < 100; i++)
        lines.push_back({any(rng), near(rng), any(rng), near(rng)});
    for (const uint32_t colour : {0x20C040FFu, 0xFF804080u}) {
        for (const line_t& l : lines) {
            SCOPED_TRACE(testing::Message() << l.x0 << ", " << l.y0 << " -> " << l.x1 << ", "
                                            << l.y1 << " colour " << std::hex << colour);
            ryx_test_image img(40, 30, {});
            paint_background(img, 7);
            const std::vector<ryx_test_rgba> before = img.pixels;
            ryx_draw_line(&img.image, l.x0, l.y0, l.x1, l.y1, colour);
            expect_drawn(
                img, before,
                [&](int64_t x, int64_t y) { return on_line(l.x0, l.y0, l.x1, l.y1, x, y); },
                colour);
            if (HasFailure())
                return;
        }
    }
}

// What the rule promises, checked on the pixels drawn: a line inside the image has both ends,
// max(|dx|, |dy|) + 1 pixels, one per step of its longer axis with neighbours touching, and is
// the same drawn either way; one that leaves the image is the same line drawn on a larger image
// and cropped.
TEST(DrawLine, IsGaplessSymmetricAndClippedExactly)
{
    const uint32_t ink = 0x000000FFu;
    std::mt19937 rng(2028);
    std::uniform_int_distribution<int32_t> inside(0, 47);
    std::uniform_int_distribution<int32_t> around(-60, 110);
    for (int i = 0; i < 400; i++) {
        const line_t l = {inside(rng), inside(rng), inside(rng), inside(rng)};
        SCOPED_TRACE(testing::Message() << l.x0 << ", " << l.y0 << " -> " << l.x1 << ", " << l.y1);
        ryx_test_image fwd(48, 48, {255, 255, 255, 255});
        ryx_test_image back(48, 48, {255, 255, 255, 255});
        ryx_draw_line(&fwd.image, l.x0, l.y0, l.x1, l.y1, ink);
        ryx_draw_line(&back.image, l.x1, l.y1, l.x0, l.y0, ink);
        ASSERT_EQ(fwd.pixels, back.pixels);
        EXPECT_EQ(fwd.at(l.x0, l.y0), ryx_test_colour(ink));
        EXPECT_EQ(fwd.at(l.x1, l.y1), ryx_test_colour(ink));
        const int32_t dx = std::abs(l.x1 - l.x0), dy = std::abs(l.y1 - l.y0);
        const auto lit = std::count(fwd.pixels.begin(), fwd.pixels.end(), ryx_test_colour(ink));
        ASSERT_EQ(lit, std::max(dx, dy) + 1);
        // One pixel per step of the longer axis, each touching the one before.
        const bool x_major = dx >= dy;
        int64_t previous = -1;
        for (int32_t a = 0; a < 48; a++) {
            int64_t found = -1;
            for (int32_t b = 0; b < 48; b++)
                if ((x_major ? fwd.at(a, b) : fwd.at(b, a)) == ryx_test_colour(ink))
                    found = b;
            if (found < 0)
                continue;
            if (previous >= 0) {
                ASSERT_LE(std::llabs(found - previous), 1) << "a gap at " << a;
            }
            previous = found;
        }
    }
    for (int i = 0; i < 400; i++) {
        const line_t l = {around(rng), around(rng), around(rng), around(rng)};
        SCOPED_TRACE(testing::Message() << l.x0 << ", " << l.y0 << " -> " << l.x1 << ", " << l.y1);
        ryx_test_image small(48, 40, {0, 0, 0, 0});
        ryx_test_image large(48 + 200, 40 + 200, {0, 0, 0, 0});
        ryx_draw_line(&small.image, l.x0, l.y0, l.x1, l.y1, ink);
        ryx_draw_line(&large.image, l.x0 + 100, l.y0 + 100, l.x1 + 100, l.y1 + 100, ink);
        for (uint32_t y = 0; y < 40; y++)
            for (uint32_t x = 0; x < 48; x++)
                ASSERT_EQ(small.at(x, y), large.at(x + 100, y + 100)) << x << ", " << y;
    }
}

TEST(DrawLine, FromInt32MinToInt32MaxDrawsItsVisibleDiagonal)
{
    ryx_test_image img(64, 48, {0, 0, 0, 0});
    ryx_draw_line(&img.image, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFFFFFFu);
    for (uint32_t y = 0; y < 48; y++)
        for (uint32_t x = 0; x < 64; x++)
            ASSERT_EQ(img.at(x, y).a, x == y ? 255 : 0) << x << ", " << y;
}

// --- Rectangles ---

struct rect_t {
    int32_t x, y, w, h;
};

const rect_t rects[] = {
    // clang-format off
    {3, 2, 5, 4}, {0, 0, 40, 30}, {4, 4, 1, 1}, {4, 4, 1, 6}, {4, 4, 6, 1}, {4, 4, 2, 2},
    {-3, 5, 10, 4}, {35, 5, 10, 4}, {5, -2, 4, 10}, {5, 26, 4, 10}, {-5, -5, 50, 40},
    {-10, 0, 10, 5}, {40, 0, 3, 3}, {0, 30, 3, 3}, {0, -3, 3, 3},     // just outside each side
    {4, 4, 0, 5}, {4, 4, 5, 0}, {4, 4, -3, 5}, {4, 4, 5, INT32_MIN},  // empty
    {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, 3, INT32_MAX, 4},
    {-1, -1, INT32_MAX, INT32_MAX}, {INT32_MAX, 0, INT32_MAX, 5}, {10, INT32_MAX, 3, INT32_MAX},
    {INT32_MIN, INT32_MIN, 5, 5}, {-2147483600, 2, INT32_MAX, 3},
    // clang-format on
};

bool in_rect(const rect_t& r, int64_t x, int64_t y)
{
    return r.w > 0 && r.h > 0 && x >= r.x && x < int64_t{r.x} + r.w && y >= r.y &&
           y < int64_t{r.y} + r.h;
}

TEST(Rectangles, FillAndOutlineDrawTheirPixelsOnceAndAreClipped)
{
    for (const uint32_t colour : {0x3060C0FFu, 0xC0603080u}) {
        for (const rect_t& r : rects) {
            SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << ", " << r.w << " x " << r.h);
            ryx_test_image fill(40, 30, {});
            paint_background(fill, 11);
            const std::vector<ryx_test_rgba> before = fill.pixels;
            ryx_fill_rect(&fill.image, r.x, r.y, r.w, r.h, colour);
            expect_drawn(
                fill, before, [&](int64_t x, int64_t y) { return in_rect(r, x, y); }, colour);

            ryx_test_image outline(40, 30, {});
            paint_background(outline, 11);
            ryx_draw_rect(&outline.image, r.x, r.y, r.w, r.h, colour);
            expect_drawn(
                outline, before,
                [&](int64_t x, int64_t y) {
                    return in_rect(r, x, y) && !(in_rect(r, x - 1, y) && in_rect(r, x + 1, y) &&
                                                 in_rect(r, x, y - 1) && in_rect(r, x, y + 1));
                },
                colour);
        }
    }
}

TEST(FillImage, StoresTheColourInEveryPixelAlphaIncluded)
{
    for (const uint32_t colour : {0x12345678u, 0x00000000u, 0xFFFFFFFFu}) {
        ryx_test_image img(7, 5, {1, 2, 3, 4});
        ryx_fill_image(&img.image, colour);
        for (const ryx_test_rgba& p : img.pixels)
            ASSERT_EQ(p, ryx_test_colour(colour));
    }
}

// --- Circles ---

// The stated rule: the pixels whose centres lie within radius + 1/2 of the centre pixel's.
bool in_disc(int64_t cx, int64_t cy, int64_t r, int64_t x, int64_t y)
{
    const wide_t dx = x - cx, dy = y - cy;
    return r >= 0 && dx * dx + dy * dy <= wide_t{r} * r + r;
}

// The outline: pixels of the disc with a side neighbour outside it.
bool on_circle(int64_t cx, int64_t cy, int64_t r, int64_t x, int64_t y)
{
    return in_disc(cx, cy, r, x, y) &&
           !(in_disc(cx, cy, r, x - 1, y) && in_disc(cx, cy, r, x + 1, y) &&
             in_disc(cx, cy, r, x, y - 1) && in_disc(cx, cy, r, x, y + 1));
}

struct circle_t {
    int32_t x, y, r;
};

TEST(Circles, FilledAndOutlineFollowTheirRulesForRadii0To40AndAtTheExtremes)
{
    std::vector<circle_t> circles;
    for (int32_t r = 0; r <= 40; r++) {
        circles.push_back({48, 40, r});     // whole up to 40
        circles.push_back({3, 77, r});      // cut by two edges
        circles.push_back({-r, 20, r});     // reaching in from the left
        circles.push_back({96 + r, 20, r}); // from beyond the right edge
    }
    const circle_t extremes[] = {
        {20, 20, -1},
        {20, 20, INT32_MIN},
        {0, 0, INT32_MAX},
        {INT32_MIN, 10, INT32_MAX},
        {INT32_MAX, 40, INT32_MAX},
        {50, INT32_MIN, INT32_MAX},
        {-1000000, 40, 1000030},
        {48, 2000000000, 1999999990},
        {INT32_MIN, INT32_MIN, 5},
        {INT32_MAX, INT32_MAX, INT32_MAX},
    };
    circles.insert(circles.end(), std::begin(extremes), std::end(extremes));
    for (const uint32_t colour : {0xE0E020FFu, 0x2040E07Fu}) {
        for (const circle_t& c : circles) {
            SCOPED_TRACE(testing::Message() << "centre " << c.x << ", " << c.y << " radius " << c.r
                                            << " colour " << std::hex << colour);
            ryx_test_image fill(96, 80, {});
            paint_background(fill, 5);
            const std::vector<ryx_test_rgba> before = fill.pixels;
            ryx_fill_circle(&fill.image, c.x, c.y, c.r, colour);
            expect_drawn(
                fill, before, [&](int64_t x, int64_t y) { return in_disc(c.x, c.y, c.r, x, y); },
                colour);
            ryx_test_image outline(96, 80, {});
            paint_background(outline, 5);
            ryx_draw_circle(&outline.image, c.x, c.y, c.r, colour);
            expect_drawn(
                outline, before,
                [&](int64_t x, int64_t y) { return on_circle(c.x, c.y, c.r, x, y); }, colour);
            if (HasFailure())
                return;
        }
    }
}

// What the rules promise: the outline is symmetric in all eight octants, 8-connected, inside
// the filled circle, and covers its boundary.
TEST(Circles, OutlineIsEightWaySymmetricConnectedAndOnTheFilledBoundary)
{
    const int32_t c = 45;
    for (int32_t r = 0; r <= 40; r++) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        ryx_test_image outline(91, 91, {0, 0, 0, 0});
        ryx_test_image fill(91, 91, {0, 0, 0, 0});
        ryx_draw_circle(&outline.image, c, c, r, 0xFFFFFFFFu);
        ryx_fill_circle(&fill.image, c, c, r, 0xFFFFFFFFu);
        auto lit = [](const ryx_test_image& img, int32_t x, int32_t y) {
            return x >= 0 && y >= 0 && x < 91 && y < 91 && img.at(x, y).a != 0;
        };
        int count = 0, first_x = -1, first_y = -1;
        for (int32_t dy = -r - 1; dy <= r + 1; dy++) {
            for (int32_t dx = -r - 1; dx <= r + 1; dx++) {
                const bool on = lit(outline, c + dx, c + dy);
                for (const auto& [sx, sy] : {std::pair{-dx, dy}, {dx, -dy}, {dy, dx}, {-dy, -dx}})
                    ASSERT_EQ(lit(outline, c + sx, c + sy), on) << dx << ", " << dy;
                const bool filled = lit(fill, c + dx, c + dy);
                const bool edge =
                    filled && !(lit(fill, c + dx - 1, c + dy) && lit(fill, c + dx + 1, c + dy) &&
                                lit(fill, c + dx, c + dy - 1) && lit(fill, c + dx, c + dy + 1));
                ASSERT_TRUE(!on || filled) << "outside the filled circle: " << dx << ", " << dy;
                ASSERT_TRUE(!edge || on) << "a boundary pixel missing: " << dx << ", " << dy;
                if (on) {
                    count++;
                    first_x = c + dx;
                    first_y = c + dy;
                }
            }
        }
        // 8-connected: a walk from one pixel reaches them all.
        std::vector<bool> seen(91 * 91);
        std::vector<std::pair<int32_t, int32_t>> todo = {{first_x, first_y}};
        seen[static_cast<size_t>(first_y * 91 + first_x)] = true;
        int reached = 0;
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            reached++;
            for (int32_t ny = y - 1; ny <= y + 1; ny++)
                for (int32_t nx = x - 1; nx <= x + 1; nx++)
                    if (lit(outline, nx, ny) && !seen[static_cast<size_t>(ny * 91 + nx)]) {
                        seen[static_cast<size_t>(ny * 91 + nx)] = true;
                        todo.push_back({nx, ny});
                    }
        }
        EXPECT_EQ(reached, count);
    }
}

// --- Triangles ---

struct triangle_t {
    int32_t x0, y0, x1, y1, x2, y2;
};

// The stated rule, as edge functions rather than rows: a pixel is drawn when its centre is
// strictly inside, or on an edge whose inside lies to its right (a left edge).
bool in_triangle(const triangle_t& t, int64_t px, int64_t py)
{
    const int64_t x[3] = {t.x0, t.x1, t.x2}, y[3] = {t.y0, t.y1, t.y2};
    const wide_t area = wide_t{x[1] - x[0]} * (y[2] - y[0]) - wide_t{y[1] - y[0]} * (x[2] - x[0]);
    if (area == 0)
        return false;
    const int side = area > 0 ? 1 : -1;
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        // Twice the coordinates, so that the centre (px + 1/2, py + 1/2) is whole.
        const wide_t e = wide_t{2 * (x[j] - x[i])} * (2 * py + 1 - 2 * y[i]) -
                         wide_t{2 * (y[j] - y[i])} * (2 * px + 1 - 2 * x[i]);
        const wide_t inside = e * side;
        // Moving right from a point on the edge changes e by -(y[j] - y[i]) per unit.
        const bool left_edge = -(y[j] - y[i]) * side > 0;
        if (inside < 0 || (inside == 0 && !left_edge))
            return false;
    }
    return true;
}

TEST(FillTriangle, DrawsThePixelsOfTheTopLeftRuleAtAnyCoordinates)
{
    std::vector<triangle_t> triangles = {
        // clang-format off
        {0, 0, 4, 0, 0, 4}, {0, 0, 0, 4, 4, 0}, {2, 2, 10, 6, 3, 12}, {10, 1, 30, 1, 20, 11},
        {10, 11, 30, 11, 20, 1}, {0, 0, 40, 30, 0, 30}, {5, 5, 6, 5, 5, 6}, {5, 5, 25, 6, 6, 7},
        {-20, -10, 60, 15, 10, 50}, {-5, -5, -1, 40, -30, 12}, {41, 0, 90, 5, 45, 29},
        {1, 1, 1, 1, 1, 1}, {1, 1, 9, 9, 20, 20}, {3, 4, 3, 4, 10, 20}, {0, 5, 39, 5, 20, 5},
        {INT32_MIN, INT32_MIN, INT32_MAX, 0, 0, INT32_MAX},
        {INT32_MAX, INT32_MIN, INT32_MIN, 15, INT32_MAX, INT32_MAX},
        {INT32_MIN, 0, INT32_MAX, 1, INT32_MIN, 29}, {20, INT32_MIN, 21, INT32_MAX, 19, 7},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN + 1, INT32_MIN},
        {INT32_MAX, INT32_MAX, INT32_MAX - 5, INT32_MAX, INT32_MAX, INT32_MAX - 5},
        // clang-format on
    };
    std::mt19937 rng(1999);
    std::uniform_int_distribution<int32_t> near(-15, 55);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 300; i++)
        triangles.push_back({near(rng), near(rng), near(rng), near(rng), near(rng), near(rng)});
    for (int i = 0; i < 100; i++)
        triangles.push_back({any(rng), any(rng), near(rng), near(rng), any(rng), any(rng)});
    for (const uint32_t colour : {0x80C0FFFFu, 0xFF000060u}) {
        for (const triangle_t& t : triangles) {
            SCOPED_TRACE(testing::Message() << t.x0 << ", " << t.y0 << " / " << t.x1 << ", " << t.y1
                                            << " / " << t.x2 << ", " << t.y2);
            ryx_test_image img(40, 30, {});
            paint_background(img, 3);
            const std::vector<ryx_test_rgba> before = img.pixels;
            ryx_fill_triangle(&img.image, t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, colour);
            expect_drawn(
                img, before, [&](int64_t x, int64_t y) { return in_triangle(t, x, y); }, colour);
            if (HasFailure())
                return;
        }
    }
}

// Random meshes over a rectangle, corners in random order: every pixel is drawn exactly once,
// counted triangle by triangle. The last mesh reaches INT32_MIN and INT32_MAX around the image.
TEST(FillTriangle, MeshesCoverEveryPixelOfTheirRectangleExactlyOnce)
{
    struct mesh_case {
        int32_t left, top, right, bottom; // the mesh's rectangle, in grid corners
        int columns, rows;                // cells; each cell is two triangles
        int32_t jitter;                   // how far inner corners move
    };
    const mesh_case cases[] = {
        {0, 0, 48, 36, 6, 4, 3},
        {0, 0, 48, 36, 12, 9, 1},
        {-7, -5, 55, 41, 5, 5, 5},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 2, 2, 20},
    };
    std::mt19937 rng(7);
    for (const mesh_case& m : cases) {
        SCOPED_TRACE(testing::Message() << m.columns << " x " << m.rows << " cells over " << m.left
                                        << ", " << m.top << " - " << m.right << ", " << m.bottom);
        for (int round = 0; round < 10; round++) {
            // The grid's corners: edge corners stay on the rectangle's edges.
            std::vector<int32_t> gx((m.columns + 1) * (m.rows + 1));
            std::vector<int32_t> gy(gx.size());
            std::uniform_int_distribution<int32_t> jitter(-m.jitter, m.jitter);
            for (int j = 0; j <= m.rows; j++) {
                for (int i = 0; i <= m.columns; i++) {
                    int64_t x = m.left + (int64_t{m.right} - m.left) * i / m.columns;
                    int64_t y = m.top + (int64_t{m.bottom} - m.top) * j / m.rows;
                    if (m.jitter == 20 && i == 1 && j == 1) {
                        x = 24 + jitter(rng); // the one inner corner, inside the image
                        y = 18 + jitter(rng);
                    } else if (i > 0 && i < m.columns && j > 0 && j < m.rows) {
                        x += jitter(rng);
                        y += jitter(rng);
                    }
                    gx[static_cast<size_t>(j * (m.columns + 1) + i)] = static_cast<int32_t>(x);
                    gy[static_cast<size_t>(j * (m.columns + 1) + i)] = static_cast<int32_t>(y);
                }
            }
            std::vector<int> count(48 * 36);
            for (int j = 0; j < m.rows; j++) {
                for (int i = 0; i < m.columns; i++) {
                    auto corner = [&](int di, int dj) {
                        return static_cast<size_t>((j + dj) * (m.columns + 1) + i + di);
                    };
                    // Split each cell along a diagonal that keeps both triangles turning the
                    // grid's way: a jittered cell may be concave, and the other diagonal would
                    // fold it. Triangles that all turn one way and meet edge to edge cover their
                    // outline once.
                    auto turns = [&](size_t a, size_t b, size_t c) {
                        return wide_t{gx[b] - int64_t{gx[a]}} * (gy[c] - int64_t{gy[a]}) -
                                   wide_t{gy[b] - int64_t{gy[a]}} * (gx[c] - int64_t{gx[a]}) >
                               0;
                    };
                    size_t tri[2][3] = {{corner(0, 0), corner(1, 0), corner(1, 1)},
                                        {corner(0, 0), corner(1, 1), corner(0, 1)}};
                    const size_t other[2][3] = {{corner(0, 0), corner(1, 0), corner(0, 1)},
                                                {corner(1, 0), corner(1, 1), corner(0, 1)}};
                    const bool first_ok = turns(tri[0][0], tri[0][1], tri[0][2]) &&
                                          turns(tri[1][0], tri[1][1], tri[1][2]);
                    const bool other_ok = turns(other[0][0], other[0][1], other[0][2]) &&
                                          turns(other[1][0], other[1][1], other[1][2]);
                    ASSERT_TRUE(first_ok || other_ok) << "a cell twisted by the jitter";
                    if (!first_ok || (other_ok && rng() % 2))
                        std::copy(&other[0][0], &other[0][0] + 6, &tri[0][0]);
                    for (auto& t : tri) {
                        std::shuffle(t, t + 3, rng);
                        ryx_test_image img(48, 36, {0, 0, 0, 0});
                        ryx_fill_triangle(&img.image, gx[t[0]], gy[t[0]], gx[t[1]], gy[t[1]],
                                          gx[t[2]], gy[t[2]], 0xFFFFFFFFu);
                        for (size_t p = 0; p < img.pixels.size(); p++)
                            count[p] += img.pixels[p].a != 0;
                    }
                }
            }
            for (size_t p = 0; p < count.size(); p++)
                ASSERT_EQ(count[p], 1) << "pixel " << p % 48 << ", " << p / 48;
        }
    }
}

TEST(FillTriangle, TwoHalvesOfARectangleAreFillRectAndFlatTrianglesDrawNothing)
{
    ryx_test_image halves(30, 20, {9, 9, 9, 255});
    ryx_test_image rect(30, 20, {9, 9, 9, 255});
    ryx_fill_triangle(&halves.image, 3, 2, 25, 2, 25, 17, 0xFF000080u);
    ryx_fill_triangle(&halves.image, 3, 2, 25, 17, 3, 17, 0xFF000080u);
    ryx_fill_rect(&rect.image, 3, 2, 22, 15, 0xFF000080u);
    EXPECT_EQ(halves.pixels, rect.pixels);

    const triangle_t flat[] = {{5, 5, 5, 5, 5, 5},
                               {1, 1, 9, 9, 20, 20},
                               {0, 5, 29, 5, 12, 5},
                               {7, 0, 7, 19, 7, 3},
                               {2, 3, 2, 3, 10, 12}};
    const std::vector<ryx_test_rgba> untouched(30 * 20, {9, 9, 9, 255});
    for (const triangle_t& t : flat) {
        ryx_test_image img(30, 20, {9, 9, 9, 255});
        ryx_fill_triangle(&img.image, t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, 0xFFFFFFFFu);
        EXPECT_EQ(img.pixels, untouched) << t.x0 << ", " << t.y0 << " / " << t.x1 << ", " << t.y1
                                         << " / " << t.x2 << ", " << t.y2;
    }
}

// --- Flood fill ---

// The definition: the 4-connected region of the seed's exact colour, breadth first.
void reference_fill(std::vector<ryx_test_rgba>& px, int32_t w, int32_t h, int32_t sx, int32_t sy,
                    ryx_test_rgba colour)
{
    const ryx_test_rgba target = px[static_cast<size_t>(sy * w + sx)];
    if (target == colour)
        return;
    std::deque<std::pair<int32_t, int32_t>> todo = {{sx, sy}};
    px[static_cast<size_t>(sy * w + sx)] = colour;
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop_front();
        const std::pair<int32_t, int32_t> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            ryx_test_rgba& p = px[static_cast<size_t>(ny * w + nx)];
            if (p == target) {
                p = colour;
                todo.push_back({nx, ny});
            }
        }
    }
}

const ryx_test_rgba palette[] = {
    {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 128}, {0, 0, 0, 0}};

TEST(FloodFill, EqualsABreadthFirstFillOnRandomImages)
{
    std::mt19937 rng(4096);
    const struct {
        uint32_t w, h;
        int colours;  // drawn from the palette
        int open_pct; // chance of colour 0
    } shapes[] = {{64, 48, 2, 60}, {64, 48, 3, 55}, {31, 77, 2, 50},  {100, 3, 2, 70},
                  {1, 50, 2, 80},  {50, 1, 2, 80},  {128, 128, 4, 45}};
    for (const auto& s : shapes) {
        for (int round = 0; round < 20; round++) {
            ryx_test_image img(s.w, s.h, {});
            for (ryx_test_rgba& p : img.pixels)
                p = static_cast<int>(rng() % 100) < s.open_pct
                        ? palette[0]
                        : palette[1 + rng() % static_cast<unsigned>(s.colours - 1)];
            const auto sx = static_cast<int32_t>(rng() % s.w);
            const auto sy = static_cast<int32_t>(rng() % s.h);
            // The new colour is one the image already has, half the time: a fill must not
            // spread through pixels that only share its new colour.
            const uint32_t colour = round % 2 ? 0xFF000080u : 0x10FF20FFu;
            SCOPED_TRACE(testing::Message() << s.w << " x " << s.h << " round " << round << " seed "
                                            << sx << ", " << sy);
            std::vector<ryx_test_rgba> want = img.pixels;
            reference_fill(want, static_cast<int32_t>(s.w), static_cast<int32_t>(s.h), sx, sy,
                           ryx_test_colour(colour));
            EXPECT_TRUE(ryx_flood_fill(&img.image, sx, sy, colour));
            ASSERT_EQ(img.pixels, want);
        }
    }
}

// Rows of teeth under open corridors, again and again: every tooth waits on the stack while
// the fill runs down the last one, so the spans waiting outgrow the stack's fixed size and the
// fill finishes through the image. Walls of the fill's own colour, and others beyond them of
// the region's colour, test that it finds only its own spans again.
TEST(FloodFill, FillsRegionsThatOutgrowItsStackExactly)
{
    for (const uint32_t size : {64u, 200u}) {
        ryx_test_image img(size, size, palette[0]);
        const ryx_test_rgba wall = ryx_test_colour(0x10FF20FFu);
        for (uint32_t y = 0; y < size; y++)
            for (uint32_t x = 0; x < size; x++)
                if (y % 3 != 0 && x % 2 == 1)
                    img.at(x, y) = (x % 6 == 1) ? wall : palette[1];
        // A walled-off pocket of the region's colour next to a wall of the new colour.
        for (uint32_t y = 0; y < size; y++)
            img.at(size - 2, y) = wall;
        std::vector<ryx_test_rgba> want = img.pixels;
        reference_fill(want, static_cast<int32_t>(size), static_cast<int32_t>(size), 0, 0, wall);
        ASSERT_TRUE(ryx_flood_fill(&img.image, 0, 0, 0x10FF20FFu));
        EXPECT_EQ(img.pixels, want);
        EXPECT_EQ(img.at(size - 1, 0), palette[0]) << "filled past a wall of its own colour";
    }
}

// A perfect maze: every corridor is one region that winds through the whole image.
TEST(FloodFill, FillsA4096By4096MazeWithoutRecursion)
{
    const int32_t side = 4096, cells = side / 2;
    ryx_test_image img(side, side, palette[1]);
    // Cells at even coordinates; carving opens the pixel between two cells. Depth first, on a
    // stack of our own.
    std::mt19937 rng(42);
    std::vector<bool> visited(static_cast<size_t>(cells) * cells);
    std::vector<int32_t> stack = {0};
    visited[0] = true;
    img.at(0, 0) = palette[0];
    while (!stack.empty()) {
        const int32_t cell = stack.back();
        const int32_t cx = cell % cells, cy = cell / cells;
        int32_t options[4], n = 0;
        const int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; d++) {
            const int32_t nx = cx + dx[d], ny = cy + dy[d];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells &&
                !visited[static_cast<size_t>(ny * cells + nx)])
                options[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int d = options[rng() % static_cast<unsigned>(n)];
        const int32_t nx = cx + dx[d], ny = cy + dy[d];
        visited[static_cast<size_t>(ny * cells + nx)] = true;
        img.at(static_cast<uint32_t>(cx * 2 + dx[d]), static_cast<uint32_t>(cy * 2 + dy[d])) =
            palette[0];
        img.at(static_cast<uint32_t>(nx * 2), static_cast<uint32_t>(ny * 2)) = palette[0];
        stack.push_back(ny * cells + nx);
    }
    const size_t corridor =
        static_cast<size_t>(std::count(img.pixels.begin(), img.pixels.end(), palette[0]));
    ASSERT_TRUE(ryx_flood_fill(&img.image, 2 * (cells - 1), 2 * (cells - 1), 0x10FF20FFu));
    EXPECT_EQ(std::count(img.pixels.begin(), img.pixels.end(), palette[0]), 0);
    EXPECT_EQ(static_cast<size_t>(
                  std::count(img.pixels.begin(), img.pixels.end(), ryx_test_colour(0x10FF20FFu))),
              corridor);
}

TEST(FloodFill, ChangesNothingForItsOwnColourOrAPointOutside)
{
    ryx_test_image img(6, 4, palette[0]);
    img.at(2, 2) = palette[1];
    const std::vector<ryx_test_rgba> before = img.pixels;
    EXPECT_TRUE(ryx_flood_fill(&img.image, 0, 0, 0x000000FFu)); // palette[0] itself
    const int32_t outside[][2] = {{-1, 0},       {0, -1}, {6, 0}, {0, 4}, {INT32_MIN, INT32_MIN},
                                  {INT32_MAX, 2}};
    for (const auto& p : outside)
        EXPECT_TRUE(ryx_flood_fill(&img.image, p[0], p[1], 0xFFFFFFFFu));
    EXPECT_EQ(img.pixels, before);
}

// --- Scaled copies ---

// The stated rule: pixel (x + i, y + j) of the |w| x |h| rectangle shows texel
// (floor((2i + 1) tw / 2|w|), likewise for rows), mirrored for a negative size, tinted.
ryx_test_rgba scaled_texel(ryx_test_texture& tex, int64_t w, int64_t h, int64_t i, int64_t j)
{
    const int64_t tw = tex.texture.width, th = tex.texture.height;
    int64_t u = (2 * i + 1) * tw / (2 * std::llabs(w));
    int64_t v = (2 * j + 1) * th / (2 * std::llabs(h));
    if (w < 0)
        u = tw - 1 - u;
    if (h < 0)
        v = th - 1 - v;
    return tex.at(static_cast<uint32_t>(u), static_cast<uint32_t>(v));
}

ryx_test_rgba tinted(ryx_test_rgba s, uint32_t tint)
{
    const ryx_test_rgba t = ryx_test_colour(tint);
    auto mul = [](uint8_t c, uint8_t k) {
        return static_cast<uint8_t>(std::floor(c * k / 255.0 + 0.5));
    };
    return {mul(s.r, t.r), mul(s.g, t.g), mul(s.b, t.b), mul(s.a, t.a)};
}

void random_texture(ryx_test_texture& tex, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (ryx_test_rgba& p : tex.pixels)
        p = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
             static_cast<uint8_t>(rng() % 3 ? 255 : rng())};
}

struct place_t {
    int32_t x, y, w, h;
};

// Draws the texture at p over a background and checks every pixel against the rule.
void expect_scaled(uint32_t width, uint32_t height, ryx_test_texture& tex, const place_t& p,
                   uint32_t tint)
{
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.w << " x " << p.h << " tint "
                                    << std::hex << tint);
    ryx_test_image img(width, height, {});
    paint_background(img, 17);
    const std::vector<ryx_test_rgba> before = img.pixels;
    ryx_blend_texture_scaled(&img.image, &tex.texture, p.x, p.y, p.w, p.h, tint);
    int wrong = 0;
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const int64_t i = int64_t{x} - p.x, j = int64_t{y} - p.y;
            ryx_test_rgba want = before[y * width + x];
            if (i >= 0 && j >= 0 && i < std::llabs(p.w) && j < std::llabs(p.h))
                want = ryx_test_over(want, tinted(scaled_texel(tex, p.w, p.h, i, j), tint));
            if (img.at(x, y) != want && wrong++ < 4)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": got " << img.at(x, y) << ", want "
                              << want;
        }
    }
}

TEST(BlendTextureScaled, SamplesTheTexelUnderEachPixelCentreMirroredTintedAndClipped)
{
    const place_t places[] = {
        // clang-format off
        {2, 3, 5, 4}, {2, 3, 10, 8}, {2, 3, 15, 12}, {0, 0, 3, 2}, {1, 1, 7, 9}, {4, 4, 1, 1},
        {2, 3, -10, 8}, {2, 3, 10, -8}, {2, 3, -15, -12}, {-4, -3, 13, 11}, {30, 20, 20, 20},
        {-20, 5, 21, 4}, {40, 0, 5, 5}, {0, 30, 5, 5}, {-5, 0, 5, 5}, {0, -5, 5, 5},
        {3, 3, 0, 5}, {3, 3, 5, 0},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, 0, INT32_MIN, 30},
        {-1000, -1000, 1040, 1030}, {INT32_MAX, 0, 5, 5}, {5, INT32_MAX, INT32_MIN, INT32_MIN},
        {-2147483000, -5, INT32_MAX, -25}, {0, 0, INT32_MAX, INT32_MIN},
        // clang-format on
    };
    ryx_test_texture tex(5, 4);
    random_texture(tex, 1);
    for (const uint32_t tint : {0xFFFFFFFFu, 0x80FF40C0u}) {
        for (const place_t& p : places)
            expect_scaled(40, 30, tex, p, tint);
        // Rows far wider than a few hundred pixels, mirrored or not.
        for (const place_t& p : {place_t{-30, 0, 733, 3}, place_t{3, -1, -690, -5},
                                 place_t{INT32_MIN / 2, 0, INT32_MAX, 3}})
            expect_scaled(700, 3, tex, p, tint);
    }
}

TEST(BlendTextureScaled, IntegerScalesAreBlocksAndHalvingTakesTheOddTexels)
{
    ryx_test_texture tex(6, 4);
    random_texture(tex, 2);
    for (int32_t k = 1; k <= 4; k++) {
        ryx_test_image img(24, 16, {0, 0, 0, 255});
        ryx_blend_texture_scaled(&img.image, &tex.texture, 0, 0, 6 * k, 4 * k, 0xFFFFFFFFu);
        for (uint32_t y = 0; y < static_cast<uint32_t>(4 * k); y++)
            for (uint32_t x = 0; x < static_cast<uint32_t>(6 * k); x++)
                ASSERT_EQ(img.at(x, y),
                          ryx_test_over({0, 0, 0, 255}, tex.at(x / static_cast<uint32_t>(k),
                                                               y / static_cast<uint32_t>(k))))
                    << "scale " << k << " pixel " << x << ", " << y;
    }
    ryx_test_image half(3, 2, {0, 0, 0, 255});
    ryx_blend_texture_scaled(&half.image, &tex.texture, 0, 0, 3, 2, 0xFFFFFFFFu);
    for (uint32_t y = 0; y < 2; y++)
        for (uint32_t x = 0; x < 3; x++)
            EXPECT_EQ(half.at(x, y), ryx_test_over({0, 0, 0, 255}, tex.at(2 * x + 1, 2 * y + 1)));
}

TEST(BlendTextureScaled, AtTheTexturesSizeUntintedEqualsTheBlendedCopy)
{
    ryx_test_texture tex(7, 5);
    random_texture(tex, 3);
    const int32_t places[][2] = {{0, 0}, {3, 2}, {-4, 1}, {15, 12}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (const auto& p : places) {
        ryx_test_image scaled(20, 15, {});
        paint_background(scaled, 9);
        ryx_test_image copied(20, 15, {});
        paint_background(copied, 9);
        ryx_blend_texture_scaled(&scaled.image, &tex.texture, p[0], p[1], 7, 5, 0xFFFFFFFFu);
        ryx_blend_texture(&copied.image, &tex.texture, p[0], p[1]);
        EXPECT_EQ(scaled.pixels, copied.pixels) << p[0] << ", " << p[1];
    }
    // A white glyph takes the tint's colour, its coverage scaled by the tint's alpha.
    ryx_test_texture white(1, 1);
    white.at(0, 0) = {255, 255, 255, 200};
    ryx_test_image img(2, 2, {0, 0, 0, 0});
    ryx_blend_texture_scaled(&img.image, &white.texture, 0, 0, 2, 2, 0x3080F0FFu);
    EXPECT_EQ(img.at(1, 1), (ryx_test_rgba{0x30, 0x80, 0xF0, 200}));
}

// --- Every call, on nothing ---

TEST(Drawing, NullAndEmptyImagesDrawNothing)
{
    ryx_test_texture tex(2, 2);
    ryx_test_image flat(0, 5, {});
    ryx_test_image thin(5, 0, {});
    ryx_image_t* targets[] = {nullptr, &flat.image, &thin.image};
    for (ryx_image_t* image : targets) {
        ryx_errno = RYX_OK;
        ryx_fill_image(image, 0xFFFFFFFFu);
        ryx_draw_line(image, 0, 0, 3, 3, 0xFFFFFFFFu);
        ryx_draw_rect(image, 0, 0, 3, 3, 0xFFFFFFFFu);
        ryx_fill_rect(image, 0, 0, 3, 3, 0xFFFFFFFFu);
        ryx_draw_circle(image, 1, 1, 2, 0xFFFFFFFFu);
        ryx_fill_circle(image, 1, 1, 2, 0xFFFFFFFFu);
        ryx_fill_triangle(image, 0, 0, 3, 0, 0, 3, 0xFFFFFFFFu);
        EXPECT_TRUE(ryx_flood_fill(image, 0, 0, 0xFFFFFFFFu));
        ryx_blend_texture_scaled(image, &tex.texture, 0, 0, 4, 4, 0xFFFFFFFFu);
        EXPECT_EQ(ryx_errno, RYX_OK);
    }
    // An empty or missing texture draws nothing either.
    ryx_test_image img(4, 4, {1, 2, 3, 4});
    const ryx_texture_t empty = {0, 3, 4, nullptr};
    ryx_blend_texture_scaled(&img.image, &empty, 0, 0, 4, 4, 0xFFFFFFFFu);
    ryx_blend_texture_scaled(&img.image, nullptr, 0, 0, 4, 4, 0xFFFFFFFFu);
    for (const ryx_test_rgba& p : img.pixels)
        EXPECT_EQ(p, (ryx_test_rgba{1, 2, 3, 4}));
}

} // namespace
