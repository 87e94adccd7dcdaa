/*
 * draw.c - a small paint program on one canvas image: a gallery of every drawing call (lines,
 * rectangles, circles, a triangle mesh, flood fills, resized and tinted copies), which the
 * mouse then paints over.
 *
 *   left click    flood fill the region under the cursor with the current colour
 *   right drag    draw lines with the current colour
 *   1 to 6        pick the colour
 *   R             draw the gallery again
 *   Escape        quit
 *
 *   draw [--frames N] [--save FILE]   end by itself after N frames; write the gallery as a PNG
 */
#include <RYXQ7/RYXQ7.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef EXAMPLE_ASSETS
#define EXAMPLE_ASSETS "assets"
#endif

#define WIDTH 640
#define HEIGHT 400
#define CELL_W 160
#define CELL_H 190
#define BACKGROUND 0x1E2430FFu
#define PANEL 0x2A3140FFu

static const uint32_t palette[6] = {0xE64A19FFu, 0xFBC02DFFu, 0x43A047FFu,
                                    0x1E88E5FFu, 0x8E24AAFFu, 0xF5F5F5FFu};

typedef struct painter {
    ryx_t* ryx;
    ryx_image_t* canvas;
    ryx_image_t* word; /* white text, never placed: the source of a tinted, enlarged copy */
    ryx_xpm_t* gem;
    int colour;
    bool drawing;
    int32_t last_x;
    int32_t last_y;
    long frame;
    long frames;
    bool failed;
} painter_t;

static void fail(painter_t* p, const char* what)
{
    fprintf(stderr, "draw: %s: %s\n", what, ryx_strerror(ryx_errno));
    p->failed = true;
    ryx_close_window(p->ryx);
}

/* A panel with its name; the shapes inside are the panel's to draw. */
static void panel(ryx_image_t* c, int32_t x, int32_t y, int32_t w, int32_t h, const char* name)
{
    ryx_fill_rect(c, x + 4, y + 4, w - 8, h - 8, PANEL);
    ryx_draw_string(c, name, x + 10, y + 8, 0xFFFFFFB0u);
}

static void draw_lines(ryx_image_t* c, int32_t x, int32_t y)
{
    /* A fan: every line from the same centre, so they meet there without a gap. */
    for (int i = 0; i < 32; i++) {
        const double a = i * 6.283185307179586 / 32.0;
        ryx_draw_line(c, x + 80, y + 110, x + 80 + (int32_t)lround(68.0 * cos(a)),
                      y + 110 + (int32_t)lround(68.0 * sin(a)), palette[i % 5]);
    }
    /* A line that starts far off the image is clipped: no check needed by the caller. */
    ryx_draw_line(c, x - 100000, y - 60000, x + 150, y + 180, 0xFFFFFF60u);
}

static void draw_rectangles(ryx_image_t* c, int32_t x, int32_t y)
{
    ryx_fill_rect(c, x + 20, y + 40, 80, 70, 0xE64A19FFu);
    ryx_fill_rect(c, x + 55, y + 75, 80, 70, 0x1E88E5A0u); /* translucent over the red */
    ryx_draw_rect(c, x + 14, y + 34, 92, 82, 0xFBC02DFFu);
    for (int i = 0; i < 4; i++)
        ryx_draw_rect(c, x + 30 + i * 6, y + 120 + i * 6, 100 - i * 12, 52 - i * 12, palette[i]);
}

static void draw_circles(ryx_image_t* c, int32_t x, int32_t y)
{
    ryx_fill_circle(c, x + 70, y + 90, 42, 0x43A047FFu);
    ryx_fill_circle(c, x + 100, y + 120, 36, 0xFBC02D90u);
    for (int r = 6; r <= 60; r += 9)
        ryx_draw_circle(c, x + 80, y + 110, r, 0xFFFFFF80u);
    ryx_draw_circle(c, x + 80, y + 110, 66, 0xE64A19FFu);
}

static void draw_triangles(ryx_image_t* c, int32_t x, int32_t y)
{
    /* A hexagon of six translucent triangles: shared edges are drawn once, so no seam shows. */
    const int32_t cx = x + 80, cy = y + 105;
    for (int i = 0; i < 6; i++) {
        const double a0 = i * 1.0471975511965976, a1 = (i + 1) * 1.0471975511965976;
        ryx_fill_triangle(c, cx, cy, cx + (int32_t)lround(66.0 * cos(a0)),
                          cy + (int32_t)lround(66.0 * sin(a0)),
                          cx + (int32_t)lround(66.0 * cos(a1)),
                          cy + (int32_t)lround(66.0 * sin(a1)), (palette[i % 5] & ~0xFFu) | 0xB0u);
    }
}

