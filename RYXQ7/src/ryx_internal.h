// ryx_internal.h - what the library's units share and callers never see: the private context
// record, the list, the batch vertex and the internal functions. C linkage throughout, because
// the library links statically into C programs and every symbol lives in their namespace.
#ifndef RYX_INTERNAL_H
#define RYX_INTERNAL_H

#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {

// --- Lists ---

typedef struct ryx_list {
    void* content;
    struct ryx_list* next;
    struct ryx_list* prev;
} ryx_list_t;

// True when content is the node sought.
typedef bool (*ryx_compare_func)(void* content, void* value);

int32_t ryx_lstsize(ryx_list_t* lst);
void ryx_lstclear(ryx_list_t** lst, void (*del)(void*));
ryx_list_t* ryx_lstnew(void* content);
ryx_list_t* ryx_lstlast(ryx_list_t* lst);
void ryx_lstadd_back(ryx_list_t** lst, ryx_list_t* new_node);
void ryx_lstadd_front(ryx_list_t** lst, ryx_list_t* new_node);
ryx_list_t* ryx_lstremove(ryx_list_t** lst, void* value, ryx_compare_func comp);

bool ryx_equal_image(void* content, void* value);
bool ryx_equal_inst(void* content, void* value);

// Frees count pointers (NULL allowed) in the order given. Always false, so an error path can
// `return ryx_freen(...)` from a bool function.
bool ryx_freen(int32_t count, ...);

// --- Errors ---

// Stores val in ryx_errno and returns false.
bool ryx_error(ryx_errno_t val);

// --- Records of the context ---

typedef struct ryx_vertex {
    float x;
    float y;
    float z;
    float u;
    float v;
    int8_t tex;
} ryx_vertex_t;

typedef struct ryx_loop_hook {
    void* param;
    ryx_loop_func func;
} ryx_loop_hook_t;

typedef struct ryx_draw_item {
    ryx_image_t* image;
    int32_t instance;
} ryx_draw_item_t;

// What one instance shows of its image beyond the whole of it at 1:1 (ryx_set_instance_source
// and the calls beside it). `flags` holds a bit for each property away from its default, so the
// batch tells a plain quad from a sprite by one byte.
typedef struct ryx_sprite {
    uint32_t source_x; // the source rectangle, in the image's pixels (RYX_SPRITE_SOURCE)
    uint32_t source_y;
    uint32_t source_width;
    uint32_t source_height;
    float scale_x; // RYX_SPRITE_SCALE
    float scale_y;
    float pivot_x; // in the drawn quad's pixels, from its unturned top-left corner
    float pivot_y;
    float cos_angle; // of the clockwise turn (RYX_SPRITE_ROTATE); exact for quarter turns
    float sin_angle;
    uint8_t flags;
} ryx_sprite_t;

constexpr uint8_t RYX_SPRITE_SOURCE = 1;
constexpr uint8_t RYX_SPRITE_SCALE = 2;
constexpr uint8_t RYX_SPRITE_MIRROR_X = 4;
constexpr uint8_t RYX_SPRITE_MIRROR_Y = 8;
constexpr uint8_t RYX_SPRITE_ROTATE = 16;

typedef struct ryx_image_context {
    uint32_t texture;
    size_t capacity;
    // The scene (ryx_context_t.scene) that last sent the pixels to the texture: an image with
    // several instances is sent once per scene.
    uint64_t uploaded_scene;
    // One entry per instance index below sprite_count, made by the first sprite call on the
    // image and grown to the instance capacity when a later index needs it; NULL while no
    // instance of the image uses one, so plain images pay one pointer test per quad.
    ryx_sprite_t* sprites;
    size_t sprite_count;
    // Where the pixels go on the GPU. A small image sits in a shared atlas page: `texture` is then
    // the page's (not the image's to delete), `page` is 1 + the page's index in the context's
    // list, and atlas_x, atlas_y is where the image's first pixel lies in a page of atlas_width x
    // atlas_height texels, inside a border one texel wide that repeats each edge. `page` 0: the
    // image has a texture of its own. `owner` is the context whose pages these are: resizing an
    // image reaches them through it, since ryx_resize_image is given no handle.
    uint32_t page;
    int32_t atlas_x;
    int32_t atlas_y;
    int32_t atlas_width;
    int32_t atlas_height;
    struct ryx_context* owner;
    // The caller's promise that every pixel has alpha 255 (ryx_set_image_opaque): its quads are
    // drawn in batches of their own with blending off.
    bool opaque;
} ryx_image_context_t;

