// ryx_fonts.cpp - fonts read by FreeType and the built-in one behind one record: loading, the
// glyph cache, layout of UTF-8 lines, and text blended into images.
#include "RYXQ7/RYXQ7.h"
#include "draw/ryx_draw.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"
#include "text/ryx_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace
{

// One rendered glyph: its coverage, one byte a pixel (0 to 255) every step bytes, rows pitch
// bytes apart. The built-in font's glyphs point into its atlas's alpha instead of owning bytes.
struct ryx_glyph_t {
    ryx_glyph_t* newer = nullptr; // the cache's order of use
    ryx_glyph_t* older = nullptr;
    ryx_glyph_t* chain = nullptr; // the next glyph of the same bucket
    uint32_t code = 0;
    uint32_t index = 0;                 // in the face of source
    const ryx_font_t* source = nullptr; // the font whose face drew it: kerning stays within one
    int32_t left = 0;                   // ink's first column, right of the pen
    int32_t top = 0;                    // ink's first row, above the baseline
    int32_t width = 0;
    int32_t height = 0;
    int64_t advance = 0; // 26.6 pixels
    const uint8_t* ink = nullptr;
    size_t pitch = 0;
    uint32_t step = 1;
    size_t cost = 0;
};

constexpr size_t ryx_bucket_count = 512;

} // namespace

struct ryx_font {
    bool builtin = false;
    bool kerning = false;
    bool starved = false; // an allocation of FreeType's failed: its error may not say so
    ryx_font_mode_t mode = RYX_FONT_SMOOTH;
    FT_MemoryRec_ memory{};
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    uint8_t* data = nullptr; // the file's bytes, which the face reads for as long as it lives
    ryx_font_metrics_t metrics{};
    ryx_font* fallback = nullptr;
    ryx_glyph_t* buckets[ryx_bucket_count] = {};
    ryx_glyph_t* newest = nullptr;
    ryx_glyph_t* oldest = nullptr;
    size_t cached = 0; // bytes held by the cache, records included
};

namespace
{

// --- The built-in font: its atlas's cells seen as glyphs ---

constexpr uint32_t ryx_builtin_first = 32;
constexpr uint32_t ryx_builtin_last = 126;
constexpr int32_t ryx_builtin_ascent = 16;

ryx_font_t ryx_builtin = [] {
    ryx_font_t font;
    font.builtin = true;
    font.metrics = {ryx_builtin_ascent, 4, 20};
    return font;
}();

// Cells 0 to 94 hold codes 32 to 126; the last one stands for every other code point: an empty
// cell the pen still crosses, as ryx_draw_string leaves it.
const ryx_glyph_t* ryx_builtin_glyph(uint32_t code)
{
    static const auto cells = [] {
        static ryx_glyph_t table[ryx_builtin_last - ryx_builtin_first + 2];
        const ryx_font_atlas_t* atlas = ryx_get_font();
        for (uint32_t i = 0; i < std::size(table); i++) {
            ryx_glyph_t& g = table[i];
            g.code = ryx_builtin_first + i;
            g.index = g.code;
            g.source = &ryx_builtin;
            g.top = ryx_builtin_ascent;
            g.advance = 10 * 64;
            if (i + 1 == std::size(table))
                continue;
            g.width = 10;
            g.height = 20;
            g.ink = atlas->pixels + ryx_get_texoffset(static_cast<char>(g.code)) * 4 + 3;
            g.pitch = static_cast<size_t>(atlas->width) * 4;
            g.step = 4;
        }
        return table;
    }();
    if (code < ryx_builtin_first || code > ryx_builtin_last)
        return &cells[ryx_builtin_last - ryx_builtin_first + 1];
    return &cells[code - ryx_builtin_first];
}

// --- The glyph cache ---

size_t ryx_bucket(uint32_t code)
{
    return (code * 2654435761u >> 16) % ryx_bucket_count;
}

void ryx_unlink_use(ryx_font_t* font, ryx_glyph_t* g)
{
    (g->newer ? g->newer->older : font->newest) = g->older;
    (g->older ? g->older->newer : font->oldest) = g->newer;
    g->newer = g->older = nullptr;
}

void ryx_mark_newest(ryx_font_t* font, ryx_glyph_t* g)
{
    g->older = font->newest;
    (font->newest ? font->newest->newer : font->oldest) = g;
    font->newest = g;
}

void ryx_evict(ryx_font_t* font, ryx_glyph_t* g)
{
    ryx_glyph_t** link = &font->buckets[ryx_bucket(g->code)];
    while (*link != g)
        link = &(*link)->chain;
    *link = g->chain;
    ryx_unlink_use(font, g);
    font->cached -= g->cost;
    std::free(g);
}

void ryx_empty_cache(ryx_font_t* font)
{
    while (font->oldest)
        ryx_evict(font, font->oldest);
}

// Coverage of FreeType's rendered bitmap into out (width x height bytes); crisp fonts keep only
// 0 and 255. False when the bitmap's format could not be converted (no memory).
bool ryx_copy_coverage(const ryx_font_t* font, const FT_Bitmap& bitmap, uint8_t* out)
{
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const FT_Bitmap* src = &bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        if (FT_Bitmap_Convert(font->library, &bitmap, &converted, 1) != 0) {
            FT_Bitmap_Done(font->library, &converted);
            return false;
        }
        src = &converted;
    }
    const size_t width = src->width, rows = src->rows;
    const auto pitch = static_cast<ptrdiff_t>(src->pitch);
    // A negative pitch means rows stored bottom to top: the top row is the last in memory.
    const uint8_t* top =
        pitch < 0 ? src->buffer + static_cast<ptrdiff_t>(rows - 1) * -pitch : src->buffer;
    const uint32_t levels = src->pixel_mode == FT_PIXEL_MODE_MONO ? 2 : src->num_grays;
    for (size_t y = 0; y < rows; y++) {
        const uint8_t* row = top + static_cast<ptrdiff_t>(y) * pitch;
        for (size_t x = 0; x < width; x++) {
            uint32_t v =
                src->pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
            v = levels > 1 ? std::min<uint32_t>(v, levels - 1) * 255 / (levels - 1) : 0;
            if (font->mode == RYX_FONT_CRISP)
                v = v >= 128 ? 255 : 0;
            out[y * width + x] = static_cast<uint8_t>(v);
        }
    }
    FT_Bitmap_Done(font->library, &converted);
    return true;
}

