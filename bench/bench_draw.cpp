// bench_draw.cpp - the drawing calls, each beside a plain loop that does the same work on the same
// bytes (the loop a user writes without the library: no clipping, no rule beyond the obvious),
// with the ratios printed at the end. Nothing here fails: the figures are for reading. No window.
#include "RYXQ7/RYXQ7.h"
#include "draw/ryx_draw.h"
#include "ryx_internal.h"

#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// An image record over a buffer of our own, reached through a pointer the compiler cannot see
// through, as an image of ryx_new_image is.
struct bench_image {
    bench_image(uint32_t width, uint32_t height, uint32_t colour)
    {
        auto* pixels = static_cast<uint8_t*>(std::malloc(size_t{width} * height * 4));
        const ryx_image_t init = {width, height, pixels, nullptr, 0, true, nullptr};
        image = static_cast<ryx_image_t*>(std::malloc(sizeof(ryx_image_t)));
        std::memcpy(static_cast<void*>(image), &init, sizeof(init));
        ryx_fill_image(image, colour);
        benchmark::DoNotOptimize(image);
    }
    ~bench_image() { ryx_freen(2, image->pixels, image); }
    bench_image(const bench_image&) = delete;
    bench_image& operator=(const bench_image&) = delete;
    uint8_t* at(int64_t x, int64_t y) const
    {
        return image->pixels + (static_cast<size_t>(y) * image->width + static_cast<size_t>(x)) * 4;
    }
    ryx_image_t* image = nullptr;
};

// The plain loops store a pixel the way a user writes it.
inline void plain_store(uint8_t* pixel, uint32_t colour)
{
    pixel[0] = static_cast<uint8_t>(colour >> 24);
    pixel[1] = static_cast<uint8_t>(colour >> 16);
    pixel[2] = static_cast<uint8_t>(colour >> 8);
    pixel[3] = static_cast<uint8_t>(colour);
}

inline void plain_span(uint8_t* row, int64_t from, int64_t to, uint32_t colour)
{
    for (int64_t x = from; x <= to; x++)
        plain_store(row + x * 4, colour);
}

// The state.range(0) argument is the colour's alpha: 255 stores, anything else blends.
uint32_t colour_of(const benchmark::State& state)
{
    return 0x3080C000u | static_cast<uint32_t>(state.range(0));
}

// --- Filled rectangle: 200 x 150 inside a 256 x 256 opaque image ---

void fill_rect(benchmark::State& state)
{
    bench_image img(256, 256, 0x202020FFu);
    const uint32_t colour = colour_of(state);
    for (auto _ : state) {
        ryx_fill_rect(img.image, 20, 30, 200, 150, colour);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 200 * 150);
}

