// ryx_utf8.cpp - UTF-8 decoding for text: one code point at a time, U+FFFD for what is invalid.
#include "text/ryx_text.h"

uint32_t ryx_utf8_next(const char** text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(*text);
    const uint32_t lead = s[0];
    if (lead < 0x80) {
        *text += 1;
        return lead;
    }
    // The lead byte fixes the count and the first continuation byte's range; that range is what
    // rules out overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    uint32_t need = 0, code = 0, low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        *text += 1; // a continuation byte alone, C0, C1 or F5 to FF
        return ryx_replacement_char;
    }
    for (uint32_t i = 1; i <= need; i++) {
        // A NUL fails this test: the string's end is never passed.
        if (s[i] < low || s[i] > high) {
            *text += i;
            return ryx_replacement_char;
        }
        code = (code << 6) | (s[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    *text += need + 1;
    return code;
}
