// frames_common.h - what the whole-frame benchmarks share, so that they draw the same scene: the
// workloads, the sprite positions, the sprite and tile images, the CPU-written images, the clock
// and the output line.
#ifndef RYX_FRAMES_COMMON_H
#define RYX_FRAMES_COMMON_H

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace frames
{

constexpr int window_width = 1920;
constexpr int window_height = 1080;
constexpr int warmup = 30;
constexpr int default_frames = 300;
constexpr int sprite_side = 32;
constexpr int sprite_images = 64;
// W5: W3's 64 sprites as the frames of one 256 x 256 sheet, 8 to a row.
constexpr int sheet_side = 256;
constexpr int sheet_columns = sheet_side / sprite_side;
// W4: a tile set of 512 images, 50 of them on screen in a 20 x 10 grid, tile 0 animated.
constexpr int tile_side = 64;
constexpr int tile_images = 512;
constexpr int tiles_drawn = 50;
constexpr int tile_columns = 20;

// W6, a small game's frame: a 30 x 17 map of 64 x 64 tiles from 12 tile images, 40 sprites of
// 48 x 48 from 6 images moving every frame, and a 1920 x 64 HUD rewritten every frame with text.
constexpr int map_columns = 30;
constexpr int map_rows = 17;
constexpr int map_tiles = 12;
constexpr int game_sprites = 40;
constexpr int game_sprite_side = 48;
constexpr int game_sprite_images = 6;
constexpr int hud_width = 1920;
constexpr int hud_height = 64;
// W1s: W1 and one 16 x 16 sprite from a second image.
constexpr int small_sprite_side = 16;

enum class kind { empty, full_window, sprites, many_images, tiles, sheet, game, background_sprite };

struct workload {
    const char* name;
    kind what;
    int instances;
    // Above 1: drawn at the window's size divided by this and shown scaled up by it (W7).
    int scale = 1;
    // Drawn through a logical size (the window's size divided by scale) in the library; the
    // hand-written programs draw as they do without it, the same pixels at scale 1 (W2L).
    bool logical = false;
    // The library only; the hand-written programs draw the plain workload. W2T: every sprite
    // tinted (an opaque white-less tint, so each quad takes the colour programs). W4C: the camera
    // scrolls the world every frame; W4M: the same picture by moving every instance by hand.
    bool tint = false;
    int scroll = 0; // 1: by the camera, 2: by hand
};

// The scroll of W4C and W4M in a frame: back and forth over 64 pixels.
inline int32_t scroll_of(uint32_t frame)
{
    return static_cast<int32_t>(frame % 64);
}

constexpr workload workloads[] = {
    {"W0", kind::empty, 0},
    {"W1", kind::full_window, 1},
    {"W2", kind::sprites, 10000},
    {"W2b", kind::sprites, 100000},
    {"W3", kind::many_images, 10000},
    {"W4", kind::tiles, 200},
    {"W5", kind::sheet, 10000},
    {"W6", kind::game, map_columns* map_rows + game_sprites + 1},
    {"W1s", kind::background_sprite, 2},
    // W7: W2's sprites drawn at 480 x 270 and shown x4 (a logical size in the library; a
    // framebuffer and a nearest blit by hand).
    {"W7", kind::sprites, 10000, 4, true},
    // W2L: W2 through a logical size equal to the window's: what the offscreen pass and the
    // 1:1 blit cost.
    {"W2L", kind::sprites, 10000, 1, true},
    {"W2T", kind::sprites, 10000, 1, false, true},
    {"W4C", kind::tiles, 200, 1, false, false, 1},
    {"W4M", kind::tiles, 200, 1, false, false, 2},
};

struct options {
    const workload* load = nullptr;
    int frames = default_frames;
    bool crc = false; // print a checksum of the last frame, to compare the two programs' pixels
};

inline bool parse(int argc, char** argv, options* out)
{
    if (argc < 2 || argc > 4)
        return false;
    for (const workload& w : workloads)
        if (std::strcmp(argv[1], w.name) == 0)
            out->load = &w;
    if (argc >= 3)
        out->frames = std::atoi(argv[2]);
    if (argc == 4)
        out->crc = std::strcmp(argv[3], "crc") == 0;
    return out->load && out->frames > 0 && (argc < 4 || out->crc);
}

inline int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s W0|W1|W1s|W2|W2b|W2L|W2T|W3|W4|W4C|W4M|W5|W6|W7 [FRAMES] [crc]\n",
                 program);
    return 2;
}

