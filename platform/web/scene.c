/*
 * scene.c - one fixed frame, drawn the same way by the desktop and the web builds so that their
 * pixels can be compared: overlapping instances at several depths with half-transparent pixels,
 * a PNG texture and a line of the built-in font.
 *
 *   scene [--frames N] [--out FILE]
 *                        runs until Escape, or for N frames; then FILE gets "WIDTH HEIGHT\n"
 *                        and the RGBA pixels of the last frame, rows bottom to top as GL reads
 *                        them (a page reads its canvas itself, while the scene runs)
 *   scene --screenshot   after the last frame, takes a screenshot with the library and prints
 *                        its size and whether every pixel is opaque
 *   scene --load FILE    loads FILE (XPMQ7 for a .xpmq7 name, else PNG), prints the error
 *                        number it ends with, and draws nothing
 *   scene --pixel-art    draws instead a 48 x 40 picture, every pixel its own colour
 *                        (0xXXYY40 at x = XX, y = YY), at logical size 48 x 40 in integer mode
 *                        with bars of 0x102030: scale 4, the picture at (32, 16)
 *   scene --pixel-art --fullscreen
 *                        the same, asking for full screen at the first click; prints
 *                        "resize W H" from the resize hook and "click X Y" (the logical pixel
 *                        under the mouse) for each left click
 *   scene --glyphs DIR   prints the glyph table: each code point of a fixed list drawn alone in
 *                        four fonts under DIR (Debian's DejaVu Sans smooth and crisp, the 6x13
 *                        PCF font, Droid Sans Fallback), one line each with its measured size
 *                        and a hash of its coverage; Linux's table is tests/data/glyph_table.txt
 *   scene --replay RECORD PATTERN
 *                        replays RECORD in the replay tests' scene (tests/support/
 *                        ryx_test_replay_scene.h) and captures every 6th frame from frame 5 to
 *                        PATTERN, as the desktop test that made the golden frames does
 */
#include <RYXQ7/RYXQ7.h>
#include <RYXQ7/RYXQ7_Input.h>

#include "ryx_test_replay_scene.h"
#include "ryx_test_sound_scene.h"

#include <glad/glad.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef SCENE_ASSETS
#define SCENE_ASSETS "assets"
#endif

#define WIDTH 256
#define HEIGHT 192

typedef struct scene {
    ryx_t* ryx;
    long frame;
    long frames;
} scene_t;

static void frame(void* param)
{
    scene_t* s = param;
    if (s->frames > 0 && ++s->frame >= s->frames)
        ryx_close_window(s->ryx);
}

static void key(ryx_key_data_t k, void* param)
{
    scene_t* s = param;
    if (k.key == RYX_KEY_ESCAPE && k.action == RYX_PRESS)
        ryx_close_window(s->ryx);
}

/* A square in one colour whose alpha falls from opaque at the top to clear at the bottom. */
static ryx_image_t* square(ryx_t* ryx, uint32_t rgb, int32_t x, int32_t y)
{
    ryx_image_t* image = ryx_new_image(ryx, 64, 64);
    if (!image)
        return NULL;
    for (uint32_t row = 0; row < 64; row++)
        for (uint32_t col = 0; col < 64; col++)
            ryx_put_pixel(image, col, row, rgb << 8 | (255 - row * 4));
    if (ryx_image_to_window(ryx, image, x, y) < 0)
        return NULL;
    return image;
}

/* The compared scene; returns what failed, or NULL. */
static const char* layers(ryx_t* ryx)
{
    /* Made back to front, then the first and last swapped: depth, not order, decides. */
    ryx_image_t* red = square(ryx, 0xff2020, 16, 16);
    ryx_image_t* green = square(ryx, 0x20ff20, 48, 40);
    ryx_image_t* blue = square(ryx, 0x2020ff, 80, 24);
    if (!red || !green || !blue)
        return "squares";
    int32_t front = blue->instances[0].z;
    ryx_set_instance_depth(&blue->instances[0], red->instances[0].z);
    ryx_set_instance_depth(&red->instances[0], front);

    ryx_texture_t* balls = ryx_load_png(SCENE_ASSETS "/balls.png");
    if (!balls)
        return "balls.png";
    ryx_image_t* image = ryx_texture_to_image(ryx, balls);
    ryx_delete_texture(balls);
    if (!image || ryx_image_to_window(ryx, image, 170, 30) < 0)
        return "PNG image";
    if (!ryx_put_string(ryx, "RYXQ7 0123 web", 16, 130))
        return "text";
    return NULL;
}

