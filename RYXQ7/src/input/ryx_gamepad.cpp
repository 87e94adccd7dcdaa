// ryx_gamepad.cpp - gamepads in the standard layout: one reading a frame, kept in the context,
// which every poll answers from and whose changes are the connection hook's events. Diffing the
// readings needs no joystick callback, which GLFW calls without a window (so without the handle)
// so it would need a process global to find it. The layout's numbers are GLFW's:
// ryx_platform_desktop.cpp checks them against GLFW 3.3's header (a page builds with an older one
// that lacks them).
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "input/ryx_input.h"
#include "platform/ryx_platform.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

void ryx_read_gamepads(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    const bool first = !ctx->gamepads.read;
    ctx->gamepads.read = true;
    // During a replay the pads are the record's, set by its events.
    if (ryx_replaying(ryx))
        return;
    for (int pad = 0; pad < RYX_GAMEPAD_COUNT; pad++) {
        ryx_gamepad_state_t reading = {};
        reading.connected = ryx_platform_read_gamepad(pad, &reading);
        ryx_record_pad(ryx, pad, &ctx->gamepads.pads[pad], &reading);
        const bool was = ctx->gamepads.pads[pad].connected;
        ctx->gamepads.pads[pad] = reading;
        if (!first && reading.connected != was)
            ryx_input_pad(ryx, pad, reading.connected);
    }
}

// The first gamepad call reads at once, so that a program asking before its first frame gets an
// answer; from then on the loop reads at the end of every frame.
static const ryx_gamepad_state_t* ryx_pad(ryx_t* ryx, int32_t pad)
{
    if (!ryx_ctx(ryx)->gamepads.read)
        ryx_read_gamepads(ryx);
    if (pad < 0 || pad >= RYX_GAMEPAD_COUNT || !ryx_ctx(ryx)->gamepads.pads[pad].connected)
        return nullptr;
    return &ryx_ctx(ryx)->gamepads.pads[pad];
}

bool ryx_is_gamepad_connected(ryx_t* ryx, int32_t pad)
{
    return ryx_pad(ryx, pad) != nullptr;
}

bool ryx_is_gamepad_button_down(ryx_t* ryx, int32_t pad, ryx_gamepad_button_t button)
{
    const ryx_gamepad_state_t* state = ryx_pad(ryx, pad);
    const auto index = static_cast<uint32_t>(button);
    return state && index <= RYX_GAMEPAD_BUTTON_LAST && state->buttons[index] != 0;
}

float ryx_get_gamepad_axis(ryx_t* ryx, int32_t pad, ryx_gamepad_axis_t axis)
{
    const ryx_gamepad_state_t* state = ryx_pad(ryx, pad);
    const auto index = static_cast<uint32_t>(axis);
    return state && index <= RYX_GAMEPAD_AXIS_LAST ? state->axes[index] : 0.0f;
}

const char* ryx_get_gamepad_name(ryx_t* ryx, int32_t pad)
{
    return ryx_pad(ryx, pad) ? ryx_platform_gamepad_name(pad) : nullptr;
}

void ryx_gamepad_hook(ryx_t* ryx, ryx_gamepad_func func, void* param)
{
    ryx_ctx(ryx)->hooks.gamepad = ryx_gamepad_slot_t{param, func};
    if (!ryx_ctx(ryx)->gamepads.read)
        ryx_read_gamepads(ryx);
}

bool ryx_add_gamepad_mappings(const char* text)
{
    if (!ryx_platform_add_gamepad_mappings(text))
        return ryx_error(RYX_EMAPPING);
    return true;
}
