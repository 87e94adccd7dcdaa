// ryx_input.h - the input door and what feeds it: the one road from an event to its hook, window
// states, gamepads.
#ifndef RYX_INPUT_H
#define RYX_INPUT_H

#include "runs/ryx_runs.h"
#include "ryx_internal.h"

extern "C" {

// The input door (ryx_input.cpp). A live event from a callback: recorded, dropped while a replay
// plays, kept in the library's own input state and passed to its hook.
void ryx_input_event(ryx_t* ryx, const ryx_event_t* event);
// A replayed event: the same road, but the window is asked for what a resize or close did.
void ryx_input_replayed(ryx_t* ryx, const ryx_event_t* event);
// A live pad that came or went (its reading is ryx_gamepad.cpp's): the connection hook.
void ryx_input_pad(ryx_t* ryx, int32_t pad, bool connected);
// A window state that changed: kept as the state last reported, and passed to its hook.
void ryx_input_window_state(ryx_t* ryx, ryx_window_flag_t flag, bool value);
// Reads the window's size into ryx->width and ryx->height, and keeps them current from then on.
void ryx_input_watch_window_size(ryx_t* ryx);
// Brings a size asked of the window into what the system takes: each side from 1 (X ends the
// program on a 0) to the largest GL draws into (ryx_window.cpp).
void ryx_clamp_window_size(int32_t* width, int32_t* height);
// Puts the callbacks of every recorded kind in place, hook or not (a record needs them all).
void ryx_input_watch_all(ryx_t* ryx);

// On a platform that reports no window-state changes itself: compares each state with the one
// last reported and reports the changes. Once a frame, in ryx_loop.
void ryx_poll_window_state(ryx_t* ryx);

// Reads every gamepad into ctx->gamepads.pads and runs the connection hook for each change; the
// first reading reports nothing. Called at the end of each frame once ctx->gamepads.read is set.
void ryx_read_gamepads(ryx_t* ryx);

} // extern "C"

#endif // RYX_INPUT_H
