/*
 * input.c - an input viewer: every key, mouse button, scroll and cursor event, printed to
 * standard output and shown in the window, with the cursor shapes and modes to try. Keys are
 * named as the keyboard layout prints them, and typed text is shown as it is typed. A gamepad's
 * left stick or d-pad moves the square, every button and axis it reports is logged when they
 * change, a PNG file dropped on the window is shown, and focus, minimise, maximise, gamepad and
 * drop events are logged.
 *
 *   C        next cursor: the six standard shapes, one made from an XPMQ7 file, the default
 *   M        next cursor mode: normal, hidden, disabled (Escape still quits in every mode)
 *   Ctrl+V   paste the clipboard's text into the typed line
 *   Ctrl+C   copy what was typed and pasted, non-ASCII included, to the clipboard
 *   F3       vsync on or off
 *   F4       next frame cap: none, 30, 60, 144 frames a second (the achieved rate is shown)
 *   F11      full screen on or off
 *   F12      save a picture of the window as input-screenshot.png (in a page: a download)
 *   Escape   quit
 *
 *   input [--frames N]   ends by itself after N frames, stepping through every cursor and
 *                        mode on the way and taking one picture of the window (not saved)
 */
#include <RYXQ7/RYXQ7.h>

#include "example_frames.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef EXAMPLE_ASSETS
#define EXAMPLE_ASSETS "assets"
#endif

#define LOG_LINES 19 /* below the four lines at the top, within the 600-high window */
#define LOG_TOP 130
#define LINE_HEIGHT 24
#define CURSOR_COUNT 8 /* six standard shapes, the texture cursor, and NULL for the default */
#define SQUARE 24
#define DEAD_ZONE 0.2f /* the library reports the sticks raw: ignoring their rest is ours */

static const double caps[4] = {0, 30, 60, 144};

static const char* const cursor_names[CURSOR_COUNT] = {
    "arrow", "ibeam", "crosshair", "hand", "hresize", "vresize", "texture", "default",
};
static const char* const mode_names[3] = {"normal", "hidden", "disabled"};
static const cursor_mode_t modes[3] = {RYX_CURSOR_NORMAL, RYX_CURSOR_HIDDEN, RYX_CURSOR_DISABLED};

typedef struct viewer {
    ryx_t* ryx;
    ryx_image_t* log[LOG_LINES]; /* one text image per line, oldest first */
    int lines;
    ryx_image_t* status;
    ryx_image_t* polled;
    ryx_image_t* typed_line; /* the last characters typed, drawn into it with ryx_draw_string */
    char typed[64];          /* their text: ASCII as it is, anything else as '?' */
    char text[128];          /* what was typed and pasted, as UTF-8, until it is full */
    bool fullscreen;
    ryx_cursor_t* cursors[CURSOR_COUNT];
    int cursor;
    int mode;
    double mouse_x;
    double mouse_y;
    char polled_text[128];
    bool status_dirty;
    long frame;
    long frames;
    bool failed;
    ryx_image_t* square; /* moved by a gamepad */
    double square_x;
    double square_y;
    ryx_image_t* dropped; /* the last PNG dropped on the window */
    char pad_text[160];   /* the pad's buttons and axes as last logged */
    bool vsync;
    int cap;
    double shown_rate;
    ryx_image_t* pacing;
} viewer_t;

static void fail(viewer_t* v, const char* what)
{
    fprintf(stderr, "input: %s: %s\n", what, ryx_strerror(ryx_errno));
    v->failed = true;
    ryx_close_window(v->ryx);
}

/* Replaces *image with a new text image at (x, y); the old one is deleted, not left to pile up. */
static void set_text(viewer_t* v, ryx_image_t** image, const char* text, int32_t x, int32_t y)
{
    if (*image)
        ryx_delete_image(v->ryx, *image);
    *image = ryx_put_string(v->ryx, text, x, y);
    if (!*image)
        fail(v, "ryx_put_string");
}

