// gen_font_atlas.cpp - rasterises a monospaced TrueType font into the library's built-in atlas:
// 95 cells of 12 x 20 pixels for codes 32 to 126, white with the coverage in alpha.
//
// Not part of the library's build: the generated file is committed, so building RYXQ7 needs
// neither FreeType nor the font. tools/font/generate.sh compiles and runs this program.
//
//   gen_font_atlas FONT.ttf OUT.inc [--png OUT.png [--scale N]]
//
// The PNG is for a person to look at: the atlas composed over the library's clear colour (the
// white separators stay visible between the cells), each pixel enlarged to N x N.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <lodepng.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int first_code = 32;
constexpr int last_code = 126;
constexpr int cells = last_code - first_code + 1;
constexpr int cell_width = 12;
constexpr int glyph_width = 10; // columns 10 and 11 are the separator
constexpr int atlas_width = cells * cell_width;
constexpr int atlas_height = 20;
constexpr int bytes_per_pixel = 4;

// Vertical metrics of the cell. The baseline is the pixel edge under row 15; capitals and digits
// stand on it 11 rows tall (rows 5 to 15), descenders end in row 19, and rows 0 to 2 stay empty.
constexpr int baseline = 16;
constexpr int top_row = 3;
constexpr int cap_rows = 11;

// The font is scaled so that its cap height is cap_rows pixels. Its own proportions then give an
// advance of about 9 pixels, one short of the cell: rather than leave a blank column after every
// glyph, the outlines are widened as far as the glyphs still keep their ink inside columns 0 to 9
// (the search in main), which keeps the text as dense as the cells.
struct ryx_scale_t {
    FT_F26Dot6 width;  // nominal character width, 26.6 pixels
    FT_F26Dot6 height; // nominal character height, 26.6 pixels
};

// The scale at which the advance is exactly glyph_width pixels wide, the widest worth trying.
ryx_scale_t ryx_widest_scale(FT_Face face)
{
    FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE);
    const long cap_units = face->glyph->metrics.height;
    const long advance_units = face->glyph->advance.x;
    const long em = face->units_per_EM;
    return {(glyph_width * em * 64 + advance_units / 2) / advance_units,
            (cap_rows * em * 64 + cap_units / 2) / cap_units};
}

bool ryx_fail(const char* what, const char* detail)
{
    std::fprintf(stderr, "gen_font_atlas: %s%s%s\n", what, detail ? ": " : "",
                 detail ? detail : "");
    return false;
}

std::vector<uint8_t> ryx_blank_atlas()
{
    // White everywhere, so that sampling between a glyph and its background never darkens the
    // edge; alpha 0 except in the separator columns, which are opaque.
    std::vector<uint8_t> atlas(static_cast<size_t>(atlas_width) * atlas_height * bytes_per_pixel,
                               255);
    for (int y = 0; y < atlas_height; y++)
        for (int x = 0; x < atlas_width; x++)
            if (x % cell_width < glyph_width)
                atlas[(static_cast<size_t>(y) * atlas_width + x) * bytes_per_pixel + 3] = 0;
    return atlas;
}

// Rasterises one glyph into its cell. Ink that would land outside columns 0 to 9 or rows 3 to 19
// is refused, never clipped quietly; report says where it would have gone.
bool ryx_draw_glyph(FT_Face face, int code, std::vector<uint8_t>& atlas, bool report)
{
    // Native hinting snaps the baseline, x-height and cap height to whole pixels; the v40
    // interpreter leaves horizontal positions alone, which suits the widened outlines.
    // Not a question of fit: no other width would help, so stop here.
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
        std::exit((ryx_fail("cannot render a glyph", nullptr), 1));
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0)
        std::exit((ryx_fail("the renderer gave no grey-level bitmap", nullptr), 1));

    const int cell_x = (code - first_code) * cell_width;
    const int left = face->glyph->bitmap_left;
    const int top = baseline - face->glyph->bitmap_top;
    bool fits = true;
    for (unsigned int row = 0; row < bitmap.rows; row++) {
        for (unsigned int col = 0; col < bitmap.width; col++) {
            const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + col];
            if (coverage == 0)
                continue;
            const int x = left + static_cast<int>(col);
            const int y = top + static_cast<int>(row);
            if (x < 0 || x >= glyph_width || y < top_row || y >= atlas_height) {
                if (report)
                    std::fprintf(stderr, "gen_font_atlas: '%c' has ink at column %d, row %d\n",
                                 code, x, y);
                fits = false;
                continue;
            }
            atlas[(static_cast<size_t>(y) * atlas_width + cell_x + x) * bytes_per_pixel + 3] =
                coverage;
        }
    }
    return fits;
}

