// Fonts through FreeType and the built-in one: UTF-8, bitmap strikes drawn pixel for pixel, crisp
// and smooth coverage, kerning, lines, fallback, clipping and blending as ryx_draw_string, the
// glyph cache, and refused files. The fonts come from Debian's packages (the bootstrap's test
// group); the BDF font is the test's own, so that its pixels are known here.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_alloc.h"
#include "ryx_test_image.h"
#include "text/ryx_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const droid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const char* const fixed_pcf = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";

// An ASSERT_* returns from the test body at once; holding the font in a unique_ptr frees it on
// that path too.
struct font_deleter {
    void operator()(ryx_font_t* font) const { ryx_delete_font(font); }
};
using font_ptr = std::unique_ptr<ryx_font_t, font_deleter>;

// Returns null after a failed load, with the path and the error text in the report. ASSERT_*
// cannot stand in a function that returns a value, so each caller has to test the pointer before
// it uses the font.
font_ptr load(const char* path, uint32_t pixels, ryx_font_mode_t mode = RYX_FONT_SMOOTH)
{
    font_ptr font(ryx_load_font(path, pixels, mode));
    EXPECT_NE(font, nullptr) << path << ": " << ryx_strerror(ryx_errno);
    return font;
}

// The text drawn in opaque white over transparent black: each pixel's alpha is its coverage.
std::vector<uint8_t> coverage(ryx_font_t* font, const std::string& text, uint32_t width,
                              uint32_t height, int32_t x = 0, int32_t y = 0)
{
    ryx_test_image img(width, height, {0, 0, 0, 0});
    // Colours are 0xRRGGBBAA. White at alpha 255 over a destination of alpha 0 leaves the coverage
    // alone as the blended alpha, so an untouched pixel reads 0 and a fully covered one 255.
    ryx_draw_text(&img.image, font, x, y, text.c_str(), 0xFFFFFFFF);
    std::vector<uint8_t> alpha;
    for (const ryx_test_rgba& p : img.pixels)
        alpha.push_back(p.a);
    return alpha;
}

// A half-open box in pixels: one inked pixel at (3, 2) gives left 3, top 2, right 4, bottom 3. The
// start values give way to the first ink found, and right keeps its -1 when there is none, which
// is what empty() tests.
struct ink_box_t {
    int64_t left = INT64_MAX, top = INT64_MAX, right = -1, bottom = -1; // right, bottom: past
    bool empty() const { return right < 0; }
};

ink_box_t ink_box(const std::vector<uint8_t>& alpha, uint32_t width)
{
    ink_box_t box;
    for (size_t i = 0; i < alpha.size(); i++) {
        if (alpha[i] == 0)
            continue;
        const int64_t x = static_cast<int64_t>(i % width), y = static_cast<int64_t>(i / width);
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
    }
    return box;
}

int32_t text_width(ryx_font_t* font, const char* text)
{
    int32_t width = -1, height = -1;
    ryx_measure_text(font, text, &width, &height);
    return width;
}

// --- UTF-8 ---

TEST(Utf8, DecodesValidFormsAndGivesOneReplacementPerMaximalInvalidPart)
{
    const uint32_t R = ryx_replacement_char;
    // One R stands for the longest run of bytes that could still begin a valid character. E2 82
    // could, so both give one R and the A after them is kept; 80 may not follow E0, so E0 80 AF
    // gives three. Literals are split before an A because a \x escape takes in every hex digit
    // that follows it.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"ascii", "Az", {'A', 'z'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"overlong two", "\xC0\xAF", {R, R}},
        {"overlong three", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"F5 lead", "\xF5\x80", {R, R}},
        {"stray continuation",
         "\x80"
         "A",
         {R, 'A'}},
        {"truncated then ascii",
         "\xE2\x82"
         "A",
         {R, 'A'}},
        {"truncated four",
         "\xF0\x9F\x98"
         "A",
         {R, 'A'}},
        {"truncated at the end", "A\xF0\x9F", {'A', R}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact heap copy: reading past its NUL is an error under AddressSanitizer.
        std::unique_ptr<char[]> text(new char[c.bytes.size() + 1]);
        std::memcpy(text.get(), c.bytes.c_str(), c.bytes.size() + 1);
        std::vector<uint32_t> got;
        const char* p = text.get();
        // ryx_utf8_next moves p past what it decoded and is given no length. It must stop in front
        // of the NUL even when a sequence is cut short, as in A F0 9F, or this loop would read on
        // beyond the copy.
        while (*p)
            got.push_back(ryx_utf8_next(&p));
        EXPECT_EQ(got, c.codes);
        EXPECT_EQ(p, text.get() + c.bytes.size());
    }
}