// An atlas page: a shared texture and the packer that places rectangles in it (ryx_atlas.cpp).
typedef struct ryx_atlas_page ryx_atlas_page_t;

// Images with both sides at most this many pixels share atlas pages; larger ones keep a texture
// of their own. Pages start at RYX_ATLAS_FIRST_PAGE texels a side and grow, by doubling, taller
// first, to the area of a RYX_ATLAS_PAGE square (which WebGL 2 and every GL 3.3 driver of ours
// support) before another starts: 512 x 8192 where the driver's textures reach RYX_ATLAS_TALL,
// 1024 x 4096 where they reach 4096, 2048 x 2048 where they stop there.
constexpr int32_t RYX_ATLAS_LIMIT = 256;
constexpr int32_t RYX_ATLAS_FIRST_PAGE = 512;
constexpr int32_t RYX_ATLAS_PAGE = 2048;
constexpr int32_t RYX_ATLAS_TALL = 8192;

// Hook slots: the caller's param, then its function (null while no hook is set).
typedef struct ryx_scroll_slot {
    void* param;
    ryx_scroll_func func;
} ryx_scroll_slot_t;
typedef struct ryx_mouse_slot {
    void* param;
    ryx_mouse_func func;
} ryx_mouse_slot_t;
typedef struct ryx_cursor_slot {
    void* param;
    ryx_cursor_func func;
} ryx_cursor_slot_t;
typedef struct ryx_key_slot {
    void* param;
    ryx_key_func func;
} ryx_key_slot_t;
typedef struct ryx_resize_slot {
    void* param;
    ryx_resize_func func;
} ryx_resize_slot_t;
typedef struct ryx_close_slot {
    void* param;
    ryx_close_func func;
} ryx_close_slot_t;
typedef struct ryx_char_slot {
    void* param;
    ryx_char_func func;
} ryx_char_slot_t;
typedef struct ryx_window_state_slot {
    void* param;
    ryx_window_state_func func;
} ryx_window_state_slot_t;
typedef struct ryx_drop_slot {
    void* param;
    ryx_drop_func func;
} ryx_drop_slot_t;
typedef struct ryx_gamepad_slot {
    void* param;
    ryx_gamepad_func func;
} ryx_gamepad_slot_t;

// The window states the hooks and polls of ryx_window_state.cpp report, indices of
// ryx_context_t.on_state and .state.
typedef enum ryx_window_flag {
    RYX_WINDOW_FOCUSED = 0,
    RYX_WINDOW_MINIMIZED = 1,
    RYX_WINDOW_MAXIMIZED = 2,
    RYX_WINDOW_FLAGS = 3,
} ryx_window_flag_t;

// The frame cap's schedule and the achieved rate's count, in seconds of a steady clock.
typedef struct ryx_pacer {
    double period; // 1 / the cap; 0 without one
    double next;   // the earliest end of the frame under way; 0 to start a new schedule
    double rate;   // frames a second over the last whole second counted
    double count_start;
    int32_t count_frames;
} ryx_pacer_t;

// One gamepad as read at the end of a frame, in GLFW's gamepad layout.
typedef struct ryx_gamepad_state {
    bool connected;
    uint8_t buttons[RYX_GAMEPAD_BUTTON_LAST + 1];
    float axes[RYX_GAMEPAD_AXIS_LAST + 1];
} ryx_gamepad_state_t;

// An offscreen framebuffer with a colour and a 24-bit depth renderbuffer, as the window has.
typedef struct ryx_framebuffer {
    uint32_t framebuffer; // 0 while there is none
    uint32_t colour;
    uint32_t depth;
    int32_t width;
    int32_t height;
} ryx_framebuffer_t;

// 2000 quads of six vertices: 12000 vertices of 24 bytes, 288 000 bytes per draw call.
constexpr int32_t RYX_BATCH_SIZE = 12000;
constexpr int32_t RYX_TEXTURE_SLOTS = 16;
// A batch of at most this many runs of one texture is drawn a run at a time on the one-sampler
// program; more runs take the sixteen-way program in one call.
constexpr int32_t RYX_RUNS = 4;

