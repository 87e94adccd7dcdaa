// ryx_window_state.cpp - focus, minimised and maximised: the hooks a game pauses on, and the
// polls. The platform reports each change through ryx_window_state_changed, from GLFW's callbacks
// on a desktop and from the page's own events in a browser.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

void ryx_window_state_changed(ryx_t* ryx, ryx_window_flag_t flag, bool value)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    ctx->state[flag] = value;
    const ryx_window_state_slot_t& hook = ctx->on_state[flag];
    if (hook.func)
        hook.func(value, hook.param);
}

static void ryx_set_state_hook(ryx_t* ryx, ryx_window_flag_t flag, ryx_window_state_func func,
                               void* param)
{
    ryx_ctx(ryx)->on_state[flag] = ryx_window_state_slot_t{param, func};
    ryx_platform_watch_window(ryx);
}

void ryx_focus_hook(ryx_t* ryx, ryx_window_state_func func, void* param)
{
    ryx_set_state_hook(ryx, RYX_WINDOW_FOCUSED, func, param);
}

void ryx_minimize_hook(ryx_t* ryx, ryx_window_state_func func, void* param)
{
    ryx_set_state_hook(ryx, RYX_WINDOW_MINIMIZED, func, param);
}

void ryx_maximize_hook(ryx_t* ryx, ryx_window_state_func func, void* param)
{
    ryx_set_state_hook(ryx, RYX_WINDOW_MAXIMIZED, func, param);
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