// A translucent stripe across a 64 x 24 image, so the general blending path is met too.
void paint_stripe(ryx_test_image& img)
{
    // Alpha runs from 0 at x = 0 to 252 at x = 63, so the product fits a byte and the text meets
    // destinations from clear to nearly opaque. The image has to be at least 64 wide and 14 high.
    for (uint32_t x = 0; x < 64; x++)
        for (uint32_t y = 8; y < 14; y++)
            img.at(x, y) = {200, 100, 0, static_cast<uint8_t>(x * 4)};
}

// The positions of the clipping tables: inside, across each edge, just outside, INT32 extremes.
struct position_t {
    int32_t x, y;
};
// Both clipping tests go through this table on a 64 x 24 image; {64, 0} and {0, 24} start at the
// first column and row outside it. From INT32_MAX - 5, a glyph 10 pixels wide ends beyond what
// int32_t holds, so the clipping must not rely on a 32-bit sum.
const position_t positions[] = {
    // clang-format off
    {3, 2}, {-15, 2}, {40, 2}, {2, -7}, {2, 10}, {-60, 0}, {64, 0}, {0, -25}, {0, 24},
    {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}, {INT32_MAX - 5, -3},
    {INT32_MIN, 0}, {-10, INT32_MIN},
    // clang-format on
};

// --- The built-in font through the font calls ---

TEST(Text, BuiltinFontDrawsWhatDrawStringDrawsWithTheSameClipping)
{
    const std::string text = "Ag\t~|";
    for (uint32_t colour : {0xFF2000FFu, 0x10C0F080u}) {
        for (const auto& p : positions) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            ryx_test_image want(64, 24, {40, 80, 120, 255}), got(64, 24, {40, 80, 120, 255});
            paint_stripe(want);
            paint_stripe(got);
            ryx_draw_string(&want.image, text.c_str(), p.x, p.y, colour);
            ryx_draw_text(&got.image, ryx_builtin_font(), p.x, p.y, text.c_str(), colour);
            EXPECT_EQ(got.pixels, want.pixels);
        }
    }
    ryx_font_metrics_t m;
    ryx_get_font_metrics(ryx_builtin_font(), &m);
    EXPECT_EQ(m.ascent, 16);
    EXPECT_EQ(m.descent, 4);
    EXPECT_EQ(m.line_height, 20);
    // The width is that of the widest line: 2 cells of 10 give way to 3. Two lines of 20 make the
    // height.
    int32_t w = 0, h = 0;
    ryx_measure_text(ryx_builtin_font(), "Ag\n\xC3\xA9~|", &w, &h);
    EXPECT_EQ(w, 30); // the second line: one cell for the two bytes of e-acute, then two
    EXPECT_EQ(h, 40);
}

// --- A bitmap font: the test's own BDF, its pixels read back from the file's text ---

const char* const own_bdf = R"(STARTFONT 2.1
FONT -test-own-medium-r-normal--9-90-75-75-c-60-iso10646-1
SIZE 9 75 75
FONTBOUNDINGBOX 6 9 0 -2
STARTPROPERTIES 2
FONT_ASCENT 7
FONT_DESCENT 2
ENDPROPERTIES
CHARS 3
STARTCHAR A
ENCODING 65
SWIDTH 666 0
DWIDTH 6 0
BBX 5 7 0 0
BITMAP
20
50
88
88
F8
88
88
ENDCHAR
STARTCHAR g
ENCODING 103
SWIDTH 666 0
DWIDTH 6 0
BBX 4 7 1 -2
BITMAP
70
90
90
70
10
90
60
ENDCHAR
STARTCHAR uni00E9
ENCODING 233
SWIDTH 666 0
DWIDTH 6 0
BBX 4 8 0 0
BITMAP
20
40
00
60
90
F0
80
70
ENDCHAR
ENDFONT
)";

