// ryx_internal.h - what every concern of the library needs and callers never see: the private
// context record and its parts, the list, errors, the process globals and small helpers. What a
// concern offers the others is in its folder's header (render/ryx_render.h, frame/ryx_frame.h,
// input/ryx_input.h, runs/ryx_runs.h, platform/ryx_platform.h, draw/ryx_draw.h). C linkage
// throughout, because the library links statically into C programs and every symbol lives in
// their namespace.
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

// Nodes carved from shared blocks, for a list walked whole so often that its nodes should lie
// together: a node allocated on its own lies beside whatever was allocated just before it. The
// blocks go when the last node is given back, so an empty pool holds no memory.
typedef struct ryx_node_pool {
    ryx_list_t* spare;  // nodes given back or never handed out, through next
    ryx_list_t* blocks; // each block's first node links the blocks, through next
    uint32_t live;      // nodes handed out
} ryx_node_pool_t;

ryx_list_t* ryx_pool_node(ryx_node_pool_t* pool, void* content);
void ryx_pool_release(ryx_node_pool_t* pool, ryx_list_t* node);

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
    // The tint's red, green, blue and alpha, then the flash's colour and amount: the eight bytes
    // the colour stream sends for each of the quad's vertices (RYX_SPRITE_TINT, _FLASH).
    uint8_t colour[8];
} ryx_sprite_t;

constexpr uint8_t RYX_SPRITE_SOURCE = 1;
constexpr uint8_t RYX_SPRITE_SCALE = 2;
constexpr uint8_t RYX_SPRITE_MIRROR_X = 4;
constexpr uint8_t RYX_SPRITE_MIRROR_Y = 8;
constexpr uint8_t RYX_SPRITE_ROTATE = 16;
constexpr uint8_t RYX_SPRITE_TINT = 32;
constexpr uint8_t RYX_SPRITE_FLASH = 64;
// The properties that move corners or texture coordinates, and those that colour the quad.
constexpr uint8_t RYX_SPRITE_SHAPE = 31;
constexpr uint8_t RYX_SPRITE_COLOUR = RYX_SPRITE_TINT | RYX_SPRITE_FLASH;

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
    // Drawn where its instances say on the screen, whatever the camera (ryx_set_image_fixed).
    bool fixed;
    // The caller's promise that every pixel has alpha 255 (ryx_set_image_opaque): its quads are
    // drawn in batches of their own with blending off.
    bool opaque;
    // The pixels the image's page rectangle was last sent from, laid out as `pixels` (its border
    // follows from them): a scene sends only the rows that differ from it (ryx_atlas_upload).
    // NULL while the rectangle holds nothing known: not yet sent, moved by its page, off the
    // pages, or no memory for the copy.
    uint8_t* sent;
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

// The batch renderer's GL objects and the quads on their way to the GPU (render/).
typedef struct ryx_batch {
    uint32_t vertex_array;
    uint32_t vertex_buffer;
    uint32_t program;
    // The one-sampler program that draws batches sampling unit 0 alone, 0 if it could not be
    // built. It draws what `program` would, minus the sixteen-way sampler switch that software
    // rasterisers pay for with a fetch from every unit for every fragment.
    uint32_t single_program;
    int32_t single_projection; // location of its ProjMatrix
    // The matrix last given to `program`, and whether single_program has yet to receive it.
    float projection[16];
    bool single_stale;
    uint32_t slot_textures[RYX_TEXTURE_SLOTS];
    int32_t vertex_count;
    // How many vertices, from the start of the batch, sample unit 0 (appended by
    // ryx_draw_instance with slot 0): when that is all of them, the flush takes single_program.
    int32_t unit0_count;
    // The batch's runs of quads on one unit, in order: where each starts and its unit, for the
    // first RYX_RUNS of them; run_count counts on past that. A batch of few runs (a background,
    // sprites from a page, a HUD) is drawn run by run with the one-sampler program.
    int32_t run_count;
    int32_t run_start[RYX_RUNS];
    int8_t run_slot[RYX_RUNS];
    // The programs and the stream that draw tinted and flashed instances (ryx_batch_colour.cpp),
    // made at the first ryx_set_instance_tint or _flash; NULL until then.
    struct ryx_colour_batch* colours;
    // Whether the batch holds quads of opaque images (a batch never mixes them with others), and
    // whether GL_BLEND is off: only while such a batch is drawn, within ryx_draw_scene.
    bool opaque;
    bool blend_off;
    ryx_vertex_t vertices[RYX_BATCH_SIZE];
} ryx_batch_t;

// The program's hooks, set and called by the input door (input/ryx_input.cpp) alone.
typedef struct ryx_hooks {
    ryx_key_slot_t key;
    ryx_char_slot_t character;
    ryx_scroll_slot_t scroll;
    ryx_mouse_slot_t mouse;
    ryx_cursor_slot_t cursor;
    ryx_resize_slot_t resize;
    ryx_close_slot_t close;
    ryx_drop_slot_t drop;
    ryx_gamepad_slot_t gamepad;
    ryx_window_state_slot_t state[RYX_WINDOW_FLAGS];
} ryx_hooks_t;

// The atlas pages: page_count slots, a slot NULL once its page was freed (an image's `page` names
// a slot, so slots never move). staging holds one image with its border on its way to a page.
typedef struct ryx_atlas {
    ryx_atlas_page_t** pages;
    uint32_t page_count;
    uint8_t* staging;
} ryx_atlas_t;

