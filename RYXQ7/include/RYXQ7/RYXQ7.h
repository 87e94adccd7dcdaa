/*
 * RYXQ7.h - a small 2D graphics library: one window, CPU-side RGBA images written directly,
 * instances of them drawn in depth order every frame, input hooks, PNG and XPMQ7 loading, and
 * text in a built-in bitmap font.
 *
 * Conventions that hold for every function below:
 * - A failing call sets ryx_errno and returns false, NULL or -1. A successful call leaves
 *   ryx_errno alone: the library never clears it. ryx_strerror gives each number's message.
 * - Arguments are not checked for NULL; handles, images and instances must be live.
 * - Colours passed as one value are 0xRRGGBBAA (red in the most significant byte). In every pixel
 *   buffer a pixel is the four bytes R, G, B, A, rows top to bottom, no gaps.
 * - Everything runs on the thread that called ryx_init. Hooks run inside the event poll at the
 *   end of each frame of ryx_loop and may call any function here except ryx_terminate.
 *
 * This header is C (C11) and C++ alike and depends on nothing but the C standard headers below.
 */
#ifndef RYXQ7_H
#define RYXQ7_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "RYXQ7_Input.h"

/* The library's version, for #if tests. CMake's project() holds the number; configuring fails
 * when these three disagree with it. */
#define RYXQ7_VERSION_MAJOR 0
#define RYXQ7_VERSION_MINOR 1
#define RYXQ7_VERSION_PATCH 0

/* Marks what a shared build of the library exports: everything below that carries it, and
 * nothing else. The shared build defines RYXQ7_BUILDING_SHARED for itself and RYXQ7_SHARED for
 * its users (CMake's package and the pkg-config file do it); a static build needs neither. */
#if defined(_WIN32) && defined(RYXQ7_BUILDING_SHARED)
#define RYX_API __declspec(dllexport)
#elif defined(_WIN32) && defined(RYXQ7_SHARED)
#define RYX_API __declspec(dllimport)
#elif defined(RYXQ7_BUILDING_SHARED) && defined(__GNUC__)
#define RYX_API __attribute__((visibility("default")))
#else
#define RYX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------------------------ */
/* Errors and settings                                                                         */
/* ------------------------------------------------------------------------------------------ */

/* Error numbers, stored in ryx_errno by a failing call. */
typedef enum ryx_errno {
    RYX_OK = 0,         /* no error has happened yet */
    RYX_EBADEXT = 1,    /* the path of an XPMQ7 file does not contain ".xpmq7" */
    RYX_EOPEN = 2,      /* a file could not be opened */
    RYX_EBADPNG = 3,    /* a PNG file could not be decoded (a missing file included) */
    RYX_EBADXPM = 4,    /* an XPMQ7 file is malformed */
    RYX_EPOS = 5,       /* a position lies outside a texture or image */
    RYX_EDIM = 6,       /* a width or height is 0, above 32767 or larger than its target */
    RYX_EIMAGE = 7,     /* a null image in the image list, or an instance index not the image's */
    RYX_EVERTEX = 8,    /* the vertex shader did not compile */
    RYX_EFRAGMENT = 9,  /* the fragment shader did not compile */
    RYX_ESHADERS = 10,  /* the shader program could not be created or linked */
    RYX_ENOMEM = 11,    /* an allocation failed */
    RYX_EGLAD = 12,     /* OpenGL 3.3 core entry points could not be loaded */
    RYX_EGLFW = 13,     /* GLFW could not be initialised */
    RYX_EWINDOW = 14,   /* the window could not be created */
    RYX_ETOOBIG = 15,   /* a string is longer than the call takes (512 bytes; the clipboard's) */
    RYX_ERANGE = 16,    /* a number is outside the range the call accepts */
    RYX_EMAPPING = 17,  /* gamepad mapping text that GLFW could not read */
    RYX_ELIMIT = 18,    /* a picture or sound above ryx_set_pixel_limit or ryx_set_sample_limit */
    RYX_ERECORD = 19,   /* an input record is malformed, truncated or of another version */
    RYX_EBADFONT = 20,  /* a font file is refused: not a font FreeType reads, or above 64 MiB */
    RYX_EBADSOUND = 21, /* a sound file (WAV, Ogg Vorbis) is damaged or of a kind not read */
} ryx_errno_t;

/* Window settings, indices of ryx_settings; see ryx_set_setting. */
typedef enum ryx_settings {
    RYX_STRETCH = 0,    /* non-zero: the drawing keeps the size given to ryx_init and stretches */
    RYX_FULLSCREEN = 1, /* non-zero: full screen on the primary monitor */
    RYX_MAXIMIZED = 2,  /* start maximised */
    RYX_DECORATED = 3,  /* window decorations (title bar, borders); 1 by default */
    RYX_HEADLESS = 4,   /* non-zero: the window is created invisible */
    /* non-zero: ryx_init multiplies the window's size by the monitor's content scale (see
     * ryx_get_content_scale), where the system does not do so itself */
    RYX_SCALE_TO_MONITOR = 5,
} ryx_settings_t;

/*
 * The last error set by a failing call; RYX_OK at start. Never cleared by the library: to test
 * one call, set it to RYX_OK first.
 */
extern RYX_API ryx_errno_t ryx_errno;

/* The settings table, indexed by ryx_settings_t; {0, 0, 0, 1, 0, 0} at start. Write it only
 * with ryx_set_setting. */
extern RYX_API int32_t ryx_settings[6];

/*
 * The fixed English message of an error number, e.g. "Failed to allocate memory".
 * A number outside RYX_OK to RYX_EBADSOUND gives "Unknown error".
 * Lifetime: a static string; never free it.
 */
RYX_API const char* ryx_strerror(ryx_errno_t val);

/* ------------------------------------------------------------------------------------------ */
/* Records                                                                                     */
/* ------------------------------------------------------------------------------------------ */

/* One placement of an image in the window. */
typedef struct ryx_instance {
    int32_t x;    /* top-left corner in window pixels, from the window's top-left */
    int32_t y;    /* y grows downwards */
    int32_t z;    /* depth, larger in front; change it with ryx_set_instance_depth */
    bool enabled; /* drawn only while true; the caller may write it, and x and y, directly */
} ryx_instance_t;

/* A CPU-side RGBA pixel buffer, sent to its texture in every frame that draws it. */
typedef struct ryx_image {
    const uint32_t width;      /* pixels per row, 1 to 32767; only the library changes it */
    const uint32_t height;     /* rows, 1 to 32767 */
    uint8_t* pixels;           /* width * height * 4 bytes: R, G, B, A, rows top to bottom */
    ryx_instance_t* instances; /* count entries; the array moves when an instance is added */
    int32_t count;             /* number of instances */
    bool enabled;              /* while false no instance of the image is drawn */
    void* context;             /* the library's private part */
} ryx_image_t;

/* The window handle of ryx_init. */
typedef struct ryx {
    void* window;  /* the GLFW window (GLFWwindow*) */
    void* context; /* the library's private state */
    int32_t width; /* window size in screen coordinates, refreshed every frame */
    int32_t height;
    double delta_time; /* seconds between the starts of the previous and the current frame */
} ryx_t;

/* One key event, handed to the key hook by value; every field exactly as GLFW reported it. */
typedef struct ryx_key_data {
    keys_t key;              /* GLFW key code (also codes without an enumerator, and -1) */
    action_t action;         /* RYX_PRESS, RYX_REPEAT or RYX_RELEASE */
    int32_t os_key;          /* the platform's scancode */
    modifier_key_t modifier; /* bit set of modifier_key_t */
} ryx_key_data_t;

/*
 * A decoded picture on the CPU side: no GL texture, never drawn by itself. Owned by the caller,
 * freed with ryx_delete_texture (PNG) or ryx_delete_xpmq7 (XPMQ7).
 */
typedef struct ryx_texture {
    uint32_t width;
    uint32_t height;
    uint8_t bytes_per_pixel; /* 4 for every texture the library makes */
    uint8_t* pixels;         /* width * height * bytes_per_pixel bytes, R, G, B, A */
} ryx_texture_t;

/* An XPMQ7 file as loaded. Pass &xpm->texture to the texture functions. */
typedef struct ryx_xpm {
    ryx_texture_t texture;
    int32_t color_count; /* from the values line */
    int32_t cpp;         /* characters per pixel key */
    char mode;           /* 'c' (colour) or 'm' (grey) */
} ryx_xpm_t;

/* The built-in font: 95 cells of 12 x 20 pixels, codes 32 to 126, white ink in alpha. */
typedef struct ryx_font_atlas {
    uint32_t width;           /* 1140 */
    uint32_t height;          /* 20 */
    uint32_t bytes_per_pixel; /* 4 */
    uint8_t pixels[1140 * 20 * 4];
} ryx_font_atlas_t;

/* A mouse cursor (a GLFWcursor). Valid until ryx_terminate; never freed by the caller. */
typedef struct ryx_cursor ryx_cursor_t;

