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

TEST(Getline, ReadsWholeLinesAcrossChunks)
{
    // A chunk holds 1280 characters: lines at, around and well past that take several.
    const std::string at_chunk(1280, 'a');
    const std::string long_line(3000, 'b');
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"word", "abc\n", {"abc\n"}},
        {"no final line feed", "x\nlast", {"x\n", "last"}},
        {"empty lines", "\n\n", {"\n", "\n"}},
        {"one short of a chunk", std::string(1279, 'c') + "\n", {std::string(1279, 'c') + "\n"}},
        {"chunk and line feed", at_chunk + "\n" + "next\n", {at_chunk + "\n", "next\n"}},
        {"chunk at the end", at_chunk, {at_chunk}},
        {"three chunks", long_line + "\n" + "z", {long_line + "\n", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* file = stream_of(c.bytes);
        ASSERT_NE(file, nullptr);
        char* line = nullptr;
        size_t size = 0;
        for (const std::string& want : c.lines) {
            ASSERT_TRUE(ryx_getline(&line, &size, file));
            EXPECT_EQ(size, want.size());
            EXPECT_EQ(std::string(line), want);
        }
        // At the end: false, the old line emptied in its block, the size left as it was.
        const size_t last = size;
        EXPECT_FALSE(ryx_getline(&line, &size, file));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line[0], '\0');
        EXPECT_EQ(size, last);
        std::free(line);
        std::fclose(file);
    }
}

TEST(Getline, EmptyFileReadsNothingAndKeepsTheSize)
{
    FILE* file = stream_of("");
    ASSERT_NE(file, nullptr);
    char* line = nullptr;
    size_t size = 77;
    EXPECT_FALSE(ryx_getline(&line, &size, file));
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(size, 77u);
    std::fclose(file);
}

TEST(Getline, ReusesTheCallersBlock)
{
    FILE* file = stream_of("short\n");
    ASSERT_NE(file, nullptr);
    size_t size = 0;
    char* line = static_cast<char*>(std::malloc(4096));
    ASSERT_NE(line, nullptr);
    std::memset(line, 'q', 4095);
    line[4095] = '\0';
    ASSERT_TRUE(ryx_getline(&line, &size, file));
    EXPECT_EQ(std::string(line), "short\n");
    EXPECT_EQ(size, 6u);
    std::free(line);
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