static int pixel_art(ryx_t* ryx)
{
    ryx_image_t* picture = ryx_new_image(ryx, 48, 40);
    if (!picture)
        return 0;
    for (uint32_t y = 0; y < 40; y++)
        for (uint32_t x = 0; x < 48; x++)
            ryx_put_pixel(picture, x, y, x << 24 | y << 16 | 0x40FFu);
    ryx_set_bar_colour(ryx, 0x102030FF);
    return ryx_image_to_window(ryx, picture, 0, 0) >= 0 &&
           ryx_set_logical_size(ryx, 48, 40, RYX_SCALE_INTEGER);
}

static void print_resize(int32_t width, int32_t height, void* param)
{
    (void)param;
    printf("resize %d %d\n", (int)width, (int)height);
}

static void print_click(mouse_button_t button, action_t action, modifier_key_t mods, void* param)
{
    (void)mods;
    int32_t x = 0;
    int32_t y = 0;
    if (button != RYX_MOUSE_BUTTON_LEFT || action != RYX_PRESS)
        return;
    ryx_get_mouse_pos((ryx_t*)param, &x, &y);
    printf("click %d %d\n", (int)x, (int)y);
}

static int fail(scene_t* s, const char* what)
{
    fprintf(stderr, "scene: %s: %s\n", what, ryx_strerror(ryx_errno));
    if (s->ryx)
        ryx_terminate(s->ryx);
    return 1;
}

static int write_frame(const char* path)
{
    size_t size = (size_t)WIDTH * HEIGHT * 4;
    unsigned char* pixels = malloc(size);
    FILE* out = fopen(path, "wb");
    int ok = pixels && out;
    if (ok) {
        /* The software rasteriser keeps the back buffer across the swap: the last frame. */
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        ok = fprintf(out, "%d %d\n", WIDTH, HEIGHT) > 0 && fwrite(pixels, 1, size, out) == size;
    }
    if (out && fclose(out) != 0)
        ok = 0;
    free(pixels);
    return ok;
}

static int load(const char* path)
{
    size_t length = strlen(path);
    if (length >= 6 && strcmp(path + length - 6, ".xpmq7") == 0) {
        ryx_xpm_t* xpm = ryx_load_xpmq7(path);
        if (xpm)
            ryx_delete_xpmq7(xpm);
    } else {
        ryx_texture_t* texture = ryx_load_png(path);
        if (texture)
            ryx_delete_texture(texture);
    }
    printf("load %s: %d %s\n", path, (int)ryx_errno, ryx_strerror(ryx_errno));
    return 0;
}

static int screenshot(ryx_t* ryx)
{
    ryx_texture_t* shot = ryx_screenshot(ryx);
    if (!shot) {
        printf("screenshot: %d %s\n", (int)ryx_errno, ryx_strerror(ryx_errno));
        return 0;
    }
    int opaque = 1;
    for (size_t i = 3; i < (size_t)shot->width * shot->height * 4; i += 4)
        opaque = opaque && shot->pixels[i] == 255;
    printf("screenshot %u x %u, %s\n", shot->width, shot->height, opaque ? "opaque" : "not opaque");
    ryx_delete_texture(shot);
    return 1;
}

