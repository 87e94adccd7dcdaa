// ryx_runs.h - runs that repeat: the record format, the run's record, replays and captures.
#ifndef RYX_RUNS_H
#define RYX_RUNS_H

#include "ryx_internal.h"

extern "C" {

// --- Runs that repeat (ryx_record.cpp, ryx_replay.cpp, ryx_capture.cpp) ---

// An input event as the hooks receive it, and as a record file holds it. Cursor positions are in
// window coordinates, before any logical size maps them; scroll offsets are after the platform
// turned them into steps: a record replays the same on every system.
typedef enum ryx_event_type {
    RYX_EVENT_KEY = 0,    // a = key, b = scancode, c = action, d = modifiers
    RYX_EVENT_CHAR,       // a = code point
    RYX_EVENT_MOUSE,      // a = button, c = action, d = modifiers
    RYX_EVENT_CURSOR,     // x, y
    RYX_EVENT_SCROLL,     // x, y
    RYX_EVENT_RESIZE,     // a = width, b = height
    RYX_EVENT_CLOSE,      //
    RYX_EVENT_PAD,        // a = pad, b = 1 connected, 0 gone
    RYX_EVENT_PAD_BUTTON, // a = pad, b = button, c = 1 down, 0 up
    RYX_EVENT_PAD_AXIS,   // a = pad, b = axis, x = value
    RYX_EVENT_TYPES,
} ryx_event_type_t;

typedef struct ryx_event {
    uint64_t frame; // counted from the start of the recording
    int32_t type;   // ryx_event_type_t
    int32_t a, b, c, d;
    double x, y;
} ryx_event_t;

// A record file read whole: its events in file order and, if the recording ended cleanly, the
// number of frames it lasted (has_end).
typedef struct ryx_record {
    ryx_event_t* events;
    size_t count;
    uint64_t last; // the last event's frame, 0 before the first
    uint64_t end;
    bool has_end;
} ryx_record_t;

// The first line of every record file this version writes and reads.
#define RYX_RECORD_VERSION_LINE "RYXQ7 input 1"

// What records, replays and captures a run, behind ryx_context_t.run.
constexpr size_t RYX_RUN_REASON = 512;
typedef struct ryx_run {
    FILE* record; // the record being written, or NULL
    uint64_t record_start;
    ryx_record_t replay; // the record being played while `replaying`
    size_t replay_next;  // its next event
    uint64_t replay_start;
    bool replaying;
    bool replay_close; // close the window at its end
    // The input state the events leave behind, which the polls answer from during a replay.
    bool keys[RYX_KEY_MENU + 1];
    bool buttons[RYX_MOUSE_BUTTON_8 + 1];
    double cursor_x;
    double cursor_y;
    struct ryx_capture* capture;
    uint64_t close_after;  // RYXQ7_FRAMES: the frame count that closes the window; 0: none
    bool from_environment; // failures are printed too: the program does not know to ask
    char reason[RYX_RUN_REASON];
} ryx_run_t;

// The run of the handle, made on first use; NULL with RYX_ENOMEM.
ryx_run_t* ryx_run_of(ryx_t* ryx);

// Reads size bytes of record text into record (which starts zeroed and is freed with
// ryx_record_free on every path). False with the line number and the fault in reason
// ("12: key 400 is out of range") when the text is not a record of this version.
bool ryx_parse_record(const char* text, size_t size, ryx_record_t* record, char* reason,
                      size_t reason_size);
void ryx_record_free(ryx_record_t* record);
// Writes one event as a line of the format (with its line feed). False when the file failed.
bool ryx_write_event(FILE* file, const ryx_event_t* event);

// While a replay plays, the polls answer from its state: these return false when none plays.
bool ryx_replayed_key(const ryx_t* ryx, int32_t key, bool* down);
bool ryx_replayed_button(const ryx_t* ryx, int32_t button, bool* down);
bool ryx_replayed_cursor(const ryx_t* ryx, double* x, double* y);
bool ryx_replaying(const ryx_t* ryx);
// The recorder's view of a gamepad reading: the changes from the last one become events.
void ryx_record_pad(ryx_t* ryx, int32_t pad, const ryx_gamepad_state_t* before,
                    const ryx_gamepad_state_t* after);
// In ryx_loop: the frame's capture, before the swap; after the poll, the replayed events, the
// record's flush, the frame count and the clock's tick.
void ryx_capture_frame(ryx_t* ryx);
void ryx_run_end_frame(ryx_t* ryx);
// ryx_init: the RYXQ7_* variables. ryx_terminate: ends the record and the capture, frees the rest.
void ryx_run_environment(ryx_t* ryx);
void ryx_run_free(ryx_t* ryx);
// Sets the reason ryx_run_error reports, printf-style.
void ryx_run_fail(ryx_t* ryx, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// The capture's own end (a GIF's trailer); ryx_capture.cpp.
typedef struct ryx_capture ryx_capture_t;
void ryx_capture_free(ryx_capture_t* capture);

} // extern "C"

#endif // RYX_RUNS_H