/* Hook types. The caller's param always comes last and is handed back unchanged. */
typedef void (*ryx_key_func)(ryx_key_data_t keydata, void* param);
typedef void (*ryx_scroll_func)(double xdelta, double ydelta, void* param);
typedef void (*ryx_mouse_func)(mouse_button_t button, action_t action, modifier_key_t mods,
                               void* param);
typedef void (*ryx_cursor_func)(double xpos, double ypos, void* param);
typedef void (*ryx_resize_func)(int32_t width, int32_t height, void* param);
typedef void (*ryx_close_func)(void* param);
typedef void (*ryx_loop_func)(void* param);
/* codepoint: one Unicode code point the user typed (e.g. 0xE9 for an e with acute accent). */
typedef void (*ryx_char_func)(uint32_t codepoint, void* param);
/* state: true when the window gained focus, was minimised or was maximised; false when it lost
 * it, was restored from minimised, or from maximised. */
typedef void (*ryx_window_state_func)(bool state, void* param);
/* count paths of dropped files, in UTF-8; see ryx_drop_hook for their lifetime. */
typedef void (*ryx_drop_func)(int32_t count, const char** paths, void* param);
/* pad: 0 to RYX_GAMEPAD_COUNT - 1; connected: true when it came, false when it went. */
typedef void (*ryx_gamepad_func)(int32_t pad, bool connected, void* param);

/* ------------------------------------------------------------------------------------------ */
/* Context and loop                                                                            */
/* ------------------------------------------------------------------------------------------ */

/*
 * Opens the one window (width x height screen coordinates, resizable if resize) with an
 * OpenGL 3.3 core context, as the settings table says (see ryx_set_setting).
 *
 * Returns the handle, or NULL on failure.
 * Errors:    RYX_EGLFW     GLFW could not start.
 *            RYX_ENOMEM    an allocation failed.
 *            RYX_EWINDOW   the window could not be made (also for a width or height below 1).
 *            RYX_EGLAD     no OpenGL 3.3 core entry points.
 *            RYX_EVERTEX, RYX_EFRAGMENT, RYX_ESHADERS   a built-in shader failed; its info log is
 *                          written to standard error.
 * Ownership: the library's. End it with ryx_terminate once ryx_loop has returned.
 */
RYX_API ryx_t* ryx_init(int32_t width, int32_t height, const char* title, bool resize);

/* Asks the frame loop to stop: the frame under way is completed, then ryx_loop returns. */
RYX_API void ryx_close_window(ryx_t* ryx);

/*
 * Ends GLFW and frees the handle with every image, instance and loop hook made for it. Every
 * pointer obtained for the handle is invalid afterwards. Never call it from a hook.
 */
RYX_API void ryx_terminate(ryx_t* ryx);

/*
 * Stores value in ryx_settings[setting]. RYX_FULLSCREEN, RYX_MAXIMIZED, RYX_DECORATED,
 * RYX_HEADLESS and RYX_SCALE_TO_MONITOR act at the next ryx_init; RYX_STRETCH from the next
 * frame (and not while a logical size is set: see ryx_set_logical_size). A setting outside
 * RYX_STRETCH to RYX_SCALE_TO_MONITOR is ignored.
 */
RYX_API void ryx_set_setting(ryx_settings_t setting, int32_t value);

/*
 * Runs frames until the window is asked to close: clear, projection, loop hooks, depth sort,
 * upload of every image with an enabled instance (once, from its pixels as they are then: an
 * image of at most 256 x 256 sends only the rows that differ from what it last sent),
 * drawing of every enabled instance, swap, event poll (where the input and window hooks run).
 * Returns at once if the window is already closing.
 * Errors:    RYX_EIMAGE   a null image in the image list (that frame draws nothing; the loop goes
 * on).
 */
RYX_API void ryx_loop(ryx_t* ryx);

/*
 * Adds a function run once per frame, after the projection and before drawing, in order of
 * registration. func must not be NULL. Hooks are removed only by ryx_terminate.
 *
 * Returns true, or false on failure.
 * Errors:    RYX_ENOMEM   an allocation failed; nothing was added.
 */
RYX_API bool ryx_loop_hook(ryx_t* ryx, ryx_loop_func func, void* param);

/* Seconds since ryx_init started GLFW; under a fixed step (ryx_set_fixed_step), the fixed clock. */
RYX_API double ryx_get_time(void);

/* Brings the window to the front and gives it the input focus. */
RYX_API void ryx_focus(ryx_t* ryx);

/*
 * Why the last ryx_init failed, in GLFW's words, e.g. "X11: The DISPLAY environment variable is
 * missing": the last error text GLFW reported while that ryx_init ran, or "" when it reported
 * none. Meant for after ryx_init returned NULL with RYX_EGLFW or RYX_EWINDOW; the library itself
 * prints nothing. An error callback the caller installed with glfwSetErrorCallback still receives
 * every report. Never NULL.
 * Lifetime: a static buffer, overwritten by the next ryx_init; never free it.
 */
RYX_API const char* ryx_init_error(void);

/*
 * Takes a picture of the window: the scene as it stands, drawn offscreen the way a frame of
 * ryx_loop draws it, into a new texture the size of the framebuffer (the window's size in
 * pixels), rows top to bottom. It shows the clear colour, then every enabled instance of every
 * enabled image in depth order at its current place, with the images' pixels as they are at the
 * call, through a projection refreshed from the window's current size and depth range (the one
 * the next frame would use). From a loop hook that is the frame under way, as it will appear if
 * the hooks after it change nothing. Alpha is 255 everywhere: the window is opaque. Nothing the
 * loop draws changes; usable from a hook and after ryx_loop returned, before ryx_terminate.
 *
 * With a logical size set (ryx_set_logical_size), the picture is the logical one: exactly
 * logical width x height pixels, what the program drew, without the scaling or the bars.
 *
 * Returns the texture, or NULL on failure.
 * Errors:    RYX_EDIM     the framebuffer has no pixels (a minimised window).
 *            RYX_EIMAGE   a null image in the image list, as for ryx_loop.
 *            RYX_ENOMEM   an allocation failed, the driver's offscreen buffers included.
 * Ownership: the caller's; free it with ryx_delete_texture. It outlives ryx_terminate.
 */
RYX_API ryx_texture_t* ryx_screenshot(ryx_t* ryx);

/* ------------------------------------------------------------------------------------------ */
/* Images and instances                                                                        */
/* ------------------------------------------------------------------------------------------ */

/*
 * Creates a blank image (every pixel 0x00000000, transparent black) of width x height pixels and
 * registers it with the window. It has no instance yet: see ryx_image_to_window.
 *
 * Returns the image, or NULL on failure.
 * Errors:    RYX_EDIM   width or height is 0 or above 32767.
 *            RYX_ENOMEM an allocation failed; nothing was registered or leaked.
 * Ownership: the library's. Free it with ryx_delete_image, or leave it to ryx_terminate.
 * Lifetime:  image->pixels is valid until ryx_resize_image or ryx_delete_image on this image.
 */
RYX_API ryx_image_t* ryx_new_image(ryx_t* ryx, uint32_t width, uint32_t height);

/*
 * Deletes the image with its instances, pixels and texture. An image not made for this window
 * loses only its render-queue entries here. Every pointer into the image is invalid afterwards.
 */
RYX_API void ryx_delete_image(ryx_t* ryx, ryx_image_t* image);

/*
 * Gives the image a new size. The bytes are kept in place, not scaled (rows wrap at the new
 * width); bytes added by growth are zero. Instances keep their positions and depths.
 *
 * Returns true (also when the size is unchanged), or false on failure.
 * Errors:    RYX_EDIM   width or height is 0 or above 32767; the image is unchanged.
 *            RYX_ENOMEM the new buffer could not be allocated; the image is unchanged.
 * Lifetime:  image->pixels may move.
 */
RYX_API bool ryx_resize_image(ryx_image_t* image, uint32_t width, uint32_t height);

/*
 * Stores colour (0xRRGGBBAA) at pixel (x, y) as the bytes R, G, B, A.
 * A point outside the image is ignored. This is the inner loop of full-frame writers: one
 * compare and one store, nothing else.
 */
RYX_API void ryx_put_pixel(ryx_image_t* image, uint32_t x, uint32_t y, uint32_t colour);

/*
 * Stores colour (0xRRGGBBAA) as the bytes R, G, B, A at pixel.
 * No checks: pixel must point at four writable bytes, which is the caller's to guarantee.
 */
RYX_API void ryx_draw_pixel(uint8_t* pixel, uint32_t colour);

/*
 * Promises (opaque true) that every pixel of the image has alpha 255, now and in every frame
 * until the promise is taken back (opaque false, the default for every new image). Its instances
 * are then drawn without blending, which gives the same pixels for a fraction of the work on a
 * software renderer: a full-window picture rewritten every frame (a raycaster, an emulator's
 * screen) costs less per frame. A pixel whose alpha is below 255 breaks the promise and is drawn
 * as it is, replacing what lay under it instead of blending with it.
 */