static void log_line(viewer_t* v, const char* text)
{
    printf("%s\n", text);
    /* A file or a pipe gets each event as it happens, as a terminal does: Windows' C runtime
     * would otherwise hold them until the buffer fills or the program ends. */
    fflush(stdout);
    if (v->lines == LOG_LINES) {
        ryx_delete_image(v->ryx, v->log[0]);
        memmove(v->log, v->log + 1, sizeof v->log[0] * (LOG_LINES - 1));
        v->lines--;
        /* Moving an instance is a plain write; the next frame draws it there. */
        for (int i = 0; i < v->lines; i++)
            v->log[i]->instances[0].y = LOG_TOP + i * LINE_HEIGHT;
    }
    v->log[v->lines] = NULL;
    set_text(v, &v->log[v->lines], text, 10, LOG_TOP + v->lines * LINE_HEIGHT);
    if (v->log[v->lines])
        v->lines++;
}

static const char* key_name(int key, int scancode, char buf[16])
{
    /* Printable keys by the current layout ("z" for the key GLFW calls W on a French one). */
    const char* printed = ryx_get_key_name((keys_t)key, scancode);
    if (printed)
        return printed;
    static const struct {
        int key;
        const char* name;
    } named[] = {
        {RYX_KEY_SPACE, "space"},
        {RYX_KEY_ESCAPE, "escape"},
        {RYX_KEY_ENTER, "enter"},
        {RYX_KEY_TAB, "tab"},
        {RYX_KEY_BACKSPACE, "backspace"},
        {RYX_KEY_INSERT, "insert"},
        {RYX_KEY_DELETE, "delete"},
        {RYX_KEY_RIGHT, "right"},
        {RYX_KEY_LEFT, "left"},
        {RYX_KEY_DOWN, "down"},
        {RYX_KEY_UP, "up"},
        {RYX_KEY_PAGE_UP, "page up"},
        {RYX_KEY_PAGE_DOWN, "page down"},
        {RYX_KEY_HOME, "home"},
        {RYX_KEY_END, "end"},
        {RYX_KEY_CAPS_LOCK, "caps lock"},
        {RYX_KEY_SCROLL_LOCK, "scroll lock"},
        {RYX_KEY_NUM_LOCK, "num lock"},
        {RYX_KEY_PRINT_SCREEN, "print screen"},
        {RYX_KEY_PAUSE, "pause"},
        {RYX_KEY_KP_DECIMAL, "kp ."},
        {RYX_KEY_KP_DIVIDE, "kp /"},
        {RYX_KEY_KP_MULTIPLY, "kp *"},
        {RYX_KEY_KP_SUBTRACT, "kp -"},
        {RYX_KEY_KP_ADD, "kp +"},
        {RYX_KEY_KP_ENTER, "kp enter"},
        {RYX_KEY_KP_EQUAL, "kp ="},
        {RYX_KEY_LEFT_SHIFT, "left shift"},
        {RYX_KEY_LEFT_CONTROL, "left ctrl"},
        {RYX_KEY_LEFT_ALT, "left alt"},
        {RYX_KEY_LEFT_SUPER, "left super"},
        {RYX_KEY_RIGHT_SHIFT, "right shift"},
        {RYX_KEY_RIGHT_CONTROL, "right ctrl"},
        {RYX_KEY_RIGHT_ALT, "right alt"},
        {RYX_KEY_RIGHT_SUPER, "right super"},
        {RYX_KEY_MENU, "menu"},
    };
    for (size_t i = 0; i < sizeof named / sizeof named[0]; i++)
        if (named[i].key == key)
            return named[i].name;
    if (key > RYX_KEY_SPACE && key <= RYX_KEY_GRAVE_ACCENT)
        snprintf(buf, 16, "%c", key); /* GLFW names printable keys by their US character */
    else if (key >= RYX_KEY_F1 && key <= RYX_KEY_F25)
        snprintf(buf, 16, "F%d", key - RYX_KEY_F1 + 1);
    else if (key >= RYX_KEY_KP_0 && key <= RYX_KEY_KP_9)
        snprintf(buf, 16, "kp %d", key - RYX_KEY_KP_0);
    else
        snprintf(buf, 16, "?"); /* no enumerator: a non-US key, or -1 for an unknown one */
    return buf;
}

static const char* action_name(action_t action)
{
    return action == RYX_PRESS ? "press" : action == RYX_REPEAT ? "repeat" : "release";
}

