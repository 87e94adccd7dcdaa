/*
 * plasma.c - a full-window pixel writer: an animated plasma written straight into an image's
 * pixels every frame, with the frame time drawn as text.
 *
 *   S        stretch on or off (RYX_STRETCH): the picture keeps the size it was opened with
 *            and is stretched over the window, or follows the window pixel for pixel
 *   Escape   quit
 *
 *   plasma [--frames N]   ends by itself after N frames
 */
#include <RYXQ7/RYXQ7.h>

#include "example_frames.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define START_WIDTH 640
#define START_HEIGHT 400
/* The text changes this often; counting frames rather than seconds keeps a short
 * --frames run doing the same work on a fast machine and under valgrind. */
#define TEXT_EVERY 15

typedef struct plasma {
    ryx_t* ryx;
    ryx_image_t* canvas;
    char text[128]; /* the frame-time line, drawn into the canvas every frame */
    int8_t sine[256];
    uint8_t palette[256][4]; /* R, G, B, A: the byte order of every pixel buffer */
    long frame;
    long frames;   /* --frames, 0 for "run until closed" */
    double ms_sum; /* frame times since the text last changed */
    bool failed;
} plasma_t;

static void fail(plasma_t* p, const char* what)
{
    fprintf(stderr, "plasma: %s: %s\n", what, ryx_strerror(ryx_errno));
    p->failed = true;
    ryx_close_window(p->ryx);
}

/* A palette that drifts with time: three phase-shifted waves, one per channel. */
static void make_palette(plasma_t* p, int shift)
{
    for (int i = 0; i < 256; i++) {
        p->palette[i][0] = (uint8_t)(128 + p->sine[(i + shift) & 255]);
        p->palette[i][1] = (uint8_t)(128 + p->sine[(i * 2 + shift + 85) & 255]);
        p->palette[i][2] = (uint8_t)(128 + p->sine[(i + 170 - shift) & 255]);
        p->palette[i][3] = 255;
    }
}

static void draw_plasma(plasma_t* p, int t)
{
    ryx_image_t* img = p->canvas;
    const int8_t* s = p->sine;

    make_palette(p, t);
    /* Rows are width * 4 bytes with no gap between them, so one pointer walks the whole
     * buffer. Integer table look-ups only: this runs for every pixel of every frame. */
    uint8_t* px = img->pixels;
    for (uint32_t y = 0; y < img->height; y++) {
        int row = s[(y * 2 + t) & 255] + s[(y / 2 + 3 * t) & 255];
        for (uint32_t x = 0; x < img->width; x++) {
            int v = row + s[(x * 3 - 2 * t) & 255] + s[((x + y) / 2 + t) & 255] +
                    s[((x * x + y * y) / 512 - t) & 255];
            memcpy(px, p->palette[(v / 2) & 255], 4);
            px += 4;
        }
    }
}

/* The line is drawn into the canvas itself, after the plasma: no image of its own to make,
 * delete or upload. A dark copy one pixel down and right keeps it readable on any colour. */
static void update_text(plasma_t* p, double ms)
{
    snprintf(p->text, sizeof p->text, "%5.1f ms/frame  %ux%u  stretch %s  [S] stretch  [Esc] quit",
             ms, p->canvas->width, p->canvas->height, ryx_settings[RYX_STRETCH] ? "on" : "off");
}

static void draw_text(plasma_t* p)
{
    ryx_draw_string(p->canvas, p->text, 9, 9, 0x000000C0);
    ryx_draw_string(p->canvas, p->text, 8, 8, 0xFFFFFFFF);
}

static void frame(void* param)
{
    plasma_t* p = param;

    p->frame++;
    /* The first delta_time covers everything since ryx_init (window, shaders, setup): it is
     * not a frame time, so it is left out of the average. */
    if (p->frame > 1)
        p->ms_sum += p->ryx->delta_time * 1000.0;
    if (p->frame == 1 || p->frame % TEXT_EVERY == 1) {
        update_text(p, p->frame == 1 ? 0.0 : p->ms_sum / TEXT_EVERY);
        p->ms_sum = 0.0;
    }
    draw_plasma(p, (int)(ryx_get_time() * 40.0));
    draw_text(p);
    if (p->frames > 0 && p->frame >= p->frames)
        ryx_close_window(p->ryx);
}

/* Without stretching the canvas follows the window, so it is resized with it. With stretching
 * the projection keeps the opening size, and so does the canvas. */
static void resized(int32_t width, int32_t height, void* param)
{
    plasma_t* p = param;

    if (ryx_settings[RYX_STRETCH] || width < 1 || height < 1)
        return; /* a minimised window reports 0 x 0, which no image can have */
    if (!ryx_resize_image(p->canvas, (uint32_t)width, (uint32_t)height))
        fail(p, "ryx_resize_image");
}

static void key(ryx_key_data_t k, void* param)
{
    plasma_t* p = param;

    if (k.action != RYX_PRESS)
        return;
    if (k.key == RYX_KEY_ESCAPE)
        ryx_close_window(p->ryx);
    if (k.key == RYX_KEY_S) {
        bool stretch = !ryx_settings[RYX_STRETCH];
        ryx_set_setting(RYX_STRETCH, stretch);
        uint32_t w = stretch ? START_WIDTH : (uint32_t)p->ryx->width;
        uint32_t h = stretch ? START_HEIGHT : (uint32_t)p->ryx->height;
        if (w > 0 && h > 0 && !ryx_resize_image(p->canvas, w, h)) {
            fail(p, "ryx_resize_image");
            return;
        }
        update_text(p, 0.0);
    }
}

int main(int argc, char** argv)
{
    plasma_t p = {0};
    p.frames = example_frames(argc, argv);
    for (int i = 0; i < 256; i++)
        p.sine[i] = (int8_t)(127.0 * sin(i * 6.283185307179586 / 256.0));

    p.ryx = ryx_init(START_WIDTH, START_HEIGHT, "plasma", true);
    if (!p.ryx) {
        fprintf(stderr, "plasma: ryx_init: %s: %s\n", ryx_strerror(ryx_errno), ryx_init_error());
        return 1;
    }
    p.canvas = ryx_new_image(p.ryx, START_WIDTH, START_HEIGHT);
    if (!p.canvas || ryx_image_to_window(p.ryx, p.canvas, 0, 0) < 0 ||
        !ryx_loop_hook(p.ryx, frame, &p)) {
        fprintf(stderr, "plasma: setup: %s\n", ryx_strerror(ryx_errno));
        ryx_terminate(p.ryx);
        return 1;
    }
    ryx_key_hook(p.ryx, key, &p);
    ryx_resize_hook(p.ryx, resized, &p);

    ryx_loop(p.ryx);
    /* The library never clears ryx_errno, so one look after the loop tells whether any call
     * failed on the way, the loop's own RYX_EIMAGE included. */
    ryx_errno_t err = ryx_errno;
    ryx_terminate(p.ryx); /* frees the canvas too */
    if (p.failed || err != RYX_OK) {
        fprintf(stderr, "plasma: %s\n", ryx_strerror(err));
        return 1;
    }
    return 0;
}
