/*
 * kit.c - a program of a user's own, built from the web kit alone (tests/e2e/web_kit.sh) by
 * CMake and by the plain emcc line of docs/platforms.md, and driven in a page by
 * platform/web/tests/kit.cjs. It asks for full screen at start (granted at the first click), and
 * S saves a screenshot and offers it as a download.
 *
 *   kit [--frames N] [--abort]   --abort: calls abort() in its second frame
 */
#include <RYXQ7/RYXQ7.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct kit {
    ryx_t* ryx;
    long frame;
    long frames;
    bool abort_early;
    bool save;
} kit_t;

static void frame(void* param)
{
    kit_t* k = param;
    k->frame++;
    if (k->abort_early && k->frame == 2)
        abort();
    if (k->save) {
        k->save = false;
        ryx_texture_t* shot = ryx_screenshot(k->ryx);
        bool saved = shot && ryx_save_png(shot, "/kit-shot.png");
        if (shot)
            ryx_delete_texture(shot);
        printf("download: %d\n", saved && ryx_offer_download(k->ryx, "/kit-shot.png", NULL));
    }
    if (k->frames > 0 && k->frame >= k->frames)
        ryx_close_window(k->ryx);
}

static void key(ryx_key_data_t data, void* param)
{
    kit_t* k = param;
    if (data.action != RYX_PRESS)
        return;
    if (data.key == RYX_KEY_S)
        k->save = true;
    if (data.key == RYX_KEY_ESCAPE)
        ryx_close_window(k->ryx);
}

int main(int argc, char** argv)
{
    kit_t k = {NULL, 0, 0, false, false};
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            k.frames = strtol(argv[++i], NULL, 10);
        else if (strcmp(argv[i], "--abort") == 0)
            k.abort_early = true;
    }
    k.ryx = ryx_init(256, 192, "kit", false);
    if (!k.ryx) {
        fprintf(stderr, "kit: ryx_init: %s\n", ryx_strerror(ryx_errno));
        return 1;
    }
    ryx_image_t* image = ryx_new_image(k.ryx, 32, 32);
    if (!image || ryx_image_to_window(k.ryx, image, 16, 16) < 0 ||
        !ryx_loop_hook(k.ryx, frame, &k)) {
        fprintf(stderr, "kit: %s\n", ryx_strerror(ryx_errno));
        ryx_terminate(k.ryx);
        return 1;
    }
    ryx_fill_image(image, 0x40C0FFFFu);
    ryx_key_hook(k.ryx, key, &k);
    printf("fullscreen asked: %d\n", ryx_set_fullscreen(k.ryx, true));
    ryx_loop(k.ryx);
    ryx_terminate(k.ryx);
    return 0;
}