/* modifier_key_t is a bit set: Shift with Control is 3, which no single enumerator names. */
static const char* mods_text(modifier_key_t mods, char buf[48])
{
    snprintf(buf, 48, "%s%s%s%s%s%s", mods & RYX_SHIFT ? " shift" : "",
             mods & RYX_CONTROL ? " ctrl" : "", mods & RYX_ALT ? " alt" : "",
             mods & RYX_SUPERKEY ? " super" : "", mods & RYX_CAPSLOCK ? " caps" : "",
             mods & RYX_NUMLOCK ? " num" : "");
    return buf[0] ? buf + 1 : "none";
}

static void next_cursor(viewer_t* v)
{
    v->cursor = (v->cursor + 1) % CURSOR_COUNT;
    ryx_set_cursor(v->ryx, v->cursors[v->cursor]); /* NULL gives back the default arrow */
    v->status_dirty = true;
}

static void next_mode(viewer_t* v)
{
    v->mode = (v->mode + 1) % 3;
    ryx_set_cursor_mode(v->ryx, modes[v->mode]);
    v->status_dirty = true;
}

/* Redrawn in place: clear the line's image, then draw the text into it. */
static void draw_typed(viewer_t* v)
{
    memset(v->typed_line->pixels, 0, (size_t)v->typed_line->width * v->typed_line->height * 4);
    ryx_draw_string(v->typed_line, "typed:", 0, 0, 0xA0A0A0FF);
    ryx_draw_string(v->typed_line, v->typed, 70, 0, 0xFFE060FF);
}

/* Appends bytes to v->text while they fit whole. */
static void keep_text(viewer_t* v, const char* bytes, size_t count)
{
    size_t len = strlen(v->text);
    if (len + count < sizeof v->text) {
        memcpy(v->text + len, bytes, count);
        v->text[len + count] = '\0';
    }
}

static void keep_codepoint(viewer_t* v, uint32_t c)
{
    char utf8[4];
    if (c < 0x80) {
        utf8[0] = (char)c;
        keep_text(v, utf8, 1);
    } else if (c < 0x800) {
        utf8[0] = (char)(0xC0 | c >> 6);
        utf8[1] = (char)(0x80 | (c & 0x3F));
        keep_text(v, utf8, 2);
    } else if (c < 0x10000) {
        utf8[0] = (char)(0xE0 | c >> 12);
        utf8[1] = (char)(0x80 | (c >> 6 & 0x3F));
        utf8[2] = (char)(0x80 | (c & 0x3F));
        keep_text(v, utf8, 3);
    } else {
        utf8[0] = (char)(0xF0 | c >> 18);
        utf8[1] = (char)(0x80 | (c >> 12 & 0x3F));
        utf8[2] = (char)(0x80 | (c >> 6 & 0x3F));
        utf8[3] = (char)(0x80 | (c & 0x3F));
        keep_text(v, utf8, 4);
    }
}

/* Typed text: one code point per call, whatever the layout, Shift or dead keys made of the
 * key presses. The font covers ASCII only, so the window shows '?' for the rest. */
static void on_char(uint32_t codepoint, void* param)
{
    viewer_t* v = param;
    char line[64];
    size_t len = strlen(v->typed);

    snprintf(line, sizeof line, "char    U+%04X", (unsigned)codepoint);
    log_line(v, line);
    if (len + 1 >= sizeof v->typed) {
        memmove(v->typed, v->typed + 1, len); /* the NUL moves along */
        len--;
    }
    v->typed[len] = codepoint >= 32 && codepoint < 127 ? (char)codepoint : '?';
    v->typed[len + 1] = '\0';
    keep_codepoint(v, codepoint);
    draw_typed(v);
}

/* Ctrl+V: the clipboard's string is the library's until the next clipboard call, so it is used
 * at once. */
static void paste(viewer_t* v)
{
    const char* text = ryx_get_clipboard(v->ryx);
    char line[96];
    if (!text) {
        log_line(v, "paste   (no text)");
        return;
    }
    snprintf(line, sizeof line, "paste   %.80s", text);
    log_line(v, line);
    keep_text(v, text, strlen(text));
    for (; *text; text++) {
        size_t len = strlen(v->typed);
        if (len + 1 >= sizeof v->typed)
            break;
        v->typed[len] = *text >= 32 && *text < 127 ? *text : '?';
        v->typed[len + 1] = '\0';
    }
    draw_typed(v);
}