// Each glyph's pixels as the BDF states them, placed as text drawing places them: ink's left
// edge at pen + BBX x offset, its bottom row BBX y offset below the baseline (ascent rows down).
std::vector<uint8_t> bdf_reference(const std::string& bdf, const std::vector<int>& codes,
                                   uint32_t width, uint32_t height)
{
    std::vector<uint8_t> alpha(static_cast<size_t>(width) * height, 0);
    std::istringstream in(bdf);
    std::string word;
    int ascent = 0;
    struct glyph_t {
        int code = -1, advance = 0, w = 0, h = 0, x = 0, y = 0;
        std::vector<unsigned> rows;
    };
    std::vector<glyph_t> glyphs;
    glyph_t g;
    // Words that are no known keyword, such as property names or SWIDTH with its numbers, fall
    // through and are skipped. The order in the file matters all the same: BBX has to come before
    // BITMAP, as its height says how many rows to read.
    while (in >> word) {
        if (word == "FONT_ASCENT")
            in >> ascent;
        else if (word == "ENCODING")
            in >> g.code;
        else if (word == "DWIDTH")
            in >> g.advance >> word;
        else if (word == "BBX")
            in >> g.w >> g.h >> g.x >> g.y;
        else if (word == "BITMAP") {
            for (int r = 0; r < g.h; r++) {
                in >> word;
                g.rows.push_back(static_cast<unsigned>(std::stoul(word, nullptr, 16)));
            }
            glyphs.push_back(g);
            // Without this reset the next glyph's rows would be added after those of this one.
            g = glyph_t{};
        }
    }
    int pen = 0;
    for (int code : codes) {
        for (const glyph_t& gl : glyphs) {
            if (gl.code != code)
                continue;
            // Rows count down from the top of the line. With ascent 7, A (height 7, offset 0)
            // starts at row 0; g (7, -2) starts at row 2 and reaches row 8; the accented e (8, 0)
            // starts at row -1 and loses its top row to the clipping below.
            const int top = ascent - (gl.y + gl.h);
            for (int r = 0; r < gl.h; r++) {
                for (int c = 0; c < gl.w; c++) {
                    // Ink above the ascent (an accent) or outside the image is clipped, as the
                    // drawing clips it.
                    const int px = pen + gl.x + c;
                    const int py = top + r;
                    if (px < 0 || py < 0 || px >= static_cast<int>(width) ||
                        py >= static_cast<int>(height))
                        continue;
                    // The leftmost pixel is the top bit: for hex 20, or 00100000, the shift by 7 -
                    // 2 brings the set bit down at c = 2. This holds for boxes up to 8 wide, where
                    // a row is one byte.
                    if ((gl.rows[static_cast<size_t>(r)] >> (7 - c)) & 1)
                        alpha[static_cast<size_t>(py) * width + static_cast<size_t>(px)] = 255;
                }
            }
            pen += gl.advance;
        }
    }
    return alpha;
}

TEST(Text, BitmapFontDrawsEachGlyphsOwnPixelsAtAnyRequestedSizeInBothModes)
{
    const std::string bdf = own_bdf;
    const std::vector<uint8_t> want = bdf_reference(bdf, {'A', 'g', 0xE9, 'A'}, 30, 12);
    // Sizes far from its own: a bitmap font keeps its strike, never scaled from the em.
    for (uint32_t pixels : {0u, 9u, 40u}) {
        for (ryx_font_mode_t mode : {RYX_FONT_CRISP, RYX_FONT_SMOOTH}) {
            SCOPED_TRACE(testing::Message() << pixels << " px, mode " << mode);
            // A size of 0 is accepted here, while a scalable font is refused with RYX_ERANGE for
            // it (see the FontLoad tests). bdf is declared outside the loops, so the bytes outlive
            // the font.
            font_ptr font(ryx_load_font_memory(bdf.data(), bdf.size(), pixels, mode));
            ASSERT_NE(font, nullptr) << ryx_strerror(ryx_errno);
            EXPECT_EQ(coverage(font.get(),
                               "Ag\xC3\xA9"
                               "A",
                               30, 12),
                      want);
            ryx_font_metrics_t m;
            ryx_get_font_metrics(font.get(), &m);
            EXPECT_EQ(m.ascent, 7);
            EXPECT_EQ(m.descent, 2);
            EXPECT_EQ(m.line_height, 9);
        }
    }
}