// Renders glyph index of source's face for code, as a record the cache of font will own.
ryx_glyph_t* ryx_render_glyph(const ryx_font_t* source, uint32_t code, FT_UInt index)
{
    const FT_Int32 flags =
        FT_LOAD_RENDER | (source->mode == RYX_FONT_CRISP ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT);
    if (FT_Load_Glyph(source->face, index, flags) != 0)
        return nullptr;
    const FT_GlyphSlot slot = source->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        return nullptr;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A hostile font can state any size: past what one glyph may hold, the glyph is left out.
    const size_t pixels = static_cast<size_t>(bitmap.width) * bitmap.rows;
    if (bitmap.width > 32767 || bitmap.rows > 32767 || pixels > ryx_glyph_cache_budget * 4)
        return nullptr;
    const size_t cost = sizeof(ryx_glyph_t) + pixels;
    void* block = std::malloc(cost);
    if (!block)
        return nullptr;
    auto* g = new (block) ryx_glyph_t;
    auto* ink = static_cast<uint8_t*>(block) + sizeof(ryx_glyph_t);
    if (pixels > 0 && !ryx_copy_coverage(source, bitmap, ink)) {
        std::free(block);
        return nullptr;
    }
    g->code = code;
    g->index = index;
    g->source = source;
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->width = static_cast<int32_t>(bitmap.width);
    g->height = static_cast<int32_t>(bitmap.rows);
    g->advance = slot->advance.x;
    g->ink = ink;
    g->pitch = bitmap.width;
    g->cost = cost;
    return g;
}

// The glyph font draws for code: from its cache, else from the first font of its fallback chain
// that has it, else font's own missing-glyph shape. NULL when it could not be rendered.
const ryx_glyph_t* ryx_find_glyph(ryx_font_t* font, uint32_t code)
{
    if (font->builtin)
        return ryx_builtin_glyph(code);
    ryx_glyph_t** bucket = &font->buckets[ryx_bucket(code)];
    for (ryx_glyph_t* g = *bucket; g; g = g->chain) {
        if (g->code == code) {
            if (font->newest != g) {
                ryx_unlink_use(font, g);
                ryx_mark_newest(font, g);
            }
            return g;
        }
    }
    const ryx_font_t* source = font;
    FT_UInt index = 0;
    for (const ryx_font_t* f = font; f && index == 0; f = f->fallback) {
        if (f->builtin) {
            if (code >= ryx_builtin_first && code <= ryx_builtin_last)
                return ryx_builtin_glyph(code);
            continue;
        }
        index = FT_Get_Char_Index(f->face, code);
        if (index != 0)
            source = f;
    }
    ryx_glyph_t* g = ryx_render_glyph(source, code, index);
    if (!g)
        return nullptr;
    // The newest glyph always stays, even one larger than the whole budget.
    while (font->oldest && font->cached + g->cost > ryx_glyph_cache_budget)
        ryx_evict(font, font->oldest);
    g->chain = *bucket;
    *bucket = g;
    ryx_mark_newest(font, g);
    font->cached += g->cost;
    return g;
}

