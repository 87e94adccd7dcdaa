// The clipboard on X11, against another program: xclip takes the CLIPBOARD selection and the
// program reads it, the program takes it and xclip reads it. UTF-8 both ways.
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_x11.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Text outside ASCII in two, three and four bytes, and a line break.
const std::string ascii = "plain text";
const std::string accented = "h\xC3\xA9llo w\xC3\xB6rld";                           // héllo wörld
const std::string wide = "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93\n\xF0\x9F\x8E\xAE"; // 日本 ✓ 🎮

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// A shell word for text: single quotes, with each quote in it closed, escaped and reopened.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class Clipboard : public RyxXWindow
{
  protected:
    // xclip waits for the program's answer, which GLFW gives in the event poll: the loop runs
    // while xclip reads in the background, and out appears whole once it is done. False when it
    // never did.
    bool xclip_reads(const std::string& out)
    {
        const std::string command = "(timeout 60 xclip -selection clipboard -o -t UTF8_STRING > " +
                                    out + ".part && mv " + out + ".part " + out + ") &";
        bool started = false;
        const ryx_test_run_t run =
            run_steps({{[&] { started = std::system(command.c_str()) == 0; },
                        [&] { return !started || std::ifstream(out).good(); }}},
                      100000);
        return started && run.finished;
    }
    void TearDown() override
    {
        // Owning the selection ends an xclip still serving it, whatever the test did.
        if (ryx)
            ryx_set_clipboard(ryx, "");
        RyxXWindow::TearDown();
    }
};

TEST_F(Clipboard, SetThenGetRoundTripsUtf8)
{
    for (const std::string& text : {ascii, accented, wide, std::string()}) {
        SCOPED_TRACE(text);
        ryx_set_clipboard(ryx, text.c_str());
        const char* got = ryx_get_clipboard(ryx);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got), text);
    }
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(Clipboard, TextXclipSetIsReadByTheProgram)
{
    for (const std::string& text : {ascii, wide}) {
        SCOPED_TRACE(text);
        // xclip forks a child that keeps serving the selection; its output goes nowhere, so
        // that the test's own pipes close when the test ends.
        const std::string command = "printf '%s' " + quoted(text) +
                                    " | timeout 30 xclip -selection clipboard -i >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // xclip's parent returns once its child is forked, and the child takes the selection
        // after that: wait until xclip itself reads the text back, so the program never asks
        // between the two owners.
        const std::string check = testing::TempDir() + "ryx_clipboard_check";
        const std::string read_back =
            "timeout 30 xclip -selection clipboard -o >" + quoted(check) + " 2>/dev/null";
        bool served = false;
        for (int attempt = 0; attempt < 600 && !served; attempt++) {
            served = std::system(read_back.c_str()) == 0 && read_file(check) == text;
            if (!served)
                std::system("sleep 0.05");
        }
        ASSERT_TRUE(served) << "xclip never served the text";
        // GLFW asks xclip for UTF8_STRING and waits for its answer inside this call.
        const char* got = ryx_get_clipboard(ryx);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got), text);
    }
}

TEST_F(Clipboard, TextTheProgramSetsIsReadByXclip)
{
    const std::string out = testing::TempDir() + "ryx_clipboard_out";
    for (const std::string& text : {ascii, wide}) {
        SCOPED_TRACE(text);
        std::remove(out.c_str());
        ryx_set_clipboard(ryx, text.c_str());
        ASSERT_TRUE(xclip_reads(out));
        EXPECT_EQ(read_file(out), text);
    }
    std::remove(out.c_str());
}

// The X server carries a paste in one request of at most 4 194 303 four-byte units, and ends the
// program that answers with more (BadLength) as soon as another program pastes. Text that fits
// to the byte is set and pasted whole; one byte more is refused and the clipboard keeps its text.
TEST_F(Clipboard, TextAboveWhatOneXRequestCarriesIsRefused)
{
    const size_t most = size_t{4194303} * 4 - 28;
    ryx_set_clipboard(ryx, ascii.c_str());
    ryx_errno = RYX_OK;
    ryx_set_clipboard(ryx, std::string(most + 1, 'x').c_str());
    EXPECT_EQ(ryx_errno, RYX_ETOOBIG);
    const char* kept = ryx_get_clipboard(ryx);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(std::string(kept) == ascii) << "the clipboard took the refused text";

    const std::string out = testing::TempDir() + "ryx_clipboard_most";
    std::remove(out.c_str());
    ryx_errno = RYX_OK;
    ryx_set_clipboard(ryx, std::string(most, 'y').c_str());
    EXPECT_EQ(ryx_errno, RYX_OK);
    ASSERT_TRUE(xclip_reads(out));
    EXPECT_EQ(read_file(out).size(), most);
    std::remove(out.c_str());
}

} // namespace