static void draw_flood(ryx_image_t* c, int32_t x, int32_t y, bool* ok)
{
    /* A five-pointed star drawn as one closed line (each point joined to the one two places
     * round), and a circle across it: the fill stops at their pixels, region by region. */
    int32_t px[5], py[5];
    for (int i = 0; i < 5; i++) {
        const double a = -1.5707963267948966 + i * 2.5132741228718345;
        px[i] = x + 106 + (int32_t)lround(80.0 * cos(a));
        py[i] = y + 110 + (int32_t)lround(80.0 * sin(a));
    }
    for (int i = 0; i < 5; i++)
        ryx_draw_line(c, px[i], py[i], px[(i + 1) % 5], py[(i + 1) % 5], 0xF5F5F5FFu);
    ryx_draw_circle(c, x + 106, y + 110, 40, 0xF5F5F5FFu);
    *ok = *ok && ryx_flood_fill(c, x + 106, y + 110, 0xF48FB1FFu);
    for (int i = 0; i < 5; i++) /* each point, beyond the circle */
        *ok = *ok && ryx_flood_fill(c, x + 106 + (px[i] - x - 106) * 3 / 4,
                                    y + 110 + (py[i] - y - 110) * 3 / 4, palette[(i + 2) % 5]);
}

static void draw_copies(painter_t* p, int32_t x, int32_t y)
{
    ryx_image_t* c = p->canvas;
    const ryx_texture_t* gem = &p->gem->texture;
    ryx_texture_t word = {p->word->width, p->word->height, 4, p->word->pixels};

    ryx_blend_texture_scaled(c, gem, x + 14, y + 40, 64, 52, 0xFFFFFFFFu);  /* 4x */
    ryx_blend_texture_scaled(c, gem, x + 84, y + 40, 64, -52, 0x80C0FFFFu); /* upside down, blue */
    ryx_blend_texture_scaled(c, gem, x + 154, y + 40, 32, 26, 0xFFFFFF80u); /* half see-through */
    ryx_blend_texture_scaled(c, gem, x + 162, y + 72, 16, 13, 0xFFFFFFFFu); /* as it is */
    /* White glyphs take the tint's colour; a negative width mirrors them. */
    ryx_blend_texture_scaled(c, &word, x + 14, y + 110, 90, 60, 0xFBC02DFFu);
    ryx_blend_texture_scaled(c, &word, x + 110, y + 120, -90, 40, 0xE64A19FFu);
}

/* A grid of cells for the mouse to fill. */
static void draw_grid(ryx_image_t* c, int32_t x, int32_t y)
{
    ryx_fill_rect(c, x + 14, y + 34, 186, 140, 0xF5F5F5FFu);
    for (int i = 0; i <= 6; i++)
        ryx_draw_line(c, x + 14 + i * 31, y + 34, x + 14 + i * 31, y + 173, 0x1E2430FFu);
    for (int j = 0; j <= 5; j++)
        ryx_draw_line(c, x + 14, y + 34 + j * 28, x + 199, y + 34 + j * 28, 0x1E2430FFu);
    ryx_draw_line(c, x + 14, y + 34, x + 199, y + 173, 0x1E2430FFu);
}

static bool draw_gallery(painter_t* p)
{
    ryx_image_t* c = p->canvas;
    bool ok = true;

    ryx_fill_image(c, BACKGROUND);
    panel(c, 0, 0, CELL_W, CELL_H, "lines");
    draw_lines(c, 0, 0);
    panel(c, CELL_W, 0, CELL_W, CELL_H, "rectangles");
    draw_rectangles(c, CELL_W, 0);
    panel(c, 2 * CELL_W, 0, CELL_W, CELL_H, "circles");
    draw_circles(c, 2 * CELL_W, 0);
    panel(c, 3 * CELL_W, 0, CELL_W, CELL_H, "triangles");
    draw_triangles(c, 3 * CELL_W, 0);
    panel(c, 0, CELL_H, 213, CELL_H, "flood fill");
    draw_flood(c, 0, CELL_H, &ok);
    panel(c, 213, CELL_H, 213, CELL_H, "resized copies");
    draw_copies(p, 213, CELL_H);
    panel(c, 426, CELL_H, 214, CELL_H, "click to fill");
    draw_grid(c, 426, CELL_H);
    return ok;
}

static void draw_status(painter_t* p)
{
    ryx_image_t* c = p->canvas;
    ryx_fill_rect(c, 0, HEIGHT - 20, WIDTH, 20, BACKGROUND);
    ryx_fill_rect(c, 4, HEIGHT - 17, 14, 14, palette[p->colour]);
    ryx_draw_string(c, "[click] fill [right drag] draw [1-6] colour [R] reset", 24, HEIGHT - 20,
                    0xFFFFFFC0u);
}

