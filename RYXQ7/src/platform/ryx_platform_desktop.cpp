// ryx_platform_desktop.cpp - the library on a desktop (Linux, Windows, macOS), where GLFW gives
// everything it needs as it is. ryx_platform_web.cpp takes this file's place in a page.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

// --- Sound ---

// 32 ms: OpenAL Soft's own buffer is a few milliseconds, so this is most of the latency.
uint32_t ryx_platform_sound_ahead(void)
{
    return 1536;
}

bool ryx_platform_sound_waiting(void)
{
    return false;
}

// --- Starting ---

void ryx_platform_glfw_started(void)
{
#ifdef _WIN32
    // GLFW loads XInput at glfwInit and frees it at glfwTerminate. Wine's XInput keeps a thread
    // that reads the pads; freed under it, the thread runs on into unmapped code and the process
    // dies after a clean run, at random. Pinned, the DLL stays until the process ends, which
    // costs nothing on Windows, where GLFW would load it again at the next ryx_init anyway.
    static const wchar_t* const xinputs[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll",
                                             L"xinput1_2.dll", L"xinput1_1.dll"};
    for (const wchar_t* name : xinputs) {
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module);
    }
#endif
}

void ryx_platform_window_hints(void)
{
    // Windows and X11 size windows in pixels and leave scaling to the program; macOS and Wayland
    // scale every window themselves and ignore this.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR,
                   ryx_settings[RYX_SCALE_TO_MONITOR] ? GLFW_TRUE : GLFW_FALSE);
#ifdef __APPLE__
    // macOS makes a 3.x core context only when asked for a forward-compatible one; elsewhere
    // the hint would remove nothing the library uses, but it is left at GLFW's default. The one
    // system test of this file: a third platform file for one hint would hide it better than
    // it would explain it.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
#endif
}

GLFWmonitor* ryx_platform_initial_monitor(void)
{
    return ryx_settings[RYX_FULLSCREEN] ? glfwGetPrimaryMonitor() : nullptr;
}

bool ryx_platform_load_gl(void)
{
    // Each swap waits for one retrace: this is what paces the frame loop.
    glfwSwapInterval(1);
    return gladLoadGLLoader(reinterpret_cast<GLADloadproc>(glfwGetProcAddress)) != 0;
}

void ryx_platform_shader_source(GLuint shader, const char* source)
{
    const auto length = static_cast<GLint>(std::strlen(source));
    glShaderSource(shader, 1, &source, &length);
}

// --- Each frame ---

void ryx_platform_end_frame(ryx_t* ryx)
{
    (void)ryx;
    // The swap has already waited for the retrace.
}

// --- Input and window ---

void ryx_platform_scroll_steps(double* xdelta, double* ydelta)
{
    (void)xdelta;
    (void)ydelta;
}

const char* ryx_platform_key_name(int key, int scancode)
{
    return glfwGetKeyName(key, scancode);
}

void ryx_platform_window_resized(ryx_t* ryx)
{
    // The framebuffer callback sets the viewport when the window's framebuffer changes.
    (void)ryx;
}

// --- Cursors ---
// GLFW owns every cursor and frees them all when it ends.

// GLFW gives no reason for a missing cursor; the nearest of our numbers is "out of memory".
static ryx_cursor_t* ryx_checked_cursor(GLFWcursor* cursor)
{
    if (!cursor)
        ryx_error(RYX_ENOMEM);
    return reinterpret_cast<ryx_cursor_t*>(cursor);
}

ryx_cursor_t* ryx_platform_std_cursor(cursor_shape_t shape)
{
    return ryx_checked_cursor(glfwCreateStandardCursor(shape));
}

ryx_cursor_t* ryx_platform_image_cursor(const ryx_texture_t* texture)
{
    // GLFW copies the pixels, so the texture may be deleted right after.
    const GLFWimage image = {static_cast<int>(texture->width), static_cast<int>(texture->height),
                             texture->pixels};
    return ryx_checked_cursor(glfwCreateCursor(&image, 0, 0));
}

void ryx_platform_set_cursor(ryx_t* ryx, ryx_cursor_t* cursor)
{
    glfwSetCursor(ryx_glfw_window(ryx), reinterpret_cast<GLFWcursor*>(cursor));
}

void ryx_platform_set_cursor_mode(ryx_t* ryx, cursor_mode_t mode)
{
    glfwSetInputMode(ryx_glfw_window(ryx), GLFW_CURSOR, mode);
}

