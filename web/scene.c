/*
 * scene.c - one fixed frame, drawn the same way by the desktop and the web builds so that their
 * pixels can be compared: overlapping instances at several depths with half-transparent pixels,
 * a PNG texture and a line of the built-in font.
 *
 *   scene [--out FILE]   after the last frame, FILE gets "WIDTH HEIGHT\n" and the RGBA pixels,
 *                        rows bottom to top as GL reads them (desktop only; a page reads its
 *                        canvas itself)
 */
#include <RYXQ7/RYXQ7.h>

#include <glad/glad.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef SCENE_ASSETS
#define SCENE_ASSETS "assets"
#endif

#define WIDTH 256
#define HEIGHT 192
#define FRAMES 3

typedef struct scene {
    ryx_t* ryx;
    int frame;
} scene_t;

static void frame(void* param)
{
    scene_t* s = param;
    if (++s->frame >= FRAMES)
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

int main(int argc, char** argv)
{
    scene_t s = {0};
    const char* out = NULL;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            fprintf(stderr, "usage: %s [--out FILE]\n", argv[0]);
            return 2;
        }
    }
    s.ryx = ryx_init(WIDTH, HEIGHT, "scene", false);
    if (!s.ryx)
        return fail(&s, "ryx_init");

    /* Made back to front, then the first one brought to the front: depth, not order, decides. */
    ryx_image_t* red = square(s.ryx, 0xff2020, 16, 16);
    ryx_image_t* green = square(s.ryx, 0x20ff20, 48, 40);
    ryx_image_t* blue = square(s.ryx, 0x2020ff, 80, 24);
    if (!red || !green || !blue)
        return fail(&s, "squares");
    ryx_set_instance_depth(&red->instances[0], 10);

    ryx_texture_t* balls = ryx_load_png(SCENE_ASSETS "/balls.png");
    if (!balls)
        return fail(&s, "balls.png");
    ryx_image_t* image = ryx_texture_to_image(s.ryx, balls);
    ryx_delete_texture(balls);
    if (!image || ryx_image_to_window(s.ryx, image, 170, 30) < 0)
        return fail(&s, "PNG image");
    if (!ryx_put_string(s.ryx, "RYXQ7 0123 web", 16, 130))
        return fail(&s, "text");
    if (!ryx_loop_hook(s.ryx, frame, &s))
        return fail(&s, "loop hook");

    ryx_loop(s.ryx);
    int status = 0;
    if (out && !write_frame(out)) {
        fprintf(stderr, "scene: cannot write %s\n", out);
        status = 1;
    }
    ryx_terminate(s.ryx);
    return status;
}
