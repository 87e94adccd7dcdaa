/*
 * ryx_test_replay_scene.h - the scene that tests/data/replay/scene.rec was recorded in, drawn
 * from input and time alone: a block that moves while W is down, a marker at the cursor that is
 * red while the left button is down, a bar that moves with the pad's stick, a stripe that moves
 * with ryx_get_time, and the scroll steps as a column. C, so that the page program
 * (platform/web/scene.c) replays the very scene the desktop and Wine tests replay.
 *
 *     ryx_replay_scene_t s;
 *     const char* failed = ryx_replay_scene_open(&s, "scene.rec");   // NULL: ready to loop
 */
#ifndef RYX_TEST_REPLAY_SCENE_H
#define RYX_TEST_REPLAY_SCENE_H

#include "RYXQ7/RYXQ7.h"

#include <math.h>

typedef struct ryx_replay_scene {
    ryx_t* ryx;
    ryx_image_t* image;
    int block_x;
    int column;
} ryx_replay_scene_t;

static inline void ryx_replay_scene_scroll(double xdelta, double ydelta, void* param)
{
    (void)xdelta;
    ((ryx_replay_scene_t*)param)->column += (int)ydelta * 6;
}

static inline void ryx_replay_scene_frame(void* param)
{
    ryx_replay_scene_t* s = (ryx_replay_scene_t*)param;
    ryx_image_t* img = s->image;
    ryx_fill_rect(img, 0, 0, 160, 120, 0x202830FF);
    if (ryx_is_key_down(s->ryx, RYX_KEY_W))
        s->block_x += 3;
    ryx_fill_rect(img, s->block_x, 90, 12, 12, 0x40C060FF);
    int32_t x = 0;
    int32_t y = 0;
    ryx_get_mouse_pos(s->ryx, &x, &y);
    const bool down = ryx_is_mouse_down(s->ryx, RYX_MOUSE_BUTTON_LEFT);
    ryx_fill_rect(img, x - 2, y - 2, 5, 5, down ? 0xFF2020FF : 0xF0F0F0FF);
    const float stick = ryx_get_gamepad_axis(s->ryx, 0, RYX_GAMEPAD_LEFT_X);
    ryx_fill_rect(img, 80 + (int32_t)(stick * 60.0f), 4, 4, 10, 0xE0C040FF);
    const int32_t stripe = (int32_t)lround(ryx_get_time() * 240.0) % 160;
    ryx_fill_rect(img, stripe, 20, 2, 60, 0x6070F0FF);
    ryx_fill_rect(img, 150, 60 + s->column, 6, 6, 0xC060C0FF);
}

/*
 * A 160 x 120 window (headless where the system has such a thing) showing the scene, its hooks
 * set, the clock fixed at 1/60 s and `record` replaying, the window closing at its end. Returns
 * NULL, or what failed (ryx_errno and ryx_run_error say why); the caller adds its capture, runs
 * ryx_loop and terminates s->ryx if it is set.
 */
static inline const char* ryx_replay_scene_open(ryx_replay_scene_t* s, const char* record)
{
    s->ryx = NULL;
    s->image = NULL;
    s->block_x = 4;
    s->column = 0;
    ryx_set_setting(RYX_HEADLESS, 1);
    s->ryx = ryx_init(160, 120, "replay scene", false);
    if (!s->ryx)
        return "ryx_init";
    s->image = ryx_new_image(s->ryx, 160, 120);
    if (!s->image || ryx_image_to_window(s->ryx, s->image, 0, 0) < 0)
        return "image";
    if (!ryx_loop_hook(s->ryx, ryx_replay_scene_frame, s))
        return "loop hook";
    ryx_scroll_hook(s->ryx, ryx_replay_scene_scroll, s);
    if (!ryx_set_fixed_step(s->ryx, 1.0 / 60.0))
        return "fixed step";
    if (!ryx_replay_input(s->ryx, record, true))
        return "replay";
    return NULL;
}

#endif