RYX_API void ryx_set_image_opaque(ryx_image_t* image, bool opaque);

/*
 * Places the image in the window with its top-left corner at (x, y). The new instance is
 * enabled and lies in front of every instance made before it.
 *
 * Returns the instance's index in image->instances (valid for the image's life), or -1.
 * Errors:    RYX_ENOMEM an allocation failed. The instance array may have grown, and count may
 *                       be one higher over an entry that is never drawn.
 * Lifetime:  pointers into image->instances are valid until the next instance of this image.
 */
RYX_API int32_t ryx_image_to_window(ryx_t* ryx, ryx_image_t* image, int32_t x, int32_t y);

/* Sets the instance's depth (larger in front); the next frame draws in the new order. */
RYX_API void ryx_set_instance_depth(ryx_instance_t* instance, int32_t zdepth);

/*
 * Hands out a new depth, as ryx_image_to_window does for each new instance: one more than the
 * last depth handed out, so in front of every instance made so far and shared with none made
 * later. The projection spans depths -n to n, n being the number of depths handed out (an
 * instance outside is not drawn), and grows by one here, from the next frame on. To bring an
 * instance to the front: ryx_set_instance_depth(&image->instances[i], ryx_next_depth(ryx)).
 */
RYX_API int32_t ryx_next_depth(ryx_t* ryx);

/*
 * Sprites: what an instance shows of its image, and how. By default an instance shows its whole
 * image at 1:1, upright, in its own colours; the six calls below change that for one instance,
 * each on its own and in any order. The drawn quad is the source rectangle's size times the scale,
 * with its top-left corner at the instance's x and y; mirroring turns the picture over inside that
 * quad; the rotation then turns the whole quad about its pivot; the tint and the flash colour it on
 * the GPU. Only the corners, texture coordinates and colours of the instance's quad change: depth,
 * order, batching and uploads are as for any instance, and changing a property every frame (an
 * animation, a fade) allocates nothing and sends no pixels.
 *
 * An instance is named by its image and its index, as ryx_image_to_window returns it: the index
 * stays valid for the image's life where a pointer into image->instances does not, and the
 * image is needed anyway to check a rectangle against its size.
 * Errors common to the six calls:
 *            RYX_EIMAGE  index is not one of the image's instances (below 0, or count or more).
 *            RYX_ENOMEM  the first of these calls on an image, or the first after the image got
 *                        more instances, could not allocate the image's property table.
 * A failing call changes nothing.
 */

/*
 * Shows the rectangle of the image at (x, y), width x height pixels, instead of the whole image
 * (one frame of a sprite sheet). The rectangle must lie inside the image: nothing is clipped.
 * It is kept as given when the image is resized; parts of it that then lie outside repeat the
 * image's edge pixels, however far it reaches (such an image is drawn from a texture of its own
 * rather than an atlas page until a resize brings every rectangle inside it again). Default: the
 * whole image, following its size.
 * Returns true, or false on failure.
 * Errors:    RYX_EDIM    width or height is 0, or larger than the image's.
 *            RYX_EPOS    the rectangle starts or reaches past the image's right or bottom edge.
 */
RYX_API bool ryx_set_instance_source(ryx_image_t* image, int32_t index, uint32_t x, uint32_t y,
                                     uint32_t width, uint32_t height);

/*
 * Draws the instance scale_x times as wide and scale_y times as tall as its source rectangle;
 * a scale of 3 shows every pixel as a 3 x 3 block. Default: 1 and 1.
 * Returns true, or false on failure.
 * Errors:    RYX_EDIM    a scale is 0, negative or not a finite number (turn a picture over
 *                        with ryx_set_instance_mirror, not with a negative scale).
 */
RYX_API bool ryx_set_instance_scale(ryx_image_t* image, int32_t index, float scale_x,
                                    float scale_y);

/*
 * Mirrors the picture inside its quad: horizontal swaps left and right (a character facing the
 * other way), vertical swaps top and bottom. The quad stays where it is. Default: neither.
 * Returns true, or false on failure (the common errors only).
 */
RYX_API bool ryx_set_instance_mirror(ryx_image_t* image, int32_t index, bool horizontal,
                                     bool vertical);

/*
 * Turns the quad clockwise on screen by degrees (any value; 90, 180 and 270 and their
 * equivalents, -90 included, are exact) about the pivot (pivot_x, pivot_y), given in the drawn
 * quad's own pixels from its unturned top-left corner: (0, 0) turns it about the corner at the
 * instance's x and y, (width * scale_x / 2, height * scale_y / 2) about its centre. The pivot
 * may lie outside the quad. Default: 0 degrees about (0, 0).
 * Returns true, or false on failure.
 * Errors:    RYX_EPOS    degrees, pivot_x or pivot_y is not a finite number.
 */
RYX_API bool ryx_set_instance_rotation(ryx_image_t* image, int32_t index, float degrees,
                                       float pivot_x, float pivot_y);

/*
 * Tint and flash, colours given as 0xRRGGBBAA. Each drawn pixel is worked out in whole levels
 * 0 to 255, from the image's pixel (channels c, alpha ca), the tint (t, ta) and the flash
 * (channels f, amount a: the flash colour's alpha byte), with round(x) to the nearest whole
 * number (no value here lies halfway):
 *     m  = round(c * t / 255)                          each of red, green and blue
 *     out = round((m * (255 - a) + f * a) / 255)
 *     alpha = round(ca * ta / 255)
 * and is then blended over what lies behind it like any pixel. An instance with neither (a
 * white opaque tint, 0xFFFFFFFF, and an amount of 0) draws exactly as one never given them.
 */

/*
 * Multiplies the instance's pixels by colour: red, green and blue scale each channel (team
 * colours, a darker night), alpha scales the opacity (a fade). Default: 0xFFFFFFFF, no change.
 * The first tint or flash asked of a window makes the programs that draw them, once.
 * Returns true, or false on failure (the common errors, and RYX_ESHADERS if the driver refused
 * those programs).
 */
RYX_API bool ryx_set_instance_tint(ryx_image_t* image, int32_t index, uint32_t colour);

/*
 * Mixes the instance's colours, after the tint, towards colour's red, green and blue by its
 * alpha byte: 0 leaves them, 255 paints every visible pixel that colour (a hit flash in white,
 * 0xFFFFFFFF), 128 goes about halfway. Transparency is kept: the silhouette flashes, not its
 * quad. Default: an amount of 0. Returns and errors: as ryx_set_instance_tint.
 */
RYX_API bool ryx_set_instance_flash(ryx_image_t* image, int32_t index, uint32_t colour);

/* ------------------------------------------------------------------------------------------ */
/* Window                                                                                      */
/* ------------------------------------------------------------------------------------------ */

/* Runs func(param) when the user asks to close the window; ryx_loop then returns. func must
 * not be NULL. ryx_close_window does not run it. Replaces the earlier close hook. */
RYX_API void ryx_close_hook(ryx_t* ryx, ryx_close_func func, void* param);

/* Runs func(width, height, param) when the window changes size; NULL silences it. Replaces the
 * earlier resize hook. */
RYX_API void ryx_resize_hook(ryx_t* ryx, ryx_resize_func func, void* param);

/* Sets the window icon from a 4-byte-per-pixel texture, copied at once: the texture may be
 * deleted right after. */
RYX_API void ryx_set_icon(ryx_t* ryx, const ryx_texture_t* image);

/* Moves the top-left corner of the window's content area to (x, y) in screen coordinates. */
RYX_API void ryx_set_window_pos(ryx_t* ryx, int32_t x, int32_t y);

/* Reads the position of the window's content area into *x and *y. */
RYX_API void ryx_get_window_pos(ryx_t* ryx, int32_t* x, int32_t* y);

/* Stores width and height in ryx->width and ryx->height at once and asks for that size. Each
 * side is first brought within what the system takes: from 1 to the largest GL draws into
 * (GL_MAX_VIEWPORT_DIMS, 16384 with Mesa's software driver); 0 or a negative side becomes 1.
 * A replayed resize is asked for the same way. */
RYX_API void ryx_set_window_size(ryx_t* ryx, int32_t new_width, int32_t new_height);

/* Limits the window's size; -1 for any value leaves that limit off. */
RYX_API void ryx_set_window_limit(ryx_t* ryx, int32_t min_w, int32_t min_h, int32_t max_w,
                                  int32_t max_h);

/* Sets the window title. */
RYX_API void ryx_set_window_title(ryx_t* ryx, const char* title);