/* Ctrl+C: the library copies the text, so v->text may change at once. */
static void copy_text(viewer_t* v)
{
    char line[160];
    ryx_set_clipboard(v->ryx, v->text);
    snprintf(line, sizeof line, "copy    %.140s", v->text);
    log_line(v, line);
}

static void pacing_changed(viewer_t* v)
{
    v->shown_rate = -1; /* redraw the pacing line */
}

static void toggle_vsync(viewer_t* v)
{
    v->vsync = !v->vsync;
    ryx_set_vsync(v->ryx, v->vsync);
    pacing_changed(v);
}

static void next_cap(viewer_t* v)
{
    v->cap = (v->cap + 1) % 4;
    if (!ryx_set_frame_cap(v->ryx, caps[v->cap]))
        fail(v, "ryx_set_frame_cap");
    pacing_changed(v);
}

static void toggle_fullscreen(viewer_t* v)
{
    if (!ryx_set_fullscreen(v->ryx, !v->fullscreen)) {
        log_line(v, "full screen: no monitor");
        return;
    }
    v->fullscreen = !v->fullscreen;
}

/* The picture is the caller's texture: saved, then freed. path NULL: take it, save nothing. */
static void screenshot(viewer_t* v, const char* path)
{
    char line[128];
    ryx_texture_t* shot = ryx_screenshot(v->ryx);
    if (!shot) {
        fail(v, "ryx_screenshot");
        return;
    }
    if (path && !ryx_save_png(shot, path))
        snprintf(line, sizeof line, "screenshot: %s: %s", path, ryx_strerror(ryx_errno));
    else
        snprintf(line, sizeof line, "screenshot %u x %u%s%s", shot->width, shot->height,
                 path ? " saved as " : " taken", path ? path : "");
    /* In a page the file stays in the page's memory until the player is offered it; on the
     * desktop it is already on the disk. */
    if (path)
        ryx_offer_download(v->ryx, path, NULL);
    ryx_delete_texture(shot);
    log_line(v, line);
}

static void key(ryx_key_data_t k, void* param)
{
    viewer_t* v = param;
    char line[128], name[16], mods[48];

    snprintf(line, sizeof line, "key     %-12s %4d  %-7s scancode %3d  mods %s",
             key_name(k.key, k.os_key, name), k.key, action_name(k.action), k.os_key,
             mods_text(k.modifier, mods));
    log_line(v, line);
    if (k.action != RYX_PRESS)
        return;
    if (k.key == RYX_KEY_ESCAPE)
        ryx_close_window(v->ryx);
    else if (k.key == RYX_KEY_C && (k.modifier & RYX_CONTROL))
        copy_text(v);
    else if (k.key == RYX_KEY_C)
        next_cursor(v);
    else if (k.key == RYX_KEY_M)
        next_mode(v);
    else if (k.key == RYX_KEY_V && (k.modifier & RYX_CONTROL))
        paste(v);
    else if (k.key == RYX_KEY_F3)
        toggle_vsync(v);
    else if (k.key == RYX_KEY_F4)
        next_cap(v);
    else if (k.key == RYX_KEY_F11)
        toggle_fullscreen(v);
    else if (k.key == RYX_KEY_F12)
        screenshot(v, "input-screenshot.png");
}

static void mouse(mouse_button_t button, action_t action, modifier_key_t mods, void* param)
{
    static const char* const buttons[] = {"left", "right", "middle"};
    char line[128], m[48];

    /* Buttons 3 to 7 have no enumerator but arrive all the same. */
    snprintf(line, sizeof line, "button  %-12s %4d  %-7s mods %s",
             (unsigned)button < 3 ? buttons[button] : "other", button, action_name(action),
             mods_text(mods, m));
    log_line(param, line);
}

static void scroll(double xdelta, double ydelta, void* param)
{
    char line[128];
    snprintf(line, sizeof line, "scroll  x %+.2f  y %+.2f", xdelta, ydelta);
    log_line(param, line);
}

/* Motion comes many times a frame: every event goes to standard output, and the window shows
 * the latest position on its status line instead of filling the log with it. */
