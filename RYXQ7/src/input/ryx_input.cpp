// ryx_input.cpp - the input door: every input callback the library installs, the hook slots, and
// the one road from an event to the program's hook. Live events come from the callbacks below,
// replayed ones from the replay, window states from the platform or their poll; a record taps the
// road on the way. Nothing here calls back into the units that feed it.
#include "input/ryx_input.h"
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "frame/ryx_frame.h"
#include "platform/ryx_platform.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

static ryx_t* ryx_of_window(GLFWwindow* window)
{
    return static_cast<ryx_t*>(glfwGetWindowUserPointer(window));
}

// --- The road every event takes ---

static void ryx_deliver_key(ryx_context_t* ctx, const ryx_event_t* event)
{
    ryx_run_t* run = ctx->run;
    if (run && event->a >= 0 && event->a <= RYX_KEY_MENU)
        run->keys[event->a] = event->c != RYX_RELEASE;
    const ryx_key_data_t data = {static_cast<keys_t>(event->a), static_cast<action_t>(event->c),
                                 event->b, static_cast<modifier_key_t>(event->d)};
    if (ctx->hooks.key.func)
        ctx->hooks.key.func(data, ctx->hooks.key.param);
}

static void ryx_deliver_mouse(ryx_context_t* ctx, const ryx_event_t* event)
{
    ryx_run_t* run = ctx->run;
    if (run && event->a >= 0 && event->a <= RYX_MOUSE_BUTTON_8)
        run->buttons[event->a] = event->c != RYX_RELEASE;
    if (ctx->hooks.mouse.func)
        ctx->hooks.mouse.func(static_cast<mouse_button_t>(event->a),
                              static_cast<action_t>(event->c),
                              static_cast<modifier_key_t>(event->d), ctx->hooks.mouse.param);
}

static void ryx_deliver_cursor(ryx_t* ryx, const ryx_event_t* event)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    if (ctx->run) {
        ctx->run->cursor_x = event->x;
        ctx->run->cursor_y = event->y;
    }
    double x = event->x;
    double y = event->y;
    ryx_window_to_logical(ryx, &x, &y);
    if (ctx->hooks.cursor.func)
        ctx->hooks.cursor.func(x, y, ctx->hooks.cursor.param);
}

static void ryx_deliver_window(ryx_t* ryx, const ryx_event_t* event, bool replayed)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    if (event->type == RYX_EVENT_RESIZE) {
        // The window is asked for the recorded size, so the frames after it are drawn as they
        // were; its own answer comes back as a live event, which the replay ignores. A size the
        // system does not take (0 x 0, a minimised window on Windows) is asked for as near as
        // it allows; the hook gets the recorded one, as the recorded run's did.
        if (replayed) {
            int32_t width = event->a;
            int32_t height = event->b;
            ryx_clamp_window_size(&width, &height);
            glfwSetWindowSize(ryx_glfw_window(ryx), width, height);
        }
        ryx->width = event->a;
        ryx->height = event->b;
        if (ctx->hooks.resize.func)
            ctx->hooks.resize.func(event->a, event->b, ctx->hooks.resize.param);
        return;
    }
    // GLFW raised the flag before a live close came here; a replayed one raises it itself, and
    // the hook may lower it again, as it may for a live one.
    if (replayed)
        glfwSetWindowShouldClose(ryx_glfw_window(ryx), GLFW_TRUE);
    if (ctx->hooks.close.func)
        ctx->hooks.close.func(ctx->hooks.close.param);
}

// Only a replay sends pad events down this road: live readings are ryx_gamepad.cpp's, which
// records them as they change and reports connections through ryx_input_pad.
static void ryx_deliver_pad(ryx_context_t* ctx, const ryx_event_t* event)
{
    ryx_gamepad_state_t& pad = ctx->gamepads.pads[event->a];
    switch (event->type) {
    case RYX_EVENT_PAD:
        pad = ryx_gamepad_state_t{};
        pad.connected = event->b != 0;
        if (ctx->hooks.gamepad.func)
            ctx->hooks.gamepad.func(event->a, pad.connected, ctx->hooks.gamepad.param);
        break;
    case RYX_EVENT_PAD_BUTTON:
        pad.buttons[event->b] = static_cast<uint8_t>(event->c);
        break;
    default:
        pad.axes[event->b] = static_cast<float>(event->x);
        break;
    }
}