TEST(Text, PcfFontFromDebianKeepsItsGridAndItsPixelsAreOnOrOff)
{
    // 6x13: every glyph in a cell of 6 x 13, whatever size is asked for.
    for (uint32_t pixels : {0u, 13u, 48u}) {
        font_ptr font = load(fixed_pcf, pixels, RYX_FONT_SMOOTH);
        ASSERT_NE(font, nullptr);
        ryx_font_metrics_t m;
        ryx_get_font_metrics(font.get(), &m);
        EXPECT_EQ(m.line_height, 13);
        int32_t w = 0, h = 0;
        ryx_measure_text(font.get(), "Score: 1250\nx", &w, &h);
        // Eleven characters of 6 make 66, against a single cell on the second line. Two lines of
        // 13 make 26.
        EXPECT_EQ(w, 66);
        EXPECT_EQ(h, 26);
        for (uint8_t a : coverage(font.get(), "Score: 1250 \xC3\xA9", 80, 13))
            EXPECT_TRUE(a == 0 || a == 255) << int{a};
    }
}

// --- Scalable fonts: crisp and smooth ---

TEST(Text, CrispModeWritesOnlyFullyCoveredOrUntouchedPixels)
{
    font_ptr font = load(dejavu, 15, RYX_FONT_CRISP);
    ASSERT_NE(font, nullptr);
    const char* text = "Hamburgefonstiv QWZ @&%";
    ryx_test_image img(260, 20, {30, 60, 90, 255});
    ryx_draw_text(&img.image, font.get(), 1, 1, text, 0xF0A01080);
    const ryx_test_rgba under{30, 60, 90, 255};
    // One blend of the colour over the background is the sole other value allowed. A partly
    // covered pixel, or one blended twice where two glyphs meet, would give a third value and
    // fail.
    const ryx_test_rgba full = ryx_test_over(under, {0xF0, 0xA0, 0x10, 0x80});
    int inked = 0;
    for (const ryx_test_rgba& p : img.pixels) {
        EXPECT_TRUE(p == under || p == full) << p;
        inked += p == full;
    }
    // Without this count an empty picture would pass, as its pixels would all equal the
    // background.
    EXPECT_GT(inked, 200);
}

TEST(Text, SmoothCoverageGrowsWithSizeAndStaysInsideTheMeasuredBox)
{
    const char* text = "Hamburgefonstiv\nAjQy, {fjord}";
    uint64_t last_total = 0;
    for (uint32_t size : {8u, 11u, 16u, 23u, 32u, 48u}) {
        SCOPED_TRACE(testing::Message() << size << " px");
        font_ptr font = load(dejavu, size);
        ASSERT_NE(font, nullptr);
        // The canvas is far larger than the text, with 30 sizes of width for 15 characters and 4
        // of height for two lines. Ink beyond the measured box therefore lands on it and is
        // caught, where a tighter image would cut it off.
        const uint32_t width = 30 * size, height = 4 * size;
        const std::vector<uint8_t> alpha = coverage(font.get(), text, width, height);
        uint64_t total = 0;
        bool partial = false;
        for (uint8_t a : alpha) {
            total += a;
            partial = partial || (a > 0 && a < 255);
        }
        EXPECT_GT(total, last_total);
        EXPECT_TRUE(partial) << "no pixel partly covered";
        last_total = total;
        int32_t w = 0, h = 0;
        ryx_measure_text(font.get(), text, &w, &h);
        ryx_font_metrics_t m;
        ryx_get_font_metrics(font.get(), &m);
        EXPECT_EQ(h, 2 * m.line_height);
        const ink_box_t box = ink_box(alpha, width);
        ASSERT_FALSE(box.empty());
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, w);
        EXPECT_LE(box.bottom, h);
        // The box is tight: ink reaches within a pixel or two of its right edge and its last line.
        EXPECT_GE(box.right, w - 2);
        EXPECT_GT(box.bottom, m.line_height);
    }
}

