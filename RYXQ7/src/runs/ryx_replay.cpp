// ryx_replay.cpp - runs that repeat: input recorded as it reaches the hooks and played back at
// the same frames, and the input state the polls answer from during a replay. A replayed event
// takes the live one's road (ryx_input.cpp), so it does exactly what the live one did.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "input/ryx_input.h"
#include "platform/ryx_platform.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

void ryx_record_pad(ryx_t* ryx, int32_t pad, const ryx_gamepad_state_t* before,
                    const ryx_gamepad_state_t* after)
{
    const ryx_run_t* run = ryx_ctx(ryx)->run;
    if (!run || !run->record)
        return;
    ryx_event_t event = {};
    event.frame = ryx_ctx(ryx)->loop.frame - run->record_start;
    event.a = pad;
    if (before->connected != after->connected) {
        event.type = RYX_EVENT_PAD;
        event.b = after->connected;
        ryx_write_event(run->record, &event);
    }
    event.type = RYX_EVENT_PAD_BUTTON;
    for (int32_t button = 0; button <= RYX_GAMEPAD_BUTTON_LAST; button++) {
        // A pad that went keeps nothing down; one that came reports what it holds.
        const uint8_t was = before->connected ? before->buttons[button] : 0;
        const uint8_t now = after->connected ? after->buttons[button] : 0;
        if (was != now) {
            event.b = button;
            event.c = now != 0;
            ryx_write_event(run->record, &event);
        }
    }
    event.type = RYX_EVENT_PAD_AXIS;
    event.c = 0;
    for (int32_t axis = 0; axis <= RYX_GAMEPAD_AXIS_LAST; axis++) {
        const float was = before->connected ? before->axes[axis] : 0.0f;
        const float now = after->connected ? after->axes[axis] : 0.0f;
        if (was != now) {
            event.b = axis;
            event.x = now;
            ryx_write_event(run->record, &event);
        }
    }
}

bool ryx_replaying(const ryx_t* ryx)
{
    const ryx_run_t* run = ryx_ctx(ryx)->run;
    return run && run->replaying;
}

bool ryx_replayed_key(const ryx_t* ryx, int32_t key, bool* down)
{
    if (!ryx_replaying(ryx))
        return false;
    const ryx_run_t* run = ryx_ctx(ryx)->run;
    *down = key >= 0 && key <= RYX_KEY_MENU && run->keys[key];
    return true;
}

bool ryx_replayed_button(const ryx_t* ryx, int32_t button, bool* down)
{
    if (!ryx_replaying(ryx))
        return false;
    const ryx_run_t* run = ryx_ctx(ryx)->run;
    *down = button >= 0 && button <= RYX_MOUSE_BUTTON_8 && run->buttons[button];
    return true;
}

bool ryx_replayed_cursor(const ryx_t* ryx, double* x, double* y)
{
    if (!ryx_replaying(ryx))
        return false;
    *x = ryx_ctx(ryx)->run->cursor_x;
    *y = ryx_ctx(ryx)->run->cursor_y;
    return true;
}

// --- Recording ---

static void ryx_stop_recording(ryx_t* ryx)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    if (!run || !run->record)
        return;
    std::fprintf(run->record, "%llu end\n",
                 static_cast<unsigned long long>(ryx_ctx(ryx)->loop.frame - run->record_start));
    std::fclose(run->record);
    run->record = nullptr;
}

bool ryx_record_input(ryx_t* ryx, const char* path)
{
    if (!path) {
        ryx_stop_recording(ryx);
        return true;
    }
    ryx_run_t* run = ryx_run_of(ryx);
    if (!run)
        return false;
    FILE* file = ryx_fopen_write(path);
    if (!file || std::fprintf(file, "%s\n", RYX_RECORD_VERSION_LINE) < 0 || std::fflush(file)) {
        if (file)
            std::fclose(file);
        ryx_run_fail(ryx, "%s: cannot be written", path);
        return ryx_error(RYX_EOPEN);
    }
    ryx_stop_recording(ryx);
    run->record = file;
    run->record_start = ryx_ctx(ryx)->loop.frame;
    ryx_input_watch_all(ryx);
    return true;
}

// --- Replaying ---

static void ryx_stop_replay(ryx_t* ryx)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    if (!run)
        return;
    run->replaying = false;
    ryx_record_free(&run->replay);
    run->replay_next = 0;
}

