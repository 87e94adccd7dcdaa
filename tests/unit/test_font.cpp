// The built-in font: the atlas's layout and metrics, texture offsets, and text drawn into images
// and onto the screen.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t cell_width = 12;
constexpr uint32_t glyph_width = 10;
constexpr uint32_t glyph_height = 20;

const uint8_t* atlas_pixel(uint32_t x, uint32_t y)
{
    const ryx_font_atlas_t* atlas = ryx_get_font();
    return &atlas->pixels[(static_cast<size_t>(y) * atlas->width + x) * 4];
}

// The first and last rows holding any ink (alpha above 0) in ch's cell; -1 when there is none.
struct ink_rows_t {
    int top = -1;
    int bottom = -1;
};

ink_rows_t ink_rows(char ch)
{
    ink_rows_t rows;
    const uint32_t cell = static_cast<uint32_t>(ch - 32) * cell_width;
    for (uint32_t y = 0; y < glyph_height; y++) {
        for (uint32_t x = 0; x < glyph_width; x++) {
            if (atlas_pixel(cell + x, y)[3] == 0)
                continue;
            if (rows.top < 0)
                rows.top = static_cast<int>(y);
            rows.bottom = static_cast<int>(y);
        }
    }
    return rows;
}

const uint8_t* image_pixel(const ryx_image_t* image, uint32_t x, uint32_t y)
{
    return &image->pixels[(static_cast<size_t>(y) * image->width + x) * 4];
}

// True when cell i of a text image holds exactly columns 0 to 9 of ch's atlas cell.
bool holds_glyph(const ryx_image_t* image, size_t i, char ch)
{
    const auto offset = static_cast<uint32_t>(ryx_get_texoffset(ch));
    for (uint32_t y = 0; y < glyph_height; y++)
        if (std::memcmp(image_pixel(image, static_cast<uint32_t>(i) * glyph_width, y),
                        atlas_pixel(offset, y), glyph_width * 4) != 0)
            return false;
    return true;
}

// True when every byte of cell i is 0 (untouched since the image was made), or with
// alpha_only, when only every alpha is 0 (nothing visible).
bool is_blank_cell(const ryx_image_t* image, size_t i, bool alpha_only)
{
    for (uint32_t y = 0; y < glyph_height; y++) {
        const uint8_t* row = image_pixel(image, static_cast<uint32_t>(i) * glyph_width, y);
        for (uint32_t b = 0; b < glyph_width * 4; b++)
            if (row[b] != 0 && (!alpha_only || b % 4 == 3))
                return false;
    }
    return true;
}

} // namespace

// --- The atlas ---

TEST(FontAtlas, HasItsSizeWhiteGlyphAreasAndOpaqueSeparators)
{
    const ryx_font_atlas_t* atlas = ryx_get_font();
    ASSERT_EQ(atlas, ryx_get_font());
    EXPECT_EQ(atlas->width, 1140u);
    EXPECT_EQ(atlas->height, 20u);
    EXPECT_EQ(atlas->bytes_per_pixel, 4u);
    EXPECT_EQ(sizeof(atlas->pixels), 1140u * 20u * 4u);

    int wrong_separators = 0;
    int coloured = 0;
    for (uint32_t y = 0; y < atlas->height; y++) {
        for (uint32_t x = 0; x < atlas->width; x++) {
            const uint8_t* p = atlas_pixel(x, y);
            if (x % cell_width >= glyph_width)
                wrong_separators += !(p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255);
            else
                coloured += !(p[0] == 255 && p[1] == 255 && p[2] == 255);
        }
    }
    EXPECT_EQ(wrong_separators, 0) << "separator pixels not opaque white";
    EXPECT_EQ(coloured, 0) << "glyph pixels whose colour is not white (ink belongs in alpha)";
}

TEST(FontAtlas, KeepsRowsZeroToTwoAndTheSpaceEmptyAndInksEveryOtherGlyph)
{
    for (char ch = ' '; ch <= '~'; ch++) {
        SCOPED_TRACE(testing::Message() << "'" << ch << "'");
        const ink_rows_t rows = ink_rows(ch);
        if (ch == ' ') {
            EXPECT_EQ(rows.top, -1) << "the space has ink";
            continue;
        }
        EXPECT_GE(rows.top, 3);
        EXPECT_LE(rows.bottom, 19);
        EXPECT_NE(rows.top, -1) << "no ink";
    }
}

TEST(FontAtlas, StandsGlyphsOnTheBaselineUnderRowFifteen)
{
    // Curves may overshoot the cap height, x-height and baseline by one row, never fall short.
    // Q is left out: its tail dips below the baseline like a descender.
    const struct {
        const char* chars;
        int top_min, top_max, bottom_min, bottom_max;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789", 4, 5, 15, 16}, // capitals and digits: rows 5-15
        {"acemnorsuvwxz", 7, 8, 15, 16},                       // no ascender, no descender
        {"gjpqy", 3, 8, 16, 19},                               // descenders below the baseline
    };
    for (const auto& c : cases) {
        for (const char* ch = c.chars; *ch; ch++) {
            SCOPED_TRACE(testing::Message() << "'" << *ch << "'");
            const ink_rows_t rows = ink_rows(*ch);
            EXPECT_GE(rows.top, c.top_min);
            EXPECT_LE(rows.top, c.top_max);
            EXPECT_GE(rows.bottom, c.bottom_min);
            EXPECT_LE(rows.bottom, c.bottom_max);
        }
    }
}

// --- Texture offsets ---