// --- High-DPI ---

void ryx_platform_content_scale(ryx_t* ryx, float* x, float* y)
{
    glfwGetWindowContentScale(ryx_glfw_window(ryx), x, y);
}

// --- Window state ---

bool ryx_platform_watch_window(ryx_t* ryx, ryx_window_flag_callback focus,
                               ryx_window_flag_callback iconify, ryx_window_flag_callback maximize)
{
    GLFWwindow* window = ryx_glfw_window(ryx);
    glfwSetWindowFocusCallback(window, focus);
    glfwSetWindowIconifyCallback(window, iconify);
    glfwSetWindowMaximizeCallback(window, maximize);
    return true;
}

bool ryx_platform_window_flag(ryx_t* ryx, ryx_window_flag_t flag)
{
    static constexpr int attributes[RYX_WINDOW_FLAGS] = {GLFW_FOCUSED, GLFW_ICONIFIED,
                                                         GLFW_MAXIMIZED};
    return glfwGetWindowAttrib(ryx_glfw_window(ryx), attributes[flag]) == GLFW_TRUE;
}

// --- Pacing ---

void ryx_platform_swap_interval(int interval)
{
    glfwSwapInterval(interval);
}

// The system's sleep ends late by up to its timer's granularity: sleep until that much before the
// end, then spin. A wider margin wastes a core's time spinning, a narrower one misses the
// deadline. Linux's nanosleep overshoots by its 50 us timer slack and a wake-up; Windows'
// high-resolution waitable timer (Windows 10 1803 on) by about half a millisecond, and a plain
// Sleep by a whole 15.6 ms tick.
#ifdef _WIN32
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
static void ryx_sleep_most_of(double seconds)
{
    constexpr double margin = 0.001;
    if (seconds <= margin)
        return;
    // Without the high-resolution timer (older systems) the whole wait is spun.
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    if (!timer)
        return;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>((seconds - margin) * 1e7); // relative, 100 ns units
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
    CloseHandle(timer);
}
#else
static void ryx_sleep_most_of(double seconds)
{
    constexpr double margin = 0.0002;
    if (seconds > margin)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds - margin));
}
#endif

