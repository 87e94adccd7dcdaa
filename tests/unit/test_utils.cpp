// The small helpers: the line reader, the 64-bit hash, grey levels, time and focus.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// A stream holding exactly these bytes, positioned at the start.
FILE* stream_of(const std::string& bytes)
{
    FILE* file = std::tmpfile();
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    return file;
}

TEST(Getline, ReadsWholeLinesOfAnyLength)
{
    // The first read of a line takes 256 characters, each next one twice as many: lines at,
    // around and well past those steps.
    const std::string long_line(3000, 'b');
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"word", "abc\n", {"abc\n"}},
        {"no final line feed", "x\nlast", {"x\n", "last"}},
        {"empty lines", "\n\n", {"\n", "\n"}},
        {"one short of a read", std::string(255, 'c') + "\n", {std::string(255, 'c') + "\n"}},
        {"a read and its line feed",
         std::string(256, 'a') + "\nnext\n",
         {std::string(256, 'a') + "\n", "next\n"}},
        {"a read at the end", std::string(256, 'a'), {std::string(256, 'a')}},
        {"several reads", long_line + "\n" + "z", {long_line + "\n", "z"}},
        // A NUL byte is a character of its line: nothing after it is lost.
        {"NUL inside", std::string("a\0b\n", 4) + "c\n", {std::string("a\0b\n", 4), "c\n"}},
        {"NUL last", std::string("a\0", 2), {std::string("a\0", 2)}},
        {"NUL alone", std::string("\0\n\0", 3), {std::string("\0\n", 2), std::string("\0", 1)}},
        {"NUL at a read's end",
         std::string(255, 'd') + std::string("\0\0e\n", 4),
         {std::string(255, 'd') + std::string("\0\0e\n", 4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* file = stream_of(c.bytes);
        ASSERT_NE(file, nullptr);
        ryx_line_t line;
        for (const std::string& want : c.lines) {
            ASSERT_TRUE(ryx_getline(&line, file, SIZE_MAX));
            EXPECT_EQ(std::string(line.text, line.len), want);
            EXPECT_EQ(line.text[line.len], '\0');
        }
        // At the end: false, and an empty line in the same block.
        EXPECT_FALSE(ryx_getline(&line, file, SIZE_MAX));
        ASSERT_NE(line.text, nullptr);
        EXPECT_EQ(line.len, 0u);
        EXPECT_EQ(line.text[0], '\0');
        std::fclose(file);
    }
}

TEST(Getline, StopsAtMaxCharactersAndLeavesTheRest)
{
    const struct {
        std::string bytes;
        size_t max;
        std::vector<std::string> lines; // in turn, each read with max
    } cases[] = {
        {"abc\n", 4, {"abc\n"}},
        {"abc", 3, {"abc"}},
        {"abcd\n", 4, {"abcd", "\n"}},
        {"abcdefg\n", 3, {"abc", "def", "g\n"}},
        {std::string("a\0\0\0\0\n", 6),
         2,
         {std::string("a\0", 2), std::string("\0\0", 2), std::string("\0\n", 2)}},
        {std::string(5000, 'x') + "\n", 1000, {std::string(1000, 'x')}},
        {"\n\n", 1, {"\n", "\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes, max " << c.max);
        FILE* file = stream_of(c.bytes);
        ASSERT_NE(file, nullptr);
        ryx_line_t line;
        for (const std::string& want : c.lines) {
            ASSERT_TRUE(ryx_getline(&line, file, c.max));
            EXPECT_EQ(std::string(line.text, line.len), want);
            // No more is allocated than max characters and the NUL need.
            EXPECT_LE(line.capacity, c.max + 1);
        }
        std::fclose(file);
    }
}

TEST(Getline, EmptyFileReadsNothing)
{
    FILE* file = stream_of("");
    ASSERT_NE(file, nullptr);
    ryx_line_t line;
    EXPECT_FALSE(ryx_getline(&line, file, SIZE_MAX));
    EXPECT_EQ(line.len, 0u);
    std::fclose(file);
}

TEST(Getline, ReusesTheBlockOfTheLineBefore)
{
    FILE* file = stream_of(std::string(4000, 'q') + "\nshort\n");
    ASSERT_NE(file, nullptr);
    ryx_line_t line;
    ASSERT_TRUE(ryx_getline(&line, file, SIZE_MAX));
    const char* block = line.text;
    const size_t capacity = line.capacity;
    ASSERT_TRUE(ryx_getline(&line, file, SIZE_MAX));
    EXPECT_EQ(std::string(line.text, line.len), "short\n");
    EXPECT_EQ(line.text, block);
    EXPECT_EQ(line.capacity, capacity);
    std::fclose(file);
}

TEST(FnvHash, MatchesTheFnv1a64Vectors)
{
    const struct {
        std::string bytes;
        uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull}, // the offset basis
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
        {"\x80\xff", 0x09e5c907b65d72e0ull}, // high bytes enter as 128..255, not sign-extended
        {std::string("a\0b", 3), 0xe5d29919042666b2ull}, // a NUL is hashed, not an end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ryx_fnv_hash(c.bytes.data(), c.bytes.size()), c.hash);
    }
}

TEST(RgbaToMono, TruncatesEachWeightedChannelAndKeepsAlpha)
{
    const struct {
        uint32_t colour, grey;
    } cases[] = {
        {0xFFFFFFFF, 0xFEFEFEFF}, {0xFF0000FF, 0x4C4C4CFF}, {0x00FF0080, 0x95959580},
        {0x0000FF00, 0x1D1D1D00}, {0x000000FF, 0x000000FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ryx_rgba_to_mono(c.colour), c.grey) << std::hex << c.colour;
}

TEST(TimeAndFocus, FocusGivesAVisibleWindowTheInputFocus)
{
    ryx_set_setting(RYX_HEADLESS, 0);
    ryx_t* ryx = ryx_init(200, 100, "focus", false);
    ryx_set_setting(RYX_HEADLESS, 1);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    auto* window = static_cast<GLFWwindow*>(ryx->window);
    const double start = ryx_get_time();
    EXPECT_GE(start, 0.0);
    // A second window, shown after ours, takes the focus away first.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* other = glfwCreateWindow(100, 100, "other", nullptr, nullptr);
    glfwDefaultWindowHints();
    ASSERT_NE(other, nullptr);
    glfwPollEvents();
    ASSERT_FALSE(glfwGetWindowAttrib(window, GLFW_FOCUSED));
    ryx_focus(ryx);
    glfwPollEvents();
    EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_FOCUSED));
    EXPECT_GE(ryx_get_time(), start);
    glfwDestroyWindow(other);
    ryx_terminate(ryx);
}

} // namespace