static void cursor(double x, double y, void* param)
{
    viewer_t* v = param;
    printf("cursor  %.2f %.2f\n", x, y);
    v->mouse_x = x;
    v->mouse_y = y;
    v->status_dirty = true;
}

static void resized(int32_t width, int32_t height, void* param)
{
    char line[64];
    snprintf(line, sizeof line, "resize  %d x %d", width, height);
    log_line(param, line);
}

static void focus(bool focused, void* param)
{
    log_line(param, focused ? "focus   gained" : "focus   lost (a game would pause here)");
}

static void minimized(bool minimized, void* param)
{
    log_line(param, minimized ? "window  minimised" : "window  restored");
}

static void maximized(bool maximized, void* param)
{
    log_line(param, maximized ? "window  maximised" : "window  restored from maximised");
}

static void gamepad(int32_t pad, bool connected, void* param)
{
    viewer_t* v = param;
    char line[160];
    const char* name = connected ? ryx_get_gamepad_name(v->ryx, pad) : NULL;
    v->pad_text[0] = '\0'; /* whichever pad comes first now, its state is logged afresh */
    snprintf(line, sizeof line, "gamepad %d %s %s", pad, connected ? "connected" : "gone",
             name ? name : "");
    log_line(v, line);
}

static bool is_png(const char* path)
{
    size_t len = strlen(path);
    return len > 4 && (strcmp(path + len - 4, ".png") == 0 || strcmp(path + len - 4, ".PNG") == 0);
}

/* The paths are valid during this call only: the PNG is loaded now, not later. */
static void dropped(int32_t count, const char** paths, void* param)
{
    viewer_t* v = param;
    char line[160];
    for (int32_t i = 0; i < count; i++) {
        snprintf(line, sizeof line, "drop    %.140s", paths[i]);
        log_line(v, line);
        if (!is_png(paths[i]))
            continue;
        ryx_texture_t* texture = ryx_load_png(paths[i]);
        if (!texture) {
            log_line(v, "drop    not a PNG the library can read");
            ryx_errno = RYX_OK; /* the user's file, not the program's failure */
            continue;
        }
        ryx_image_t* image = ryx_texture_to_image(v->ryx, texture);
        ryx_delete_texture(texture);
        if (!image || ryx_image_to_window(v->ryx, image, 560, LOG_TOP) < 0) {
            fail(v, "showing the dropped PNG");
            return;
        }
        if (v->dropped)
            ryx_delete_image(v->ryx, v->dropped);
        v->dropped = image;
    }
}

/* One line with the buttons held and every axis, raw: what a game would read this frame. */
static void log_pad(viewer_t* v, int32_t pad)
{
    static const char* const buttons[RYX_GAMEPAD_BUTTON_LAST + 1] = {
        "a",     "b",      "x",      "y",  "lb",    "rb",   "back", "start",
        "guide", "lthumb", "rthumb", "up", "right", "down", "left",
    };
    static const char* const axes[RYX_GAMEPAD_AXIS_LAST + 1] = {"lx", "ly", "rx", "ry", "lt", "rt"};
    char line[sizeof v->pad_text];
    int at = snprintf(line, sizeof line, "pad %d  ", pad);
    bool none = true;
    for (int b = 0; b <= RYX_GAMEPAD_BUTTON_LAST; b++)
        if (ryx_is_gamepad_button_down(v->ryx, pad, (ryx_gamepad_button_t)b)) {
            at += snprintf(line + at, sizeof line - at, " %s", buttons[b]);
            none = false;
        }
    if (none)
        at += snprintf(line + at, sizeof line - at, " none");
    for (int a = 0; a <= RYX_GAMEPAD_AXIS_LAST; a++)
        at += snprintf(line + at, sizeof line - at, "  %s %+.2f", axes[a],
                       ryx_get_gamepad_axis(v->ryx, pad, (ryx_gamepad_axis_t)a));
    if (strcmp(line, v->pad_text) != 0) {
        memcpy(v->pad_text, line, sizeof line);
        log_line(v, line);
    }
}