// --- Layout: kerning, lines, invalid UTF-8, fallback ---

TEST(Text, KerningChangesOnlyThePairTheFontKerns)
{
    font_ptr font = load(dejavu, 32);
    ASSERT_NE(font, nullptr);
    const int32_t a = text_width(font.get(), "A"), v = text_width(font.get(), "V");
    const int32_t h = text_width(font.get(), "H");
    EXPECT_LT(text_width(font.get(), "AV"), a + v);
    EXPECT_LT(text_width(font.get(), "VA"), a + v);
    EXPECT_EQ(text_width(font.get(), "AH"), a + h);
    EXPECT_EQ(text_width(font.get(), "HH"), 2 * h);
    // No pair across a line break.
    EXPECT_EQ(text_width(font.get(), "A\nV"), std::max(a, v));
    // The expected picture comes from two separate calls, in which no pair can form: A at the
    // origin, V at x = 0 one line height down. A pen that was not reset, or kerning carried across
    // the break, would shift the V.
    EXPECT_EQ(coverage(font.get(), "A\nV", 60, 80), [&] {
        ryx_test_image img(60, 80, {0, 0, 0, 0});
        ryx_font_metrics_t m;
        ryx_get_font_metrics(font.get(), &m);
        ryx_draw_text(&img.image, font.get(), 0, 0, "A", 0xFFFFFFFF);
        ryx_draw_text(&img.image, font.get(), 0, m.line_height, "V", 0xFFFFFFFF);
        std::vector<uint8_t> alpha;
        for (const ryx_test_rgba& p : img.pixels)
            alpha.push_back(p.a);
        return alpha;
    }());
}

