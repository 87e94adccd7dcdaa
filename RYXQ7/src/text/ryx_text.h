// text/ryx_text.h - what the text units share: UTF-8 decoding and the fonts' fixed limits.
#ifndef RYX_TEXT_H
#define RYX_TEXT_H

#include <cstddef>
#include <cstdint>

// What an invalid UTF-8 sequence stands for.
constexpr uint32_t ryx_replacement_char = 0xFFFD;
// The largest font file read: the biggest CJK collections Debian ships are a third of it.
constexpr size_t ryx_font_file_limit = size_t{64} << 20;
// Rendered glyphs a font keeps, counted with their records; the least recently drawn go first.
constexpr size_t ryx_glyph_cache_budget = size_t{1} << 20;
// The largest em a scalable font is set to: one glyph then stays near the cache's size.
constexpr uint32_t ryx_font_max_pixels = 1024;

// C linkage, as for every symbol the library defines.
extern "C" {

// The code point at *text, which must not be the terminating NUL; *text moves past it. Each
// maximal invalid part (a stray or truncated byte run, an overlong form, a surrogate, a value above
// U+10FFFF) gives one U+FFFD. A NUL is never a continuation byte, so nothing past it is read.
uint32_t ryx_utf8_next(const char** text);

struct ryx_font;
// Bytes the font's glyph cache holds now, its records included: what the budget bounds.
size_t ryx_font_cached_bytes(const struct ryx_font* font);

} // extern "C"

#endif // RYX_TEXT_H