// --- Layout ---

// Calls place(glyph, x, y) for each glyph of text, (x, y) being the top-left corner of its ink
// relative to the text's origin, and line_end(extent) after each line with the line's width
// (pen travel or rightmost ink, whichever is further). place returns false to skip the rest of
// the line (it lies past the image's right edge).
template <typename Place, typename LineEnd>
void ryx_layout(ryx_font_t* font, const char* text, Place&& place, LineEnd&& line_end)
{
    const char* p = text;
    int64_t line_top = 0;
    for (;;) {
        int64_t pen = 0; // 26.6
        int64_t extent = 0;
        bool first = true, skipping = false;
        const ryx_font_t* prev_source = nullptr;
        uint32_t prev_index = 0;
        while (*p && *p != '\n') {
            const uint32_t code = ryx_utf8_next(&p);
            if (skipping || (!font->builtin && (code < 0x20 || (code >= 0x7F && code < 0xA0))))
                continue;
            const ryx_glyph_t* g = ryx_find_glyph(font, code);
            if (!g)
                continue;
            if (prev_source == g->source && g->source->kerning) {
                FT_Vector delta;
                if (FT_Get_Kerning(g->source->face, prev_index, g->index, FT_KERNING_DEFAULT,
                                   &delta) == 0)
                    pen += delta.x;
            }
            if (first && g->width > 0) {
                first = false;
                if (g->left < 0)
                    pen -= int64_t{g->left} * 64;
            }
            const int64_t gx = ((pen + 32) >> 6) + g->left;
            if (g->width > 0)
                extent = std::max(extent, gx + g->width);
            if (!place(*g, gx, line_top + font->metrics.ascent - g->top))
                skipping = true;
            pen += g->advance;
            extent = std::max(extent, (pen + 32) >> 6);
            prev_source = g->source;
            prev_index = g->index;
        }
        if (!line_end(extent) || !*p)
            return;
        p++;
        line_top += font->metrics.line_height;
    }
}

// Blends coverage of w x h pixels (one byte every Step bytes, rows pitch bytes apart) at (x, y),
// clipped to the image, exactly as ryx_draw_string blends its cells.
template <uint32_t Step>
void ryx_blend_coverage(ryx_image_t* image, const ryx_glyph_t& g, int64_t x, int64_t y,
                        uint32_t colour)
{
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(x + g.width, image->width);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(y + g.height, image->height);
    if (left >= right || top >= bottom)
        return;
    const uint32_t red = colour >> 24, green = (colour >> 16) & 0xFF, blue = (colour >> 8) & 0xFF;
    const uint32_t alpha = colour & 0xFF;
    const size_t img_stride = static_cast<size_t>(image->width) * 4;
    const uint8_t* src =
        g.ink + static_cast<size_t>(top - y) * g.pitch + static_cast<size_t>(left - x) * Step;
    uint8_t* dst =
        image->pixels + static_cast<size_t>(top) * img_stride + static_cast<size_t>(left) * 4;
    const auto columns = static_cast<size_t>(right - left);
    for (int64_t row = top; row < bottom; row++) {
        for (size_t i = 0; i < columns; i++) {
            const uint32_t ink = src[i * Step];
            if (ink != 0)
                ryx_blend_over(dst + i * 4, red, green, blue, (ink * alpha + 127) / 255);
        }
        src += g.pitch;
        dst += img_stride;
    }
}

// --- Loading ---

void* ryx_ft_alloc(FT_Memory memory, long size)
{
    void* block = std::malloc(static_cast<size_t>(size));
    if (!block)
        static_cast<ryx_font_t*>(memory->user)->starved = true;
    return block;
}

void ryx_ft_free(FT_Memory, void* block)
{
    std::free(block);
}

void* ryx_ft_realloc(FT_Memory memory, long, long size, void* block)
{
    void* grown = std::realloc(block, static_cast<size_t>(size));
    if (!grown)
        static_cast<ryx_font_t*>(memory->user)->starved = true;
    return grown;
}