static void ryx_deliver(ryx_t* ryx, const ryx_event_t* event, bool replayed)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    ryx_run_t* run = ctx->run;
    if (run && run->record) {
        ryx_event_t stamped = *event;
        stamped.frame = ctx->loop.frame - run->record_start;
        ryx_write_event(run->record, &stamped);
    }
    switch (event->type) {
    case RYX_EVENT_KEY:
        ryx_deliver_key(ctx, event);
        break;
    case RYX_EVENT_CHAR:
        if (ctx->hooks.character.func)
            ctx->hooks.character.func(static_cast<uint32_t>(event->a), ctx->hooks.character.param);
        break;
    case RYX_EVENT_MOUSE:
        ryx_deliver_mouse(ctx, event);
        break;
    case RYX_EVENT_CURSOR:
        ryx_deliver_cursor(ryx, event);
        break;
    case RYX_EVENT_SCROLL:
        if (ctx->hooks.scroll.func)
            ctx->hooks.scroll.func(event->x, event->y, ctx->hooks.scroll.param);
        break;
    case RYX_EVENT_RESIZE:
    case RYX_EVENT_CLOSE:
        ryx_deliver_window(ryx, event, replayed);
        break;
    case RYX_EVENT_PAD:
    case RYX_EVENT_PAD_BUTTON:
    case RYX_EVENT_PAD_AXIS:
        ryx_deliver_pad(ctx, event);
        break;
    default:
        break;
    }
}

void ryx_input_event(ryx_t* ryx, const ryx_event_t* event)
{
    const ryx_run_t* run = ryx_ctx(ryx)->run;
    // The window's own close button still closes it: a replay must not hold a window hostage.
    if (run && run->replaying && event->type != RYX_EVENT_CLOSE)
        return;
    ryx_deliver(ryx, event, false);
}

void ryx_input_replayed(ryx_t* ryx, const ryx_event_t* event)
{
    ryx_deliver(ryx, event, true);
}

void ryx_input_pad(ryx_t* ryx, int32_t pad, bool connected)
{
    const ryx_gamepad_slot_t& hook = ryx_ctx(ryx)->hooks.gamepad;
    if (hook.func)
        hook.func(pad, connected, hook.param);
}

void ryx_input_window_state(ryx_t* ryx, ryx_window_flag_t flag, bool value)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    ctx->window.state[flag] = value;
    const ryx_window_state_slot_t& hook = ctx->hooks.state[flag];
    if (hook.func)
        hook.func(value, hook.param);
}

// --- GLFW callbacks ---

// Every event, press, repeat and release of every key, named or not, is forwarded unchanged.
static void ryx_key_callback(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    ryx_event_t event = {};
    event.type = RYX_EVENT_KEY;
    event.a = key;
    event.b = scancode;
    event.c = action;
    event.d = mods;
    ryx_input_event(ryx_of_window(window), &event);
}

static void ryx_char_callback(GLFWwindow* window, unsigned int codepoint)
{
    ryx_event_t event = {};
    event.type = RYX_EVENT_CHAR;
    event.a = static_cast<int32_t>(codepoint);
    ryx_input_event(ryx_of_window(window), &event);
}

// The cursor goes on in window coordinates and the scroll in steps: a record then replays the
// same under any logical size and on any system.
static void ryx_scroll_cb(GLFWwindow* window, double xdelta, double ydelta)
{
    ryx_platform_scroll_steps(&xdelta, &ydelta);
    ryx_event_t event = {};
    event.type = RYX_EVENT_SCROLL;
    event.x = xdelta;
    event.y = ydelta;
    ryx_input_event(ryx_of_window(window), &event);
}

static void ryx_mouse_cb(GLFWwindow* window, int button, int action, int mods)
{
    ryx_event_t event = {};
    event.type = RYX_EVENT_MOUSE;
    event.a = button;
    event.c = action;
    event.d = mods;
    ryx_input_event(ryx_of_window(window), &event);
}

static void ryx_cursor_cb(GLFWwindow* window, double xpos, double ypos)
{
    ryx_event_t event = {};
    event.type = RYX_EVENT_CURSOR;
    event.x = xpos;
    event.y = ypos;
    ryx_input_event(ryx_of_window(window), &event);
}

static void ryx_close_callback(GLFWwindow* window)
{
    ryx_event_t event = {};
    event.type = RYX_EVENT_CLOSE;
    ryx_input_event(ryx_of_window(window), &event);
}

// Installed from the start, hook or not: the frame takes the window's size from here rather than
// asking for it every frame (a round trip to the X server that a frame need not make).
static void ryx_resize_callback(GLFWwindow* window, int width, int height)
{
    ryx_t* ryx = ryx_of_window(window);
    // The window's real size, even while a replay ignores the event itself.
    ryx->width = width;
    ryx->height = height;
    ryx_event_t event = {};
    event.type = RYX_EVENT_RESIZE;
    event.a = width;
    event.b = height;
    ryx_input_event(ryx, &event);
}

static void ryx_drop_callback(GLFWwindow* window, int count, const char** paths)
{
    const ryx_drop_slot_t& hook = ryx_ctx(ryx_of_window(window))->hooks.drop;
    if (hook.func && count > 0)
        hook.func(count, paths, hook.param);
}

