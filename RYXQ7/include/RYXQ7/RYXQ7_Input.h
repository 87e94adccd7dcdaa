/*
 * RYXQ7_Input.h - the input vocabulary of RYXQ7: key codes, key actions, modifier bits, mouse
 * buttons, cursor shapes, cursor modes, and the gamepad's buttons and axes.
 *
 * Every value equals GLFW's constant of the same name, so the library hands them to GLFW and back
 * unchanged; the library checks each one against GLFW at compile time. Codes that have no
 * enumerator here (GLFW's two non-US keys) still pass through every hook and query unchanged.
 *
 * This header is C (C11) and C++ alike and depends on nothing but <stdint.h>.
 */
#ifndef RYXQ7_INPUT_H
#define RYXQ7_INPUT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Key codes, as reported in ryx_key_data_t.key and asked of ryx_is_key_down.
 * RYX_KEY_UNKNOWN is the code of a key GLFW cannot identify. It is named so that -1 lies within
 * the enumeration's range: without a negative enumerator a C++ keys_t cannot hold -1 (reading it
 * is undefined behaviour) and a C one reads it as 4294967295.
 */
typedef enum keys {
    RYX_KEY_UNKNOWN = -1,
    RYX_KEY_SPACE = 32,
    RYX_KEY_APOSTROPHE = 39,
    RYX_KEY_COMMA = 44,
    RYX_KEY_MINUS = 45,
    RYX_KEY_PERIOD = 46,
    RYX_KEY_SLASH = 47,
    RYX_KEY_0 = 48,
    RYX_KEY_1 = 49,
    RYX_KEY_2 = 50,
    RYX_KEY_3 = 51,
    RYX_KEY_4 = 52,
    RYX_KEY_5 = 53,
    RYX_KEY_6 = 54,
    RYX_KEY_7 = 55,
    RYX_KEY_8 = 56,
    RYX_KEY_9 = 57,
    RYX_KEY_SEMICOLON = 59,
    RYX_KEY_EQUAL = 61,
    RYX_KEY_A = 65,
    RYX_KEY_B = 66,
    RYX_KEY_C = 67,
    RYX_KEY_D = 68,
    RYX_KEY_E = 69,
    RYX_KEY_F = 70,
    RYX_KEY_G = 71,
    RYX_KEY_H = 72,
    RYX_KEY_I = 73,
    RYX_KEY_J = 74,
    RYX_KEY_K = 75,
    RYX_KEY_L = 76,
    RYX_KEY_M = 77,
    RYX_KEY_N = 78,
    RYX_KEY_O = 79,
    RYX_KEY_P = 80,
    RYX_KEY_Q = 81,
    RYX_KEY_R = 82,
    RYX_KEY_S = 83,
    RYX_KEY_T = 84,
    RYX_KEY_U = 85,
    RYX_KEY_V = 86,
    RYX_KEY_W = 87,
    RYX_KEY_X = 88,
    RYX_KEY_Y = 89,
    RYX_KEY_Z = 90,
    RYX_KEY_LEFT_BRACKET = 91,
    RYX_KEY_BACKSLASH = 92,
    RYX_KEY_RIGHT_BRACKET = 93,
    RYX_KEY_GRAVE_ACCENT = 96,
    RYX_KEY_ESCAPE = 256,
    RYX_KEY_ENTER = 257,
    RYX_KEY_TAB = 258,
    RYX_KEY_BACKSPACE = 259,
    RYX_KEY_INSERT = 260,
    RYX_KEY_DELETE = 261,
    RYX_KEY_RIGHT = 262,
    RYX_KEY_LEFT = 263,
    RYX_KEY_DOWN = 264,
    RYX_KEY_UP = 265,
    RYX_KEY_PAGE_UP = 266,
    RYX_KEY_PAGE_DOWN = 267,
    RYX_KEY_HOME = 268,
    RYX_KEY_END = 269,
    RYX_KEY_CAPS_LOCK = 280,
    RYX_KEY_SCROLL_LOCK = 281,
    RYX_KEY_NUM_LOCK = 282,
    RYX_KEY_PRINT_SCREEN = 283,
    RYX_KEY_PAUSE = 284,
    RYX_KEY_F1 = 290,
    RYX_KEY_F2 = 291,
    RYX_KEY_F3 = 292,
    RYX_KEY_F4 = 293,
    RYX_KEY_F5 = 294,
    RYX_KEY_F6 = 295,
    RYX_KEY_F7 = 296,
    RYX_KEY_F8 = 297,
    RYX_KEY_F9 = 298,
    RYX_KEY_F10 = 299,
    RYX_KEY_F11 = 300,
    RYX_KEY_F12 = 301,
    RYX_KEY_F13 = 302,
    RYX_KEY_F14 = 303,
    RYX_KEY_F15 = 304,
    RYX_KEY_F16 = 305,
    RYX_KEY_F17 = 306,
    RYX_KEY_F18 = 307,
    RYX_KEY_F19 = 308,
    RYX_KEY_F20 = 309,
    RYX_KEY_F21 = 310,
    RYX_KEY_F22 = 311,
    RYX_KEY_F23 = 312,
    RYX_KEY_F24 = 313,
    RYX_KEY_F25 = 314,
    RYX_KEY_KP_0 = 320,
    RYX_KEY_KP_1 = 321,
    RYX_KEY_KP_2 = 322,
    RYX_KEY_KP_3 = 323,
    RYX_KEY_KP_4 = 324,
    RYX_KEY_KP_5 = 325,
    RYX_KEY_KP_6 = 326,
    RYX_KEY_KP_7 = 327,
    RYX_KEY_KP_8 = 328,
    RYX_KEY_KP_9 = 329,
    RYX_KEY_KP_DECIMAL = 330,
    RYX_KEY_KP_DIVIDE = 331,
    RYX_KEY_KP_MULTIPLY = 332,
    RYX_KEY_KP_SUBTRACT = 333,
    RYX_KEY_KP_ADD = 334,
    RYX_KEY_KP_ENTER = 335,
    RYX_KEY_KP_EQUAL = 336,
    RYX_KEY_LEFT_SHIFT = 340,
    RYX_KEY_LEFT_CONTROL = 341,
    RYX_KEY_LEFT_ALT = 342,
    RYX_KEY_LEFT_SUPER = 343,
    RYX_KEY_RIGHT_SHIFT = 344,
    RYX_KEY_RIGHT_CONTROL = 345,
    RYX_KEY_RIGHT_ALT = 346,
    RYX_KEY_RIGHT_SUPER = 347,
    RYX_KEY_MENU = 348,
} keys_t;

