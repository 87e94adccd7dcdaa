// ryx_keys.cpp - keyboard: polled key state and key names. The queries read GLFW's state, except
// during a replay (ryx_replay.cpp), which keeps its own. Key events reach the hooks through
// ryx_input.cpp.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "platform/ryx_platform.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// Holds the library's key, action and modifier constants to GLFW's at compile time, then answers
// whether a key is down and what a key is called. The checks let a key value go to GLFW as it is,
// with no translation table between the two. A key query asks the replay first and turns to the
// live window only when the replay gives no answer. Name lookups go straight to the platform layer
// and touch neither the window nor the replay.
static_assert(RYX_KEY_UNKNOWN == GLFW_KEY_UNKNOWN);
// A mismatch in any of these groups stops the build; without them, a wrong value would compile and
// quietly ask GLFW about another key.
static_assert(RYX_KEY_SPACE == GLFW_KEY_SPACE && RYX_KEY_APOSTROPHE == GLFW_KEY_APOSTROPHE &&
              RYX_KEY_COMMA == GLFW_KEY_COMMA && RYX_KEY_MINUS == GLFW_KEY_MINUS &&
              RYX_KEY_PERIOD == GLFW_KEY_PERIOD && RYX_KEY_SLASH == GLFW_KEY_SLASH);
static_assert(RYX_KEY_0 == GLFW_KEY_0 && RYX_KEY_1 == GLFW_KEY_1 && RYX_KEY_2 == GLFW_KEY_2 &&
              RYX_KEY_3 == GLFW_KEY_3 && RYX_KEY_4 == GLFW_KEY_4 && RYX_KEY_5 == GLFW_KEY_5 &&
              RYX_KEY_6 == GLFW_KEY_6 && RYX_KEY_7 == GLFW_KEY_7 && RYX_KEY_8 == GLFW_KEY_8 &&
              RYX_KEY_9 == GLFW_KEY_9);
static_assert(RYX_KEY_SEMICOLON == GLFW_KEY_SEMICOLON && RYX_KEY_EQUAL == GLFW_KEY_EQUAL);
// GLFW numbers its printable keys by their ASCII capitals, so A is 65 and Z is 90. The values
// stand for places on a US layout, not for the character another layout types there.
static_assert(RYX_KEY_A == GLFW_KEY_A && RYX_KEY_B == GLFW_KEY_B && RYX_KEY_C == GLFW_KEY_C &&
              RYX_KEY_D == GLFW_KEY_D && RYX_KEY_E == GLFW_KEY_E && RYX_KEY_F == GLFW_KEY_F &&
              RYX_KEY_G == GLFW_KEY_G && RYX_KEY_H == GLFW_KEY_H && RYX_KEY_I == GLFW_KEY_I &&
              RYX_KEY_J == GLFW_KEY_J && RYX_KEY_K == GLFW_KEY_K && RYX_KEY_L == GLFW_KEY_L &&
              RYX_KEY_M == GLFW_KEY_M && RYX_KEY_N == GLFW_KEY_N && RYX_KEY_O == GLFW_KEY_O &&
              RYX_KEY_P == GLFW_KEY_P && RYX_KEY_Q == GLFW_KEY_Q && RYX_KEY_R == GLFW_KEY_R &&
              RYX_KEY_S == GLFW_KEY_S && RYX_KEY_T == GLFW_KEY_T && RYX_KEY_U == GLFW_KEY_U &&
              RYX_KEY_V == GLFW_KEY_V && RYX_KEY_W == GLFW_KEY_W && RYX_KEY_X == GLFW_KEY_X &&
              RYX_KEY_Y == GLFW_KEY_Y && RYX_KEY_Z == GLFW_KEY_Z);
static_assert(RYX_KEY_LEFT_BRACKET == GLFW_KEY_LEFT_BRACKET &&
              RYX_KEY_BACKSLASH == GLFW_KEY_BACKSLASH &&
              RYX_KEY_RIGHT_BRACKET == GLFW_KEY_RIGHT_BRACKET &&
              RYX_KEY_GRAVE_ACCENT == GLFW_KEY_GRAVE_ACCENT);