typedef struct ryx_context {
    uint32_t vertex_array;
    uint32_t vertex_buffer;
    uint32_t program;
    int32_t start_width;
    int32_t start_height;
    ryx_list_t* loop_hooks; // ryx_loop_hook_t*, in order of registration
    ryx_list_t* image_list; // ryx_image_t*, newest first
    ryx_list_t* draw_queue; // ryx_draw_item_t*, ascending depth after a sort
    ryx_scroll_slot_t on_scroll;
    ryx_mouse_slot_t on_mouse;
    ryx_cursor_slot_t on_cursor;
    ryx_key_slot_t on_key;
    ryx_resize_slot_t on_resize;
    ryx_close_slot_t on_close;
    int32_t depth_count;
    uint32_t slot_textures[RYX_TEXTURE_SLOTS];
    int32_t vertex_count;
    ryx_vertex_t vertices[RYX_BATCH_SIZE];
    // The one-sampler program that draws batches sampling unit 0 alone, 0 if it could not be
    // built. It draws what `program` would, minus the sixteen-way sampler switch that software
    // rasterisers pay for with a fetch from every unit for every fragment.
    uint32_t single_program;
    int32_t single_projection; // location of its ProjMatrix
    // How many vertices, from the start of the batch, sample unit 0 (appended by
    // ryx_draw_instance with slot 0): when that is all of them, the flush takes single_program.
    int32_t unit0_count;
    // The matrix last given to `program`, and whether single_program has yet to receive it.
    float projection[16];
    bool single_stale;
    ryx_char_slot_t on_char;
    // Where the window's content area was, and its size, when it last went full screen: the
    // place it goes back to. Zero size until then.
    int32_t windowed_x;
    int32_t windowed_y;
    int32_t windowed_width;
    int32_t windowed_height;
    // Scenes drawn so far (ryx_draw_scene calls): the first is 1, so a new image (0) is due.
    uint64_t scene;
    // For tests: every scene clears and tests depth, to compare with the scenes that skip it.
    bool depth_always;
    // The logical size of ryx_set_logical_size (0 x 0: none), how it is fitted, the bar colour,
    // and the framebuffer the frames draw into while one is set. The framebuffer follows the
    // size at the start of a frame, so a change from a hook never swaps it under a scene.
    uint32_t logical_width;
    uint32_t logical_height;
    ryx_scale_mode_t logical_mode;
    uint32_t bar_colour;
    ryx_framebuffer_t logical_fb;
    // Window state: the hooks and, where the platform reports changes itself rather than through
    // GLFW's callbacks (a page), the state last reported.
    ryx_window_state_slot_t on_state[RYX_WINDOW_FLAGS];
    bool state[RYX_WINDOW_FLAGS];
    bool state_watched;
    // The swap interval asked for (1: vsync), which a full-screen switch must keep.
    int32_t swap_interval;
    ryx_pacer_t pacer;
    ryx_drop_slot_t on_drop;
    // Gamepads: read every frame once a gamepad call asked for them (pads_read).
    bool pads_read;
    ryx_gamepad_state_t pads[RYX_GAMEPAD_COUNT];
    ryx_gamepad_slot_t on_gamepad;
    // The atlas pages: page_count slots, a slot NULL once its page was freed (an image's `page`
    // names a slot, so slots never move). atlas_staging holds one image with its border on its
    // way to a page. For tests and benchmarks: atlas_off, set before any image is made, gives
    // every image a texture of its own, as before pages existed.
    ryx_atlas_page_t** pages;
    uint32_t page_count;
    uint8_t* atlas_staging;
    bool atlas_off;
    // The batch's runs of quads on one unit, in order: where each starts and its unit, for the
    // first RYX_RUNS of them; run_count counts on past that. A batch of few runs (a background,
    // sprites from a page, a HUD) is drawn run by run with the one-sampler program.
    int32_t run_count;
    int32_t run_start[RYX_RUNS];
    int8_t run_slot[RYX_RUNS];
    // Whether the batch holds quads of opaque images (a batch never mixes them with others), and
    // whether GL_BLEND is off: only while such a batch is drawn, within ryx_draw_scene.
    bool batch_opaque;
    bool blend_off;
    // Frames of ryx_loop ended so far, and what records, replays and captures them (NULL until
    // one of those calls, or the environment, asks for it).
    uint64_t frame;
    struct ryx_run* run;
    // Where a scene that needs the depth test is drawn when its target is the window, which has
    // no depth buffer (ryx_scene.cpp says why). Made at the first such scene.
    ryx_framebuffer_t depth_fb;
} ryx_context_t;

