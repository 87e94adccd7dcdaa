/*
 * ryx_test_sound_scene.h - the scripted sound scene whose fixed-step capture is
 * tests/data/sound/scene.wav: the music from frame 1, a blip at frame 2, a looping blip panned
 * left from frame 4, moved right at frame 7 and stopped at frame 9, twelve frames in all. C, so
 * that the page program (platform/web/scene.c) mixes the very scene the desktop and Wine tests
 * mix.
 *
 *     ryx_sound_scene_t s;
 *     const char* failed = ryx_sound_scene_run(&s, "tone.ogg", "run.gif", 1.0 / 60.0);
 *     // NULL: run.wav holds the mix
 */
#ifndef RYX_TEST_SOUND_SCENE_H
#define RYX_TEST_SOUND_SCENE_H

#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Sound.h"

#include <stdbool.h>
#include <stdint.h>

typedef struct ryx_sound_scene {
    ryx_t* ryx;
    ryx_sound_t* blip;
    const char* music;
    ryx_voice_t looping;
    int frames;
    bool music_failed;
    bool heard; /* ryx_sound_heard, asked before the loop */
} ryx_sound_scene_t;

static inline void ryx_sound_scene_frame(void* param)
{
    ryx_sound_scene_t* s = (ryx_sound_scene_t*)param;
    if (s->frames == 1 && !ryx_play_music(s->ryx, s->music, 0.5f, true))
        s->music_failed = true;
    if (s->frames == 2)
        ryx_play_sound(s->ryx, s->blip, 1, 0, false);
    if (s->frames == 4)
        s->looping = ryx_play_sound(s->ryx, s->blip, 0.5f, -1, true);
    if (s->frames == 7)
        ryx_set_voice(s->ryx, s->looping, 0.5f, 1);
    if (s->frames == 9)
        ryx_stop_voice(s->ryx, s->looping);
    if (++s->frames == 12)
        ryx_close_window(s->ryx);
}

/*
 * Runs the scene in a 64 x 48 window (headless where the system has such a thing) under a fixed
 * step, captured to `capture` (a GIF, with the WAV beside it). Returns NULL, or what failed
 * (ryx_errno says why); everything is released either way.
 */
static inline const char* ryx_sound_scene_run(ryx_sound_scene_t* s, const char* music,
                                              const char* capture, double step)
{
    const char* failed = NULL;
    s->music = music;
    s->looping = -1;
    s->frames = 0;
    s->music_failed = false;
    ryx_set_setting(RYX_HEADLESS, 1);
    s->ryx = ryx_init(64, 48, "sound", false);
    if (!s->ryx)
        return "ryx_init";
    s->blip = ryx_new_sound(300, 1, 24000);
    if (!s->blip) {
        ryx_terminate(s->ryx);
        return "blip";
    }
    for (uint32_t i = 0; i < 300; i++)
        s->blip->samples[i] = (int16_t)(i % 40 < 20 ? 8000 : -8000);
    if (!ryx_loop_hook(s->ryx, ryx_sound_scene_frame, s))
        failed = "loop hook";
    else if (!ryx_set_fixed_step(s->ryx, step))
        failed = "fixed step";
    else if (!ryx_capture(s->ryx, capture, 0, 0, 1))
        failed = "capture";
    s->heard = ryx_sound_heard(s->ryx);
    if (!failed)
        ryx_loop(s->ryx);
    if (!failed && s->music_failed)
        failed = "music";
    ryx_terminate(s->ryx);
    ryx_delete_sound(NULL, s->blip);
    return failed;
}

#endif