static_assert(RYX_KEY_ESCAPE == GLFW_KEY_ESCAPE && RYX_KEY_ENTER == GLFW_KEY_ENTER &&
              RYX_KEY_TAB == GLFW_KEY_TAB && RYX_KEY_BACKSPACE == GLFW_KEY_BACKSPACE &&
              RYX_KEY_INSERT == GLFW_KEY_INSERT && RYX_KEY_DELETE == GLFW_KEY_DELETE &&
              RYX_KEY_RIGHT == GLFW_KEY_RIGHT && RYX_KEY_LEFT == GLFW_KEY_LEFT &&
              RYX_KEY_DOWN == GLFW_KEY_DOWN && RYX_KEY_UP == GLFW_KEY_UP &&
              RYX_KEY_PAGE_UP == GLFW_KEY_PAGE_UP && RYX_KEY_PAGE_DOWN == GLFW_KEY_PAGE_DOWN &&
              RYX_KEY_HOME == GLFW_KEY_HOME && RYX_KEY_END == GLFW_KEY_END);
static_assert(RYX_KEY_CAPS_LOCK == GLFW_KEY_CAPS_LOCK &&
              RYX_KEY_SCROLL_LOCK == GLFW_KEY_SCROLL_LOCK &&
              RYX_KEY_NUM_LOCK == GLFW_KEY_NUM_LOCK &&
              RYX_KEY_PRINT_SCREEN == GLFW_KEY_PRINT_SCREEN && RYX_KEY_PAUSE == GLFW_KEY_PAUSE);
static_assert(RYX_KEY_F1 == GLFW_KEY_F1 && RYX_KEY_F2 == GLFW_KEY_F2 && RYX_KEY_F3 == GLFW_KEY_F3 &&
              RYX_KEY_F4 == GLFW_KEY_F4 && RYX_KEY_F5 == GLFW_KEY_F5 && RYX_KEY_F6 == GLFW_KEY_F6 &&
              RYX_KEY_F7 == GLFW_KEY_F7 && RYX_KEY_F8 == GLFW_KEY_F8 && RYX_KEY_F9 == GLFW_KEY_F9 &&
              RYX_KEY_F10 == GLFW_KEY_F10 && RYX_KEY_F11 == GLFW_KEY_F11 &&
              RYX_KEY_F12 == GLFW_KEY_F12 && RYX_KEY_F13 == GLFW_KEY_F13 &&
              RYX_KEY_F14 == GLFW_KEY_F14 && RYX_KEY_F15 == GLFW_KEY_F15 &&
              RYX_KEY_F16 == GLFW_KEY_F16 && RYX_KEY_F17 == GLFW_KEY_F17 &&
              RYX_KEY_F18 == GLFW_KEY_F18 && RYX_KEY_F19 == GLFW_KEY_F19 &&
              RYX_KEY_F20 == GLFW_KEY_F20 && RYX_KEY_F21 == GLFW_KEY_F21 &&
              RYX_KEY_F22 == GLFW_KEY_F22 && RYX_KEY_F23 == GLFW_KEY_F23 &&
              RYX_KEY_F24 == GLFW_KEY_F24 && RYX_KEY_F25 == GLFW_KEY_F25);
// Keypad keys have values of their own: the keypad's 1 and the 1 of the top row are different
// keys, and a query for one says nothing of the other.
static_assert(RYX_KEY_KP_0 == GLFW_KEY_KP_0 && RYX_KEY_KP_1 == GLFW_KEY_KP_1 &&
              RYX_KEY_KP_2 == GLFW_KEY_KP_2 && RYX_KEY_KP_3 == GLFW_KEY_KP_3 &&
              RYX_KEY_KP_4 == GLFW_KEY_KP_4 && RYX_KEY_KP_5 == GLFW_KEY_KP_5 &&
              RYX_KEY_KP_6 == GLFW_KEY_KP_6 && RYX_KEY_KP_7 == GLFW_KEY_KP_7 &&
              RYX_KEY_KP_8 == GLFW_KEY_KP_8 && RYX_KEY_KP_9 == GLFW_KEY_KP_9 &&
              RYX_KEY_KP_DECIMAL == GLFW_KEY_KP_DECIMAL &&
              RYX_KEY_KP_DIVIDE == GLFW_KEY_KP_DIVIDE &&
              RYX_KEY_KP_MULTIPLY == GLFW_KEY_KP_MULTIPLY &&
              RYX_KEY_KP_SUBTRACT == GLFW_KEY_KP_SUBTRACT && RYX_KEY_KP_ADD == GLFW_KEY_KP_ADD &&
              RYX_KEY_KP_ENTER == GLFW_KEY_KP_ENTER && RYX_KEY_KP_EQUAL == GLFW_KEY_KP_EQUAL);