// --- Process globals ---
// Every mutable process global, all defined in ryx_globals.cpp:
//   ryx_errno, ryx_settings  (declared in the public header)
//   sort_queue               the render queue may be out of depth order
//   vert_shader, frag_shader the shader texts ryx_init compiles
//   ryx_pixel_limit          the most pixels a loaded picture may have (ryx_set_pixel_limit)
//   ryx_init_reason          GLFW's last error text during ryx_init, and
//   ryx_init_chained         the error callback that was installed before it
//   ryx_web_cursor, ryx_web_cursor_hidden
//                            in a page: the cursor shown and whether the mode hides it
//   ryx_web_clipboard, ryx_web_pad_names
//                            in a page: the clipboard text last handed out, the pads' names
//   ryx_clock                the fixed step of ryx_set_fixed_step, which ryx_get_time reads
// A new one is a design change, not a convenience.

// Raised when the render queue may be out of depth order; lowered by ryx_draw_scene.
extern bool sort_queue;

// The two shader texts ryx_init compiles. Pointers, not arrays, so that a test can point one at
// a broken text and see the failure path.
extern const char* vert_shader;
extern const char* frag_shader;
// The built-in texts, byte-exact, where those pointers start. The batch's one-sampler fast path
// reproduces the fragment text's unit 0 and no other, so it checks frag_shader against it.
extern const char ryx_builtin_vert_shader[];
extern const char ryx_builtin_frag_shader[];

// The most pixels (width x height) a loader may produce; 0: no limit beyond 32767 a side.
// 2^28 by default: 1 GiB of RGBA, a 16384 x 16384 picture, the largest texture most desktop
// drivers take.
constexpr uint64_t RYX_PIXEL_LIMIT_DEFAULT = uint64_t{1} << 28;
extern uint64_t ryx_pixel_limit;

// Whether a picture of width x height pixels may be loaded under ryx_pixel_limit.
static inline bool ryx_within_pixel_limit(uint32_t width, uint32_t height)
{
    return ryx_pixel_limit == 0 || uint64_t{width} * height <= ryx_pixel_limit;
}

// GLFW reports why it failed only to an error callback. ryx_init installs its own for its
// duration, keeps the last text here for ryx_init_error, and passes every report on to the
// callback it displaced (the caller's, if any), which it puts back before returning.
// GLFW's own messages are at most 1024 bytes with the NUL.
constexpr size_t RYX_INIT_REASON = 1024;
extern char ryx_init_reason[RYX_INIT_REASON];
extern void (*ryx_init_chained)(int code, const char* description);

// A page has no GLFW cursors: the canvas shows the CSS cursor numbered ryx_web_cursor (0 for the
// default), or none while the cursor mode hides it. Unused on the desktop.
extern int ryx_web_cursor;
extern bool ryx_web_cursor_hidden;

// A page's GLFW has no clipboard and no gamepads: the text ryx_get_clipboard returned last
// (freed by the next call), and each pad's name as the browser gives it, cut to fit. Unused on
// the desktop.
extern char* ryx_web_clipboard;
constexpr size_t RYX_WEB_PAD_NAME = 128;
extern char ryx_web_pad_names[RYX_GAMEPAD_COUNT][RYX_WEB_PAD_NAME];

// The fixed clock: ryx_get_time takes no handle, so its state is the process's. step 0: the real
// clock. Otherwise the time is base + ticks * step, a product rather than a running sum so that
// frame N reads the same time in every run.
typedef struct ryx_clock {
    double step;
    double base;
    uint64_t ticks;
} ryx_clock_t;
extern ryx_clock_t ryx_clock;

// --- Utilities ---

// Writes size bytes of data over the file at path (UTF-8), in place: for a device or a pipe,
// which ryx_replace_file has no file of to keep. Sets RYX_EOPEN and returns false on failure.
bool ryx_write_in_place(const char* path, const void* data, size_t size);