/* What happened to a key or a mouse button. Buttons never repeat. */
typedef enum action {
    RYX_RELEASE = 0, /* released */
    RYX_PRESS = 1,   /* pressed */
    RYX_REPEAT = 2,  /* held long enough for the system's key repeat */
} action_t;

/*
 * Modifier bits. A modifier_key_t holds a bit set: 0, one of these or an OR of several
 * (Shift with Control is 3). Caps Lock and Num Lock are reported only if the caller enables
 * GLFW_LOCK_KEY_MODS on the window itself.
 */
typedef enum modifier_key {
    RYX_SHIFT = 0x0001,
    RYX_CONTROL = 0x0002,
    RYX_ALT = 0x0004,
    RYX_SUPERKEY = 0x0008,
    RYX_CAPSLOCK = 0x0010,
    RYX_NUMLOCK = 0x0020,
} modifier_key_t;

/*
 * Mouse buttons. GLFW numbers the further buttons 3 to 7 (its GLFW_MOUSE_BUTTON_4 to _8); they are
 * named here too so that every button GLFW reports lies within the enumeration's range, which a
 * C++ caller reading the hook's argument relies on.
 */
typedef enum mouse_button {
    RYX_MOUSE_BUTTON_LEFT = 0,
    RYX_MOUSE_BUTTON_RIGHT = 1,
    RYX_MOUSE_BUTTON_MIDDLE = 2,
    RYX_MOUSE_BUTTON_4 = 3,
    RYX_MOUSE_BUTTON_5 = 4,
    RYX_MOUSE_BUTTON_6 = 5,
    RYX_MOUSE_BUTTON_7 = 6,
    RYX_MOUSE_BUTTON_8 = 7,
} mouse_button_t;

/* The standard cursor shapes of ryx_create_std_cursor. */
typedef enum cursor_shape {
    RYX_ARROW_CURSOR = 0x00036001,
    RYX_IBEAM_CURSOR = 0x00036002,
    RYX_CROSSHAIR_CURSOR = 0x00036003,
    RYX_HAND_CURSOR = 0x00036004,
    RYX_HRESIZE_CURSOR = 0x00036005,
    RYX_VRESIZE_CURSOR = 0x00036006,
} cursor_shape_t;

/* Cursor modes of ryx_set_cursor_mode. */
typedef enum cursor_mode {
    RYX_CURSOR_NORMAL = 0x00034001,   /* visible, moves freely */
    RYX_CURSOR_HIDDEN = 0x00034002,   /* invisible over the window's content area */
    RYX_CURSOR_DISABLED = 0x00034003, /* hidden and held by the window; positions unbounded */
} cursor_mode_t;

/* How many gamepads the library reads: pads 0 to 15. */
#define RYX_GAMEPAD_COUNT 16

/* A gamepad's buttons, in the standard layout every mapping gives (an Xbox-style pad: A at the
 * bottom of the four face buttons, Y at the top). */
typedef enum ryx_gamepad_button {
    RYX_GAMEPAD_A = 0,
    RYX_GAMEPAD_B = 1,
    RYX_GAMEPAD_X = 2,
    RYX_GAMEPAD_Y = 3,
    RYX_GAMEPAD_LEFT_BUMPER = 4,
    RYX_GAMEPAD_RIGHT_BUMPER = 5,
    RYX_GAMEPAD_BACK = 6,
    RYX_GAMEPAD_START = 7,
    RYX_GAMEPAD_GUIDE = 8,
    RYX_GAMEPAD_LEFT_THUMB = 9, /* the left stick pressed in */
    RYX_GAMEPAD_RIGHT_THUMB = 10,
    RYX_GAMEPAD_DPAD_UP = 11,
    RYX_GAMEPAD_DPAD_RIGHT = 12,
    RYX_GAMEPAD_DPAD_DOWN = 13,
    RYX_GAMEPAD_DPAD_LEFT = 14,
    RYX_GAMEPAD_BUTTON_LAST = 14,
} ryx_gamepad_button_t;

/* A gamepad's axes: sticks -1 to 1 (right and down positive), triggers -1 released to 1. */
typedef enum ryx_gamepad_axis {
    RYX_GAMEPAD_LEFT_X = 0,
    RYX_GAMEPAD_LEFT_Y = 1,
    RYX_GAMEPAD_RIGHT_X = 2,
    RYX_GAMEPAD_RIGHT_Y = 3,
    RYX_GAMEPAD_LEFT_TRIGGER = 4,
    RYX_GAMEPAD_RIGHT_TRIGGER = 5,
    RYX_GAMEPAD_AXIS_LAST = 5,
} ryx_gamepad_axis_t;

#ifdef __cplusplus
}
#endif

#endif /* RYXQ7_INPUT_H */
