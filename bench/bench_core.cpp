// bench_core.cpp - the per-pixel, per-quad and per-sort costs of the library, each measured beside
// the floor it is judged against, with the ratios printed at the end. Nothing here fails: the
// figures are for reading. No window is opened; the batch's GL calls are replaced by no-ops.
#include "RYXQ7/RYXQ7.h"
#include "draw/ryx_draw.h"
#include "frame/ryx_frame.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"
#include "ryx_test_queue.h"

#include "bench_ratios.h"

#include <glad/glad.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int sort_size = 100000;

// A colour that changes with every pixel, so neither loop collapses into a fill.
inline uint32_t colour_at(uint32_t x, uint32_t y)
{
    return (x * 0x01030507u) ^ (y << 8) ^ 0xFFu;
}

// Reached through a pointer the compiler cannot see through, as an image of ryx_new_image is.
ryx_image_t* make_image(uint32_t width, uint32_t height)
{
    auto* pixels = static_cast<uint8_t*>(std::calloc(width * height, 4));
    const ryx_image_t init = {width, height, pixels, nullptr, 0, true, nullptr};
    auto* image = static_cast<ryx_image_t*>(std::malloc(sizeof(ryx_image_t)));
    std::memcpy(static_cast<void*>(image), &init, sizeof(init));
    benchmark::DoNotOptimize(image);
    return image;
}