// One line of a text file as ryx_getline reads it, in a block of its own that grows by
// doubling and is freed once, however the reading ends.
typedef struct ryx_line {
    char* text = nullptr; // len characters (NUL bytes of the file among them), then a NUL
    size_t len = 0;
    size_t capacity = 0; // bytes allocated at text
    ryx_line() = default;
    ryx_line(const ryx_line&) = delete;
    ryx_line& operator=(const ryx_line&) = delete;
    ~ryx_line() { std::free(text); }
} ryx_line_t;

// Reads the next line, its line feed included, into line, but no more than max characters
// (max >= 1; SIZE_MAX: any length): a longer line comes back cut to max characters without a
// line feed, the rest left in the stream. A NUL byte is a character of its line. Returns false,
// with an empty line, at the end of the file, on a read error or when memory runs out.
bool ryx_getline(ryx_line_t* line, FILE* file, size_t max);
uint64_t ryx_fnv_hash(const char* str, size_t len);
uint32_t ryx_rgba_to_mono(uint32_t colour);

// --- Projection, instances, batch ---

void ryx_update_matrix(const ryx_t* ryx);
// Reads the window's size into ryx->width and ryx->height, and keeps them current from then on.
void ryx_watch_window_size(ryx_t* ryx);
ryx_instance_t* ryx_grow_instances(ryx_image_t* img, bool* did_realloc);
void ryx_sort_renderqueue(ryx_list_t** lst);
void ryx_draw_instance(ryx_context_t* ctx, ryx_image_t* img, ryx_instance_t* instance);
// The sprite properties of the instance that instance points at in img->instances, or NULL when
// it has none (or points elsewhere, as a test's own record may).
const ryx_sprite_t* ryx_sprite_of(const ryx_image_t* img, const ryx_instance_t* instance);
void ryx_flush_batch(ryx_context_t* ctx);

// --- Atlas pages (ryx_atlas.cpp; ryx_atlas_off.cpp in a build without them) ---

// Gives the image (its size already set, its context's `owner` too) a rectangle in a page and
// points its context at it. False when it is too large, the atlas is off, or a page could not be
// had (no memory): the caller then gives it a texture of its own, as it would anyway. Placing
// may move other images within their page: harmless between scenes, since every image drawn is
// sent again, and never called during one.
bool ryx_atlas_place(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                     uint32_t height);
// Gives back the image's rectangle (its context then has `page` 0 and `texture` 0).
void ryx_atlas_release(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                       uint32_t height);
// Sends the image's pixels, with their border, into its rectangle.
void ryx_atlas_upload(ryx_context_t* ctx, const ryx_image_t* image);
// Frees the page records at teardown; their textures went with the GL context.
void ryx_atlas_free(ryx_context_t* ctx);
// Pages in use and the texels they hold (for tests and the soak).
uint32_t ryx_atlas_pages(const ryx_context_t* ctx, uint64_t* texels);

// Draws the render queue into the bound framebuffer, whose colour buffer the caller has just
// cleared: sorts the queue if it may be out of order, uploads what it draws, and takes care of
// depth itself (clears and tests it only when depth decides something). The framebuffer needs a
// depth buffer of 24 bits or more, as the window has: neighbouring depths must stay apart in it.
void ryx_draw_scene(ryx_context_t* ctx);
// False with RYX_EIMAGE when the image list holds a null entry: the list is broken, and nothing
// is drawn or read from it.
bool ryx_image_list_intact(const ryx_context_t* ctx);

// --- Offscreen drawing and the logical size ---

// Makes fb at width x height, leaves it bound to GL_FRAMEBUFFER and returns whether it is
// complete (storage the driver could not give leaves it incomplete). Changes the renderbuffer
// binding; the caller keeps whatever other binding it needs.
bool ryx_framebuffer_make(ryx_framebuffer_t* fb, int32_t width, int32_t height);
// Deletes fb's GL objects, if any, and zeroes it.
void ryx_framebuffer_delete(ryx_framebuffer_t* fb);
// The width and height the scene is drawn at: the logical size if one is set, else the window's.
bool ryx_logical_size_of(const ryx_t* ryx, int32_t* width, int32_t* height);
// Start of a frame: with a logical size, binds its framebuffer (made or remade as needed) and
// its viewport and returns true; without one, makes no GL call at all and returns false.
bool ryx_logical_begin(ryx_t* ryx);
// End of a frame begun with ryx_logical_begin returning true: the bars, then the picture copied
// into the window's framebuffer with nearest sampling.
void ryx_logical_present(ryx_t* ryx);
// Cursor positions between window coordinates and logical pixels, when a logical size is set
// (returns false and leaves them alone when not).
bool ryx_window_to_logical(const ryx_t* ryx, double* x, double* y);
bool ryx_logical_to_window(const ryx_t* ryx, double* x, double* y);