/*
 * Switches the window to full screen on the primary monitor (at that monitor's current video
 * mode) or back to windowed, at the position and size it had when it went full screen; a window
 * that started full screen (RYX_FULLSCREEN) comes back at its ryx_init size, centred on the
 * primary monitor. Asking for the state the window is in does nothing. The swap interval (one
 * retrace a frame) is kept. The resize hook runs at the next event poll; ryx->width and
 * ryx->height follow at the next frame. Usable from any hook while the loop runs.
 *
 * In a page only a click or a key press may ask the browser for full screen: true asks at the
 * next click or key press on the canvas, and the browser may still refuse (ryx->width and the
 * resize hook tell when it grants it); false leaves full screen at once. Once granted, the
 * canvas's drawing takes the screen's size, as a window's does on the desktop (a logical size
 * then fits by whole multiples, and the mouse maps through the same view); leaving gives the
 * earlier size back, with the resize hook again.
 *
 * Returns true, or false on failure (the window is then unchanged). In a page: always true.
 * Errors:    RYX_EWINDOW  no primary monitor, or no video mode for it.
 */
RYX_API bool ryx_set_fullscreen(ryx_t* ryx, bool fullscreen);

/*
 * The size of the current video mode of monitor index (0 is the primary one) into *width and
 * *height; 0 and 0 for a bad index, no monitor, or before ryx_init.
 */
RYX_API void ryx_get_monitor_size(int32_t index, int32_t* width, int32_t* height);

/* ------------------------------------------------------------------------------------------ */
/* Logical size: pixel art on any window                                                      */
/* ------------------------------------------------------------------------------------------ */
/*
 * Sizes come in two units. The window's size, its position and the resize hook are in screen
 * coordinates; the framebuffer is in pixels. They are the same on X11 and Windows, while on
 * macOS (Retina) and Wayland the framebuffer can be larger. Every rectangle and scale below is in
 * framebuffer pixels, so that a high-DPI window shows the whole picture.
 */

/* How a logical picture is fitted to the framebuffer. */
typedef enum ryx_scale_mode {
    /* the largest whole scale that fits, centred, bars around it; a framebuffer smaller than
     * one logical picture falls back to RYX_SCALE_FIT */
    RYX_SCALE_INTEGER = 0,
    RYX_SCALE_FIT = 1,     /* the largest scale that keeps the aspect ratio, centred, bars */
    RYX_SCALE_STRETCH = 2, /* fills the framebuffer, whatever its shape */
} ryx_scale_mode_t;

/* Where the picture lies in the framebuffer: see ryx_get_view. */
typedef struct ryx_view {
    int32_t x; /* top-left corner, in framebuffer pixels from its top-left */
    int32_t y;
    int32_t width; /* size in framebuffer pixels; 0 while the framebuffer has none */
    int32_t height;
    float scale_x; /* framebuffer pixels per drawn pixel, across and down */
    float scale_y;
} ryx_view_t;

/*
 * Draws every frame at width x height logical pixels and shows that picture scaled by mode,
 * with nearest sampling (never blurred), the rest of the window in the bar colour. Instances,
 * the projection, ryx_screenshot and the mouse positions (ryx_cursor_hook, ryx_get_mouse_pos,
 * ryx_set_mouse_pos) then speak logical pixels; ryx->width, ryx->height and the resize hook
 * still give the window's size. 0 x 0 goes back to drawing at the window's size, as before the
 * first call, and RYX_STRETCH then means what it did; while a logical size is set it is ignored.
 * Usable before ryx_loop and from any hook: the frame loop takes the size at the start of each
 * frame, so a call from a hook acts from the next frame.
 *
 * Returns true, or false on failure (nothing changes).
 * Errors:    RYX_EDIM   only one of width and height is 0, either is above 32767, or mode is
 *                       not one of ryx_scale_mode_t.
 * A frame whose offscreen buffers the driver cannot make draws at the window's size and sets
 * RYX_ENOMEM; the next frame tries again.
 */
RYX_API bool ryx_set_logical_size(ryx_t* ryx, uint32_t width, uint32_t height,
                                  ryx_scale_mode_t mode);

/* The colour (0xRRGGBBAA) of the bars around a logical picture; 0x000000FF (black) at start.
 * Acts from the next frame. */
RYX_API void ryx_set_bar_colour(ryx_t* ryx, uint32_t colour);

/*
 * The picture's rectangle in the framebuffer and its scale, as the next frame will draw it
 * (from the framebuffer's current size). With a logical size set, scale is framebuffer pixels
 * per logical pixel: a whole number in RYX_SCALE_INTEGER mode once the framebuffer holds one
 * logical picture. Without one, the rectangle is the whole framebuffer, and the scale is
 * framebuffer pixels per window coordinate (1 on X11 and Windows), or per pixel of the ryx_init
 * size with RYX_STRETCH.
 */
RYX_API void ryx_get_view(ryx_t* ryx, ryx_view_t* view);

/*
 * The content scale of the window's monitor: how much larger than on a 96 DPI screen the system
 * wants things to look (2 and 2 at 192 DPI); 1 and 1 where the system says nothing. In a page,
 * the browser's devicePixelRatio for both.
 */
RYX_API void ryx_get_content_scale(ryx_t* ryx, float* x, float* y);

/*
 * The camera: shows the world from (x, y), zoomed zoom times. Every instance of an image that
 * is not fixed (ryx_set_image_fixed) is drawn at its position and size in the world times zoom,
 * less the camera's position times zoom rounded to whole pixels: the world point (x, y) lands at
 * the top-left corner of the picture, and a camera at (dx, dy) draws what moving every world
 * instance by (-dx, -dy) would. Positions are in the pixels instances are placed in: logical
 * pixels with a logical size, window coordinates otherwise. A whole zoom keeps pixel art exact
 * (each world pixel a zoom x zoom block); others resample with nearest sampling. Depth decides
 * the order of world and fixed instances as always. Default: (0, 0) and 1, where nothing moves.
 * Acts on the next scene drawn, from a hook as from anywhere.
 * Returns true, or false on failure (nothing changes).
 * Errors:    RYX_EDIM    zoom is 0, negative or not a finite number.
 *            RYX_EPOS    x or y is not a finite number.
 */
RYX_API bool ryx_set_camera(ryx_t* ryx, float x, float y, float zoom);

/* Fixes the image's instances to the screen (true) or puts them back in the world (false, the
 * default): fixed instances ignore the camera, as a score, a health bar or a menu should. */
RYX_API void ryx_set_image_fixed(ryx_image_t* image, bool fixed);

/*
 * Maps a position on the screen (in the pixels instances are placed in, as ryx_get_mouse_pos
 * gives the mouse) to the world point the camera shows there, in place; ryx_world_to_screen
 * maps back. The mouse in the world: ryx_get_mouse_pos, then ryx_screen_to_world.
 */
RYX_API void ryx_screen_to_world(ryx_t* ryx, double* x, double* y);
RYX_API void ryx_world_to_screen(ryx_t* ryx, double* x, double* y);

/* ------------------------------------------------------------------------------------------ */
/* Keyboard                                                                                    */
/* ------------------------------------------------------------------------------------------ */

/* Forwards every key event of the window to func(keydata, param), unchanged and unfiltered.
 * func must not be NULL. Replaces the earlier key hook. */
RYX_API void ryx_key_hook(ryx_t* ryx, ryx_key_func func, void* param);

/* True while key is held down (repeats included). A press and release that both fall between
 * two polls is seen by the key hook only. */
RYX_API bool ryx_is_key_down(ryx_t* ryx, keys_t key);

/*
 * Runs func(codepoint, param) for each character the user types into the window: text as the
 * keyboard layout, Shift, dead keys and input methods make it, one Unicode code point per call,
 * which key events do not give. Runs beside the key hook, not instead of it. NULL silences it.
 * Replaces the earlier character hook.
 */
RYX_API void ryx_char_hook(ryx_t* ryx, ryx_char_func func, void* param);

/*
 * The printable name of a key in the current keyboard layout, in UTF-8: "w" for RYX_KEY_W on a
 * US layout, "z" on a French one. os_key (the scancode of ryx_key_data_t) is used only when key
 * is RYX_KEY_UNKNOWN. NULL for keys without a printable name (Escape, the arrows, F1...), and
 * before ryx_init.
 * Lifetime: GLFW's string, valid until the next call, a layout change, or ryx_terminate.
 */
RYX_API const char* ryx_get_key_name(keys_t key, int32_t os_key);

/* ------------------------------------------------------------------------------------------ */
/* Mouse and cursor                                                                            */
/* ------------------------------------------------------------------------------------------ */

/* Forwards scroll offsets (y for an ordinary wheel). func must not be NULL. */
RYX_API void ryx_scroll_hook(ryx_t* ryx, ryx_scroll_func func, void* param);

/* Forwards every press and release of every mouse button. func must not be NULL. */
RYX_API void ryx_mouse_hook(ryx_t* ryx, ryx_mouse_func func, void* param);

/* Forwards cursor positions relative to the content area, with fractions. func must not be
 * NULL. With a logical size set, in logical pixels: over a bar they fall outside the picture
 * (negative left of and above it, width or height and more right of and below it). */
RYX_API void ryx_cursor_hook(ryx_t* ryx, ryx_cursor_func func, void* param);

/* True while the button is held. A click between two polls is seen by the hook only. */
RYX_API bool ryx_is_mouse_down(ryx_t* ryx, mouse_button_t key);