struct point {
    int32_t x, y;
};

// Fixed pseudo-random positions: x from one LCG step, y from the next, seed 1; divided by scale
// for a picture drawn that many times smaller than the window.
inline std::vector<point> positions(int count, int scale = 1)
{
    std::vector<point> out(static_cast<size_t>(count));
    uint32_t s = 1;
    for (point& p : out) {
        s = s * 1664525u + 1013904223u;
        p.x = static_cast<int32_t>((s >> 8) % (window_width - sprite_side));
        s = s * 1664525u + 1013904223u;
        p.y = static_cast<int32_t>((s >> 8) % (window_height - sprite_side));
        p.x /= scale;
        p.y /= scale;
    }
    return out;
}

// A soft-edged disc: opaque up to radius 12, alpha falling linearly to 0 at radius 16. Image n
// of the 64 gets its own colour; every image is written as the bytes R, G, B, A.
inline void sprite(int n, uint8_t* pixels)
{
    const auto r = static_cast<uint8_t>(64 + (n * 37) % 192);
    const auto g = static_cast<uint8_t>(64 + (n * 91) % 192);
    const auto b = static_cast<uint8_t>(64 + (n * 53) % 192);
    for (int y = 0; y < sprite_side; y++)
        for (int x = 0; x < sprite_side; x++) {
            const double dx = x + 0.5 - sprite_side / 2.0;
            const double dy = y + 0.5 - sprite_side / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double a = d <= 12.0 ? 1.0 : d >= 16.0 ? 0.0 : (16.0 - d) / 4.0;
            uint8_t* p = pixels + 4 * (y * sprite_side + x);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = static_cast<uint8_t>(std::lround(a * 255.0));
        }
}

// Where frame n of the sheet lies: its top-left corner, in pixels.
inline point sheet_cell(int n)
{
    return point{n % sheet_columns * sprite_side, n / sheet_columns * sprite_side};
}

// The sheet of W5: sprite n of W3 in cell n, so that W5 draws W3's pixels from one image.
inline void sheet(uint8_t* pixels)
{
    std::vector<uint8_t> one(size_t{4} * sprite_side * sprite_side);
    for (int n = 0; n < sprite_images; n++) {
        sprite(n, one.data());
        const point at = sheet_cell(n);
        for (int y = 0; y < sprite_side; y++)
            std::memcpy(pixels + 4 * ((at.y + y) * sheet_side + at.x),
                        one.data() + 4 * y * sprite_side, size_t{4} * sprite_side);
    }
}

// The tile set image that instance i of W4 shows: the 50 on screen are spread over the 512.
inline int tile_of(int instance)
{
    return instance % tiles_drawn * (tile_images / tiles_drawn);
}

inline point tile_position(int instance)
{
    return point{instance % tile_columns * tile_side, instance / tile_columns * tile_side};
}

// Tile n: opaque, a colour of its own crossed by a lighter diagonal band. The animated tile
// (tile 0) shifts its band by one pixel a frame.
inline void tile(int n, uint32_t frame, uint8_t* pixels)
{
    const auto r = static_cast<uint32_t>(32 + (n * 29) % 160);
    const auto g = static_cast<uint32_t>(32 + (n * 67) % 160);
    const auto b = static_cast<uint32_t>(32 + (n * 101) % 160);
    auto* words = reinterpret_cast<uint32_t*>(pixels);
    for (uint32_t y = 0; y < tile_side; y++)
        for (uint32_t x = 0; x < tile_side; x++) {
            const uint32_t lift = (x + y + frame) % 16 < 4 ? 64 : 0;
            *words++ = (r + lift) | (g + lift) << 8 | (b + lift) << 16 | 0xFF000000u;
        }
}

// The software renderer's frame: every pixel rewritten, as a little-endian word (R, G, B, A).
inline void full_window(uint8_t* pixels, uint32_t frame)
{
    auto* words = reinterpret_cast<uint32_t*>(pixels);
    for (uint32_t y = 0; y < static_cast<uint32_t>(window_height); y++)
        for (uint32_t x = 0; x < static_cast<uint32_t>(window_width); x++)
            *words++ = (((x ^ y) + frame) & 0xFFFFFFu) | 0xFF000000u;
}

