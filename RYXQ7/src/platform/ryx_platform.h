// ryx_platform.h - what differs per system: one platform unit and one file unit of each system
// implement these, and the build compiles them alone.
#ifndef RYX_PLATFORM_H
#define RYX_PLATFORM_H

#include "ryx_internal.h"

extern "C" {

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

// --- What differs per system ---
// One file per platform implements these, and the build compiles one of them:
// ryx_platform_desktop.cpp (GLFW on Linux, Windows and macOS) or ryx_platform_web.cpp (a page,
// through Emscripten's GLFW port). File access differs between Windows and the rest instead, so
// the three calls below live in ryx_file_win32.cpp or ryx_file_posix.cpp. Every other unit is
// the same source on every system and holds no system's #if.

// fopen with path in UTF-8 on every system. Open in binary mode ("rb"), so that a file reads the
// same bytes everywhere (a CR before a line feed stays data on Windows too).
FILE* ryx_fopen(const char* path, const char* mode);
// Opens path (UTF-8) for writing in binary mode, created or emptied, without waiting: a FIFO
// that no program reads fails at once instead of holding the call for ever. A regular file, a
// device or a FIFO with a reader is taken; anything else is refused. NULL on failure.
FILE* ryx_fopen_write(const char* path);
// A file open for writing whose last name was removed (its folder deleted under it): its writes
// go nowhere anyone can read. False where the system keeps open files from being removed.
bool ryx_file_removed(FILE* file);
// Cuts an open file to size bytes and puts its position there.
bool ryx_truncate_file(FILE* file, uint64_t size);
// The size in bytes of an open file, or false when the system cannot tell.
bool ryx_file_size(FILE* file, uint64_t* size);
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

// Writes size bytes of data to file, opened for writing (NULL: it could not be), and closes it:
// a save to a device or a pipe, which ryx_replace_file has no file of to keep. Sets RYX_EOPEN
// and returns false on failure.
static inline bool ryx_write_stream(FILE* file, const void* data, size_t size)
{
    if (!file)
        return ryx_error(RYX_EOPEN);
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose flushes the stream's last block: its failure is a failed write too.
    return std::fclose(file) == 0 && written ? true : ryx_error(RYX_EOPEN);
}

typedef struct GLFWmonitor GLFWmonitor;
typedef struct GLFWwindow GLFWwindow;

// Right after glfwInit: whatever the system needs once GLFW has loaded its libraries.
void ryx_platform_glfw_started(void);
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
// Window state: installs the focus, iconify and maximize callbacks given (the input door's) and
// returns true where GLFW reports the changes; false in a page, where ryx_poll_window_state
// compares the states each frame. Then one state now.
typedef void (*ryx_window_flag_callback)(GLFWwindow* window, int value);
bool ryx_platform_watch_window(ryx_t* ryx, ryx_window_flag_callback focus,
                               ryx_window_flag_callback iconify, ryx_window_flag_callback maximize);
bool ryx_platform_window_flag(ryx_t* ryx, ryx_window_flag_t flag);
// Sound: how many frames the mix is kept ahead of what the device plays, and whether the device
// still waits before it plays (a page's audio, until the first click or key press).
uint32_t ryx_platform_sound_ahead(void);
bool ryx_platform_sound_waiting(void);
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

#endif // RYX_PLATFORM_H