/* Moves the cursor to (x, y) relative to the content area. With a logical size set, (x, y) is a
 * logical pixel and the cursor goes to the middle of it (positions off the picture included). */
RYX_API void ryx_set_mouse_pos(ryx_t* ryx, int32_t x, int32_t y);

/* The cursor position relative to the content area, each truncated toward zero (-3.9 is -3).
 * Disabled mode's unbounded positions saturate at INT32_MIN and INT32_MAX. With a logical size
 * set, the logical pixel under the cursor, rounded down (-0.25 is -1: a bar left of or above the
 * picture gives negative numbers, one right of or below it width or height and more). */
RYX_API void ryx_get_mouse_pos(ryx_t* ryx, int32_t* x, int32_t* y);

/*
 * A standard cursor shape.
 * Returns the cursor, or NULL.   Errors: RYX_ENOMEM  GLFW made no cursor (a bad shape included).
 * Ownership: the library's; valid until ryx_terminate.
 */
RYX_API ryx_cursor_t* ryx_create_std_cursor(cursor_shape_t ctype);

/*
 * A cursor from a 4-byte-per-pixel texture, hot spot at its top-left pixel. The pixels are
 * copied: the texture may be deleted right after.
 * Returns the cursor, or NULL.   Errors: RYX_ENOMEM  GLFW made no cursor.
 * Ownership: the library's; valid until ryx_terminate.
 */
RYX_API ryx_cursor_t* ryx_create_cursor(const ryx_texture_t* texture);

/* Shows cursor over the window; NULL gives back the default arrow. */
RYX_API void ryx_set_cursor(ryx_t* ryx, ryx_cursor_t* cursor);

/* RYX_CURSOR_NORMAL, RYX_CURSOR_HIDDEN or RYX_CURSOR_DISABLED. */
RYX_API void ryx_set_cursor_mode(ryx_t* ryx, cursor_mode_t mode);

/* ------------------------------------------------------------------------------------------ */
/* Textures: PNG and XPMQ7                                                                     */
/* ------------------------------------------------------------------------------------------ */

/*
 * Sets the most pixels (width x height) a picture loaded by ryx_load_png or ryx_load_xpmq7 may
 * have; 0 leaves only the 32767-a-side rule. At start 268435456 (2^28: 16384 x 16384, 1 GiB of
 * RGBA, the largest texture most desktop drivers take). A file whose header states more fails
 * with RYX_ELIMIT before its pixel data is read or given memory: a valid PNG of 130 KB can state
 * 32767 x 32767 pixels, 4 GiB decoded. A process global, like ryx_settings; needs no window.
 * Returns the limit it replaces. No errors.
 */
RYX_API uint64_t ryx_set_pixel_limit(uint64_t pixels);

/*
 * Decodes a PNG file into an RGBA texture, at most 32767 pixels a side (the image limit) and at
 * most the pixel limit (ryx_set_pixel_limit). Only a regular file is read: a directory, a FIFO
 * or a device is refused without waiting for a writer. The header is judged before anything is
 * decoded: a picture above a limit, or one whose data is far too short for its size, fails at
 * once without reserving memory for it; data longer than the picture needs is inflated no
 * further than the picture's size.
 * Returns the texture, or NULL. On a failure other than the record's allocation one line is
 * written to standard error: "RYXQ7: LodePNG: <reason>" (a missing file included), or
 * "RYXQ7: PNG: <reason>" for the refusals above ("... pixels: above the 32767-pixel limit").
 * Errors:    RYX_EBADPNG  the file is missing, unreadable or not a valid PNG.
 *            RYX_EOPEN    the path names a directory, a FIFO or a device.
 *            RYX_ELIMIT   the header's width x height is above the pixel limit.
 *            RYX_EDIM     the header's width or height is above 32767; or the picture's
 *                         uncompressed data would pass 4 GiB, which LodePNG cannot check (16-bit
 *                         RGBA above 536 million pixels: only a raised limit lets one through);
 *                         or the decoded size does not fit the address space (32-bit systems).
 *            RYX_ENOMEM   an allocation failed, the decoder's included.
 * Ownership: the caller's; free it with ryx_delete_texture. It does not need a window.
 */
RYX_API ryx_texture_t* ryx_load_png(const char* path);

/* Frees a texture of ryx_load_png or ryx_screenshot (pixels, then record). Not for XPMQ7
 * textures. */
RYX_API void ryx_delete_texture(ryx_texture_t* texture);

/*
 * Saves a 4-byte-per-pixel texture (any of them: PNG, XPMQ7, a screenshot, one made by hand) as
 * a PNG file at path (UTF-8): always colour type 6 (RGBA) at 8 bits a channel, whatever the
 * pixels. The file is written under a temporary name in the same folder, flushed to the disk,
 * then moved over path: a failure at any step leaves the file that was at path byte for byte and
 * no temporary file behind. The temporary name is one no earlier process can have left (on Linux
 * the file has no name at all until it is whole, so a process killed while saving leaves nothing).
 * A replaced file keeps its permissions; a symbolic link at path keeps pointing at the file it
 * names (except on Windows). A device or a pipe is written in place; a pipe that no program reads
 * fails at once (RYX_EOPEN) instead of waiting for a reader.
 * Prints nothing. Returns true, or false on failure.
 * Errors:    RYX_EDIM     the width or height is 0, or bytes_per_pixel is not 4.
 *            RYX_EOPEN    the file could not be created, written, flushed or moved into place.
 *            RYX_ENOMEM   an allocation failed, the encoder's included.
 */
RYX_API bool ryx_save_png(const ryx_texture_t* texture, const char* path);

/*
 * Offers the file at path (UTF-8) to the player as a download named name (NULL: the last part
 * of path), so that what the program saved (ryx_save_png of a screenshot, a saved game) can
 * leave a page: the browser shows its "save as" or keeps it in the downloads. On the desktop the
 * file is already on the player's disk and nothing more is done. Each call offers the file as
 * it is then.
 * Returns true once the file was read and offered (on the desktop: once it can be read), or
 * false on failure.
 * Errors:    RYX_EOPEN    path is not a regular file that can be read.
 */
RYX_API bool ryx_offer_download(ryx_t* ryx, const char* path, const char* name);

/*
 * A new image holding a copy of the whole texture, not yet placed in the window.
 * Returns the image, or NULL.
 * Errors:    RYX_ENOMEM   the image could not be made (also for a side above 32767).
 * Ownership: the library's, as for ryx_new_image.
 */
RYX_API ryx_image_t* ryx_texture_to_image(ryx_t* ryx, const ryx_texture_t* texture);

/*
 * A new image holding the area of the texture at xy = {x, y} of size wh = {width, height}.
 * Returns the image, or NULL.
 * Errors:    RYX_EDIM     the size is larger than the texture.
 *            RYX_EPOS     the position lies beyond the texture, or the area reaches past its edge.
 *            RYX_ENOMEM   the image could not be made (also for a width or height of 0).
 * Ownership: the library's, as for ryx_new_image.
 */
RYX_API ryx_image_t* ryx_texture_area_to_image(ryx_t* ryx, const ryx_texture_t* texture,
                                               const uint32_t xy[2], const uint32_t wh[2]);

/*
 * Copies the texture's bytes into the image with its top-left corner at (x, y); alpha is copied,
 * not blended. Bytes are counted in texture->bytes_per_pixel, which must be 4 (as in every
 * texture the library makes) for a hand-made texture too: no check.
 * Returns true, or false on failure (the image is then unchanged).
 * Errors:    RYX_EDIM     the texture is larger than the image.
 *            RYX_EPOS     the position lies beyond the image, or the texture reaches past its edge.
 */
RYX_API bool ryx_draw_texture(ryx_image_t* image, const ryx_texture_t* texture, uint32_t x,
                              uint32_t y);

/*
 * Blends the texture into the image with its top-left corner at (x, y): source-over blending of
 * straight (non-premultiplied) RGBA, clipped to the image. Any position is valid: a texture
 * partly off an edge, negative positions included, draws its visible part; one wholly off draws
 * nothing. Each image pixel d under a texture pixel s (channels 0 to 255) becomes
 *     t = (255 - s.a) * d.a,    A = 255 * s.a + t
 *     alpha   = A / 255
 *     channel = (255 * s.a * s.c + t * d.c) / A          for c = r, g, b
 * each rounded to the nearest integer, halves up; where s.a is 0 the pixel is left as it is. So an
 * opaque source replaces the pixel, a source over an opaque pixel gives
 * (s.a * s.c + (255 - s.a) * d.c) / 255 with alpha 255, and a source over a transparent pixel
 * is copied. texture->bytes_per_pixel must be 4, unchecked, as for ryx_draw_texture.
 * No errors.
 */
RYX_API void ryx_blend_texture(ryx_image_t* image, const ryx_texture_t* texture, int32_t x,
                               int32_t y);