// --- Window state, pacing, gamepads ---

// Runs the hook of flag with value and records it as the state last reported. The platform calls
// it for each change it sees.
void ryx_window_state_changed(ryx_t* ryx, ryx_window_flag_t flag, bool value);

// The wait, in seconds, before the frame under way may end so that frames keep to the cap, with
// the schedule advanced to the next frame; now is the steady clock's time. 0 without a cap, at
// the start of a schedule, and for a frame already late. Pure: tests drive it with made-up times.
double ryx_pace_wait_for(ryx_pacer_t* pacer, double now);
// Counts a frame that ended at now toward the achieved rate.
void ryx_pace_count(ryx_pacer_t* pacer, double now);
// End of a frame in ryx_loop: the cap's wait and the rate's count.
void ryx_pace_frame(ryx_context_t* ctx);
// Seconds on a steady clock, for pacing (glfwGetTime is the program's clock, and tests move it).
double ryx_steady_seconds(void);

// Reads every gamepad into ctx->pads and runs the connection hook for each change; the first
// reading reports nothing. Called at the end of each frame once ctx->pads_read is set.
void ryx_read_gamepads(ryx_t* ryx);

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
    size_t capacity;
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

// The GLFW callbacks hand every live event here: it is recorded, dropped while a replay plays,
// kept in the library's own input state and passed to its hook.
void ryx_input_event(ryx_t* ryx, const ryx_event_t* event);
// Puts the callbacks of every recorded kind in place, hook or not (a record needs them all).
void ryx_watch_keys(ryx_t* ryx);
void ryx_watch_mouse(ryx_t* ryx);
void ryx_watch_close(ryx_t* ryx);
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

// --- What differs per system ---
// One file per platform implements these, and the build compiles one of them:
// ryx_platform_desktop.cpp (GLFW on Linux, Windows and macOS) or ryx_platform_web.cpp (a page,
// through Emscripten's GLFW port). File access differs between Windows and the rest instead, so
// the three calls below live in ryx_file_win32.cpp or ryx_file_posix.cpp. Every other unit is
// the same source on every system and holds no system's #if.

// fopen with path in UTF-8 on every system. Open in binary mode ("rb"), so that a file reads the
// same bytes everywhere (a CR before a line feed stays data on Windows too).
FILE* ryx_fopen(const char* path, const char* mode);
// Opens path (UTF-8) for reading in binary mode if it is a regular file. A folder, a FIFO or a
// device is refused with *not_regular set, without waiting for a FIFO's writer and before
// anything is read. NULL otherwise when the file cannot be opened (*not_regular false).
FILE* ryx_fopen_regular(const char* path, bool* not_regular);
// Replaces the file at path (UTF-8) with size bytes of data, whole or not at all: written under
// a temporary name in the same folder, flushed to the disk, then renamed over it. A failure
// leaves the old file as it was and no other file behind. The new file keeps the old one's
// permissions, and on POSIX systems a symbolic link keeps pointing at it. A device or a pipe is
// written in place. Sets RYX_EOPEN (not created, written or renamed) or RYX_ENOMEM, and returns
// false.
bool ryx_replace_file(const char* path, const void* data, size_t size);

typedef struct GLFWmonitor GLFWmonitor;

