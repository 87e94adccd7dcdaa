// bench_text.cpp - text in fonts: a paragraph of 2000 glyphs (DejaVu Sans at 16 pixels, smooth)
// drawn into an image from the glyph cache and with the cache emptied, beside SDL_ttf rendering
// the same paragraph (TTF_RenderUTF8_Blended_Wrapped) and blitting its surface; and crisp text in
// a 10 x 20 pixel font beside ryx_draw_string for the same glyph count. No window. The fonts are
// Debian's (the bootstrap's test group); a missing one skips its figures.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include "bench_ratios.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char* const dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const pixel_font = "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz";
constexpr int width = 800, height = 480;

// 20 lines of 100 printable ASCII glyphs, in words: 2000 glyphs, spaces included.
const std::string& paragraph()
{
    static const std::string text = [] {
        const char* words[] = {"The",   "quick", "brown",   "fox",  "jumps", "over", "lazy",
                               "dogs;", "AVAST", "Kerning", "wave", "Typo,", "1234", "level"};
        std::string out;
        size_t w = 0;
        for (int line = 0; line < 20; line++) {
            std::string row;
            while (row.size() < 100) {
                row += words[w++ % std::size(words)];
                row += ' ';
            }
            row.resize(100);
            out += row;
            if (line < 19)
                out += '\n';
        }
        return out;
    }();
    return text;
}

struct bench_image {
    bench_image() : pixels(size_t{width} * height * 4, 0)
    {
        const ryx_image_t init = {width, height, pixels.data(), nullptr, 0, true, nullptr};
        std::memcpy(static_cast<void*>(&image), &init, sizeof(init));
    }
    std::vector<uint8_t> pixels;
    ryx_image_t image{0, 0, nullptr, nullptr, 0, false, nullptr};
};

// The paragraph drawn again and again from a font's warm glyph cache.
void draw_cached(benchmark::State& state, const char* path, uint32_t pixels, ryx_font_mode_t mode)
{
    ryx_font_t* font = ryx_load_font(path, pixels, mode);
    if (!font) {
        state.SkipWithError("font not found");
        return;
    }
    bench_image img;
    const char* text = paragraph().c_str();
    ryx_draw_text(&img.image, font, 4, 4, text, 0xFFFFFFFF);
    for (auto _ : state) {
        ryx_draw_text(&img.image, font, 4, 4, text, 0xFFFFFFFF);
        benchmark::DoNotOptimize(img.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    ryx_delete_font(font);
}

void text_cached(benchmark::State& state)
{
    draw_cached(state, dejavu, 16, RYX_FONT_SMOOTH);
}
BENCHMARK(text_cached);

// The cache is emptied (outside the timing) before each drawing: every glyph is rendered anew.
void text_uncached(benchmark::State& state)
{
    ryx_font_t* font = ryx_load_font(dejavu, 16, RYX_FONT_SMOOTH);
    if (!font) {
        state.SkipWithError("DejaVuSans.ttf not found");
        return;
    }
    bench_image img;
    const char* text = paragraph().c_str();
    for (auto _ : state) {
        state.PauseTiming();
        ryx_set_font_fallback(font, nullptr); // empties the cache
        state.ResumeTiming();
        ryx_draw_text(&img.image, font, 4, 4, text, 0xFFFFFFFF);
        benchmark::DoNotOptimize(img.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    ryx_delete_font(font);
}
BENCHMARK(text_uncached);

// SDL_ttf's blended rendering of the whole paragraph (its own glyph cache warm after the first
// call), then a blended blit of the surface onto a surface of the image's size.
void sdl_ttf_blended_blit(benchmark::State& state)
{
    if (TTF_Init() != 0) {
        state.SkipWithError("TTF_Init failed");
        return;
    }
    TTF_Font* font = TTF_OpenFont(dejavu, 16);
    if (!font) {
        state.SkipWithError("DejaVuSans.ttf not found");
        TTF_Quit();
        return;
    }
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    const SDL_Color white = {255, 255, 255, 255};
    const char* text = paragraph().c_str();
    SDL_FreeSurface(TTF_RenderUTF8_Blended_Wrapped(font, text, white, 0));
    for (auto _ : state) {
        SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, text, white, 0);
        SDL_Rect at = {4, 4, 0, 0};
        SDL_BlitSurface(rendered, nullptr, target, &at);
        SDL_FreeSurface(rendered);
        benchmark::DoNotOptimize(target->pixels);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    SDL_FreeSurface(target);
    TTF_CloseFont(font);
    TTF_Quit();
}
BENCHMARK(sdl_ttf_blended_blit);

// Crisp text in a 10 x 20 pixel font, the built-in font's cell size, beside ryx_draw_string.
void text_crisp(benchmark::State& state)
{
    draw_cached(state, pixel_font, 20, RYX_FONT_CRISP);
}
BENCHMARK(text_crisp);

void draw_string_lines(benchmark::State& state)
{
    bench_image img;
    std::vector<std::string> lines;
    const std::string& text = paragraph();
    for (size_t at = 0; at < text.size(); at += 101)
        lines.push_back(text.substr(at, 100));
    for (auto _ : state) {
        int32_t y = 4;
        for (const std::string& line : lines) {
            ryx_draw_string(&img.image, line.c_str(), 4, y, 0xFFFFFFFF);
            y += 20;
        }
        benchmark::DoNotOptimize(img.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(draw_string_lines);

// The built-in font through the font calls: the same cells as draw_string_lines.
void text_builtin(benchmark::State& state)
{
    bench_image img;
    const char* text = paragraph().c_str();
    for (auto _ : state) {
        ryx_draw_text(&img.image, ryx_builtin_font(), 4, 4, text, 0xFFFFFFFF);
        benchmark::DoNotOptimize(img.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(text_builtin);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ryx_bench_ratios reporter({
        {"text_cached", "sdl_ttf_blended_blit", "1"},
        {"text_uncached", "sdl_ttf_blended_blit", "-"},
        {"text_crisp", "draw_string_lines", "1"},
        {"text_builtin", "draw_string_lines", "-"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