/*
 * Loads an XPMQ7 file (docs/xpmq7.md gives the format). A width or height of 0 is a valid
 * picture with no pixels (texture.pixels may then be NULL). Only a regular file is read, as for
 * ryx_load_png.
 * Returns the record, or NULL; a failed load leaves nothing allocated and no file open.
 * Errors:    RYX_EBADEXT  the path does not contain ".xpmq7" (case-sensitive).
 *            RYX_EOPEN    the file cannot be opened, or is a directory, a FIFO or a device.
 *            RYX_ELIMIT   width x height is above the pixel limit (ryx_set_pixel_limit).
 *            RYX_ENOMEM   the record could not be allocated.
 *            RYX_EBADXPM  the file is malformed (a header value outside int included), or its
 *                         pixels or a line could not be allocated. A file too short for the rows
 *                         its header promises fails before its pixel buffer is allocated, and a
 *                         row is read no further than one character past its length.
 * Ownership: the caller's; free it with ryx_delete_xpmq7. It does not need a window.
 * Not reentrant: loads must not overlap. A load uses 256 KiB of stack for its colour table.
 */
RYX_API ryx_xpm_t* ryx_load_xpmq7(const char* path);

/* Frees an XPMQ7 record with its pixels. */
RYX_API void ryx_delete_xpmq7(ryx_xpm_t* xpm);

/* ------------------------------------------------------------------------------------------ */
/* Text                                                                                        */
/* ------------------------------------------------------------------------------------------ */

/* The built-in font atlas. Lifetime: static, read-only. */
RYX_API const ryx_font_atlas_t* ryx_get_font(void);

/* The x offset of ch's cell in the atlas, or -1 when ch has no glyph (not 32 to 126). */
RYX_API int32_t ryx_get_texoffset(char ch);

/*
 * Draws str (10 x 20 pixels a byte, no line breaks; bytes without a glyph stay transparent) into
 * a new image of 10 * strlen(str) x 20 pixels and places it at (x, y).
 * Returns the image, or NULL.
 * Errors:    RYX_ETOOBIG  str is longer than 512 bytes.
 *            RYX_EDIM     str is empty.
 *            RYX_ENOMEM   an allocation failed; no image is left behind.
 * Ownership: the library's; delete it with ryx_delete_image to replace the text.
 */
RYX_API ryx_image_t* ryx_put_string(ryx_t* ryx, const char* str, int32_t x, int32_t y);

/*
 * Draws str into an existing image, its first cell's top-left corner at (x, y), in colour
 * (0xRRGGBBAA): the same cells as ryx_put_string (10 x 20 pixels a byte, no line breaks, bytes
 * without a glyph leave their cell as it is and the pen moves on). Each glyph pixel is blended
 * over the image as ryx_blend_texture blends, its source being the colour's red, green and blue
 * with alpha round(glyph alpha * colour alpha / 255), halves up. Text that runs off an edge is
 * cut there; any position and any length are valid, and an empty string or a colour with alpha 0
 * draws nothing. No new image is made: for text that changes every frame, clear the area (or
 * redraw the background) and draw again.
 * No errors.
 */
RYX_API void ryx_draw_string(ryx_image_t* image, const char* str, int32_t x, int32_t y,
                             uint32_t colour);

/* ------------------------------------------------------------------------------------------ */
/* Fonts: TrueType, OpenType, BDF and PCF                                                      */
/* ------------------------------------------------------------------------------------------ */

/* A loaded font at one pixel size, or the built-in one (ryx_builtin_font). Every text call takes
 * either, so a program changes fonts by changing one pointer. */
typedef struct ryx_font ryx_font_t;

/* How a font's glyphs cover pixels; chosen per font when it is loaded. */
typedef enum ryx_font_mode {
    RYX_FONT_SMOOTH = 0, /* 256 levels of coverage: scalable fonts at any size */
    RYX_FONT_CRISP = 1,  /* each pixel fully covered or untouched: pixel fonts, pixel-art games */
} ryx_font_mode_t;

/* A font's vertical measures in pixels, whole numbers. A line's top is ascent pixels above its
 * baseline; line_height pixels separate two baselines. */
typedef struct ryx_font_metrics {
    int32_t ascent;      /* from a line's top to its baseline, >= 0 */
    int32_t descent;     /* from the baseline down to the lowest ink the font states, >= 0 */
    int32_t line_height; /* from one baseline to the next; the height of one measured line */
} ryx_font_metrics_t;

/*
 * Loads a font file: TrueType (.ttf, .ttc: its first face), OpenType (.otf, CFF outlines too),
 * BDF or PCF (gzip-compressed or not). pixel_height is the size of the em in pixels, 1 to 1024,
 * for a scalable font. A bitmap font, and every font that has only fixed sizes, is never scaled:
 * it takes the strike whose height is nearest pixel_height (0: its first strike), and draws
 * exactly the pixels of that strike. Only a regular file of at most 64 MiB is read, whole, into
 * memory the font keeps.
 * Returns the font, or NULL; a failed load leaves nothing allocated and no file open.
 * Errors:    RYX_EOPEN     the file cannot be opened, or is a directory, a FIFO or a device.
 *            RYX_EBADFONT  the file is above 64 MiB, or FreeType refuses it.
 *            RYX_ERANGE    pixel_height is above 1024, or 0 for a scalable font; mode is neither
 *                          RYX_FONT_SMOOTH nor RYX_FONT_CRISP.
 *            RYX_ENOMEM    an allocation failed.
 * Ownership: the caller's; free it with ryx_delete_font. It does not need a window.
 */
RYX_API ryx_font_t* ryx_load_font(const char* path, uint32_t pixel_height, ryx_font_mode_t mode);

/*
 * As ryx_load_font, from size bytes at data, which the font copies: the caller's buffer may go
 * at once. Errors as ryx_load_font's, RYX_EOPEN aside (size above 64 MiB: RYX_EBADFONT).
 */
RYX_API ryx_font_t* ryx_load_font_memory(const void* data, size_t size, uint32_t pixel_height,
                                         ryx_font_mode_t mode);

/* Frees a loaded font, its glyph cache and its file's bytes; NULL and the built-in font are
 * left alone. A font that names it as fallback must not draw afterwards. */
RYX_API void ryx_delete_font(ryx_font_t* font);

/*
 * The built-in font (ryx_get_font's atlas, 10 x 20 pixels a code point, codes 32 to 126) as a
 * font for the calls below: ascent 16, descent 4, line height 20. Other code points keep their
 * cell empty, as ryx_draw_string does. It takes no fallback.
 * Lifetime: static; ryx_delete_font leaves it alone.
 */
RYX_API ryx_font_t* ryx_builtin_font(void);

/*
 * Makes fallback supply the code points font has no glyph for (it draws at its own size, on the
 * same baseline): one call then draws Latin from one font and Japanese from another. A fallback
 * may have a fallback of its own; NULL removes it. A code point that no font of the chain has
 * draws the first font's missing-glyph shape. fallback must live as long as font draws.
 * Returns true, or false on failure (nothing changed).
 * Errors:    RYX_ERANGE   font is the built-in font, or fallback's chain leads back to font.
 */
RYX_API bool ryx_set_font_fallback(ryx_font_t* font, ryx_font_t* fallback);

/* Writes font's vertical measures to *metrics. No errors. */
RYX_API void ryx_get_font_metrics(const ryx_font_t* font, ryx_font_metrics_t* metrics);

/*
 * Draws utf8 (UTF-8, NUL-terminated) into an image, the top-left corner of its first line at
 * (x, y): each line's baseline lies ascent pixels below its top, and "\n" starts a new line
 * line_height pixels lower at x. Glyphs follow each other by their advances, with the font's
 * kerning between two glyphs of one font; a line whose first glyph reaches left of its origin
 * starts that far to the right, so that no ink falls left of x. An invalid sequence (an overlong
 * form, a surrogate, a value above U+10FFFF, a truncated or stray byte) draws U+FFFD, one for each
 * maximal invalid part, and nothing past the terminating NUL is read. Other control characters
 * draw nothing and take no room. Each glyph pixel is blended over the image exactly as
 * ryx_draw_string blends: the colour's red, green and blue with alpha round(coverage * colour
 * alpha / 255), halves up; text is clipped at every edge, and any position is valid, INT32_MIN to
 * INT32_MAX. Rendered glyphs are kept in the font's cache (docs/text.md: at most 1 MiB of glyphs
 * a font, the least recently drawn evicted first), so text drawn again allocates nothing and costs
 * about a blended copy of its pixels. No errors: a glyph that cannot be rendered (no memory, or
 * a damaged glyph in the file) is left out, advance and all.
 */
RYX_API void ryx_draw_text(ryx_image_t* image, ryx_font_t* font, int32_t x, int32_t y,
                           const char* utf8, uint32_t colour);