// Window hints beyond the shared ones, given just before the window is created.
void ryx_platform_window_hints(void);
// The monitor for the window at start: the primary one when RYX_FULLSCREEN asks, or NULL.
GLFWmonitor* ryx_platform_initial_monitor(void);
// Loads the GL entry points into the loader's pointers and sets how swaps are paced.
bool ryx_platform_load_gl(void);
// Hands a shader text (GLSL "#version 330 core") to GL, in the form the system's GL reads.
void ryx_platform_shader_source(unsigned int shader, const char* source);
// After the swap, before the poll: whatever the system needs between two frames.
void ryx_platform_end_frame(ryx_t* ryx);
// Turns GLFW's scroll offsets into steps, positive upwards, as desktop GLFW reports them.
void ryx_platform_scroll_steps(double* xdelta, double* ydelta);
// The printable name of a key, or NULL.
const char* ryx_platform_key_name(int key, int scancode);
// After the window was asked for a new size.
void ryx_platform_window_resized(ryx_t* ryx);
// Cursors: created (NULL with RYX_ENOMEM on failure), shown, and the cursor mode.
ryx_cursor_t* ryx_platform_std_cursor(cursor_shape_t shape);
ryx_cursor_t* ryx_platform_image_cursor(const ryx_texture_t* texture);
void ryx_platform_set_cursor(ryx_t* ryx, ryx_cursor_t* cursor);
void ryx_platform_set_cursor_mode(ryx_t* ryx, cursor_mode_t mode);
// The monitor's content scale for the window (1 and 1 where the system gives none).
void ryx_platform_content_scale(ryx_t* ryx, float* x, float* y);
// Window state: starts reporting changes through ryx_window_state_changed (called again for each
// hook set; only the first call acts), and reads one state now.
void ryx_platform_watch_window(ryx_t* ryx);
bool ryx_platform_window_flag(ryx_t* ryx, ryx_window_flag_t flag);
// Pacing: the swap interval, and a wait of seconds that ends close to on time without spinning
// for all of it.
void ryx_platform_swap_interval(int interval);
void ryx_platform_wait(double seconds);
// The clipboard's text (NULL for none), valid until the next clipboard call, and setting it.
const char* ryx_platform_get_clipboard(ryx_t* ryx);
void ryx_platform_set_clipboard(ryx_t* ryx, const char* text);
// Gamepads: one pad's state (false when it is not a connected gamepad), its name, and adding
// mapping text (false when GLFW could not read it).
bool ryx_platform_read_gamepad(int pad, ryx_gamepad_state_t* state);
const char* ryx_platform_gamepad_name(int pad);
bool ryx_platform_add_gamepad_mappings(const char* text);
// Full screen where a program cannot switch by itself (a page, where only a click or a key
// press may ask): true when the platform took the request over, false to switch through GLFW.
bool ryx_platform_defer_fullscreen(ryx_t* ryx, bool fullscreen);
// Hands the readable file at path to the player under name: a page offers it as a download; on
// the desktop it is already on the player's disk. False when it could not be read.
bool ryx_platform_offer_download(ryx_t* ryx, const char* path, const char* name);

} // extern "C"

// --- C++ helpers for error paths (not part of the C ABI) ---

// Blocks that cross the C ABI are released with free, because ryx_freen frees them later.
struct ryx_free_t {
    void operator()(void* block) const noexcept { std::free(block); }
};
template <typename T> using ryx_owned_t = std::unique_ptr<T, ryx_free_t>;
template <typename T> T* ryx_calloc(size_t n)
{
    return static_cast<T*>(std::calloc(n, sizeof(T)));
}

// Closes a FILE* on every path out of a loader.
struct ryx_fclose_t {
    void operator()(FILE* file) const noexcept { std::fclose(file); }
};
using ryx_file_t = std::unique_ptr<FILE, ryx_fclose_t>;