TEST(Text, LineBreaksStartAtTheOriginOneLineHeightLower)
{
    font_ptr font = load(dejavu, 14);
    ASSERT_NE(font, nullptr);
    ryx_font_metrics_t m;
    ryx_get_font_metrics(font.get(), &m);
    EXPECT_GE(m.line_height, m.ascent + m.descent);
    ryx_test_image lines(120, 80, {0, 0, 0, 0}), apart(120, 80, {0, 0, 0, 0});
    ryx_draw_text(&lines.image, font.get(), 5, 3, "Top\n\nlow", 0xFFFFFFFF);
    ryx_draw_text(&apart.image, font.get(), 5, 3, "Top", 0xFFFFFFFF);
    ryx_draw_text(&apart.image, font.get(), 5, 3 + 2 * m.line_height, "low", 0xFFFFFFFF);
    EXPECT_EQ(lines.pixels, apart.pixels);
    int32_t w = 0, h = 0;
    ryx_measure_text(font.get(), "Top\n\nlow\n", &w, &h);
    // Three breaks make four lines: the one after the last break counts though it is empty. The
    // empty string below has no line at all, hence height 0.
    EXPECT_EQ(h, 4 * m.line_height);
    ryx_measure_text(font.get(), "", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(Text, InvalidUtf8DrawsTheReplacementCharacter)
{
    font_ptr font = load(dejavu, 16);
    ASSERT_NE(font, nullptr);
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string bytes, same_as;
    } cases[] = {
        {"overlong",
         "a\xC0\xAF"
         "b",
         "a" + fffd + fffd + "b"},
        {"surrogate",
         "a\xED\xA0\x80"
         "b",
         "a" + fffd + fffd + fffd + "b"},
        {"truncated",
         "a\xE2\x82"
         "b",
         "a" + fffd + "b"},
        {"above U+10FFFF",
         "a\xF4\x90\x80\x80"
         "b",
         "a" + fffd + fffd + fffd + fffd + "b"},
        {"truncated at the end", "ab\xF0\x9F\x98", "ab" + fffd},
    };
    const std::vector<uint8_t> blank(200 * 20, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> got = coverage(font.get(), c.bytes, 200, 20);
        EXPECT_EQ(got, coverage(font.get(), c.same_as, 200, 20));
        // The comparison above would also hold if bad bytes and replacements both drew nothing, so
        // the picture must differ from that of the plain letters too.
        EXPECT_NE(got, coverage(font.get(), "ab", 200, 20));
    }
}

TEST(Text, FallbackFontSuppliesWhatTheFirstLacksOnTheSameBaseline)
{
    font_ptr latin = load(dejavu, 20), cjk = load(droid, 20);
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(cjk, nullptr);
    const char* sun = "\xE6\x97\xA5"; // U+65E5, which DejaVu Sans lacks
    // Without a fallback, DejaVu's missing-glyph shape: the same for every code point it lacks.
    const std::vector<uint8_t> missing = coverage(latin.get(), sun, 40, 30);
    EXPECT_EQ(missing, coverage(latin.get(), "\xE4\xB8\x80", 40, 30));
    EXPECT_FALSE(ink_box(missing, 40).empty());

    ASSERT_TRUE(ryx_set_font_fallback(latin.get(), cjk.get()));
    ryx_font_metrics_t lm, cm;
    ryx_get_font_metrics(latin.get(), &lm);
    ryx_get_font_metrics(cjk.get(), &cm);
    const int32_t a = text_width(latin.get(), "A");
    ryx_test_image want(80, 40, {0, 0, 0, 0});
    ryx_draw_text(&want.image, latin.get(), 2, 4, "A", 0xFFFFFFFF);
    // y is the top of the line, and the baseline lies the font's ascent below it. Starting the
    // fallback at 4 + lm.ascent - cm.ascent puts its baseline at 4 + lm.ascent, where latin has
    // its own. With ascents of 19 and 21, say, it would start at y = 2.
    ryx_draw_text(&want.image, cjk.get(), 2 + a, 4 + lm.ascent - cm.ascent, sun, 0xFFFFFFFF);
    ryx_test_image got(80, 40, {0, 0, 0, 0});
    ryx_draw_text(&got.image, latin.get(), 2, 4, (std::string("A") + sun).c_str(), 0xFFFFFFFF);
    EXPECT_EQ(got.pixels, want.pixels);
    // latin drew this character before it had a fallback, so the check also fails if a
    // missing-glyph shape kept from then is used again.
    EXPECT_NE(coverage(latin.get(), sun, 40, 30), missing);

    ryx_errno = RYX_OK;
    // latin already falls back to cjk; with the other direction added, the search for a character
    // that neither has could go round for ever.
    EXPECT_FALSE(ryx_set_font_fallback(cjk.get(), latin.get())); // a loop
    EXPECT_EQ(ryx_errno, RYX_ERANGE);
    ryx_errno = RYX_OK;
    EXPECT_FALSE(ryx_set_font_fallback(ryx_builtin_font(), latin.get()));
    EXPECT_EQ(ryx_errno, RYX_ERANGE);
    EXPECT_TRUE(ryx_set_font_fallback(latin.get(), nullptr));
    EXPECT_EQ(coverage(latin.get(), sun, 40, 30), missing);
}

// --- Clipping and blending ---

TEST(Text, ScalableTextIsBlendedAndClippedAsDrawStringAtAnyPosition)
{
    font_ptr font = load(dejavu, 16);
    ASSERT_NE(font, nullptr);
    const char* text = "Ag\xC3\xA9|";
    // The coverage once, whole, on a canvas with room around it.
    constexpr int32_t margin = 100;
    // The margin keeps ink that lies left of or above the origin. Each position below is checked
    // by looking its pixels up in this one picture, so the glyphs' coverage must not depend on
    // where the text stands.
    const std::vector<uint8_t> whole = coverage(font.get(), text, 300, 240, margin, margin);
    for (uint32_t colour : {0xFF2000FFu, 0x10C0F080u}) {
        for (const auto& p : positions) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            ryx_test_image img(64, 24, {40, 80, 120, 255});
            paint_stripe(img);
            const std::vector<ryx_test_rgba> before = img.pixels;
            ryx_draw_text(&img.image, font.get(), p.x, p.y, text, colour);
            int wrong = 0;
            for (uint32_t iy = 0; iy < 24; iy++) {
                for (uint32_t ix = 0; ix < 64; ix++) {
                    // Turns image coordinates into canvas coordinates: column 5 of the image, with
                    // the text at x = -15, is column 5 + 15 + 100 = 120. The sum is 64 bits wide
                    // because 0 - INT32_MIN does not fit in 32.
                    const int64_t cx = int64_t{ix} - p.x + margin, cy = int64_t{iy} - p.y + margin;
                    uint32_t cov = 0;
                    if (cx >= 0 && cx < 300 && cy >= 0 && cy < 240)
                        cov = whole[static_cast<size_t>(cy * 300 + cx)];
                    // Coverage scales the colour's alpha, rounded to nearest: 128 * 0x80 / 255 is
                    // 64.25 and gives 64. The colour bytes stay as they are.
                    const auto sa =
                        static_cast<uint8_t>(std::floor(cov * (colour & 0xFF) / 255.0 + 0.5));
                    const ryx_test_rgba want = ryx_test_over(
                        before[iy * 64 + ix],
                        {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
                         static_cast<uint8_t>(colour >> 8), sa});
                    // wrong goes up just on a mismatch, and reports end after three, so one
                    // misplaced text does not print up to 1536 failures.
                    if (img.at(ix, iy) != want && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << ix << ", " << iy << ": got " << img.at(ix, iy)
                                      << ", want " << want;
                }
            }
        }
    }
}

// --- The glyph cache ---

TEST(Text, TextDrawnAgainGivesTheSamePixelsAndAllocatesNothing)
{
    font_ptr latin = load(dejavu, 16), cjk = load(droid, 16);
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(cjk, nullptr);
    ASSERT_TRUE(ryx_set_font_fallback(latin.get(), cjk.get()));
    const char* text = "AVAST ye, \xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9\nbad \xC0 end";
    ryx_test_image first(300, 60, {10, 20, 30, 255}), second(300, 60, {10, 20, 30, 255});
    ryx_draw_text(&first.image, latin.get(), 3, 4, text, 0xFFEE00C0);
    {
        // The first draw has met all of this text, so nothing new should be needed. Both images
        // exist before this point and are compared after the block, which keeps their own
        // allocations out of the count.
        ryx_test_fail_nth count(0);
        ryx_draw_text(&second.image, latin.get(), 3, 4, text, 0xFFEE00C0);
        int32_t w, h;
        ryx_measure_text(latin.get(), text, &w, &h);
        EXPECT_EQ(ryx_test_alloc_count(), 0);
    }
    EXPECT_EQ(first.pixels, second.pixels);
}

TEST(Text, CacheStaysWithinItsBudgetAndEvictedGlyphsDrawTheSameAgain)
{
    font_ptr font = load(droid, 48);
    ASSERT_NE(font, nullptr);
    const char* first = "\xE4\xB8\x80\xE4\xB8\x81"; // U+4E00 U+4E01
    const std::vector<uint8_t> before = coverage(font.get(), first, 100, 60);
    // A thousand more glyphs of about 2 KB each: twice the budget.
    std::string many;
    // The range begins after U+4E01, so the two glyphs of first are not among these. Code points
    // from U+0800 to U+FFFF take three bytes: 4E10 becomes E4 B8 90.
    for (uint32_t code = 0x4E10; code < 0x4E10 + 1000; code++) {
        many += static_cast<char>(0xE0 | (code >> 12));
        many += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        many += static_cast<char>(0x80 | (code & 0x3F));
        if (code % 40 == 0)
            many += '\n';
    }
    ryx_test_image img(64, 64, {0, 0, 0, 0});
    int32_t w, h;
    // Measuring alone is expected to put the glyphs into the cache; the long text is not drawn.
    ryx_measure_text(font.get(), many.c_str(), &w, &h);
    // The lower bound shows that the cache was really in use: with the upper one alone, a font
    // that kept nothing would pass.
    EXPECT_GT(ryx_font_cached_bytes(font.get()), ryx_glyph_cache_budget / 2);
    EXPECT_LE(ryx_font_cached_bytes(font.get()), ryx_glyph_cache_budget);
    EXPECT_EQ(coverage(font.get(), first, 100, 60), before);
}

// --- Loading and refusals ---

TEST(FontLoad, RefusesWhatItCannotUseWithItsErrorNumber)
{
    const std::string not_a_font = std::string(RYXQ7_SOURCE_DIR) + "/CMakeLists.txt";
    // mode is an int so that the table can hold 7. Reading /dev/zero never comes to an end, so it
    // has to be turned away by its kind and not by its contents. The CMakeLists.txt opens and
    // reads well, so its refusal must come from what is in it.
    const struct {
        const char* name;
        const char* path;
        uint32_t pixels;
        int mode;
        ryx_errno_t error;
    } cases[] = {
        {"missing", "/nonexistent/font.ttf", 16, RYX_FONT_SMOOTH, RYX_EOPEN},
        {"a folder", "/usr/share/fonts", 16, RYX_FONT_SMOOTH, RYX_EOPEN},
        {"a device", "/dev/zero", 16, RYX_FONT_SMOOTH, RYX_EOPEN},
        {"not a font", not_a_font.c_str(), 16, RYX_FONT_SMOOTH, RYX_EBADFONT},
        {"no size for a scalable font", dejavu, 0, RYX_FONT_SMOOTH, RYX_ERANGE},
        {"above 1024 pixels", dejavu, 1025, RYX_FONT_SMOOTH, RYX_ERANGE},
        {"no such mode", dejavu, 16, 7, RYX_ERANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ryx_errno = RYX_OK;
        EXPECT_EQ(ryx_load_font(c.path, c.pixels, static_cast<ryx_font_mode_t>(c.mode)), nullptr);
        EXPECT_EQ(ryx_errno, c.error);
    }
    // The array begins with a NUL, so its length has to come from sizeof; strlen would give 0, the
    // separate case below.
    const char junk[] = "\0\1\0\0 but not much of a font";
    ryx_errno = RYX_OK;
    EXPECT_EQ(ryx_load_font_memory(junk, sizeof(junk), 16, RYX_FONT_SMOOTH), nullptr);
    EXPECT_EQ(ryx_errno, RYX_EBADFONT);
    ryx_errno = RYX_OK;
    EXPECT_EQ(ryx_load_font_memory(junk, 0, 16, RYX_FONT_SMOOTH), nullptr);
    EXPECT_EQ(ryx_errno, RYX_EBADFONT);
    ryx_delete_font(nullptr);
    ryx_delete_font(ryx_builtin_font()); // left alone: still draws
    EXPECT_EQ(text_width(ryx_builtin_font(), "ab"), 20);
}

TEST(FontLoad, FileAboveTheLimitIsRefusedBeforeFreeTypeSeesIt)
{
    const std::string path = std::string(RYXQ7_BINARY_DIR) + "/big_font.ttf";
    {
        // The stream closes at the end of this block, which writes the byte out before the file is
        // loaded. Seeking to the limit and putting one byte makes the file limit + 1 bytes long
        // without filling the disk.
        std::ofstream out(path, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(ryx_font_file_limit));
        out.put('\0'); // one byte past the limit, sparse
    }
    ryx_errno = RYX_OK;
    EXPECT_EQ(ryx_load_font(path.c_str(), 16, RYX_FONT_SMOOTH), nullptr);
    EXPECT_EQ(ryx_errno, RYX_EBADFONT);
    std::remove(path.c_str());
}

TEST(FontLoad, FailedAllocationAnywhereLeavesNothingBehind)
{
    std::ifstream in(dejavu, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // Fails the first allocation of a load, then the second, and so on, until a load gets through
    // with none failed, which ends the loop. So the load is broken off at one allocation after
    // another.
    for (long n = 1;; n++) {
        ryx_font_t* font;
        {
            // The guard covers the load alone and ends before the checks, so that GoogleTest's own
            // allocations are not made to fail.
            ryx_test_fail_nth fail(n);
            ryx_errno = RYX_OK;
            font = ryx_load_font_memory(bytes.data(), bytes.size(), 16, RYX_FONT_SMOOTH);
        }
        if (!ryx_test_alloc_failed()) {
            ASSERT_NE(font, nullptr);
            ryx_delete_font(font);
            break;
        }
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        // Also where FreeType itself would go on without the table it could not allocate.
        EXPECT_EQ(font, nullptr);
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        EXPECT_TRUE(ryx_test_alloc_live().empty());
        // Stops the test if failures go on being reported, which would otherwise make the loop
        // endless.
        ASSERT_LT(n, 5000);
    }
}

} // namespace