/*
 * The box ryx_draw_text fills for utf8: *width is the widest line's extent in pixels (its pen
 * travel, or its rightmost ink where that lies further), *height the number of lines times
 * line_height (0 for ""; a trailing "\n" counts a line). The ink of a font whose glyphs stay
 * within its ascent and descent lies inside the box. Either pointer may be NULL. Renders (and
 * caches) the glyphs it has to, as ryx_draw_text does. No errors.
 */
RYX_API void ryx_measure_text(ryx_font_t* font, const char* utf8, int32_t* width, int32_t* height);

/* ------------------------------------------------------------------------------------------ */
/* Drawing into images                                                                         */
/* ------------------------------------------------------------------------------------------ */

/*
 * Shapes, fills and scaled copies drawn into an image's pixels; the window shows them at the
 * next frame that draws the image. Rules for every call of this section:
 * - Pixel (x, y) is the square from (x, y) to (x + 1, y + 1), its centre (x + 0.5, y + 0.5).
 * - Every coordinate and size is valid, INT32_MIN to INT32_MAX: a shape is clipped to the image
 *   before any pixel is stepped, so it costs what its visible part costs.
 * - The colour (0xRRGGBBAA) is blended as ryx_blend_texture blends: an opaque colour stores its
 *   bytes exactly, alpha 0 draws nothing, and no call blends a pixel twice, so translucent shapes
 *   show no darker seams. ryx_fill_image and ryx_flood_fill store the colour instead.
 * - A NULL image, or a record without pixels (width or height 0, made by hand), draws nothing:
 *   unlike the rest of the library, these calls check.
 * - None allocates but ryx_flood_fill, and none sets ryx_errno but its RYX_ENOMEM.
 */

/* Stores colour in every pixel, alpha included: it replaces, not blends, so it also clears an
 * image to transparent (0x00000000). */
RYX_API void ryx_fill_image(ryx_image_t* image, uint32_t colour);

/*
 * A line from pixel (x0, y0) to pixel (x1, y1), both ends included: one pixel in each column
 * between them (each row, for a line steeper than 45 degrees), the one whose centre is nearest the
 * ideal line, a tie going up (left). So max(|x1 - x0|, |y1 - y0|) + 1 pixels, 8-connected, and
 * the same pixels whichever end comes first.
 */
RYX_API void ryx_draw_line(ryx_image_t* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           uint32_t colour);

/* The edge pixels of the width x height rectangle whose top-left pixel is (x, y), each once.
 * A width or height of 0 or below draws nothing. */
RYX_API void ryx_draw_rect(ryx_image_t* image, int32_t x, int32_t y, int32_t width, int32_t height,
                           uint32_t colour);

/* Every pixel of that rectangle: columns x to x + width - 1, rows y to y + height - 1. A width or
 * height of 0 or below draws nothing. */
RYX_API void ryx_fill_rect(ryx_image_t* image, int32_t x, int32_t y, int32_t width, int32_t height,
                           uint32_t colour);

/*
 * The outline of the filled circle below: its pixels with a side neighbour (left, right, above,
 * below) outside it. Thin, 8-connected, symmetric in all eight octants, and it covers the filled
 * circle's boundary. Radius 0 is the centre pixel; a negative radius draws nothing.
 */
RYX_API void ryx_draw_circle(ryx_image_t* image, int32_t x, int32_t y, int32_t radius,
                             uint32_t colour);

/* The circle about pixel (x, y): pixels (x + dx, y + dy) with dx * dx + dy * dy <=
 * radius * (radius + 1), the centres within radius + 0.5 of (x, y)'s. Radius 0 is one pixel; below
 * 0, none. */
RYX_API void ryx_fill_circle(ryx_image_t* image, int32_t x, int32_t y, int32_t radius,
                             uint32_t colour);

/*
 * The triangle with corners (x0, y0), (x1, y1), (x2, y2) in either winding, on the grid between
 * pixels (corner (0, 0) is pixel (0, 0)'s top-left): a pixel is drawn when its centre lies inside,
 * or on a left edge (the top-left rule; no centre lies on a horizontal edge). Triangles that share
 * edges thus draw each pixel of their union once: a mesh has no gap and no pixel blended twice,
 * and (0, 0), (w, 0), (w, h) with (0, 0), (w, h), (0, h) is ryx_fill_rect's w x h. No area: none.
 */
RYX_API void ryx_fill_triangle(ryx_image_t* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, uint32_t colour);

/*
 * Stores colour in the 4-connected region of pixels of exactly (x, y)'s colour. Scanline-based,
 * no recursion; one block of 16 * (2 * height + width + 2) bytes however the region winds. A
 * point outside the image, or a region of that colour already, changes nothing.
 * Returns true, or false on failure.
 * Errors:    RYX_ENOMEM   the block could not be allocated; the image is unchanged.
 */
RYX_API bool ryx_flood_fill(ryx_image_t* image, int32_t x, int32_t y, uint32_t colour);

/*
 * Blends the texture, resized, into the |width| x |height| rectangle whose top-left pixel is
 * (x, y), nearest sampling: column i shows texel floor((2 i + 1) * texture->width / (2 |width|)),
 * the one under its centre; rows alike. A negative width (height) mirrors left to right (top to
 * bottom) in the same rectangle. Each texel's channels are first multiplied by tint's, rounded:
 * 0xFFFFFFFF changes nothing; white glyphs become the tint. bytes_per_pixel must be 4 (unchecked),
 * and the texture must not share the image's pixels. A NULL or empty texture draws nothing.
 */
RYX_API void ryx_blend_texture_scaled(ryx_image_t* image, const ryx_texture_t* texture, int32_t x,
                                      int32_t y, int32_t width, int32_t height, uint32_t tint);

/* ------------------------------------------------------------------------------------------ */
/* Window state                                                                                */
/* ------------------------------------------------------------------------------------------ */
/*
 * A game pauses on these. Each hook runs inside the event poll at the end of a frame, once per
 * change the system reports; NULL silences it, and a new one replaces the earlier. The polls
 * read the state as of the last poll (or of the call, before the first frame). In a page, focus
 * follows the page's focus, minimised means the tab is hidden, and maximised is always false.
 */

/* Runs func(focused, param) when the window gains (true) or loses (false) the keyboard focus. */
RYX_API void ryx_focus_hook(ryx_t* ryx, ryx_window_state_func func, void* param);

/* Runs func(minimised, param) when the window is minimised (true) or restored (false). */
RYX_API void ryx_minimize_hook(ryx_t* ryx, ryx_window_state_func func, void* param);

/* Runs func(maximised, param) when the window is maximised (true) or restored (false). */
RYX_API void ryx_maximize_hook(ryx_t* ryx, ryx_window_state_func func, void* param);

/* True while the window has the keyboard focus. */
RYX_API bool ryx_is_focused(ryx_t* ryx);

/* True while the window is minimised (a hidden tab, in a page). */
RYX_API bool ryx_is_minimized(ryx_t* ryx);

/* True while the window is maximised; always false in a page. */
RYX_API bool ryx_is_maximized(ryx_t* ryx);

/* ------------------------------------------------------------------------------------------ */
/* Frame pacing                                                                                */
/* ------------------------------------------------------------------------------------------ */
/*
 * Two brakes act on ryx_loop, one after the other at the end of each frame: the swap waits for
 * the display's retrace while vsync is on (the default), then the frame cap, if set, waits out
 * what is left of the frame's share of a second. With both, the slower one wins. In a page the
 * browser's animation frame paces the loop instead of vsync (ryx_set_vsync is recorded but does
 * nothing there), and a cap below the display's rate adds its wait before the next animation
 * frame, so the rate lands on the cap rounded down to what the display's frames allow.
 */

/*
 * Turns vsync on (the swap waits for one retrace) or off (frames go as fast as they are made,
 * unless capped). Kept across ryx_set_fullscreen. Takes effect at the next swap.
 */
RYX_API void ryx_set_vsync(ryx_t* ryx, bool on);

/*
 * Caps ryx_loop at fps frames a second, 0 for no cap (the default). The wait sleeps for most of
 * the frame's remaining time and spins for the last fraction of a millisecond; a frame late by
 * more than a whole period starts the schedule again instead of rushing frames to catch up.
 *
 * Returns true, or false with the cap unchanged.
 * Errors:    RYX_ERANGE  fps is negative, above 1000, not a finite number, or above 0 but below
 *                        one frame an hour (1 / 3600).
 */
RYX_API bool ryx_set_frame_cap(ryx_t* ryx, double fps);

/* The frames per second ryx_loop achieved over the last whole second; 0 before the first. */
RYX_API double ryx_get_frame_rate(ryx_t* ryx);

/* ------------------------------------------------------------------------------------------ */
/* Clipboard and dropped files                                                                 */
/* ------------------------------------------------------------------------------------------ */

/*
 * Puts text (UTF-8) on the system's clipboard; the library keeps its own copy. In a page the
 * text is the page's own clipboard (and is offered to the browser's, where it allows).
 * On X11 (Linux) text above 16 777 184 bytes is refused, the clipboard left as it was: the X
 * server carries a paste in one request of at most 16 MiB, and would end the program for more.
 * Errors:    RYX_ETOOBIG  the text is longer than the system's clipboard carries.
 */