// What a frame draws and in what order: the images, the render queue and its depths, and the
// scenes drawn so far (frame/).
typedef struct ryx_scene_state {
    ryx_list_t* image_list; // ryx_image_t*, newest first; its nodes come from image_nodes
    ryx_list_t* draw_queue; // ryx_draw_item_t*, ascending depth after a sort
    int32_t depth_count;
    // Scenes drawn so far (ryx_draw_scene calls): the first is 1, so a new image (0) is due.
    uint64_t drawn;
    // Where a scene that needs the depth test is drawn when its target is the window, which has
    // no depth buffer (ryx_scene.cpp says why). Made at the first such scene.
    ryx_framebuffer_t depth_fb;
    // Every scene walks the whole image list; with its nodes in blocks that walk reads a few
    // kilobytes instead of one memory page per image (each node beside its image's pixels).
    ryx_node_pool_t image_nodes;
} ryx_scene_state_t;

// The frame loop: its hooks and the frames it has ended.
typedef struct ryx_loop_state {
    ryx_list_t* hooks; // ryx_loop_hook_t*, in order of registration
    uint64_t frame;
} ryx_loop_state_t;

// The logical size of ryx_set_logical_size (0 x 0: none), how it is fitted, the bar colour, and
// the framebuffer the frames draw into while one is set. The framebuffer follows the size at the
// start of a frame, so a change from a hook never swaps it under a scene.
typedef struct ryx_logical {
    uint32_t width;
    uint32_t height;
    ryx_scale_mode_t mode;
    uint32_t bar_colour;
    ryx_framebuffer_t fb;
} ryx_logical_t;

// The window's placement and state: its size at start, where its content area was when it last
// went full screen (the place it goes back to; zero size until then), and, where the platform
// reports changes only through a poll (a page), the states last reported.
typedef struct ryx_placement {
    int32_t start_width;
    int32_t start_height;
    int32_t windowed_x;
    int32_t windowed_y;
    int32_t windowed_width;
    int32_t windowed_height;
    bool state[RYX_WINDOW_FLAGS];
    bool state_watched;
} ryx_placement_t;

// Pacing: the swap interval asked for (1: vsync), which a full-screen switch must keep, and the
// cap's schedule.
typedef struct ryx_pacing {
    int32_t swap_interval;
    ryx_pacer_t pacer;
} ryx_pacing_t;

// Gamepads: read every frame once a gamepad call asked for them (`read`).
typedef struct ryx_pads {
    bool read;
    ryx_gamepad_state_t pads[RYX_GAMEPAD_COUNT];
} ryx_pads_t;

// Switches only the test and benchmark builds have (RYXQ7_TEST_SEAMS): atlas_off, set before any
// image is made, gives every image a texture of its own, as before pages existed; depth_always
// makes every scene clear and test depth, to compare with the scenes that skip it.
typedef struct ryx_test_seams {
    bool atlas_off;
    bool depth_always;
} ryx_test_seams_t;

// The camera (ryx_set_camera) as given, and what the batch applies to the corners of world
// instances: times zoom, less the offset in whole pixels. `on` is false at rest (at 0, 0 and zoom
// 1, or never set), where the batch leaves every corner as it was.
typedef struct ryx_camera {
    float x;
    float y;
    float zoom;
    float offset_x;
    float offset_y;
    bool on;
} ryx_camera_t;

// The private state behind ryx_t.context, in parts by concern; each part is used by the units
// of its concern.
typedef struct ryx_context {
    ryx_batch_t batch;
    ryx_hooks_t hooks;
    ryx_atlas_t atlas;
    ryx_scene_state_t scene;
    ryx_loop_state_t loop;
    ryx_logical_t logical;
    ryx_placement_t window;
    ryx_pacing_t pacing;
    ryx_pads_t gamepads;
    // What records, replays and captures the run (NULL until one of those calls, or the
    // environment, asks for it).
    struct ryx_run* run;
    ryx_camera_t camera;
    // The mixer of sound/, made by the first sound call or capture (NULL until then).
    struct ryx_mixer* mixer;
#ifdef RYXQ7_TEST_SEAMS
    ryx_test_seams_t test;
#endif
} ryx_context_t;

// The test switches, false in a build without them.
static inline bool ryx_seam_atlas_off(const struct ryx_context* ctx)
{
#ifdef RYXQ7_TEST_SEAMS
    return ctx->test.atlas_off;
#else
    (void)ctx;
    return false;
#endif
}
static inline bool ryx_seam_depth_always(const struct ryx_context* ctx)
{
#ifdef RYXQ7_TEST_SEAMS
    return ctx->test.depth_always;
#else
    (void)ctx;
    return false;
#endif
}

// --- Process globals ---
// Every mutable process global, all defined in ryx_globals.cpp but the web-only ones, which
// ryx_platform_web.cpp defines:
//   ryx_errno, ryx_settings  (declared in the public header)
//   ryx_sort_queue               the render queue may be out of depth order
//   ryx_vert_shader, ryx_frag_shader the shader texts ryx_init compiles
//   ryx_pixel_limit          the most pixels a loaded picture may have (ryx_set_pixel_limit)
//   ryx_init_reason          GLFW's last error text during ryx_init, and
//   ryx_init_chained         the error callback that was installed before it
//   ryx_web_cursor, ryx_web_cursor_hidden
//                            in a page: the cursor shown and whether the mode hides it
//   ryx_web_clipboard, ryx_web_pad_names
//                            in a page: the clipboard text last handed out, the pads' names
//   ryx_clock                the fixed step of ryx_set_fixed_step, which ryx_get_time reads
// A new one is a design change, not a convenience.

// Raised when the render queue may be out of depth order; lowered by ryx_draw_scene. The
// process's, not the context's: ryx_set_instance_depth is given the instance alone.
extern bool ryx_sort_queue;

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

// 64 bits that differ at every call and from any earlier process's: for temporary names.
uint64_t ryx_unique_bits(void);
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