static void ryx_focus_cb(GLFWwindow* window, int focused)
{
    ryx_input_window_state(ryx_of_window(window), RYX_WINDOW_FOCUSED, focused == GLFW_TRUE);
}

static void ryx_iconify_cb(GLFWwindow* window, int iconified)
{
    ryx_input_window_state(ryx_of_window(window), RYX_WINDOW_MINIMIZED, iconified == GLFW_TRUE);
}

static void ryx_maximize_cb(GLFWwindow* window, int maximized)
{
    ryx_input_window_state(ryx_of_window(window), RYX_WINDOW_MAXIMIZED, maximized == GLFW_TRUE);
}

void ryx_input_watch_window_size(ryx_t* ryx)
{
    // The size it was created at may not be the one asked for (maximised, full screen); later
    // changes come to the callback.
    glfwGetWindowSize(ryx_glfw_window(ryx), &ryx->width, &ryx->height);
    glfwSetWindowSizeCallback(ryx_glfw_window(ryx), ryx_resize_callback);
}

void ryx_input_watch_all(ryx_t* ryx)
{
    GLFWwindow* window = ryx_glfw_window(ryx);
    glfwSetKeyCallback(window, ryx_key_callback);
    glfwSetCharCallback(window, ryx_char_callback);
    glfwSetScrollCallback(window, ryx_scroll_cb);
    glfwSetMouseButtonCallback(window, ryx_mouse_cb);
    glfwSetCursorPosCallback(window, ryx_cursor_cb);
    glfwSetWindowCloseCallback(window, ryx_close_callback);
}

// Where the platform reports window states through GLFW, it installs these callbacks (a page's
// GLFW has no maximize callback to name); elsewhere the states as they are now, which the loop
// then compares with each frame.
static void ryx_watch_window_state(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    if (ryx_platform_watch_window(ryx, ryx_focus_cb, ryx_iconify_cb, ryx_maximize_cb))
        return;
    if (ctx->window.state_watched)
        return;
    for (int flag = 0; flag < RYX_WINDOW_FLAGS; flag++)
        ctx->window.state[flag] =
            ryx_platform_window_flag(ryx, static_cast<ryx_window_flag_t>(flag));
    ctx->window.state_watched = true;
}

// --- Public functions: the hooks ---

void ryx_key_hook(ryx_t* ryx, ryx_key_func func, void* param)
{
    ryx_ctx(ryx)->hooks.key = ryx_key_slot_t{param, func};
    glfwSetKeyCallback(ryx_glfw_window(ryx), ryx_key_callback);
}

void ryx_char_hook(ryx_t* ryx, ryx_char_func func, void* param)
{
    ryx_ctx(ryx)->hooks.character = ryx_char_slot_t{param, func};
    glfwSetCharCallback(ryx_glfw_window(ryx), ryx_char_callback);
}

void ryx_scroll_hook(ryx_t* ryx, ryx_scroll_func func, void* param)
{
    ryx_ctx(ryx)->hooks.scroll = ryx_scroll_slot_t{param, func};
    glfwSetScrollCallback(ryx_glfw_window(ryx), ryx_scroll_cb);
}

void ryx_mouse_hook(ryx_t* ryx, ryx_mouse_func func, void* param)
{
    ryx_ctx(ryx)->hooks.mouse = ryx_mouse_slot_t{param, func};
    glfwSetMouseButtonCallback(ryx_glfw_window(ryx), ryx_mouse_cb);
}

void ryx_cursor_hook(ryx_t* ryx, ryx_cursor_func func, void* param)
{
    ryx_ctx(ryx)->hooks.cursor = ryx_cursor_slot_t{param, func};
    glfwSetCursorPosCallback(ryx_glfw_window(ryx), ryx_cursor_cb);
}

void ryx_close_hook(ryx_t* ryx, ryx_close_func func, void* param)
{
    ryx_ctx(ryx)->hooks.close = ryx_close_slot_t{param, func};
    glfwSetWindowCloseCallback(ryx_glfw_window(ryx), ryx_close_callback);
}

void ryx_resize_hook(ryx_t* ryx, ryx_resize_func func, void* param)
{
    ryx_ctx(ryx)->hooks.resize = ryx_resize_slot_t{param, func};
}

void ryx_drop_hook(ryx_t* ryx, ryx_drop_func func, void* param)
{
    ryx_ctx(ryx)->hooks.drop = ryx_drop_slot_t{param, func};
    glfwSetDropCallback(ryx_glfw_window(ryx), ryx_drop_callback);
}

static void ryx_set_state_hook(ryx_t* ryx, ryx_window_flag_t flag, ryx_window_state_func func,
                               void* param)
{
    ryx_ctx(ryx)->hooks.state[flag] = ryx_window_state_slot_t{param, func};
    ryx_watch_window_state(ryx);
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
