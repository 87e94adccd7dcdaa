// XPMQ7 loading over the fixture files in tests/data/xpmq7: every file either loads into the
// expected pixels or fails with its error number, leaving no file open.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_fds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const std::string data_dir = RYXQ7_SOURCE_DIR "/tests/data/xpmq7/";

constexpr uint32_t T = 0x00000000; // transparent
constexpr uint32_t R = 0xFF0000FF; // opaque red
constexpr uint32_t G = 0x00FF00FF;
constexpr uint32_t B = 0x0000FFFF;
constexpr uint32_t GREY_RED = 0x4C4C4CFF; // 76, 76, 76, 255

std::vector<uint32_t> colours_of(const ryx_texture_t& texture)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < size_t{texture.width} * texture.height; i++) {
        const uint8_t* p = texture.pixels + i * 4;
        out.push_back(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
    }
    return out;
}

struct xpm_case {
    const char* file;
    ryx_errno_t err;
    uint32_t width, height;
    std::vector<uint32_t> pixels;
};

const xpm_case cases[] = {
    // The documented 4 x 2 sample, in colour and in grey.
    {"sample.xpmq7", RYX_OK, 4, 2, {T, R, R, T, R, T, T, R}},
    {"sample_mono.xpmq7", RYX_OK, 4, 2, {T, GREY_RED, GREY_RED, T, GREY_RED, T, T, GREY_RED}},
    // The extension is a case-sensitive substring test, done before anything is opened.
    {"sample.xpmq7.bak", RYX_OK, 4, 2, {T, R, R, T, R, T, T, R}},
    {"doubled.xpmq7.xpmq7", RYX_OK, 4, 2, {T, R, R, T, R, T, T, R}},
    {"dir.xpmq7/inside.txt", RYX_OK, 4, 2, {T, R, R, T, R, T, T, R}},
    {"SAMPLE.XPMQ7", RYX_EBADEXT, 0, 0, {}},
    {"missing.xpmq7", RYX_EOPEN, 0, 0, {}},
    // Values as %i reads them; the mode is the first character of its word.
    {"octal_width.xpmq7", RYX_OK, 8, 1, {B, B, B, B, B, B, B, B}},
    {"hex_sign_word.xpmq7", RYX_OK, 2, 1, {B, B}},
    {"long_values.xpmq7", RYX_OK, 1, 1, {G}}, // cut after 63 characters; the rest is a colour
    // Colours: either case, text after the digits ignored, missing digits count as 0.
    {"colour_forms.xpmq7", RYX_OK, 3, 1, {R, 0x00FF0000, 0x00000F00}},
    {"undefined_key.xpmq7", RYX_OK, 2, 1, {R, T}},
    {"duplicate_key.xpmq7", RYX_OK, 1, 1, {G}},
    {"color_count0.xpmq7", RYX_OK, 2, 2, {T, T, T, T}},
    {"color_count_negative.xpmq7", RYX_OK, 1, 1, {T}},
    {"cpp2_space_key.xpmq7", RYX_OK, 2, 1, {R, B}},
    // Empty pictures and empty keys.
    {"height0.xpmq7", RYX_OK, 3, 0, {}},
    {"width0.xpmq7", RYX_OK, 0, 2, {}},
    {"cpp0.xpmq7", RYX_OK, 3, 1, {B, B, B}},
    {"cpp_negative_width0.xpmq7", RYX_OK, 0, 1, {}},
    // Where reading stops.
    {"trailing_lines.xpmq7", RYX_OK, 4, 2, {T, R, R, T, R, T, T, R}},
    {"no_final_lf.xpmq7", RYX_OK, 4, 2, {T, R, R, T, R, T, T, R}},
    // Malformed header.
    {"crlf.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"empty.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"magic_only.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"magic_space.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"magic_lower.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"four_values.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"mode_upper.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"width_32768.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"height_negative.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"cpp11.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"cpp_negative.xpmq7", RYX_EBADXPM, 0, 0, {}},
    // Malformed colour lines.
    {"missing_colours.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"colour_two_spaces.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"colour_inner_space.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"colour_no_hash.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"colour_sign.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"colour_hash_only.xpmq7", RYX_EBADXPM, 0, 0, {}},
    // Malformed rows.
    {"short_row.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"long_row.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"row_cr.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"missing_rows.xpmq7", RYX_EBADXPM, 0, 0, {}},
    {"width0_with_key.xpmq7", RYX_EBADXPM, 0, 0, {}},
};

TEST(Xpmq7, FixturesLoadOrFailWithTheirErrorNumber)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const int fds = ryx_test_open_fds();
        ryx_errno = RYX_OK;
        ryx_xpm_t* xpm = ryx_load_xpmq7((data_dir + c.file).c_str());
        EXPECT_EQ(ryx_errno, c.err) << ryx_strerror(ryx_errno);
        EXPECT_EQ(ryx_test_open_fds(), fds);
        if (c.err != RYX_OK) {
            EXPECT_EQ(xpm, nullptr);
            continue;
        }
        ASSERT_NE(xpm, nullptr);
        EXPECT_EQ(xpm->texture.width, c.width);
        EXPECT_EQ(xpm->texture.height, c.height);
        EXPECT_EQ(xpm->texture.bytes_per_pixel, 4);
        EXPECT_EQ(colours_of(xpm->texture), c.pixels);
        ryx_delete_xpmq7(xpm);
    }
}

TEST(Xpmq7, RecordKeepsTheValuesLine)
{
    ryx_xpm_t* xpm = ryx_load_xpmq7((data_dir + "sample_mono.xpmq7").c_str());
    ASSERT_NE(xpm, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(xpm->color_count, 2);
    EXPECT_EQ(xpm->cpp, 1);
    EXPECT_EQ(xpm->mode, 'm');
    // The record begins with its texture, so &xpm->texture and xpm are one address.
    EXPECT_EQ(static_cast<void*>(&xpm->texture), static_cast<void*>(xpm));
    ryx_delete_xpmq7(xpm);
}

} // namespace
