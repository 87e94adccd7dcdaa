/*
 * text.c - text in fonts the system has: a smooth title, a score in a crisp pixel font that
 * counts up, and one line in three scripts (Latin, Greek and Japanese) drawn from two fonts by
 * one call, the second font supplying what the first lacks. A font that cannot be loaded is
 * replaced by the built-in one: a program changes fonts by changing one pointer.
 *
 *   Escape        quit
 *
 *   text [--frames N]   end by itself after N frames
 *
 * The fonts are Debian's fonts-dejavu-core, xfonts-base and fonts-droid-fallback, under
 * EXAMPLE_FONTS (/usr/share/fonts by default); docs/text.md says where to find others.
 */
#include <RYXQ7/RYXQ7.h>

#include "example_frames.h"

#include <stdio.h>

#ifndef EXAMPLE_FONTS
#define EXAMPLE_FONTS "/usr/share/fonts"
#endif

#define WIDTH 640
#define HEIGHT 240
#define BACKGROUND 0x1E2430FFu

typedef struct show {
    ryx_t* ryx;
    ryx_image_t* canvas;
    ryx_font_t* title; /* loaded fonts, or the built-in one where a file was missing */
    ryx_font_t* score;
    ryx_font_t* latin;
    ryx_font_t* cjk;
    long frame;
    long frames;
} show_t;

/* The font at EXAMPLE_FONTS/path, or the built-in font with a note on standard error. */
static ryx_font_t* font_or_builtin(const char* path, uint32_t pixels, ryx_font_mode_t mode)
{
    char full[512];
    snprintf(full, sizeof full, "%s/%s", EXAMPLE_FONTS, path);
    ryx_font_t* font = ryx_load_font(full, pixels, mode);
    if (font)
        return font;
    fprintf(stderr, "text: %s: %s; the built-in font stands in\n", full, ryx_strerror(ryx_errno));
    ryx_errno = RYX_OK; /* handled: the loop's check below is for what follows */
    return ryx_builtin_font();
}

static void frame(void* param)
{
    show_t* s = param;
    ryx_image_t* c = s->canvas;
    char score[64];

    s->frame++;
    ryx_fill_image(c, BACKGROUND);
    /* A shadow, then the title: the same call twice, blended over what is there. */
    ryx_draw_text(c, s->title, 22, 14, "Text in any font", 0x00000080u);
    ryx_draw_text(c, s->title, 20, 12, "Text in any font", 0xFBC02DFFu);

    snprintf(score, sizeof score, "SCORE %06ld", s->frame * 125);
    ryx_draw_text(c, s->score, 20, 80, score, 0x43A047FFu);

    /* Greek from DejaVu, Japanese from the fallback font, on one baseline. */
    const char* line = "Hello, \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5, "
                       "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF!";
    ryx_draw_text(c, s->latin, 20, 130, line, 0xF5F5F5FFu);
    int32_t w = 0, h = 0;
    ryx_measure_text(s->latin, line, &w, &h);
    ryx_draw_rect(c, 18, 128, w + 4, h + 4, 0xFFFFFF40u);

    if (s->frames > 0 && s->frame >= s->frames)
        ryx_close_window(s->ryx);
}

static void key(ryx_key_data_t k, void* param)
{
    show_t* s = param;
    if (k.action == RYX_PRESS && k.key == RYX_KEY_ESCAPE)
        ryx_close_window(s->ryx);
}

int main(int argc, char** argv)
{
    show_t s = {0};
    s.frames = example_frames(argc, argv);

    s.title = font_or_builtin("truetype/dejavu/DejaVuSans.ttf", 44, RYX_FONT_SMOOTH);
    s.score = font_or_builtin("X11/misc/10x20-ISO8859-1.pcf.gz", 20, RYX_FONT_CRISP);
    s.latin = font_or_builtin("truetype/dejavu/DejaVuSans.ttf", 24, RYX_FONT_SMOOTH);
    s.cjk = font_or_builtin("truetype/droid/DroidSansFallbackFull.ttf", 24, RYX_FONT_SMOOTH);
    /* The built-in font takes no fallback: then the line shows empty cells where it has none. */
    if (s.latin != ryx_builtin_font())
        ryx_set_font_fallback(s.latin, s.cjk);

    int status = 1;
    s.ryx = ryx_init(WIDTH, HEIGHT, "text", false);
    if (!s.ryx) {
        fprintf(stderr, "text: ryx_init: %s: %s\n", ryx_strerror(ryx_errno), ryx_init_error());
        goto fonts;
    }
    s.canvas = ryx_new_image(s.ryx, WIDTH, HEIGHT);
    if (!s.canvas || ryx_image_to_window(s.ryx, s.canvas, 0, 0) < 0 ||
        !ryx_loop_hook(s.ryx, frame, &s)) {
        fprintf(stderr, "text: setup: %s\n", ryx_strerror(ryx_errno));
        ryx_terminate(s.ryx);
        goto fonts;
    }
    ryx_key_hook(s.ryx, key, &s);
    ryx_loop(s.ryx);
    status = ryx_errno == RYX_OK ? 0 : 1;
    if (status)
        fprintf(stderr, "text: %s\n", ryx_strerror(ryx_errno));
    ryx_terminate(s.ryx);
fonts:
    /* Fonts need no window: they live until deleted, before or after it. The built-in one is
     * left alone by ryx_delete_font. */
    ryx_delete_font(s.latin);
    ryx_delete_font(s.cjk);
    ryx_delete_font(s.score);
    ryx_delete_font(s.title);
    return status;
}