// Renders every glyph at the given scale into a fresh atlas; false when any ink falls outside
// its cell's glyph area.
bool ryx_render(FT_Face face, ryx_scale_t size, std::vector<uint8_t>& atlas, bool report)
{
    if (FT_Set_Char_Size(face, size.width, size.height, 72, 72))
        std::exit((ryx_fail("cannot set the size", nullptr), 1));
    atlas = ryx_blank_atlas();
    bool fits = true;
    for (int code = first_code; code <= last_code; code++)
        fits = ryx_draw_glyph(face, code, atlas, report) && fits;
    return fits;
}

bool ryx_write_inc(const char* path, const char* font_name, const std::vector<uint8_t>& atlas)
{
    FILE* out = std::fopen(path, "w");
    if (!out)
        return ryx_fail("cannot write", path);
    std::fprintf(out,
                 "// Generated by tools/font/generate.sh from %s: do not edit.\n"
                 "// The pixel bytes of the built-in font atlas (1140 x 20 RGBA) in memory order:\n"
                 "// one line per 12 pixels, so each line is one row of one cell.\n"
                 "// ryx_font_atlas.LICENSE beside this file is the licence of the font the\n"
                 "// glyphs are rendered from: keep the two together.\n"
                 "// clang-format off\n",
                 font_name);
    const size_t line = static_cast<size_t>(cell_width) * bytes_per_pixel;
    for (size_t i = 0; i < atlas.size(); i++)
        std::fprintf(out, "0x%02x,%s", atlas[i], (i + 1) % line == 0 ? "\n" : "");
    std::fprintf(out, "// clang-format on\n");
    const bool ok = std::ferror(out) == 0;
    return (std::fclose(out) == 0 && ok) || ryx_fail("cannot write", path);
}

bool ryx_write_png(const char* path, const std::vector<uint8_t>& atlas, unsigned scale)
{
    constexpr unsigned clear = 51; // the frame loop's 0.2 grey
    const unsigned width = atlas_width * scale;
    const unsigned height = atlas_height * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (unsigned y = 0; y < height; y++) {
        for (unsigned x = 0; x < width; x++) {
            const uint8_t* src = &atlas[(static_cast<size_t>(y / scale) * atlas_width + x / scale) *
                                        bytes_per_pixel];
            for (int c = 0; c < 3; c++)
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>((src[c] * src[3] + clear * (255 - src[3]) + 127) / 255);
        }
    }
    const unsigned error = lodepng_encode24_file(path, rgb.data(), width, height);
    return error == 0 || ryx_fail(path, lodepng_error_text(error));
}

} // namespace

int main(int argc, char** argv)
{
    const char* png = nullptr;
    unsigned scale = 1;
    if (argc >= 5 && std::strcmp(argv[3], "--png") == 0) {
        png = argv[4];
        if (argc == 7 && std::strcmp(argv[5], "--scale") == 0)
            scale = static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10));
        else if (argc != 5)
            scale = 0;
    }
    if ((argc != 3 && !png) || scale < 1 || scale > 16) {
        std::fprintf(stderr, "usage: gen_font_atlas FONT.ttf OUT.inc [--png OUT.png [--scale N]]\n"
                             "       N from 1 to 16\n");
        return 2;
    }

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library))
        return ryx_fail("cannot start FreeType", nullptr), 1;
    if (FT_New_Face(library, argv[1], 0, &face))
        return ryx_fail("cannot open the font", argv[1]), 1;
    if (!FT_IS_FIXED_WIDTH(face) || !FT_IS_SCALABLE(face))
        return ryx_fail("not a scalable monospaced font", argv[1]), 1;

    // Never narrower than square pixels: that would distort the font the other way.
    ryx_scale_t size = ryx_widest_scale(face);
    const FT_F26Dot6 narrowest = std::min(size.width, size.height);
    std::vector<uint8_t> atlas;
    while (!ryx_render(face, size, atlas, size.width == narrowest)) {
        if (size.width == narrowest)
            return ryx_fail("the font does not fit the cells", argv[1]), 1;
        size.width--;
    }
    std::printf("gen_font_atlas: glyphs rendered %.2f pixels wide and %.2f high (nominal)\n",
                size.width / 64.0, size.height / 64.0);

    std::string font_name = face->family_name ? face->family_name : "?";
    if (face->style_name)
        font_name += std::string(" ") + face->style_name;
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (!ryx_write_inc(argv[2], font_name.c_str(), atlas))
        return 1;
    if (png && !ryx_write_png(png, atlas, scale))
        return 1;
    return 0;
}