RYX_API void ryx_set_clipboard(ryx_t* ryx, const char* text);

/*
 * The clipboard's text, in UTF-8, or NULL when it holds no text (not an error: ryx_errno is
 * left alone). On X11 this waits for the program that owns the clipboard to answer.
 * Ownership: the library's (GLFW's); never free it.
 * Lifetime:  until the next ryx_get_clipboard or ryx_set_clipboard, or ryx_terminate. Copy it
 *            to keep it.
 * In a page: the text last set by the program or pasted into the page (Ctrl+V's paste event
 * arrives just after its key event).
 */
RYX_API const char* ryx_get_clipboard(ryx_t* ryx);

/*
 * Runs func(count, paths, param) when files are dropped on the window: count UTF-8 paths, at
 * least one. NULL silences it; a new hook replaces the earlier.
 * Lifetime:  the array and its strings are valid during the call only; copy what you keep.
 * In a page the files are first written to the page's file system (/.glfw_dropped_files/NAME),
 * and those paths are delivered, so ryx_load_png opens them.
 */
RYX_API void ryx_drop_hook(ryx_t* ryx, ryx_drop_func func, void* param);

/* ------------------------------------------------------------------------------------------ */
/* Gamepads                                                                                    */
/* ------------------------------------------------------------------------------------------ */
/*
 * Up to RYX_GAMEPAD_COUNT pads, numbered 0 up as the system finds them. A joystick counts as a
 * gamepad when a mapping knows it: GLFW's built-in ones, or those added with
 * ryx_add_gamepad_mappings (a page uses the browser's standard mapping instead). The library
 * reads every pad once a frame, after the event poll, from the first gamepad call on; the polls
 * answer from that reading, so a frame sees one consistent state.
 * Ranges, raw (dead zones are the program's business): sticks -1 to 1, right and down positive;
 * triggers -1 (released) to 1 (fully pressed).
 */

/* True while pad is connected and mapped as a gamepad; false for a pad outside the range. */
RYX_API bool ryx_is_gamepad_connected(ryx_t* ryx, int32_t pad);

/* True while button of pad is held; false for a pad or button outside the range. */
RYX_API bool ryx_is_gamepad_button_down(ryx_t* ryx, int32_t pad, ryx_gamepad_button_t button);

/* The position of axis of pad, -1 to 1; 0 for a pad or axis outside the range. */
RYX_API float ryx_get_gamepad_axis(ryx_t* ryx, int32_t pad, ryx_gamepad_axis_t axis);

/*
 * The gamepad's name from its mapping (UTF-8; the browser's id in a page), or NULL when pad is
 * not connected.
 * Lifetime: until the end of the frame (the next reading may replace it); copy it to keep it.
 */
RYX_API const char* ryx_get_gamepad_name(ryx_t* ryx, int32_t pad);

/*
 * Runs func(pad, connected, param) when a pad connects or disconnects, as the frame's reading
 * finds it; pads present at the first gamepad call are not reported. NULL silences it.
 */
RYX_API void ryx_gamepad_hook(ryx_t* ryx, ryx_gamepad_func func, void* param);

/*
 * Adds gamepad mappings, one a line, in the SDL_GameControllerDB text format; a line for a known
 * GUID replaces its mapping, and lines that do not start with a GUID's hex digits are skipped as
 * comments. Call it after ryx_init: ryx_terminate forgets the added mappings. Ignored in a page
 * (always true there): the browser maps pads itself.
 *
 * Returns true, or false when a mapping line could not be read (the good lines are added).
 * Errors:    RYX_EMAPPING  the text is not mapping text: a line GLFW cannot read, a mapping line
 *                          of 1024 bytes or more (GLFW would skip it), or text above 1 MiB
 *                          (nothing is added; every pad's mapping fits many times over).
 */
RYX_API bool ryx_add_gamepad_mappings(const char* text);

/* ------------------------------------------------------------------------------------------ */
/* Runs that repeat: a fixed clock, recorded input, captured frames                            */
/* ------------------------------------------------------------------------------------------ */

/*
 * These calls make a run of ryx_loop repeat exactly. ryx_init also reads them from the
 * environment, once: RYXQ7_FIXED_STEP (seconds: "1/60" or "0.02"), RYXQ7_RECORD=file,
 * RYXQ7_REPLAY=file (the window closes at the record's end), RYXQ7_CAPTURE (a .gif file or a
 * PNG pattern such as shot-%04d.png; every frame) and RYXQ7_FRAMES=n (the window closes after n
 * frames). A malformed value prints one line naming the variable to stderr and is ignored.
 * Frames are counted from ryx_loop's first frame, 0.
 */

/*
 * With seconds above 0, every frame's delta_time is exactly seconds and ryx_get_time returns the
 * time at this call plus seconds times the frames ended since; set before the first frame has
 * ended, the clock starts at 0. 0 returns to the real clock, which goes on from the fixed one.
 * Vsync and the frame cap are unchanged: turn them off (ryx_set_vsync) to run unpaced.
 * Returns true, or false on failure.
 * Errors:    RYX_ERANGE   seconds is negative, not finite, or above one hour.
 */
RYX_API bool ryx_set_fixed_step(ryx_t* ryx, double seconds);

/*
 * Writes every input event the hooks receive from here on (key, character, mouse button, cursor,
 * scroll, resize, close request, gamepad changes) to path (UTF-8) with the number of its frame,
 * counted from this call, in the text format of docs/testing.md. The file is complete after
 * every frame; ryx_terminate or another call ends it with the frame count. NULL stops recording.
 * The file is opened without waiting: a pipe that no program reads fails at once. It may be the
 * file a replay started before it plays: the replay has read it whole.
 * Returns true, or false on failure (ryx_run_error says why).
 * Errors:    RYX_EOPEN    the file could not be created.
 */
RYX_API bool ryx_record_input(ryx_t* ryx, const char* path);

/*
 * Plays the record at path (UTF-8) from the end of this frame on: its events reach the hooks at
 * the same frames, in the same order, and ryx_is_key_down, ryx_is_mouse_down, ryx_get_mouse_pos
 * and the gamepad calls answer from the replayed state. Live input is ignored meanwhile (a close
 * request of the window's own still closes it). At the record's end the window closes if
 * close_at_end, else input is live again. NULL stops a replay. The whole file is read and checked
 * first, its events into one block of exactly their number: a bad one changes nothing.
 * Returns true, or false on failure (ryx_run_error names the line).
 * Errors:    RYX_EOPEN    the file could not be opened.
 *            RYX_ERECORD  the file is not a record this version reads (a bad line, a value out of
 *                         range, frames out of order, a truncated last line).
 *            RYX_ENOMEM   an allocation failed (the file's text, or its events).
 */
RYX_API bool ryx_replay_input(ryx_t* ryx, const char* path, bool close_at_end);

/*
 * Saves frames while the loop runs, each taken as ryx_screenshot takes it, at the end of the
 * frame before the swap: every n-th frame (every >= 1) from frame first, count of them (0: no
 * end). A path ending in ".gif" makes one animated GIF, finished when the count is reached, at
 * another ryx_capture call or at ryx_terminate; its delays follow the fixed step, else the
 * measured frame times. A path with one %d (%04d, ...) makes one PNG file a frame, numbered by
 * its frame. A frame of more than 256 colours is quantized in a GIF; PNG files are exact. A file
 * that cannot be written stops the capture (ryx_errno and ryx_run_error say why), never the
 * loop: a GIF is then cut back to its last whole frame and closed with its trailer, and a GIF
 * whose file is removed (its folder deleted) stops too. Files are opened without waiting: a pipe
 * that no program reads stops the capture at once. NULL stops a capture.
 * its frame. A frame of more than 256 colours is quantized in a GIF; PNG files are exact. Beside
 * them the mix of every frame from first to the last one taken is written as a 16-bit stereo WAV
 * file at 48 kHz, named after path without its %d and with ".wav" for its extension (run.gif:
 * run.wav; shot-%04d.png: shot-.wav); see RYXQ7_Sound.h. A file that cannot be written stops the
 * capture (ryx_errno and ryx_run_error say why), never the loop. NULL stops a capture.
 * Returns true, or false on failure.
 * Errors:    RYX_EBADEXT  path is neither a ".gif" file nor a pattern with one %d.
 *            RYX_ERANGE   every is 0.
 *            RYX_ENOMEM   an allocation failed.
 */
RYX_API bool ryx_capture(ryx_t* ryx, const char* path, uint32_t first, uint32_t count,
                         uint32_t every);

/*
 * Why the last record, replay or capture failed, in one line naming the file and, for a record,
 * the line: "level1.rec:12: key 400 is out of range". "" when none has.
 * Lifetime: until the next failure of those calls or ryx_terminate.
 */
RYX_API const char* ryx_run_error(ryx_t* ryx);

#ifdef __cplusplus
}
#endif

#endif /* RYXQ7_H */