static void mouse(mouse_button_t button, action_t action, modifier_key_t mods, void* param)
{
    painter_t* p = param;
    int32_t x, y;

    (void)mods;
    ryx_get_mouse_pos(p->ryx, &x, &y);
    if (button == RYX_MOUSE_BUTTON_LEFT && action == RYX_PRESS) {
        if (!ryx_flood_fill(p->canvas, x, y, palette[p->colour]))
            fail(p, "ryx_flood_fill");
    } else if (button == RYX_MOUSE_BUTTON_RIGHT) {
        p->drawing = action == RYX_PRESS;
        p->last_x = x;
        p->last_y = y;
        if (p->drawing)
            ryx_draw_line(p->canvas, x, y, x, y, palette[p->colour]);
    }
}

static void cursor(double xpos, double ypos, void* param)
{
    painter_t* p = param;
    const int32_t x = (int32_t)xpos, y = (int32_t)ypos;

    if (!p->drawing)
        return;
    /* Positions arrive a few pixels apart when the mouse moves fast: a line joins them. */
    ryx_draw_line(p->canvas, p->last_x, p->last_y, x, y, palette[p->colour]);
    p->last_x = x;
    p->last_y = y;
}

static void key(ryx_key_data_t k, void* param)
{
    painter_t* p = param;

    if (k.action != RYX_PRESS)
        return;
    if (k.key == RYX_KEY_ESCAPE)
        ryx_close_window(p->ryx);
    else if (k.key >= RYX_KEY_1 && k.key <= RYX_KEY_6)
        p->colour = k.key - RYX_KEY_1;
    else if (k.key == RYX_KEY_R && !draw_gallery(p))
        fail(p, "ryx_flood_fill");
    draw_status(p);
}

static void frame(void* param)
{
    painter_t* p = param;

    p->frame++;
    if (p->frames > 0 && p->frame >= p->frames)
        ryx_close_window(p->ryx);
}

static void parse_args(int argc, char** argv, long* frames, const char** save)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end;
            *frames = strtol(argv[++i], &end, 10);
            if (*end == '\0' && *frames > 0)
                continue;
        } else if (strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
            *save = argv[++i];
            continue;
        }
        fprintf(stderr, "usage: %s [--frames N] [--save FILE]\n", argv[0]);
        exit(2);
    }
}

/* The canvas, its word image and the gallery; false with ryx_errno set on failure. */
static bool build(painter_t* p, const char* save)
{
    p->gem = ryx_load_xpmq7(EXAMPLE_ASSETS "/gem.xpmq7");
    if (!p->gem)
        return false;
    p->canvas = ryx_new_image(p->ryx, WIDTH, HEIGHT);
    p->word = p->canvas ? ryx_new_image(p->ryx, 30, 20) : NULL;
    if (!p->word || ryx_image_to_window(p->ryx, p->canvas, 0, 0) < 0)
        return false;
    ryx_draw_string(p->word, "RYX", 0, 0, 0xFFFFFFFFu);
    if (!draw_gallery(p))
        return false;
    if (save) {
        /* An image's pixels are a texture's layout: a texture record over them saves them. */
        const ryx_texture_t picture = {WIDTH, HEIGHT, 4, p->canvas->pixels};
        if (!ryx_save_png(&picture, save))
            return false;
    }
    draw_status(p);
    return ryx_loop_hook(p->ryx, frame, p);
}

int main(int argc, char** argv)
{
    painter_t p = {0};
    const char* save = NULL;

    parse_args(argc, argv, &p.frames, &save);
    p.colour = 3;
    p.ryx = ryx_init(WIDTH, HEIGHT, "draw", false);
    if (!p.ryx) {
        fprintf(stderr, "draw: ryx_init: %s: %s\n", ryx_strerror(ryx_errno), ryx_init_error());
        return 1;
    }
    if (!build(&p, save)) {
        fprintf(stderr, "draw: setup: %s\n", ryx_strerror(ryx_errno));
        if (p.gem)
            ryx_delete_xpmq7(p.gem);
        ryx_terminate(p.ryx); /* frees whatever images were made before the failure */
        return 1;
    }
    ryx_key_hook(p.ryx, key, &p);
    ryx_mouse_hook(p.ryx, mouse, &p);
    ryx_cursor_hook(p.ryx, cursor, &p);

    ryx_loop(p.ryx);
    ryx_errno_t err = ryx_errno; /* never cleared by the library: any failure on the way */
    ryx_terminate(p.ryx);
    ryx_delete_xpmq7(p.gem);
    if (p.failed || err != RYX_OK) {
        fprintf(stderr, "draw: %s\n", ryx_strerror(err));
        return 1;
    }
    return 0;
}