// The strike of a fixed-size face nearest pixel_height in height (0: the first one).
FT_Int ryx_nearest_strike(FT_Face face, uint32_t pixel_height)
{
    FT_Int best = 0;
    if (pixel_height == 0)
        return best;
    int64_t best_gap = INT64_MAX;
    for (FT_Int i = 0; i < face->num_fixed_sizes; i++) {
        const int64_t gap = std::abs(int64_t{face->available_sizes[i].height} - pixel_height);
        if (gap < best_gap) {
            best_gap = gap;
            best = i;
        }
    }
    return best;
}

// Takes data (size bytes, malloc'd) in every case: it is kept by the font, or freed.
ryx_font_t* ryx_font_from_bytes(uint8_t* data, size_t size, uint32_t pixel_height,
                                ryx_font_mode_t mode)
{
    ryx_owned_t<uint8_t> bytes(data);
    void* block = std::malloc(sizeof(ryx_font_t));
    if (!block) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    auto* font = new (block) ryx_font_t;
    font->mode = mode;
    font->data = bytes.release();
    // FreeType allocates through the library's own calls, which the out-of-memory tests reach.
    font->memory.user = font;
    font->memory.alloc = ryx_ft_alloc;
    font->memory.free = ryx_ft_free;
    font->memory.realloc = ryx_ft_realloc;
    // FreeType tries each of its drivers in turn: one that ran out of memory reads as a format
    // the next one does not know.
    const auto fail = [font](ryx_errno_t error) -> ryx_font_t* {
        if (font->starved)
            error = RYX_ENOMEM;
        ryx_delete_font(font);
        ryx_error(error);
        return nullptr;
    };
    if (FT_New_Library(&font->memory, &font->library) != 0)
        return fail(RYX_ENOMEM);
    FT_Add_Default_Modules(font->library);
    const FT_Error opened =
        FT_New_Memory_Face(font->library, font->data, static_cast<FT_Long>(size), 0, &font->face);
    if (opened != 0)
        return fail(opened == FT_Err_Out_Of_Memory ? RYX_ENOMEM : RYX_EBADFONT);
    FT_Face face = font->face;
    FT_Error sized = 0;
    if (FT_IS_SCALABLE(face)) {
        if (pixel_height == 0)
            return fail(RYX_ERANGE);
        sized = FT_Set_Pixel_Sizes(face, 0, pixel_height);
    } else if (face->num_fixed_sizes > 0) {
        sized = FT_Select_Size(face, ryx_nearest_strike(face, pixel_height));
    } else {
        return fail(RYX_EBADFONT);
    }
    if (sized != 0)
        return fail(sized == FT_Err_Out_Of_Memory ? RYX_ENOMEM : RYX_EBADFONT);
    const FT_Size_Metrics& m = face->size->metrics;
    // Whole pixels, rounded outwards, so a line's box holds what the font says its glyphs reach.
    const int64_t ascent = std::clamp<int64_t>((m.ascender + 63) >> 6, 0, 65535);
    const int64_t descent = std::clamp<int64_t>((-m.descender + 63) >> 6, 0, 65535);
    const int64_t height = std::clamp<int64_t>((m.height + 32) >> 6, 0, 65535);
    font->metrics.ascent = static_cast<int32_t>(ascent);
    font->metrics.descent = static_cast<int32_t>(descent);
    font->metrics.line_height = static_cast<int32_t>(std::max(height, ascent + descent));
    if (font->metrics.line_height == 0)
        font->metrics.line_height = static_cast<int32_t>(std::max<uint32_t>(pixel_height, 1));
    font->kerning = FT_HAS_KERNING(face);
    // A table FreeType could not allocate is dropped without an error (the character map, the
    // kerning): such a font would load and draw nothing.
    if (font->starved)
        return fail(RYX_ENOMEM);
    return font;
}

bool ryx_font_args_ok(uint32_t pixel_height, ryx_font_mode_t mode)
{
    if (pixel_height > ryx_font_max_pixels || (mode != RYX_FONT_SMOOTH && mode != RYX_FONT_CRISP))
        return ryx_error(RYX_ERANGE);
    return true;
}

} // namespace

ryx_font_t* ryx_load_font_memory(const void* data, size_t size, uint32_t pixel_height,
                                 ryx_font_mode_t mode)
{
    if (!ryx_font_args_ok(pixel_height, mode))
        return nullptr;
    if (size > ryx_font_file_limit || size == 0) {
        ryx_error(RYX_EBADFONT);
        return nullptr;
    }
    auto* copy = static_cast<uint8_t*>(std::malloc(size));
    if (!copy) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    std::memcpy(copy, data, size);
    return ryx_font_from_bytes(copy, size, pixel_height, mode);
}