// Its own steady clock: the pacer's is a unit above this one.
static double ryx_steady_now(void)
{
    using seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ryx_platform_wait(double seconds)
{
    const double end = ryx_steady_now() + seconds;
    ryx_sleep_most_of(seconds);
    while (ryx_steady_now() < end)
        std::this_thread::yield();
}

// --- Clipboard ---

const char* ryx_platform_get_clipboard(ryx_t* ryx)
{
    return glfwGetClipboardString(ryx_glfw_window(ryx));
}

// X11: GLFW hands the whole text to a program that pastes in one ChangeProperty request, and
// the X server ends the program (BadLength) for a request above its largest: 4 194 303 four-byte
// units with BIG-REQUESTS, less the request's 28-byte head. Text that could not be pasted is
// refused before it is taken. Other systems carry any length.
#if !defined(_WIN32) && !defined(__APPLE__)
constexpr size_t RYX_CLIPBOARD_MAX = size_t{4194303} * 4 - 28;
#else
constexpr size_t RYX_CLIPBOARD_MAX = SIZE_MAX;
#endif

void ryx_platform_set_clipboard(ryx_t* ryx, const char* text)
{
    if (RYX_CLIPBOARD_MAX != SIZE_MAX && std::strlen(text) > RYX_CLIPBOARD_MAX) {
        ryx_error(RYX_ETOOBIG);
        return;
    }
    glfwSetClipboardString(ryx_glfw_window(ryx), text);
}

// --- Gamepads ---

static_assert(RYX_GAMEPAD_COUNT == GLFW_JOYSTICK_LAST + 1);
static_assert(RYX_GAMEPAD_A == GLFW_GAMEPAD_BUTTON_A && RYX_GAMEPAD_B == GLFW_GAMEPAD_BUTTON_B &&
              RYX_GAMEPAD_X == GLFW_GAMEPAD_BUTTON_X && RYX_GAMEPAD_Y == GLFW_GAMEPAD_BUTTON_Y);
static_assert(RYX_GAMEPAD_LEFT_BUMPER == GLFW_GAMEPAD_BUTTON_LEFT_BUMPER &&
              RYX_GAMEPAD_RIGHT_BUMPER == GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER &&
              RYX_GAMEPAD_BACK == GLFW_GAMEPAD_BUTTON_BACK &&
              RYX_GAMEPAD_START == GLFW_GAMEPAD_BUTTON_START &&
              RYX_GAMEPAD_GUIDE == GLFW_GAMEPAD_BUTTON_GUIDE &&
              RYX_GAMEPAD_LEFT_THUMB == GLFW_GAMEPAD_BUTTON_LEFT_THUMB &&
              RYX_GAMEPAD_RIGHT_THUMB == GLFW_GAMEPAD_BUTTON_RIGHT_THUMB);
static_assert(RYX_GAMEPAD_DPAD_UP == GLFW_GAMEPAD_BUTTON_DPAD_UP &&
              RYX_GAMEPAD_DPAD_RIGHT == GLFW_GAMEPAD_BUTTON_DPAD_RIGHT &&
              RYX_GAMEPAD_DPAD_DOWN == GLFW_GAMEPAD_BUTTON_DPAD_DOWN &&
              RYX_GAMEPAD_DPAD_LEFT == GLFW_GAMEPAD_BUTTON_DPAD_LEFT &&
              RYX_GAMEPAD_BUTTON_LAST == GLFW_GAMEPAD_BUTTON_LAST);
static_assert(RYX_GAMEPAD_LEFT_X == GLFW_GAMEPAD_AXIS_LEFT_X &&
              RYX_GAMEPAD_LEFT_Y == GLFW_GAMEPAD_AXIS_LEFT_Y &&
              RYX_GAMEPAD_RIGHT_X == GLFW_GAMEPAD_AXIS_RIGHT_X &&
              RYX_GAMEPAD_RIGHT_Y == GLFW_GAMEPAD_AXIS_RIGHT_Y &&
              RYX_GAMEPAD_LEFT_TRIGGER == GLFW_GAMEPAD_AXIS_LEFT_TRIGGER &&
              RYX_GAMEPAD_RIGHT_TRIGGER == GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER &&
              RYX_GAMEPAD_AXIS_LAST == GLFW_GAMEPAD_AXIS_LAST);

bool ryx_platform_read_gamepad(int pad, ryx_gamepad_state_t* state)
{
    GLFWgamepadstate reading;
    if (!glfwGetGamepadState(pad, &reading))
        return false;
    static_assert(sizeof(state->buttons) == sizeof(reading.buttons));
    static_assert(sizeof(state->axes) == sizeof(reading.axes));
    std::memcpy(state->buttons, reading.buttons, sizeof(state->buttons));
    std::memcpy(state->axes, reading.axes, sizeof(state->axes));
    return true;
}

const char* ryx_platform_gamepad_name(int pad)
{
    return glfwGetGamepadName(pad);
}

bool ryx_platform_add_gamepad_mappings(const char* text)
{
    // GLFW adds mappings one at a time, each after a search through those it has: the time grows
    // with the square of the count. 1 MiB holds every pad ever made (the community's database is
    // under half of it); more is refused before any is added.
    // A mapping line of 1024 bytes or more GLFW skips without a word: found here, and an error,
    // though the good lines are added as for any other bad line.
    constexpr size_t most = size_t{1} << 20;
    constexpr size_t longest = 1023;
    bool too_long = false;
    size_t line_start = 0;
    size_t i = 0;
    for (; text[i] && i <= most; i++)
        if (text[i] == '\n' || text[i] == '\r')
            line_start = i + 1;
        else if (i - line_start >= longest &&
                 std::isxdigit(static_cast<unsigned char>(text[line_start])))
            too_long = true;
    if (i > most)
        return false;
    // GLFW skips a line it cannot parse, reports it to the error callback only, and still
    // returns true: its last error, cleared first, is what tells.
    glfwGetError(nullptr);
    const bool added = glfwUpdateGamepadMappings(text) == GLFW_TRUE;
    return added && glfwGetError(nullptr) == GLFW_NO_ERROR && !too_long;
}

bool ryx_platform_defer_fullscreen(ryx_t* ryx, bool fullscreen)
{
    (void)ryx;
    (void)fullscreen;
    return false;
}

bool ryx_platform_offer_download(ryx_t* ryx, const char* path, const char* name)
{
    (void)ryx;
    (void)path;
    (void)name;
    return true;
}