/* The first connected pad's left stick (past its dead zone) and d-pad move the square. */
static void move_square(viewer_t* v)
{
    for (int32_t pad = 0; pad < RYX_GAMEPAD_COUNT; pad++) {
        if (!ryx_is_gamepad_connected(v->ryx, pad))
            continue;
        log_pad(v, pad);
        float dx = ryx_get_gamepad_axis(v->ryx, pad, RYX_GAMEPAD_LEFT_X);
        float dy = ryx_get_gamepad_axis(v->ryx, pad, RYX_GAMEPAD_LEFT_Y);
        if (dx > -DEAD_ZONE && dx < DEAD_ZONE)
            dx = 0;
        if (dy > -DEAD_ZONE && dy < DEAD_ZONE)
            dy = 0;
        dx += ryx_is_gamepad_button_down(v->ryx, pad, RYX_GAMEPAD_DPAD_RIGHT) -
              ryx_is_gamepad_button_down(v->ryx, pad, RYX_GAMEPAD_DPAD_LEFT);
        dy += ryx_is_gamepad_button_down(v->ryx, pad, RYX_GAMEPAD_DPAD_DOWN) -
              ryx_is_gamepad_button_down(v->ryx, pad, RYX_GAMEPAD_DPAD_UP);
        v->square_x += dx * 300.0 * v->ryx->delta_time;
        v->square_y += dy * 300.0 * v->ryx->delta_time;
        if (v->square_x < 0)
            v->square_x = 0;
        if (v->square_y < 0)
            v->square_y = 0;
        v->square->instances[0].x = (int32_t)v->square_x;
        v->square->instances[0].y = (int32_t)v->square_y;
        return;
    }
}

static void show_pacing(viewer_t* v)
{
    double rate = ryx_get_frame_rate(v->ryx);
    char line[96];
    if (rate == v->shown_rate)
        return;
    v->shown_rate = rate;
    snprintf(line, sizeof line, "[F3] vsync %s  [F4] cap %.0f (0: none)  rate %.1f fps",
             v->vsync ? "on" : "off", caps[v->cap], rate);
    set_text(v, &v->pacing, line, 10, 70);
}

/* Polled state, as opposed to the events above: what is held down at this frame. */
static void read_polled(viewer_t* v, char* buf, size_t size)
{
    int32_t x, y;
    char held[48];
    ryx_get_mouse_pos(v->ryx, &x, &y);
    snprintf(held, sizeof held, "%s%s%s%s%s",
             ryx_is_mouse_down(v->ryx, RYX_MOUSE_BUTTON_LEFT) ? " left" : "",
             ryx_is_mouse_down(v->ryx, RYX_MOUSE_BUTTON_RIGHT) ? " right" : "",
             ryx_is_mouse_down(v->ryx, RYX_MOUSE_BUTTON_MIDDLE) ? " middle" : "",
             ryx_is_key_down(v->ryx, RYX_KEY_LEFT_SHIFT) ? " shift" : "",
             ryx_is_key_down(v->ryx, RYX_KEY_SPACE) ? " space" : "");
    snprintf(buf, size, "held: %s  mouse at %d, %d", held[0] ? held + 1 : "nothing", x, y);
}

static void frame(void* param)
{
    viewer_t* v = param;
    char polled[128];

    v->frame++;
    /* A --frames run has no one at the keyboard: step through every cursor and mode itself,
     * ending on the normal mode it started in. */
    if (v->frames > 0 && v->frame % 3 == 0)
        next_cursor(v);
    if (v->frames > 0 && v->frame % 7 == 0)
        next_mode(v);
    /* ... and through the desk calls: pacing switched back and forth, a paste of its own text. */
    if (v->frames > 0 && v->frame == 5) {
        ryx_set_clipboard(v->ryx, "pasted by --frames");
        paste(v);
        toggle_vsync(v);
        next_cap(v);
    }
    if (v->frames > 0 && v->frame == 9) {
        toggle_vsync(v);
        while (v->cap != 0)
            next_cap(v);
    }
    move_square(v);
    show_pacing(v);

    if (v->status_dirty) {
        char line[160];
        snprintf(line, sizeof line, "cursor %s  mode %s  at %.2f, %.2f   [C] cursor  [M] mode",
                 cursor_names[v->cursor], mode_names[v->mode], v->mouse_x, v->mouse_y);
        set_text(v, &v->status, line, 10, 10);
        v->status_dirty = false;
    }
    read_polled(v, polled, sizeof polled);
    if (strcmp(polled, v->polled_text) != 0) {
        memcpy(v->polled_text, polled, sizeof polled);
        set_text(v, &v->polled, polled, 10, 40);
    }
    if (v->frames > 0 && v->frame == v->frames - 1)
        screenshot(v, NULL);
    if (v->frames > 0 && v->frame >= v->frames) {
        if (v->mode != 0)
            ryx_set_cursor_mode(v->ryx, RYX_CURSOR_NORMAL);
        ryx_close_window(v->ryx);
    }
}