// 64-bit FNV-1a, the body of ryx_fnv_hash. Inline here because the XPMQ7 loader hashes one key
// per pixel, where a call into another unit costs as much as the hash of a short key.
static inline uint64_t ryx_fnv1a(const char* str, size_t len)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < len; i++) {
        hash ^= static_cast<unsigned char>(str[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// True when [start, start + length) does not fit in [0, limit). 64 bits, so that a start near
// UINT32_MAX cannot wrap around and pass.
static inline bool ryx_past_edge(uint32_t start, uint32_t length, uint32_t limit)
{
    return static_cast<uint64_t>(start) + length > limit;
}

// Source-over blending of one straight-alpha RGBA colour onto the pixel at dst, exactly as the
// public header states it: with t = (255 - sa) * da and A = 255 * sa + t,
//   alpha = round(A / 255),  channel = round((255 * sa * s + t * d) / A),  halves up;
// sa = 0 leaves the pixel alone. Inline: the blended copy and the text call it once a pixel.
// The shortcuts give the formula's own result: sa = 255 or da = 0 make it the source, and
// da = 255 makes A = 255 * 255, so the division by A is one by 255 of a 255th as much.
static inline void ryx_blend_over(uint8_t* dst, uint32_t sr, uint32_t sg, uint32_t sb, uint32_t sa)
{
    if (sa == 0)
        return;
    const uint32_t da = dst[3];
    if (sa == 255 || da == 0) {
        dst[0] = static_cast<uint8_t>(sr);
        dst[1] = static_cast<uint8_t>(sg);
        dst[2] = static_cast<uint8_t>(sb);
        dst[3] = static_cast<uint8_t>(sa);
        return;
    }
    const uint32_t keep = 255 - sa;
    if (da == 255) {
        dst[0] = static_cast<uint8_t>((sr * sa + dst[0] * keep + 127) / 255);
        dst[1] = static_cast<uint8_t>((sg * sa + dst[1] * keep + 127) / 255);
        dst[2] = static_cast<uint8_t>((sb * sa + dst[2] * keep + 127) / 255);
        return;
    }
    const uint32_t t = keep * da;
    const uint32_t a = 255 * sa + t; // above 0: sa is
    const uint32_t s = 255 * sa;
    const uint32_t half = a / 2;
    dst[0] = static_cast<uint8_t>((s * sr + t * dst[0] + half) / a);
    dst[1] = static_cast<uint8_t>((s * sg + t * dst[1] + half) / a);
    dst[2] = static_cast<uint8_t>((s * sb + t * dst[2] + half) / a);
    dst[3] = static_cast<uint8_t>((a + 127) / 255);
}

// --- Drawing into images (ryx_draw_shapes.cpp, ryx_fill.cpp, ryx_blend.cpp) ---

// The drawing calls take a NULL image, and a hand-made record with no pixels, and draw nothing.
static inline bool ryx_has_pixels(const ryx_image_t* image)
{
    return image && image->width != 0 && image->height != 0 && image->pixels;
}

// A colour ready for spans: its channels for blending, and its bytes in memory order for the
// plain stores an opaque colour gets (the result the blend would give, without the arithmetic).
typedef struct ryx_pen {
    uint32_t r, g, b, a;
    uint8_t bytes[4];
} ryx_pen_t;

static inline ryx_pen_t ryx_make_pen(uint32_t colour)
{
    ryx_pen_t pen;
    pen.r = colour >> 24;
    pen.g = (colour >> 16) & 0xFF;
    pen.b = (colour >> 8) & 0xFF;
    pen.a = colour & 0xFF;
    pen.bytes[0] = static_cast<uint8_t>(pen.r);
    pen.bytes[1] = static_cast<uint8_t>(pen.g);
    pen.bytes[2] = static_cast<uint8_t>(pen.b);
    pen.bytes[3] = static_cast<uint8_t>(pen.a);
    return pen;
}

// Stores the pen's four bytes in count pixels from dst. memcpy of four bytes, not a uint32_t
// store: the buffer is bytes, and compilers turn the loop into wide stores all the same.
static inline void ryx_store_span(const uint8_t bytes[4], uint8_t* dst, size_t count)
{
    uint8_t word[4];
    std::memcpy(word, bytes, 4);
    for (size_t i = 0; i < count; i++)
        std::memcpy(dst + i * 4, word, 4);
}

// Paints count pixels from dst with the pen: stores when it is opaque, blends otherwise.
static inline void ryx_pen_span(const ryx_pen_t& pen, uint8_t* dst, size_t count)
{
    if (pen.a == 255) {
        ryx_store_span(pen.bytes, dst, count);
        return;
    }
    // Copies: the stores are bytes, which may alias the pen, so its fields would be read again
    // after every pixel.
    const uint32_t r = pen.r, g = pen.g, b = pen.b, a = pen.a;
    for (size_t i = 0; i < count; i++)
        ryx_blend_over(dst + i * 4, r, g, b, a);
}

typedef struct GLFWwindow GLFWwindow;

// The GLFW window behind a handle; the public record keeps it as void* so that the public header
// needs no GLFW.
static inline GLFWwindow* ryx_glfw_window(const ryx_t* ryx)
{
    return static_cast<GLFWwindow*>(ryx->window);
}

static inline ryx_context_t* ryx_ctx(const ryx_t* ryx)
{
    return static_cast<ryx_context_t*>(ryx->context);
}

static inline ryx_image_context_t* ryx_img_ctx(const ryx_image_t* image)
{
    return static_cast<ryx_image_context_t*>(image->context);
}

#endif // RYX_INTERNAL_H