ryx_image_t* make_frame_image(const benchmark::State& state)
{
    return make_image(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
}

void free_frame_image(ryx_image_t* image)
{
    ryx_freen(2, image->pixels, image);
}

void put_pixel_frame(benchmark::State& state)
{
    ryx_image_t* image = make_frame_image(state);
    for (auto _ : state) {
        for (uint32_t y = 0; y < image->height; y++)
            for (uint32_t x = 0; x < image->width; x++)
                ryx_put_pixel(image, x, y, colour_at(x, y));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
    free_frame_image(image);
}

// The floor: what a program writes when it stores the bytes itself, no call and no check.
void plain_stores_frame(benchmark::State& state)
{
    ryx_image_t* image = make_frame_image(state);
    for (auto _ : state) {
        uint8_t* pixels = image->pixels;
        const uint32_t width = image->width;
        const uint32_t height = image->height;
        for (uint32_t y = 0; y < height; y++) {
            for (uint32_t x = 0; x < width; x++) {
                const uint32_t colour = colour_at(x, y);
                uint8_t* pixel = pixels + (static_cast<size_t>(y) * width + x) * 4;
                pixel[0] = static_cast<uint8_t>(colour >> 24);
                pixel[1] = static_cast<uint8_t>(colour >> 16);
                pixel[2] = static_cast<uint8_t>(colour >> 8);
                pixel[3] = static_cast<uint8_t>(colour);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
    free_frame_image(image);
}

// --- The batch, with its GL calls as no-ops: what is left is the CPU's share per quad ---

void APIENTRY gl_noop_active_texture(GLenum) {}
void APIENTRY gl_noop_bind_texture(GLenum, GLuint) {}
void APIENTRY gl_noop_bind_buffer(GLenum, GLuint) {}
void APIENTRY gl_noop_buffer_data(GLenum, GLsizeiptr, const void*, GLenum) {}
void APIENTRY gl_noop_draw_arrays(GLenum, GLint, GLsizei) {}

// The batch as the frame loop drives it, minus GL: every quad of `instance` of `image`.
void draw_quads(benchmark::State& state, ryx_image_t* image, ryx_instance_t* instance)
{
    glad_glActiveTexture = gl_noop_active_texture;
    glad_glBindTexture = gl_noop_bind_texture;
    glad_glBindBuffer = gl_noop_bind_buffer;
    glad_glBufferData = gl_noop_buffer_data;
    glad_glDrawArrays = gl_noop_draw_arrays;
    auto* ctx = static_cast<ryx_context_t*>(std::calloc(1, sizeof(ryx_context_t)));
    for (auto _ : state) {
        ryx_draw_instance(ctx, image, instance);
        benchmark::DoNotOptimize(*instance);
    }
    state.SetItemsProcessed(state.iterations());
    std::free(ctx);
}

void draw_instance_quad(benchmark::State& state)
{
    auto* image_ctx =
        static_cast<ryx_image_context_t*>(std::calloc(1, sizeof(ryx_image_context_t)));
    image_ctx->texture = 1;
    ryx_image_t image = {64, 48, nullptr, nullptr, 0, true, image_ctx};
    ryx_instance_t instance = {100, 200, 7, true};
    draw_quads(state, &image, &instance);
    std::free(image_ctx);
}

// One 32 x 32 frame of a 256 x 256 sheet: the quad every instance of W5 makes.
void draw_instance_sheet_quad(benchmark::State& state)
{
    auto* image_ctx =
        static_cast<ryx_image_context_t*>(std::calloc(1, sizeof(ryx_image_context_t)));
    image_ctx->texture = 1;
    ryx_instance_t instance = {100, 200, 7, true};
    ryx_sprite_t sprite = {64, 32, 32, 32, 1, 1, 0, 0, 1, 0, RYX_SPRITE_SOURCE, {}};
    image_ctx->sprites = &sprite;
    image_ctx->sprite_count = 1;
    ryx_image_t image = {256, 256, nullptr, &instance, 1, true, image_ctx};
    draw_quads(state, &image, &instance);
    std::free(image_ctx);
}

// The floor: the same six vertices written with plain stores into a batch of the same size.
void plain_vertex_writes(benchmark::State& state)
{
    auto* batch = static_cast<ryx_vertex_t*>(std::calloc(RYX_BATCH_SIZE, sizeof(ryx_vertex_t)));
    int32_t count = 0;
    const uint32_t width = 64;
    const uint32_t height = 48;
    ryx_instance_t instance = {100, 200, 7, true};
    for (auto _ : state) {
        const auto left = static_cast<float>(instance.x);
        const auto top = static_cast<float>(instance.y);
        const float right = left + static_cast<float>(width);
        const float bottom = top + static_cast<float>(height);
        const auto depth = static_cast<float>(instance.z);
        ryx_vertex_t* v = batch + count;
        v[0] = ryx_vertex_t{left, top, depth, 0.0f, 0.0f, 0};
        v[1] = ryx_vertex_t{right, bottom, depth, 1.0f, 1.0f, 0};
        v[2] = ryx_vertex_t{right, top, depth, 1.0f, 0.0f, 0};
        v[3] = ryx_vertex_t{left, top, depth, 0.0f, 0.0f, 0};
        v[4] = ryx_vertex_t{left, bottom, depth, 0.0f, 1.0f, 0};
        v[5] = ryx_vertex_t{right, bottom, depth, 1.0f, 1.0f, 0};
        count += 6;
        if (count >= RYX_BATCH_SIZE)
            count = 0;
        benchmark::DoNotOptimize(instance);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    std::free(batch);
}

// --- The render-queue sort ---

// The case the definition is slow on: a sorted queue of n entries, and one new entry in front
// with the highest depth, as after adding an instance. Entries are allocated in creation order.
struct bad_case {
    explicit bad_case(int n) : queue(depths(n)), order(static_cast<size_t>(n) + 1)
    {
        order[0] = static_cast<size_t>(n);
        std::iota(order.begin() + 1, order.end(), size_t{0});
    }
    static std::vector<int32_t> depths(int n)
    {
        std::vector<int32_t> out(static_cast<size_t>(n) + 1);
        std::iota(out.begin(), out.end(), 0);
        return out;
    }
    ryx_test_queue queue;
    std::vector<size_t> order;
};

template <void (*sort)(ryx_list_t**)> void sort_bad_case(benchmark::State& state)
{
    bad_case c(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        c.queue.link(c.order);
        state.ResumeTiming();
        sort(&c.queue.head);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A random permutation of the depths, entries still allocated and linked in creation order.
void sort_random(benchmark::State& state)
{
    std::vector<int32_t> depths(static_cast<size_t>(state.range(0)) + 1);
    std::iota(depths.begin(), depths.end(), 0);
    std::shuffle(depths.begin(), depths.end(), std::mt19937(7));
    ryx_test_queue queue(depths);
    std::vector<size_t> order(depths.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (auto _ : state) {
        state.PauseTiming();
        queue.link(order);
        state.ResumeTiming();
        ryx_sort_renderqueue(&queue.head);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor for any list sort: the same depths in the same order, held in a plain array.
void stable_sort_array(benchmark::State& state)
{
    const bad_case c(static_cast<int>(state.range(0)));
    std::vector<int32_t> depths;
    for (size_t index : c.order)
        depths.push_back(static_cast<int32_t>(index));
    std::vector<int32_t> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = depths;
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- Blending into images ---

// The floors below are plain loops over the same bytes that do the library's per-pixel
// blending step (ryx_blend_over, inline from the internal header) and nothing else: what is left
// between a figure and its floor is the cost of the call, the clipping and the walk over rows.

// A 256 x 256 image whose alpha is the benchmark's argument (255: over a finished frame, below:
// over a translucent layer), and a 64 x 64 texture that holds every alpha.
struct blend_scene {
    explicit blend_scene(const benchmark::State& state)
    {
        const auto under = static_cast<uint8_t>(state.range(0));
        image = make_image(256, 256);
        for (size_t i = 0; i < size_t{image->width} * image->height; i++) {
            image->pixels[i * 4 + 0] = static_cast<uint8_t>(i);
            image->pixels[i * 4 + 1] = static_cast<uint8_t>(i >> 3);
            image->pixels[i * 4 + 2] = 90;
            image->pixels[i * 4 + 3] = under;
        }
        for (uint32_t y = 0; y < 64; y++)
            for (uint32_t x = 0; x < 64; x++) {
                uint8_t* p = &texels[(y * 64 + x) * 4];
                p[0] = static_cast<uint8_t>(x * 4);
                p[1] = static_cast<uint8_t>(y * 4);
                p[2] = 200;
                p[3] = static_cast<uint8_t>(x * 4 + y);
            }
        texture = {64, 64, 4, texels.data()};
        saved.assign(image->pixels, image->pixels + size_t{image->width} * image->height * 4);
    }
    // Blending changes the image's alpha, which decides the path taken: each pass starts again
    // from the same bytes. Both sides of a pair pay for this copy of the 64 rows alike.
    void restore()
    {
        const size_t stride = size_t{image->width} * 4;
        std::memcpy(image->pixels + 9 * stride, saved.data() + 9 * stride, 64 * stride);
    }
    ~blend_scene() { free_frame_image(image); }
    blend_scene(const blend_scene&) = delete;
    blend_scene& operator=(const blend_scene&) = delete;
    ryx_image_t* image = nullptr;
    std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 64 * 4);
    ryx_texture_t texture{};
    std::vector<uint8_t> saved;
};

void blend_texture_64(benchmark::State& state)
{
    blend_scene scene(state);
    for (auto _ : state) {
        scene.restore();
        ryx_blend_texture(scene.image, &scene.texture, 17, 9);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}

void plain_blend_64(benchmark::State& state)
{
    blend_scene scene(state);
    for (auto _ : state) {
        scene.restore();
        const size_t stride = size_t{scene.image->width} * 4;
        uint8_t* row = scene.image->pixels + 9 * stride + 17 * 4;
        const uint8_t* src = scene.texture.pixels;
        for (uint32_t y = 0; y < 64; y++, row += stride)
            for (uint32_t x = 0; x < 64; x++, src += 4)
                ryx_blend_over(row + x * 4, src[0], src[1], src[2], src[3]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}

// 40 characters over an opaque image, in a colour whose alpha is the argument.
const char* const text_40 = "Score 001250  Lives 3  Level 07: Caverns";
static_assert(sizeof("Score 001250  Lives 3  Level 07: Caverns") == 41, "40 characters");

void draw_string_40(benchmark::State& state)
{
    blend_scene scene(state);
    const uint32_t colour = 0xFFE06000u | static_cast<uint32_t>(state.range(1));
    for (auto _ : state) {
        ryx_draw_string(scene.image, text_40, 3, 5, colour);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40);
}

void plain_text_blend_40(benchmark::State& state)
{
    blend_scene scene(state);
    const uint32_t alpha = static_cast<uint32_t>(state.range(1));
    const ryx_font_atlas_t* atlas = ryx_get_font();
    const size_t atlas_stride = size_t{atlas->width} * 4;
    for (auto _ : state) {
        const size_t stride = size_t{scene.image->width} * 4;
        for (size_t i = 0; i < 40; i++) {
            const size_t cell = static_cast<size_t>(text_40[i] - 32) * 12;
            uint8_t* row = scene.image->pixels + 5 * stride + (3 + i * 10) * 4;
            const uint8_t* glyph = &atlas->pixels[cell * 4];
            for (size_t y = 0; y < 20; y++, row += stride, glyph += atlas_stride) {
                for (size_t x = 0; x < 10; x++) {
                    const uint32_t ink = glyph[x * 4 + 3];
                    if (ink != 0)
                        ryx_blend_over(row + x * 4, 0xFF, 0xE0, 0x60, (ink * alpha + 127) / 255);
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40);
}

void register_all()
{
    // A full 1920 x 1080 frame, the case the target is set for, is bound by memory on most
    // machines; 256 x 256 stays in cache and shows what the call itself costs.
    for (auto* frame : {benchmark::RegisterBenchmark("put_pixel", put_pixel_frame),
                        benchmark::RegisterBenchmark("plain_stores", plain_stores_frame)})
        frame->Args({1920, 1080})->Args({256, 256})->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("draw_instance/quad", draw_instance_quad);
    benchmark::RegisterBenchmark("draw_instance/sheet_quad", draw_instance_sheet_quad);
    // Image alpha 255 and 128 under the texture; for text, the colour's alpha too.
    for (auto* blend : {benchmark::RegisterBenchmark("blend_texture/64", blend_texture_64),
                        benchmark::RegisterBenchmark("plain_blend/64", plain_blend_64)})
        blend->ArgNames({"under"})->Arg(255)->Arg(128);
    for (auto* text : {benchmark::RegisterBenchmark("draw_string/40", draw_string_40),
                       benchmark::RegisterBenchmark("plain_text_blend/40", plain_text_blend_40)})
        text->ArgNames({"under", "alpha"})->Args({255, 255})->Args({255, 128});
    benchmark::RegisterBenchmark("plain_vertex_writes/quad", plain_vertex_writes);
    benchmark::RegisterBenchmark("sort_renderqueue_bad_case", sort_bad_case<ryx_sort_renderqueue>)
        ->Arg(1000)
        ->Arg(4000)
        ->Arg(sort_size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sort_renderqueue_random", sort_random)
        ->Arg(sort_size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stable_sort_array_bad_case", stable_sort_array)
        ->Arg(sort_size)
        ->Unit(benchmark::kMillisecond);
    // Quadratic: 100000 entries would take minutes, so the definition is timed at two small sizes
    // and set beside the library's sort at the same sizes.
    benchmark::RegisterBenchmark("insertion_sort_bad_case", sort_bad_case<ryx_test_insertion_sort>)
        ->Arg(1000)
        ->Arg(4000)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string n = std::to_string(sort_size);
    ryx_bench_ratios reporter({
        {"put_pixel/1920/1080", "plain_stores/1920/1080", "1.2"},
        {"put_pixel/256/256", "plain_stores/256/256", "-"},
        {"draw_instance/quad", "plain_vertex_writes/quad", "1.5"},
        {"draw_instance/sheet_quad", "plain_vertex_writes/quad", "-"},
        {"blend_texture/64/under:255", "plain_blend/64/under:255", "1.5"},
        {"blend_texture/64/under:128", "plain_blend/64/under:128", "1.5"},
        {"draw_string/40/under:255/alpha:255", "plain_text_blend/40/under:255/alpha:255", "1.5"},
        {"draw_string/40/under:255/alpha:128", "plain_text_blend/40/under:255/alpha:128", "1.5"},
        {"sort_renderqueue_bad_case/" + n, "stable_sort_array_bad_case/" + n, "10"},
        {"sort_renderqueue_bad_case/" + n, "sort_renderqueue_random/" + n, "1.0"},
        {"insertion_sort_bad_case/1000", "sort_renderqueue_bad_case/1000", "-"},
        {"insertion_sort_bad_case/4000", "sort_renderqueue_bad_case/4000", "-"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