// W6's map: the tile image at each cell, row by row.
inline int map_tile(int cell)
{
    return (cell * 7 + cell / map_columns * 3) % map_tiles;
}

// W6's sprite i in a given frame: where it is (moving a few pixels a frame, wrapping around the
// part of the window above the HUD) and the image it shows.
inline point game_sprite_at(int i, uint32_t frame)
{
    const auto f = static_cast<int>(frame % 100000u);
    return point{(i * 97 + f * (1 + i % 4)) % (window_width - game_sprite_side),
                 (i * 53 + f * (1 + i % 3)) % (window_height - hud_height - game_sprite_side)};
}

// W6's sprite image n: an opaque disc of its own colour on transparency.
inline void game_sprite(int n, uint8_t* pixels, int stride_pixels = game_sprite_side)
{
    for (int y = 0; y < game_sprite_side; y++)
        for (int x = 0; x < game_sprite_side; x++) {
            const int dx = 2 * x + 1 - game_sprite_side;
            const int dy = 2 * y + 1 - game_sprite_side;
            const bool in = dx * dx + dy * dy <= 44 * 44;
            uint8_t* p = pixels + 4 * (y * stride_pixels + x);
            p[0] = static_cast<uint8_t>(40 + n * 35);
            p[1] = static_cast<uint8_t>(200 - n * 25);
            p[2] = static_cast<uint8_t>(90 + (x ^ y) % 64);
            p[3] = in ? 255 : 0;
        }
}

// The HUD, rewritten every frame: a dark band with the frame number written in large digits of
// a 3 x 5 font, as a game writes its score.
inline void hud(uint8_t* pixels, uint32_t frame)
{
    static const uint16_t digits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                        0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    auto* words = reinterpret_cast<uint32_t*>(pixels);
    for (int i = 0; i < hud_width * hud_height; i++)
        words[i] = 0xE0402010u; // R 0x10, G 0x20, B 0x40, A 0xE0
    uint32_t value = frame;
    for (int d = 0; d < 8; d++) {
        const uint16_t glyph = digits[value % 10];
        value /= 10;
        const int left = hud_width - 40 - d * 40;
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 30; x++)
                if (glyph >> (14 - (y / 10) * 3 - x / 10) & 1)
                    words[(7 + y) * hud_width + left + x] = 0xFF40E0FFu;
    }
}

// W1s's sprite: a small opaque checker.
inline void small_sprite(uint8_t* pixels)
{
    auto* words = reinterpret_cast<uint32_t*>(pixels);
    for (int y = 0; y < small_sprite_side; y++)
        for (int x = 0; x < small_sprite_side; x++)
            words[y * small_sprite_side + x] = (x / 4 + y / 4) % 2 ? 0xFF00FFFFu : 0xFFFF0000u;
}

inline uint32_t crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// CPU time of every thread of the process, the rasteriser's workers included.
inline double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts frames: the clocks start as frame `warmup` begins and stop as frame warmup + frames
// begins, so exactly `frames` whole frames lie between.
struct timer {
    int frame = 0;
    int frames = default_frames;
    std::chrono::steady_clock::time_point start, stop;
    double cpu_start = 0, cpu_stop = 0;

    // True when the frame just begun is the last one to draw.
    bool tick()
    {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = process_cpu_seconds();
        if (frame == warmup) {
            start = now;
            cpu_start = cpu;
        }
        if (frame == warmup + frames) {
            stop = now;
            cpu_stop = cpu;
            return true;
        }
        return false;
    }
    // The first line is the result; the second, the CPU those frames took, is steadier than
    // the wall clock on a machine shared with other work.
    void report(const char* workload, const char* program) const
    {
        const double seconds = std::chrono::duration<double>(stop - start).count();
        std::printf("%s %s frames=%d seconds=%.4f fps=%.2f\n", workload, program, frames, seconds,
                    frames / seconds);
        std::printf("%s %s cpu_seconds=%.4f\n", workload, program, cpu_stop - cpu_start);
    }
};

} // namespace frames

#endif // RYX_FRAMES_COMMON_H