/* FNV-1a over bytes: a line per glyph says where two systems differ. */
static uint32_t fnv1a(const uint8_t* bytes, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

static int glyphs(const char* dir)
{
    static const struct {
        const char* name;
        const char* file;
        uint32_t pixels;
        ryx_font_mode_t mode;
    } fonts[] = {
        {"dejavu-smooth", "truetype/dejavu/DejaVuSans.ttf", 16, RYX_FONT_SMOOTH},
        {"dejavu-crisp", "truetype/dejavu/DejaVuSans.ttf", 16, RYX_FONT_CRISP},
        {"pcf-6x13", "X11/misc/6x13-ISO8859-1.pcf.gz", 13, RYX_FONT_SMOOTH},
        {"droid-smooth", "truetype/droid/DroidSansFallbackFull.ttf", 20, RYX_FONT_SMOOTH},
    };
    /* ASCII, accents, Greek, kana and ideographs, a missing code point, and a kerned pair. */
    static const char* const texts[] = {"A",
                                        "g",
                                        "@",
                                        "&",
                                        "\xC3\xA9",
                                        "\xC3\x9F",
                                        "\xCE\xA9",
                                        "\xE3\x81\x82",
                                        "\xE6\x97\xA5",
                                        "\xEF\xBF\xBD",
                                        "\xF0\x9F\x82\xA1",
                                        "AV"};
    enum { SIDE = 48 };
    uint8_t* pixels = malloc(SIDE * SIDE * 4);
    if (!pixels)
        return 1;
    ryx_image_t init = {SIDE, SIDE, pixels, NULL, 0, true, NULL};
    int status = 0;
    for (size_t f = 0; f < sizeof fonts / sizeof fonts[0]; f++) {
        char path[512];
        snprintf(path, sizeof path, "%s/%s", dir, fonts[f].file);
        ryx_font_t* font = ryx_load_font(path, fonts[f].pixels, fonts[f].mode);
        if (!font) {
            printf("%s: %s\n", fonts[f].name, ryx_strerror(ryx_errno));
            status = 1;
            continue;
        }
        for (size_t t = 0; t < sizeof texts / sizeof texts[0]; t++) {
            memset(pixels, 0, SIDE * SIDE * 4);
            ryx_draw_text(&init, font, 4, 4, texts[t], 0xFFFFFFFF);
            int32_t w = 0, h = 0;
            ryx_measure_text(font, texts[t], &w, &h);
            uint8_t alpha[SIDE * SIDE];
            for (size_t i = 0; i < SIDE * SIDE; i++)
                alpha[i] = pixels[i * 4 + 3];
            printf("%s %u %d %d %08x\n", fonts[f].name, (unsigned)t, (int)w, (int)h,
                   (unsigned)fnv1a(alpha, sizeof alpha));
        }
        ryx_delete_font(font);
    }
    free(pixels);
    return status;
}

/* The replay of a record made on Linux; the page's file system keeps the frames for the test. */
static int replay(const char* record, const char* pattern)
{
    ryx_replay_scene_t s;
    const char* failed = ryx_replay_scene_open(&s, record);
    if (!failed && !ryx_capture(s.ryx, pattern, 5, 0, 6))
        failed = "capture";
    if (!failed) {
        ryx_loop(s.ryx);
        if (ryx_errno != RYX_OK)
            failed = "loop";
    }
    if (failed)
        fprintf(stderr, "scene: %s: %s %s\n", failed, ryx_strerror(ryx_errno),
                s.ryx ? ryx_run_error(s.ryx) : "");
    if (s.ryx)
        ryx_terminate(s.ryx);
    return failed ? 1 : 0;
}

/* The scripted sound scene under a fixed step; the page's file system keeps its capture (the
 * WAV beside the GIF) for the test. */
static int sound_scene(const char* music, const char* capture)
{
    ryx_sound_scene_t s;
    const char* failed = ryx_sound_scene_run(&s, music, capture, 1.0 / 60.0);
    if (failed)
        fprintf(stderr, "scene: %s: %s\n", failed, ryx_strerror(ryx_errno));
    return failed ? 1 : 0;
}

int main(int argc, char** argv)
{
    scene_t s = {0};
    const char* out = NULL;
    int shot = 0;
    int art = 0;
    int full = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (strcmp(argv[i], "--screenshot") == 0) {
            shot = 1;
        } else if (strcmp(argv[i], "--pixel-art") == 0) {
            art = 1;
        } else if (strcmp(argv[i], "--fullscreen") == 0) {
            full = 1;
        } else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            s.frames = strtol(argv[++i], NULL, 10);
        } else if (strcmp(argv[i], "--load") == 0 && i + 1 < argc) {
            return load(argv[i + 1]);
        } else if (strcmp(argv[i], "--replay") == 0 && i + 2 < argc) {
            return replay(argv[i + 1], argv[i + 2]);
        } else if (strcmp(argv[i], "--glyphs") == 0 && i + 1 < argc) {
            return glyphs(argv[i + 1]);
        } else if (strcmp(argv[i], "--sound-scene") == 0 && i + 2 < argc) {
            return sound_scene(argv[i + 1], argv[i + 2]);
        } else {
            fprintf(
                stderr,
                "usage: %s [--frames N] [--out FILE] [--screenshot] [--pixel-art] [--fullscreen] "
                "| --load FILE | --replay RECORD PATTERN | --glyphs DIR | --sound-scene MUSIC "
                "CAPTURE\n",
                argv[0]);
            return 2;
        }
    }
    s.ryx = ryx_init(WIDTH, HEIGHT, "scene", false);
    if (!s.ryx)
        return fail(&s, "ryx_init");
    const char* failed = art ? (pixel_art(s.ryx) ? NULL : "pixel art") : layers(s.ryx);
    if (failed)
        return fail(&s, failed);
    if (!ryx_loop_hook(s.ryx, frame, &s))
        return fail(&s, "loop hook");
    if (full) {
        ryx_resize_hook(s.ryx, print_resize, NULL);
        ryx_mouse_hook(s.ryx, print_click, s.ryx);
        if (!ryx_set_fullscreen(s.ryx, true))
            return fail(&s, "full screen");
    }
    ryx_key_hook(s.ryx, key, &s);
    ryx_loop(s.ryx);
    int status = 0;
    if (shot && !screenshot(s.ryx))
        status = 1;
    if (out && !write_frame(out)) {
        fprintf(stderr, "scene: cannot write %s\n", out);
        status = 1;
    }
    ryx_terminate(s.ryx);
    return status;
}