ryx_font_t* ryx_load_font(const char* path, uint32_t pixel_height, ryx_font_mode_t mode)
{
    if (!ryx_font_args_ok(pixel_height, mode))
        return nullptr;
    bool not_regular = false;
    ryx_file_t file(ryx_fopen_regular(path, &not_regular));
    if (!file) {
        ryx_error(RYX_EOPEN);
        return nullptr;
    }
    // Read in growing steps up to one byte past the limit: the file's stated size is not trusted.
    size_t size = 0, room = 0;
    ryx_owned_t<uint8_t> bytes;
    for (;;) {
        if (size == room) {
            if (room > ryx_font_file_limit) {
                ryx_error(RYX_EBADFONT);
                return nullptr;
            }
            room = std::min(std::max<size_t>(room * 2, 64 << 10), ryx_font_file_limit + 1);
            auto* grown = static_cast<uint8_t*>(std::realloc(bytes.get(), room));
            if (!grown) {
                ryx_error(RYX_ENOMEM);
                return nullptr;
            }
            (void)bytes.release();
            bytes.reset(grown);
        }
        const size_t got = std::fread(bytes.get() + size, 1, room - size, file.get());
        size += got;
        if (got == 0)
            break;
    }
    if (std::ferror(file.get())) {
        ryx_error(RYX_EOPEN);
        return nullptr;
    }
    if (size > ryx_font_file_limit || size == 0) {
        ryx_error(RYX_EBADFONT);
        return nullptr;
    }
    return ryx_font_from_bytes(bytes.release(), size, pixel_height, mode);
}

void ryx_delete_font(ryx_font_t* font)
{
    if (!font || font->builtin)
        return;
    ryx_empty_cache(font);
    if (font->face)
        FT_Done_Face(font->face);
    if (font->library)
        FT_Done_Library(font->library);
    std::free(font->data);
    font->~ryx_font();
    std::free(font);
}

ryx_font_t* ryx_builtin_font(void)
{
    return &ryx_builtin;
}

bool ryx_set_font_fallback(ryx_font_t* font, ryx_font_t* fallback)
{
    if (font->builtin)
        return ryx_error(RYX_ERANGE);
    for (const ryx_font_t* f = fallback; f; f = f->fallback)
        if (f == font)
            return ryx_error(RYX_ERANGE);
    // Glyphs kept from the old chain would outlive it.
    ryx_empty_cache(font);
    font->fallback = fallback;
    return true;
}

size_t ryx_font_cached_bytes(const ryx_font_t* font)
{
    return font->cached;
}

void ryx_get_font_metrics(const ryx_font_t* font, ryx_font_metrics_t* metrics)
{
    *metrics = font->metrics;
}

void ryx_draw_text(ryx_image_t* image, ryx_font_t* font, int32_t x, int32_t y, const char* utf8,
                   uint32_t colour)
{
    if ((colour & 0xFF) == 0)
        return;
    const int64_t width = image->width, height = image->height;
    // A glyph's ink never starts more than this far left of its pen: past the right edge by as
    // much, the rest of the line cannot reach the image.
    constexpr int64_t reach = 2 * ryx_font_max_pixels;
    const auto place = [&](const ryx_glyph_t& g, int64_t gx, int64_t gy) {
        const int64_t left = x + gx, top = y + gy;
        if (left >= width + reach)
            return false;
        if (g.step == 4)
            ryx_blend_coverage<4>(image, g, left, top, colour);
        else
            ryx_blend_coverage<1>(image, g, left, top, colour);
        return true;
    };
    int64_t line_top = y;
    const auto line_end = [&](int64_t) {
        line_top += font->metrics.line_height;
        return line_top < height; // the next lines lie below the image
    };
    ryx_layout(font, utf8, place, line_end);
}

void ryx_measure_text(ryx_font_t* font, const char* utf8, int32_t* width, int32_t* height)
{
    int64_t widest = 0, lines = 0;
    if (*utf8) {
        ryx_layout(
            font, utf8, [](const ryx_glyph_t&, int64_t, int64_t) { return true; },
            [&](int64_t extent) {
                widest = std::max(widest, extent);
                lines++;
                return true;
            });
    }
    if (width)
        *width = static_cast<int32_t>(std::min<int64_t>(widest, INT32_MAX));
    if (height)
        *height =
            static_cast<int32_t>(std::min<int64_t>(lines * font->metrics.line_height, INT32_MAX));
}
