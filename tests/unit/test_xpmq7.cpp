// XPMQ7 loading over the fixture files in tests/data/xpmq7: every file either loads into the
// expected pixels or fails with its error number, leaving no file open.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_fds.h"
#include "ryx_test_posix.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    {"dir.xpmq7", RYX_EOPEN, 0, 0, {}}, // a folder: only regular files are read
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

// Loads bytes written to a file of their own; the texture's colours, or nothing with the error.
std::vector<uint32_t> load_bytes(const std::string& bytes, ryx_errno_t* err)
{
    char path[] = "/tmp/ryx_xpm_XXXXXX.xpmq7";
    const int fd = mkstemps(path, 6);
    EXPECT_GE(fd, 0);
    if (fd < 0)
        return {};
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    ryx_errno = RYX_OK;
    ryx_xpm_t* xpm = ryx_load_xpmq7(path);
    *err = ryx_errno;
    std::remove(path);
    if (!xpm)
        return {};
    std::vector<uint32_t> colours = colours_of(xpm->texture);
    ryx_delete_xpmq7(xpm);
    return colours;
}

// Each value of the values line in turn, replaced in a valid 1 x 1 file: a number outside int is
// refused, in any base, where reading it into an int would wrap it to a small valid one.
TEST(Xpmq7, HeaderValuesOutsideIntAreMalformed)
{
    const char* const fields[4] = {"1", "1", "1", "1"};
    const struct {
        const char* value;
        ryx_errno_t err;
    } values[] = {
        {"1", RYX_OK},
        {"4294967297", RYX_EBADXPM},           // 2^32 + 1
        {"-4294967295", RYX_EBADXPM},          // -(2^32 - 1), 1 in 32 bits
        {"0x100000001", RYX_EBADXPM},          // 2^32 + 1 in hexadecimal
        {"040000000001", RYX_EBADXPM},         // 2^32 + 1 in octal
        {"2147483648", RYX_EBADXPM},           // INT_MAX + 1
        {"99999999999999999999", RYX_EBADXPM}, // beyond 64 bits
    };
    for (int field = 0; field < 4; field++)
        for (const auto& v : values) {
            SCOPED_TRACE(testing::Message() << "value " << field << " = " << v.value);
            std::string line;
            for (int i = 0; i < 4; i++)
                line += std::string(i == field ? v.value : fields[i]) + " ";
            ryx_errno_t err = RYX_OK;
            const std::vector<uint32_t> pixels =
                load_bytes("!XPMQ7\n" + line + "c\nX #FF0000FF\nX\n", &err);
            EXPECT_EQ(err, v.err) << ryx_strerror(err);
            if (v.err == RYX_OK) {
                EXPECT_EQ(pixels, std::vector<uint32_t>{R});
            }
        }
}

// A NUL byte is a character of its line, never the end of it: the rest of the line, its line
// feed included, stays in the line.
TEST(Xpmq7, NulByteIsACharacterOfItsLine)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string bytes;
        ryx_errno_t err;
        std::vector<uint32_t> pixels;
    } cases[] = {
        // Row 0 would be "." and the next line's "X" if the NUL ended the line.
        {"row with a NUL",
         "!XPMQ7\n2 2 2 1 c\n. #00000000\nX #FF0000FF\n.\0Z\nX\n.X\n"s,
         RYX_EBADXPM,
         {}},
        {"NUL as a key", "!XPMQ7\n2 1 2 1 c\n\0 #FF0000FF\nX #0000FFFF\nX\0\n"s, RYX_OK, {B, R}},
        {"NUL after the digits", "!XPMQ7\n1 1 1 1 c\nX #FF0000FF\0 text\nX\n"s, RYX_EBADXPM, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ryx_errno_t err = RYX_OK;
        EXPECT_EQ(load_bytes(c.bytes, &err), c.pixels);
        EXPECT_EQ(err, c.err) << ryx_strerror(err);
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
