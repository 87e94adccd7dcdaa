// ryx_window_state.cpp - focus, minimised and maximised: the polls, and the per-frame comparison
// for a platform that reports no changes itself (a page). The hooks are ryx_input.cpp's.
#include "RYXQ7/RYXQ7.h"
#include "input/ryx_input.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

void ryx_poll_window_state(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    if (!ctx->window.state_watched)
        return;
    for (int flag = 0; flag < RYX_WINDOW_FLAGS; flag++) {
        const auto which = static_cast<ryx_window_flag_t>(flag);
        const bool now = ryx_platform_window_flag(ryx, which);
        if (now != ctx->window.state[flag])
            ryx_input_window_state(ryx, which, now);
    }
}

bool ryx_is_focused(ryx_t* ryx)
{
    return ryx_platform_window_flag(ryx, RYX_WINDOW_FOCUSED);
}

bool ryx_is_minimized(ryx_t* ryx)
{
    return ryx_platform_window_flag(ryx, RYX_WINDOW_MINIMIZED);
}

bool ryx_is_maximized(ryx_t* ryx)
{
    return ryx_platform_window_flag(ryx, RYX_WINDOW_MAXIMIZED);
}