// Left and right are separate keys here, while the modifier bits checked further down make no such
// difference.
static_assert(RYX_KEY_LEFT_SHIFT == GLFW_KEY_LEFT_SHIFT &&
              RYX_KEY_LEFT_CONTROL == GLFW_KEY_LEFT_CONTROL &&
              RYX_KEY_LEFT_ALT == GLFW_KEY_LEFT_ALT && RYX_KEY_LEFT_SUPER == GLFW_KEY_LEFT_SUPER &&
              RYX_KEY_RIGHT_SHIFT == GLFW_KEY_RIGHT_SHIFT &&
              RYX_KEY_RIGHT_CONTROL == GLFW_KEY_RIGHT_CONTROL &&
              RYX_KEY_RIGHT_ALT == GLFW_KEY_RIGHT_ALT &&
              RYX_KEY_RIGHT_SUPER == GLFW_KEY_RIGHT_SUPER && RYX_KEY_MENU == GLFW_KEY_MENU);
// Actions are compared too, since a query below tests against GLFW_PRESS and events tell a repeat
// from a first press.
static_assert(RYX_RELEASE == GLFW_RELEASE && RYX_PRESS == GLFW_PRESS && RYX_REPEAT == GLFW_REPEAT);
// Emscripten's GLFW header predates 3.3's lock modifiers, and its port never reports them; the
// values are GLFW 3.3's, so the check below still holds every 3.3 header to them.
#ifndef GLFW_MOD_CAPS_LOCK
#define GLFW_MOD_CAPS_LOCK 0x0010
// Shares the caps lock test because GLFW 3.3 brought in both names together.
#define GLFW_MOD_NUM_LOCK 0x0020
#endif
// Modifiers are single bits joined in one mask, so shift with control is 0x0001 | 0x0002 = 0x0003.
// Each bit has to match by itself for a mask to keep its meaning.
static_assert(RYX_SHIFT == GLFW_MOD_SHIFT && RYX_CONTROL == GLFW_MOD_CONTROL &&
              RYX_ALT == GLFW_MOD_ALT && RYX_SUPERKEY == GLFW_MOD_SUPER &&
              RYX_CAPSLOCK == GLFW_MOD_CAPS_LOCK && RYX_NUMLOCK == GLFW_MOD_NUM_LOCK);

// A held key stays down for as long as it is held: glfwGetKey gives only press or release, never
// repeat.
bool ryx_is_key_down(ryx_t* ryx, keys_t key)
{
    // The replay's return value says whether it answered, and down carries the answer. The two
    // stay apart so that a key replayed as up returns false here instead of falling through to the
    // real keyboard.
    bool down = false;
    if (ryx_replayed_key(ryx, key, &down))
        return down;
    // GLFW returns the last state its event processing saw, so the answer changes only when events
    // are handled, not between two calls in a row.
    return glfwGetKey(ryx_glfw_window(ryx), key) == GLFW_PRESS;
}

// Takes no ryx_t, so the answer cannot depend on a window or on a running replay.
const char* ryx_get_key_name(keys_t key, int32_t os_key)
{
    // Both codes are handed on unchecked, RYX_KEY_UNKNOWN included, so the platform's function
    // decides which of them to use and what a key without a name gives.
    return ryx_platform_key_name(key, os_key);
}