/* Every cursor is made once, up front: the library keeps them until ryx_terminate and offers
 * no way to free one earlier, so making them on each key press would only pile them up. */
static bool make_cursors(viewer_t* v)
{
    static const cursor_shape_t shapes[6] = {
        RYX_ARROW_CURSOR, RYX_IBEAM_CURSOR,   RYX_CROSSHAIR_CURSOR,
        RYX_HAND_CURSOR,  RYX_HRESIZE_CURSOR, RYX_VRESIZE_CURSOR,
    };
    for (int i = 0; i < 6; i++)
        if (!(v->cursors[i] = ryx_create_std_cursor(shapes[i])))
            return false;
    /* The pixels are copied into the cursor, so the file's texture can go at once. The hot
     * spot is the top-left pixel: the arrow in the file points there. */
    ryx_xpm_t* arrow = ryx_load_xpmq7(EXAMPLE_ASSETS "/cursor.xpmq7");
    if (!arrow)
        return false;
    v->cursors[6] = ryx_create_cursor(&arrow->texture);
    ryx_delete_xpmq7(arrow);
    v->cursors[7] = NULL;
    v->cursor = CURSOR_COUNT - 1;
    return v->cursors[6] != NULL;
}

int main(int argc, char** argv)
{
    viewer_t v = {0};
    v.frames = example_frames(argc, argv);
    v.ryx = ryx_init(900, 600, "input", true);
    if (!v.ryx) {
        fprintf(stderr, "input: ryx_init: %s: %s\n", ryx_strerror(ryx_errno), ryx_init_error());
        return 1;
    }
    v.typed_line = ryx_new_image(v.ryx, 700, 20);
    v.square = ryx_new_image(v.ryx, SQUARE, SQUARE);
    v.square_x = 440;
    v.square_y = 300;
    if (v.square)
        for (uint32_t y = 0; y < SQUARE; y++)
            for (uint32_t x = 0; x < SQUARE; x++)
                ryx_put_pixel(v.square, x, y, 0x40C0FFFF);
    if (!v.typed_line || ryx_image_to_window(v.ryx, v.typed_line, 10, LOG_TOP - 30) < 0 ||
        !v.square || ryx_image_to_window(v.ryx, v.square, 440, 300) < 0 || !make_cursors(&v) ||
        !ryx_loop_hook(v.ryx, frame, &v)) {
        fprintf(stderr, "input: setup: %s\n", ryx_strerror(ryx_errno));
        ryx_terminate(v.ryx);
        return 1;
    }
    v.status_dirty = true;
    v.vsync = true;
    v.shown_rate = -1;
    draw_typed(&v);
    ryx_key_hook(v.ryx, key, &v);
    ryx_char_hook(v.ryx, on_char, &v);
    ryx_mouse_hook(v.ryx, mouse, &v);
    ryx_scroll_hook(v.ryx, scroll, &v);
    ryx_cursor_hook(v.ryx, cursor, &v);
    ryx_resize_hook(v.ryx, resized, &v);
    ryx_focus_hook(v.ryx, focus, &v);
    ryx_minimize_hook(v.ryx, minimized, &v);
    ryx_maximize_hook(v.ryx, maximized, &v);
    ryx_gamepad_hook(v.ryx, gamepad, &v);
    ryx_drop_hook(v.ryx, dropped, &v);

    ryx_loop(v.ryx);
    ryx_errno_t err = ryx_errno; /* never cleared by the library: any failure on the way */
    ryx_terminate(v.ryx);        /* frees every text image and every cursor */
    if (v.failed || err != RYX_OK) {
        fprintf(stderr, "input: %s\n", ryx_strerror(err));
        return 1;
    }
    return 0;
}