TEST(FontOffsets, GivesTwelvePixelCellsForThirtyTwoToOneTwentySixAndMinusOneElsewhere)
{
    EXPECT_EQ(ryx_get_texoffset(' '), 0);
    EXPECT_EQ(ryx_get_texoffset('A'), 396);
    EXPECT_EQ(ryx_get_texoffset('~'), 1128);
    EXPECT_EQ(ryx_get_texoffset('\n'), -1);
    // Every byte, taken as unsigned: bytes from 128 up are negative chars and must not reach the
    // character classification (undefined there), let alone give a cell.
    for (unsigned byte = 0; byte <= 255; byte++) {
        const int32_t expected =
            byte >= 32 && byte <= 126 ? static_cast<int32_t>(byte - 32) * 12 : -1;
        EXPECT_EQ(ryx_get_texoffset(static_cast<char>(byte)), expected) << "byte " << byte;
    }
}

// --- Text drawn into images ---

class Font : public RyxWindow
{
  protected:
    Font() : RyxWindow(320, 240, "font") {}
    int32_t images() const { return ryx_lstsize(ryx_ctx(ryx)->scene.image_list); }
    int32_t queued() const { return ryx_lstsize(ryx_ctx(ryx)->scene.draw_queue); }
};

TEST_F(Font, PutStringSizesTheImageTenPixelsAByteUpTo512Bytes)
{
    const struct {
        size_t len;
        ryx_errno_t err;
    } cases[] = {{1, RYX_OK}, {512, RYX_OK}, {513, RYX_ETOOBIG}, {0, RYX_EDIM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.len << " bytes");
        const std::string text(c.len, 'x');
        const int32_t before = images();
        ryx_errno = RYX_OK;
        ryx_image_t* image = ryx_put_string(ryx, text.c_str(), 3, 4);
        EXPECT_EQ(ryx_errno, c.err);
        if (c.err != RYX_OK) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(images(), before) << "a failed call left an image";
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 10u * c.len);
        EXPECT_EQ(image->height, 20u);
        EXPECT_EQ(images(), before + 1);
        ASSERT_EQ(image->count, 1);
        EXPECT_EQ(image->instances[0].x, 3);
        EXPECT_EQ(image->instances[0].y, 4);
        EXPECT_TRUE(image->instances[0].enabled);
        ryx_delete_image(ryx, image);
    }
}

TEST_F(Font, PutStringCopiesColumnsZeroToNineOfEveryCell)
{
    std::string all;
    for (char ch = ' '; ch <= '~'; ch++)
        all += ch;
    ryx_image_t* image = ryx_put_string(ryx, all.c_str(), 0, 0);
    ASSERT_NE(image, nullptr) << ryx_strerror(ryx_errno);
    for (size_t i = 0; i < all.size(); i++)
        EXPECT_TRUE(holds_glyph(image, i, all[i])) << "'" << all[i] << "'";
}

TEST_F(Font, PutStringLeavesBytesWithoutAGlyphTransparentAndMovesOn)
{
    // "\xc3\xa9" is one character in UTF-8 and two bytes without a glyph here.
    const struct {
        const char* text;
        const char* cells; // b: left blank, i: holds no ink, .: holds the byte's glyph
    } cases[] = {
        {"A\tB", ".b."},
        {"A\nB", ".b."}, // no new line: B follows on the same row
        {"caf\xc3\xa9!", "...bb."},
        {"   ", "iii"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        ryx_image_t* image = ryx_put_string(ryx, c.text, 0, 0);
        ASSERT_NE(image, nullptr) << ryx_strerror(ryx_errno);
        ASSERT_EQ(image->width, 10 * std::strlen(c.text));
        ASSERT_EQ(image->height, 20u);
        for (size_t i = 0; c.text[i]; i++) {
            if (c.cells[i] == 'b' || c.cells[i] == 'i')
                EXPECT_TRUE(is_blank_cell(image, i, c.cells[i] == 'i')) << "cell " << i;
            else
                EXPECT_TRUE(holds_glyph(image, i, c.text[i])) << "cell " << i;
        }
        ryx_delete_image(ryx, image);
    }
}

// --- Text on screen ---

TEST_F(Font, DrawnStringShowsItsGlyphsBlendedOverTheClearColour)
{
    const int32_t left = 17;
    const int32_t top = 9;
    ryx_image_t* image = ryx_put_string(ryx, "Ag|\t$_", left, top);
    ASSERT_NE(image, nullptr) << ryx_strerror(ryx_errno);

    ryx_test_frame frame(ryx);
    frame.run();
    ASSERT_EQ(frame.width(), 320);
    ASSERT_EQ(frame.height(), 240);
    ASSERT_FALSE(frame.programs().empty()) << "nothing was drawn";

    // Source-alpha blending over the 0.2 grey the frame starts from (51 in 8 bits).
    constexpr double clear = 51;
    int wrong = 0;
    int inked = 0;
    for (uint32_t y = 0; y < image->height; y++) {
        for (uint32_t x = 0; x < image->width; x++) {
            const uint8_t* src = image_pixel(image, x, y);
            const uint32_t dst = frame.rgb(left + static_cast<int>(x), top + static_cast<int>(y));
            const double a = src[3] / 255.0;
            inked += src[3] == 255;
            for (int c = 0; c < 3; c++) {
                const long expected = std::lround(src[c] * a + clear * (1 - a));
                const long got = (dst >> (16 - 8 * c)) & 0xFF;
                if (std::abs(got - expected) > 1 && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": " << got
                                  << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inked, 0) << "no fully covered pixel: the probe proves little";
    // Just outside the image on every side the clear colour shows.
    const int outside[][2] = {{left - 1, top},
                              {left, top - 1},
                              {left + static_cast<int>(image->width), top + 10},
                              {left + 5, top + static_cast<int>(image->height)}};
    for (const auto& p : outside)
        EXPECT_EQ(frame.rgb(p[0], p[1]) >> 16, 51u) << p[0] << ", " << p[1];
}