// The whole file, read before anything changes, into one block of its size. Records are text
// of a few lines a frame: a size limit of 1 GiB only stops a runaway file.
static bool ryx_read_whole(ryx_t* ryx, const char* path, char** text, size_t* size)
{
    bool not_regular = false;
    ryx_file_t file(ryx_fopen_regular(path, &not_regular));
    uint64_t length = 0;
    if (!file || !ryx_file_size(file.get(), &length)) {
        ryx_run_fail(ryx, "%s: %s", path, not_regular ? "not a file" : "cannot be opened");
        return ryx_error(RYX_EOPEN);
    }
    if (length > (uint64_t{1} << 30)) {
        ryx_run_fail(ryx, "%s: larger than 1 GiB", path);
        return ryx_error(RYX_ERECORD);
    }
    // One byte more than the size, so that a file that grew since is seen and read no further.
    const auto capacity = static_cast<size_t>(length) + 1;
    ryx_owned_t<char> buffer(static_cast<char*>(std::malloc(capacity)));
    if (!buffer) {
        ryx_run_fail(ryx, "%s: out of memory for %llu bytes", path,
                     static_cast<unsigned long long>(capacity));
        return ryx_error(RYX_ENOMEM);
    }
    const size_t used = std::fread(buffer.get(), 1, capacity, file.get());
    if (std::ferror(file.get())) {
        ryx_run_fail(ryx, "%s: cannot be read", path);
        return ryx_error(RYX_EOPEN);
    }
    *text = buffer.release();
    *size = std::min(used, static_cast<size_t>(length));
    return true;
}

bool ryx_replay_input(ryx_t* ryx, const char* path, bool close_at_end)
{
    if (!path) {
        ryx_stop_replay(ryx);
        return true;
    }
    ryx_run_t* run = ryx_run_of(ryx);
    if (!run)
        return false;
    char* raw = nullptr;
    size_t size = 0;
    if (!ryx_read_whole(ryx, path, &raw, &size))
        return false;
    ryx_owned_t<char> text(raw);
    ryx_record_t record = {};
    char reason[RYX_RUN_REASON - 64];
    if (!ryx_parse_record(text.get(), size, &record, reason, sizeof(reason))) {
        const ryx_errno_t code = ryx_errno;
        ryx_record_free(&record);
        ryx_run_fail(ryx, "%s:%s", path, reason); // "path:12: ..." or "path: out of memory"
        return ryx_error(code);
    }
    ryx_stop_replay(ryx);
    run->replay = record;
    run->replay_next = 0;
    run->replay_start = ryx_ctx(ryx)->loop.frame;
    run->replay_close = close_at_end;
    run->replaying = true;
    // The replay starts from nothing held, the cursor where it is, and no pad: the record brings
    // in what the recorded run had.
    std::memset(run->keys, 0, sizeof(run->keys));
    std::memset(run->buttons, 0, sizeof(run->buttons));
    glfwGetCursorPos(ryx_glfw_window(ryx), &run->cursor_x, &run->cursor_y);
    ryx_context_t* ctx = ryx_ctx(ryx);
    std::memset(ctx->gamepads.pads, 0, sizeof(ctx->gamepads.pads));
    ctx->gamepads.read = true;
    ryx_input_watch_all(ryx);
    return true;
}

static void ryx_play_frame(ryx_t* ryx)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    const uint64_t frame = ryx_ctx(ryx)->loop.frame - run->replay_start;
    // A hook may stop the replay (or start another) from inside its event: check every time.
    while (run->replaying && run->replay_next < run->replay.count &&
           run->replay.events[run->replay_next].frame <= frame) {
        const ryx_event_t event = run->replay.events[run->replay_next++];
        ryx_input_replayed(ryx, &event);
    }
    if (!run->replaying)
        return;
    const bool done =
        run->replay.has_end ? frame + 1 >= run->replay.end : run->replay_next == run->replay.count;
    if (!done)
        return;
    const bool close = run->replay_close;
    ryx_stop_replay(ryx);
    if (close)
        glfwSetWindowShouldClose(ryx_glfw_window(ryx), GLFW_TRUE);
}

// --- The end of a frame ---

void ryx_run_end_frame(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    ryx_run_t* run = ctx->run;
    if (run && run->replaying)
        ryx_play_frame(ryx);
    // The frame's lines reach the file now: a crash later keeps every frame before it.
    if (run && run->record && std::fflush(run->record) != 0) {
        std::fclose(run->record);
        run->record = nullptr;
        ryx_run_fail(ryx, "the record could not be written; recording stopped");
        ryx_error(RYX_EOPEN);
    }
    ctx->loop.frame++;
    if (ryx_clock.step > 0)
        ryx_clock.ticks++;
    if (run && run->close_after && ctx->loop.frame >= run->close_after)
        glfwSetWindowShouldClose(ryx_glfw_window(ryx), GLFW_TRUE);
}

void ryx_run_free(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    // The clock is the process's: the next handle starts on the real one.
    ryx_clock = ryx_clock_t{};
    if (!ctx || !ctx->run)
        return;
    ryx_stop_recording(ryx);
    ryx_stop_replay(ryx);
    ryx_capture_free(ctx->run->capture);
    std::free(ctx->run);
    ctx->run = nullptr;
}