void plain_rect(benchmark::State& state)
{
    bench_image img(256, 256, 0x202020FFu);
    const uint32_t colour = colour_of(state);
    const uint32_t r = colour >> 24, g = (colour >> 16) & 0xFF, b = (colour >> 8) & 0xFF;
    const uint32_t a = colour & 0xFF;
    for (auto _ : state) {
        for (int64_t y = 30; y < 180; y++) {
            uint8_t* row = img.at(0, y);
            if (a == 255)
                plain_span(row, 20, 219, colour);
            else
                for (int64_t x = 20; x < 220; x++)
                    ryx_blend_over(row + x * 4, r, g, b, a);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 200 * 150);
}

// --- A 1000-pixel line, shallow, in a 1024 x 512 image ---

void draw_line(benchmark::State& state)
{
    bench_image img(1024, 512, 0x202020FFu);
    for (auto _ : state) {
        ryx_draw_line(img.image, 10, 20, 1009, 400, 0xFFE040FFu);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// The textbook integer Bresenham, one octant, no clipping.
void plain_bresenham(benchmark::State& state)
{
    bench_image img(1024, 512, 0x202020FFu);
    for (auto _ : state) {
        const int64_t dx = 999, dy = 380;
        int64_t err = 2 * dy - dx;
        int64_t y = 20;
        for (int64_t x = 10; x <= 1009; x++) {
            plain_store(img.at(x, y), 0xFFE040FFu);
            if (err > 0) {
                y++;
                err -= 2 * dx;
            }
            err += 2 * dy;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// --- Filled circle of radius 100 in a 256 x 256 image ---

void fill_circle(benchmark::State& state)
{
    bench_image img(256, 256, 0x202020FFu);
    for (auto _ : state) {
        ryx_fill_circle(img.image, 128, 128, 100, 0x40A0F0FFu);
        benchmark::ClobberMemory();
    }
}

void plain_circle_spans(benchmark::State& state)
{
    bench_image img(256, 256, 0x202020FFu);
    const int64_t r = 100;
    for (auto _ : state) {
        for (int64_t dy = -r; dy <= r; dy++) {
            const auto half =
                static_cast<int64_t>(std::sqrt(static_cast<double>(r * r + r - dy * dy)));
            plain_span(img.at(0, 128 + dy), 128 - half, 128 + half, 0x40A0F0FFu);
        }
        benchmark::ClobberMemory();
    }
}

// --- Filled triangle of about 22 000 pixels in a 256 x 256 image ---

void fill_triangle(benchmark::State& state)
{
    bench_image img(256, 256, 0x202020FFu);
    for (auto _ : state) {
        ryx_fill_triangle(img.image, 20, 10, 240, 90, 60, 230, 0xF04080FFu);
        benchmark::ClobberMemory();
    }
}

// Edges interpolated in floating point, row by row, the way a hand-written rasteriser goes.
void plain_triangle_spans(benchmark::State& state)
{
    bench_image img(256, 256, 0x202020FFu);
    // Sorted by y: (20, 10), (240, 90), (60, 230); the middle corner is right of the long edge.
    for (auto _ : state) {
        for (int64_t y = 10; y < 230; y++) {
            const double yc = static_cast<double>(y) + 0.5;
            const double left = 20.0 + (yc - 10.0) * (60.0 - 20.0) / (230.0 - 10.0);
            const double right = y < 90 ? 20.0 + (yc - 10.0) * (240.0 - 20.0) / (90.0 - 10.0)
                                        : 240.0 + (yc - 90.0) * (60.0 - 240.0) / (230.0 - 90.0);
            plain_span(img.at(0, y), static_cast<int64_t>(std::ceil(left - 0.5)),
                       static_cast<int64_t>(std::ceil(right - 0.5)) - 1, 0xF04080FFu);
        }
        benchmark::ClobberMemory();
    }
}

// --- Flood fill of a 1920 x 1080 image: all one colour, or a maze of one-pixel corridors ---

// A perfect maze: cells at even coordinates, walls between, every corridor pixel one region.
void paint_maze(bench_image& img, uint32_t corridor, uint32_t wall)
{
    ryx_fill_image(img.image, wall);
    const int64_t cells_x = (img.image->width + 1) / 2, cells_y = (img.image->height + 1) / 2;
    std::mt19937 rng(1080);
    std::vector<bool> visited(static_cast<size_t>(cells_x * cells_y));
    std::vector<int64_t> stack = {0};
    visited[0] = true;
    plain_store(img.at(0, 0), corridor);
    while (!stack.empty()) {
        const int64_t cx = stack.back() % cells_x, cy = stack.back() / cells_x;
        int64_t options[4][2];
        int n = 0;
        const int64_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int64_t nx = cx + s[0], ny = cy + s[1];
            if (nx >= 0 && ny >= 0 && nx < cells_x && ny < cells_y &&
                !visited[static_cast<size_t>(ny * cells_x + nx)]) {
                options[n][0] = s[0];
                options[n++][1] = s[1];
            }
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const auto* s = options[rng() % static_cast<unsigned>(n)];
        const int64_t nx = cx + s[0], ny = cy + s[1];
        visited[static_cast<size_t>(ny * cells_x + nx)] = true;
        plain_store(img.at(cx * 2 + s[0], cy * 2 + s[1]), corridor);
        plain_store(img.at(nx * 2, ny * 2), corridor);
        stack.push_back(ny * cells_x + nx);
    }
}

// Each iteration fills the region with the other of two colours: the same work every time.
const uint32_t fill_colours[2] = {0x204060FFu, 0xC08040FFu};

void setup_fill(bench_image& img, const benchmark::State& state)
{
    if (state.range(0) == 0)
        ryx_fill_image(img.image, fill_colours[0]);
    else
        paint_maze(img, fill_colours[0], 0x000000FFu);
}

void flood_fill(benchmark::State& state)
{
    bench_image img(1920, 1080, 0);
    setup_fill(img, state);
    int turn = 1;
    for (auto _ : state) {
        ryx_flood_fill(img.image, 0, 0, fill_colours[turn]);
        turn ^= 1;
        benchmark::ClobberMemory();
    }
}

// The textbook scanline fill on a growing stack of seeds (kept across iterations, so it pays no
// allocation): pop a seed, run left to the span's start, then right, pushing a seed for each run
// that starts above or below.
void plain_scanline_fill(benchmark::State& state)
{
    bench_image img(1920, 1080, 0);
    setup_fill(img, state);
    const int64_t width = 1920, height = 1080;
    std::vector<std::pair<int64_t, int64_t>> seeds;
    int turn = 1;
    for (auto _ : state) {
        uint32_t target, fill;
        uint8_t bytes[4];
        plain_store(bytes, fill_colours[turn]);
        std::memcpy(&fill, bytes, 4);
        std::memcpy(&target, img.at(0, 0), 4);
        auto is_target = [&](int64_t x, int64_t y) {
            uint32_t word;
            std::memcpy(&word, img.at(x, y), 4);
            return word == target;
        };
        seeds.push_back({0, 0});
        while (!seeds.empty()) {
            auto [x, y] = seeds.back();
            seeds.pop_back();
            while (x > 0 && is_target(x - 1, y))
                x--;
            bool above = false, below = false;
            for (; x < width && is_target(x, y); x++) {
                std::memcpy(img.at(x, y), &fill, 4);
                if (y > 0) {
                    const bool t = is_target(x, y - 1);
                    if (t && !above)
                        seeds.push_back({x, y - 1});
                    above = t;
                }
                if (y + 1 < height) {
                    const bool t = is_target(x, y + 1);
                    if (t && !below)
                        seeds.push_back({x, y + 1});
                    below = t;
                }
            }
        }
        turn ^= 1;
        benchmark::ClobberMemory();
    }
}

// --- Resized copy: a 64 x 64 texture drawn at 256 x 256, untinted (no target; for reading) ---

struct scaled_scene {
    scaled_scene() : img(300, 300, 0x202020FFu), texels(64 * 64 * 4)
    {
        std::mt19937 rng(64);
        for (uint8_t& t : texels)
            t = static_cast<uint8_t>(rng());
        for (size_t i = 3; i < texels.size(); i += 4)
            texels[i] = 255;
        texture = {64, 64, 4, texels.data()};
    }
    bench_image img;
    std::vector<uint8_t> texels;
    ryx_texture_t texture{};
};

void blend_texture_scaled(benchmark::State& state)
{
    scaled_scene scene;
    for (auto _ : state) {
        ryx_blend_texture_scaled(scene.img.image, &scene.texture, 20, 20, 256, 256, 0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
}

void plain_scaled(benchmark::State& state)
{
    scaled_scene scene;
    for (auto _ : state) {
        for (int64_t j = 0; j < 256; j++) {
            const uint8_t* src_row = scene.texels.data() + (j / 4) * 64 * 4;
            uint8_t* row = scene.img.at(20, 20 + j);
            for (int64_t i = 0; i < 256; i++) {
                const uint8_t* s = src_row + (i / 4) * 4;
                ryx_blend_over(row + i * 4, s[0], s[1], s[2], s[3]);
            }
        }
        benchmark::ClobberMemory();
    }
}

void register_all()
{
    for (auto* rect : {benchmark::RegisterBenchmark("fill_rect", fill_rect),
                       benchmark::RegisterBenchmark("plain_rect", plain_rect)})
        rect->ArgNames({"alpha"})->Arg(255)->Arg(128);
    benchmark::RegisterBenchmark("draw_line/1000", draw_line);
    benchmark::RegisterBenchmark("plain_bresenham/1000", plain_bresenham);
    benchmark::RegisterBenchmark("fill_circle/100", fill_circle);
    benchmark::RegisterBenchmark("plain_circle_spans/100", plain_circle_spans);
    benchmark::RegisterBenchmark("fill_triangle", fill_triangle);
    benchmark::RegisterBenchmark("plain_triangle_spans", plain_triangle_spans);
    for (auto* fill :
         {benchmark::RegisterBenchmark("flood_fill/1920x1080", flood_fill),
          benchmark::RegisterBenchmark("plain_scanline_fill/1920x1080", plain_scanline_fill)})
        fill->ArgNames({"maze"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("blend_texture_scaled/64to256", blend_texture_scaled)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain_scaled/64to256", plain_scaled)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ryx_bench_ratios reporter({
        {"fill_rect/alpha:255", "plain_rect/alpha:255", "1.2"},
        {"fill_rect/alpha:128", "plain_rect/alpha:128", "1.2"},
        {"draw_line/1000", "plain_bresenham/1000", "1.5"},
        {"fill_circle/100", "plain_circle_spans/100", "1.5"},
        {"fill_triangle", "plain_triangle_spans", "1.5"},
        {"flood_fill/1920x1080/maze:0", "plain_scanline_fill/1920x1080/maze:0", "2"},
        {"flood_fill/1920x1080/maze:1", "plain_scanline_fill/1920x1080/maze:1", "-"},
        {"blend_texture_scaled/64to256", "plain_scaled/64to256", "-"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
