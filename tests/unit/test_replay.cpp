// Runs that repeat: the fixed clock, input replayed at its frames (hooks and polls), a replay
// recorded again to the same text, bad records and bad RYXQ7_* values. The record files are
// written here by hand, so no input device is needed; the dunvik end-to-end case records real
// X input and replays it.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A null value removes the variable. On Windows, _putenv_s with an empty string does the removing,
// so there an empty value also unsets it, while elsewhere an empty value stays set as empty.
void ryx_test_setenv(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// Returns the file byte for byte, because the tests compare whole records with ==. A file that
// cannot be opened gives an empty string, which shows up as a mismatch in the caller rather than
// as an error here.
std::string ryx_test_read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of its own per test, removed after it.
class ryx_test_folder
{
  public:
    ryx_test_folder()
    {
        // The name joins the running test's name with a clock reading, so a repeated run does not
        // meet files left by an earlier one. There is a current test only while one runs, so this
        // class must be built inside a test or as a fixture member, not as a global.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                (std::string("ryx_replay_") + info->name() + "_" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path_);
    }
    ~ryx_test_folder()
    {
        // The overload taking an error code does not throw. An exception leaving this destructor
        // would end the whole test program, so a folder that cannot be removed is simply left
        // behind.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would share the folder, and the first of the two to be destroyed would delete it
    // under the other.
    ryx_test_folder(const ryx_test_folder&) = delete;
    ryx_test_folder& operator=(const ryx_test_folder&) = delete;
    std::string file(const std::string& name, const std::string& text) const
    {
        const fs::path path = path_ / name;
        // The unnamed stream is destroyed, and so flushed and closed, at the end of this
        // statement; the file is complete before its path is handed out. Binary mode keeps "\n",
        // "\r\n" and NUL bytes as the test wrote them on every platform.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Only builds a name and creates nothing, so it serves for files the library is to write and
    // for files meant to be missing. An empty name gives the folder itself.
    std::string path(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// Runs frames with a function called at the start of each (its number from 0), until the window
// closes or `limit` frames have run.
class Replay : public RyxWindow
{
  protected:
    // The "resize 160 120" event in RecordingAReplayWritesTheSameRecord relies on this size, so
    // change both together.
    Replay() : RyxWindow(160, 120, "replay") {}

    // Returns how many frames ran, which is below limit when a replay closes the window first. It
    // may be called several times in one test. The function stays stored after the return, but
    // each call replaces it before the loop starts, so references it holds to a test's locals are
    // not used later.
    int run(int limit, std::function<void(int)> each = nullptr)
    {
        limit_ = limit;
        frame_ = 0;
        each_ = std::move(each);
        // One registration serves all runs of the fixture, since the hook finds the current
        // function and counters through this pointer. A second registration could count each frame
        // twice.
        if (!hooked_)
            hooked_ = ryx_loop_hook(ryx, Replay::frame, this);
        // The previous run ended by setting this flag, and it would still be set when the next
        // loop starts.
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        ryx_loop(ryx);
        return frame_;
    }

    ryx_test_folder folder;

  private:
    static void frame(void* param)
    {
        auto* self = static_cast<Replay*>(param);
        // The function runs before the count goes up, so it sees frame numbers from 0. With a
        // limit of 3 it is called with 0, 1 and 2; then the count reaches 3 and the window is
        // asked to close.
        if (self->each_)
            self->each_(self->frame_);
        if (++self->frame_ >= self->limit_)
            ryx_close_window(self->ryx);
    }
    std::function<void(int)> each_;
    int frame_ = 0;
    int limit_ = 0;
    bool hooked_ = false;
};

struct key_log {
    std::vector<std::string> lines;
    // The key hook is not told the frame number, so it reads it through this pointer. It must
    // point to a live counter before the first key event arrives, as the hook does not check it
    // for null.
    const int* frame = nullptr;
};

// Writes "frame key code action", so a press of key 87 during frame 2 becomes "2 key 87 1".
void ryx_test_log_key(ryx_key_data_t data, void* param)
{
    auto* log = static_cast<key_log*>(param);
    log->lines.push_back(std::to_string(*log->frame) + " key " + std::to_string(data.key) + " " +
                         std::to_string(data.action));
}

TEST_F(Replay, KeyHeldForTenFramesReadsDownForExactlyThoseFrames)
{
    // Events of frame f reach the program at the end of frame f: the polls of frames 3 to 12
    // see W down, ten frames.
    const std::string rec = folder.file("held.rec", "RYXQ7 input 1\n"
                                                    "2 key 87 25 1 0\n"
                                                    "4 cursor 12.75 7.5\n"
                                                    "4 mouse 1 1 0\n"
                                                    "6 mouse 1 0 0\n"
                                                    "12 key 87 25 0 0\n"
                                                    "20 end\n");
    // Set at the start of each frame, before that frame's events arrive. The hook therefore logs
    // the press under frame 2, the number in the record, although polling first sees it in frame
    // 3.
    int current = 0;
    key_log log;
    log.frame = &current;
    ryx_key_hook(ryx, ryx_test_log_key, &log);
    ASSERT_TRUE(ryx_replay_input(ryx, rec.c_str(), true)) << ryx_run_error(ryx);
    std::vector<int> key_frames;
    std::vector<int> button_frames;
    int32_t x = -1;
    int32_t y = -1;
    // The limit of 100 is only a stop in case the replay fails to close the window; the record's
    // end at 20 should come well before it.
    const int frames = run(100, [&](int frame) {
        current = frame;
        if (ryx_is_key_down(ryx, RYX_KEY_W))
            key_frames.push_back(frame);
        if (ryx_is_mouse_down(ryx, RYX_MOUSE_BUTTON_RIGHT))
            button_frames.push_back(frame);
        // The cursor event belongs to frame 4, so frame 5 is the first whose poll can see it.
        if (frame == 5)
            ryx_get_mouse_pos(ryx, &x, &y);
    });
    EXPECT_EQ(frames, 20) << "the record's end closes the window after its 20th frame";
    EXPECT_EQ(key_frames, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Pressed at the end of frame 4 and released at the end of frame 6, so only the polls of
    // frames 5 and 6 see the button down.
    EXPECT_EQ(button_frames, (std::vector<int>{5, 6}));
    // Positions are cut to whole numbers, not rounded: 12.75 reads as 12 and 7.5 as 7.
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"2 key 87 1", "12 key 87 0"}));
}

TEST_F(Replay, AtItsEndTheRunGoesOnLiveUnlessAskedToClose)
{
    // The record presses W and has no release for it, so only the end of the record can let the
    // key go.
    const std::string rec = folder.file("short.rec", "RYXQ7 input 1\n0 key 87 25 1 0\n5 end\n");
    ASSERT_TRUE(ryx_replay_input(ryx, rec.c_str(), false));
    std::vector<int> down;
    EXPECT_EQ(run(12,
                  [&](int frame) {
                      if (ryx_is_key_down(ryx, RYX_KEY_W))
                          down.push_back(frame);
                  }),
              12);
    // Held until the record ends; from then on the keyboard, where nobody holds W.
    EXPECT_EQ(down, (std::vector<int>{1, 2, 3, 4}));

    // The same record again, now closing at its end: five frames, 0 to 4, instead of going on to
    // the limit.
    ASSERT_TRUE(ryx_replay_input(ryx, rec.c_str(), true));
    EXPECT_EQ(run(100), 5);
}

TEST_F(Replay, RecordingAReplayWritesTheSameRecord)
{
    // Every kind of event, with cursor and axis values that need all their digits. The resize
    // keeps the window's size: a live resize answering it is not the record's.
    const std::string text = "RYXQ7 input 1\n"
                             "0 cursor 10.125 20.333333333333332\n"
                             "1 key 65 38 1 3\n"
                             "1 char 97\n"
                             "1 key 65 38 2 3\n"
                             "2 key 65 38 0 0\n"
                             "3 mouse 0 1 0\n"
                             "3 scroll -1 0.5\n"
                             "4 mouse 0 0 1\n"
                             "5 resize 160 120\n"
                             "6 pad 2 1\n"
                             "6 padbutton 2 14 1\n"
                             "6 padaxis 2 5 -0.25\n"
                             "7 padbutton 2 14 0\n"
                             "8 pad 2 0\n"
                             "9 close\n"
                             "10 end\n";
    const std::string in = folder.file("in.rec", text);
    const std::string out = folder.path("out.rec");
    // Recording starts before the replay and before the loop, so the events of frame 0 are in the
    // new record too.
    ASSERT_TRUE(ryx_record_input(ryx, out.c_str())) << ryx_run_error(ryx);
    ASSERT_TRUE(ryx_replay_input(ryx, in.c_str(), false));
    bool pad_button = false;
    float axis = 0;
    EXPECT_EQ(run(100,
                  [&](int frame) {
                      // Frame 7 is the only one that can see the button down: the press comes at
                      // the end of frame 6 and the release at the end of frame 7.
                      if (frame == 7) {
                          pad_button = ryx_is_gamepad_button_down(ryx, 2, RYX_GAMEPAD_DPAD_LEFT);
                          axis = ryx_get_gamepad_axis(ryx, 2, RYX_GAMEPAD_RIGHT_TRIGGER);
                      }
                  }),
              10)
        << "the replayed close request ends the loop";
    EXPECT_TRUE(pad_button);
    // An exact comparison works because -0.25 has an exact float value.
    EXPECT_EQ(axis, -0.25f);
    // A null path stops the recording. This has to come before the file is read, so that the end
    // line is there to compare. The close request in frame 9 ends the loop after ten frames, which
    // gives "10 end" as in the source text.
    ASSERT_TRUE(ryx_record_input(ryx, nullptr));
    EXPECT_EQ(ryx_test_read(out), text);
}

TEST_F(Replay, BadRecordsAreRefusedNamingTheLine)
{
    const std::string v = "RYXQ7 input 1\n";
    // Several cases sit one past a limit: 18446744073709551616 is 2^64, 2147483648 is 2^31, and
    // 1114112 is 0x110000, just after the last Unicode code point.
    const struct {
        const char* name;
        // A std::string, not a C string, because the NUL case has a zero byte in the middle. That
        // literal is given its length, 9, or it would stop after "0 close".
        std::string text;
        ryx_errno_t err;
        const char* reason; // found in ryx_run_error
    } cases[] = {
        {"empty", "", RYX_ERECORD, ":1: empty file"},
        {"not a record", "hello\n", RYX_ERECORD, ":1: not an input record"},
        {"other version", "RYXQ7 input 2\n", RYX_ERECORD, ":1: version \"2\""},
        {"truncated", v + "0 key 87 25 1", RYX_ERECORD, ":2: the line is cut short"},
        {"unknown event", v + "0 jump 1\n", RYX_ERECORD, ":2: unknown event \"jump\""},
        {"key above the last", v + "0 key 349 0 1 0\n", RYX_ERECORD, ":2: key 349"},
        {"key below unknown", v + "0 key -2 0 1 0\n", RYX_ERECORD, ":2: key -2"},
        {"button out of range", v + "0 mouse 8 1 0\n", RYX_ERECORD, ":2: button 8"},
        {"action out of range", v + "0 key 87 0 3 0\n", RYX_ERECORD, ":2: action 3"},
        {"code point past Unicode", v + "0 char 1114112\n", RYX_ERECORD, ":2: code point"},
        {"frames out of order", v + "5 close\n4 close\n", RYX_ERECORD,
         ":3: frame 4 comes after frame 5"},
        {"frame overflows", v + "18446744073709551616 close\n", RYX_ERECORD,
         ":2: frame 18446744073709551616"},
        {"number overflows", v + "0 key 99999999999999999999 0 1 0\n", RYX_ERECORD,
         ":2: key 99999999999999999999"},
        {"scancode past int32", v + "0 key 87 2147483648 1 0\n", RYX_ERECORD, ":2: scancode"},
        {"not a finite number", v + "0 cursor nan 1\n", RYX_ERECORD, ":2: nan is not"},
        {"huge exponent", v + "0 scroll 1e999 0\n", RYX_ERECORD, ":2: 1e999 is not"},
        {"axis past 1", v + "0 padaxis 0 0 1.5\n", RYX_ERECORD, ":2: axis value 1.5"},
        {"too few numbers", v + "0 resize 10\n", RYX_ERECORD, ":2: resize takes 2 numbers"},
        {"too many fields", v + "0 key 1 2 3 4 5\n", RYX_ERECORD, ":2: too many fields"},
        {"a line after the end", v + "3 end\n4 close\n", RYX_ERECORD, ":3: a line after the end"},
        {"end before the events", v + "3 close\n3 end\n", RYX_ERECORD, ":3: end at frame 3"},
        {"a NUL byte", v + std::string("0 close\0\n", 9), RYX_ERECORD, ":2: a NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("bad.rec", c.text);
        // Cleared for each case, so an error left by the one before cannot satisfy the check.
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_replay_input(ryx, path.c_str(), true));
        EXPECT_EQ(ryx_errno, c.err);
        // The reason starts with a colon and the line number, so joining it to the path checks the
        // whole "path:line: reason" form.
        EXPECT_NE(std::string(ryx_run_error(ryx)).find(path + c.reason), std::string::npos)
            << ryx_run_error(ryx);
    }
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } unreadable[] = {
        {"missing", folder.path("missing.rec"), ": cannot be opened"},
        // Windows will not open a folder at all, so it cannot tell it from a missing file.
        {"a folder", folder.path(""), ": "},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_replay_input(ryx, c.path.c_str(), true));
        // A file that cannot be read has its own code, distinct from RYX_ERECORD for a file that
        // was read but is malformed.
        EXPECT_EQ(ryx_errno, RYX_EOPEN);
        EXPECT_NE(std::string(ryx_run_error(ryx)).find(c.reason), std::string::npos)
            << ryx_run_error(ryx);
    }
    // Nothing was started: the run is live and ends when the test says.
    EXPECT_EQ(run(3), 3);
    // Comments, blank lines and Windows line ends are fine.
    const std::string good = folder.file("good.rec", v + "# by hand\r\n\r\n  \r\n1 close\r\n");
    EXPECT_TRUE(ryx_replay_input(ryx, good.c_str(), true)) << ryx_run_error(ryx);
}

TEST_F(Replay, FixedStepMakesEveryFrameTheSameLength)
{
    const double step = 1.0 / 60.0;
    ASSERT_TRUE(ryx_set_fixed_step(ryx, step));
    std::vector<double> deltas;
    std::vector<double> times;
    double after = -1;
    run(8, [&](int frame) {
        // Frames 0 to 5 are sampled under the fixed clock. The step is switched off in frame 5
        // only after that frame's values are taken, and the real clock is read two frames later.
        if (frame < 6) {
            deltas.push_back(ryx->delta_time);
            times.push_back(ryx_get_time());
        }
        if (frame == 5) {
            // Zero is a valid value that turns the fixed step off, which is why it is not among
            // the refused values below.
            EXPECT_TRUE(ryx_set_fixed_step(ryx, 0));
        }
        if (frame == 7)
            after = ryx_get_time();
    });
    for (size_t i = 0; i < deltas.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(deltas[i], step);
        // Compared exactly with frame number times step. A clock that kept adding 1/60 could drift
        // from this product in its last bits and fail.
        EXPECT_EQ(times[i], static_cast<double>(i) * step);
    }
    EXPECT_GE(after, 5 * step) << "the real clock goes on from the fixed one";

    const double bad[] = {-step, std::nan(""), std::numeric_limits<double>::infinity(), 3601.0};
    for (double seconds : bad) {
        SCOPED_TRACE(seconds);
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_set_fixed_step(ryx, seconds));
        EXPECT_EQ(ryx_errno, RYX_ERANGE);
    }
}

// --- The environment ---

class Environment : public ::testing::Test
{
  protected:
    // The environment belongs to the whole process, so a variable left set would reach the windows
    // of later tests. Clearing them here also covers a test that stops early.
    void TearDown() override
    {
        for (const char* name :
             {"RYXQ7_FIXED_STEP", "RYXQ7_RECORD", "RYXQ7_REPLAY", "RYXQ7_CAPTURE", "RYXQ7_FRAMES"})
            ryx_test_setenv(name, nullptr);
    }

    // Starts a hidden window under name=value and runs it for at most 50 frames; what ryx_init
    // printed, how many frames ran and the first frame's delta_time.
    struct outcome {
        std::string printed;
        int frames = 0;
        double delta = 0;
    };
    // The variable is set before ryx_init and removed straight after it, so it applies to this one
    // window. Only one variable is handled; a test that needs a second sets and clears that one
    // itself.
    outcome start(const char* name, const std::string& value)
    {
        ryx_test_setenv(name, value.c_str());
        ryx_set_setting(RYX_HEADLESS, 1);
        // The capture surrounds ryx_init alone, so anything printed later, during the loop, is not
        // part of the result.
        testing::internal::CaptureStderr();
        ryx_t* ryx = ryx_init(160, 120, "environment", false);
        outcome result;
        result.printed = testing::internal::GetCapturedStderr();
        ryx_test_setenv(name, nullptr);
        // An EXPECT followed by a return, since gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_NE(ryx, nullptr);
        if (!ryx)
            return result;
        // The hook is a plain function pointer, so its lambda can capture nothing and gets its
        // state through this struct. Both count and result live until ryx_loop has returned.
        struct counter {
            ryx_t* ryx;
            outcome* out;
        } count{ryx, &result};
        ryx_loop_hook(
            ryx,
            [](void* param) {
                auto* c = static_cast<counter*>(param);
                // The old count is compared, so delta_time is taken in the first frame only, and
                // frames ends up as the number of frames run.
                if (c->out->frames++ == 0)
                    c->out->delta = c->ryx->delta_time;
                if (c->out->frames >= 50)
                    ryx_close_window(c->ryx);
            },
            &count);
        ryx_loop(ryx);
        // Ended before returning, so a test can read a record written by this run right after the
        // call.
        ryx_terminate(ryx);
        return result;
    }
    ryx_test_folder folder;
};

TEST_F(Environment, MalformedValuesPrintOneLineNamingTheVariableAndAreIgnored)
{
    const struct {
        const char* name;
        std::string value;
        const char* printed;
    } cases[] = {
        {"RYXQ7_FIXED_STEP", "fast", "RYXQ7_FIXED_STEP=\"fast\" ignored"},
        {"RYXQ7_FIXED_STEP", "1/0", "RYXQ7_FIXED_STEP=\"1/0\" ignored"},
        {"RYXQ7_FIXED_STEP", "-0.5", "RYXQ7_FIXED_STEP=\"-0.5\" ignored"},
        {"RYXQ7_FIXED_STEP", "1/60s", "RYXQ7_FIXED_STEP=\"1/60s\" ignored"},
        {"RYXQ7_FIXED_STEP", "inf", "RYXQ7_FIXED_STEP=\"inf\" ignored"},
        {"RYXQ7_FRAMES", "0", "RYXQ7_FRAMES=\"0\" ignored"},
        {"RYXQ7_FRAMES", "ten", "RYXQ7_FRAMES=\"ten\" ignored"},
        {"RYXQ7_FRAMES", "99999999999999999999", "RYXQ7_FRAMES=\"99999999999999999999\""},
        {"RYXQ7_CAPTURE", "out.png", "RYXQ7_CAPTURE=\"out.png\" ignored"},
        {"RYXQ7_CAPTURE", "out-%s.png", "RYXQ7_CAPTURE=\"out-%s.png\" ignored"},
        {"RYXQ7_REPLAY", folder.path("missing.rec"), "missing.rec: cannot be opened"},
        {"RYXQ7_REPLAY", folder.path(""), "ignored: "},
        {"RYXQ7_REPLAY", folder.file("v2.rec", "RYXQ7 input 2\n"), "v2.rec:1: version"},
        {"RYXQ7_RECORD", folder.path("no/such/folder.rec"), "folder.rec: cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string("=") + c.value);
        const outcome out = start(c.name, c.value);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the output begins with the library's prefix and the variable's name.
        EXPECT_EQ(out.printed.rfind(std::string("RYXQ7: ") + c.name + "=\"", 0), 0u) << out.printed;
        EXPECT_NE(out.printed.find(c.printed), std::string::npos) << out.printed;
        EXPECT_EQ(std::count(out.printed.begin(), out.printed.end(), '\n'), 1) << out.printed;
        // 50 is the cap set in start, reached only if nothing else closes the window.
        EXPECT_EQ(out.frames, 50) << "the run goes on as without the variable";
    }
}

TEST_F(Environment, WellFormedValuesTakeEffect)
{
    const outcome step = start("RYXQ7_FIXED_STEP", "1/50");
    EXPECT_EQ(step.printed, "");
    EXPECT_EQ(step.delta, 1.0 / 50.0);
    EXPECT_EQ(start("RYXQ7_FIXED_STEP", "0.25").delta, 0.25);

    const outcome frames = start("RYXQ7_FRAMES", "3");
    EXPECT_EQ(frames.printed, "");
    // Below the cap of 50, so it is the variable that ended the run.
    EXPECT_EQ(frames.frames, 3);

    const std::string rec = folder.file("close.rec", "RYXQ7 input 1\n6 close\n7 end\n");
    // The close request in frame 6 still lets that frame finish, so frames 0 to 6 make seven.
    EXPECT_EQ(start("RYXQ7_REPLAY", rec).frames, 7);

    const std::string out = folder.path("env.rec");
    EXPECT_EQ(start("RYXQ7_RECORD", out).frames, 50);
    // With no input at all, the record is just its header and the end line holding the frame
    // count.
    EXPECT_EQ(ryx_test_read(out), "RYXQ7 input 1\n50 end\n");
}

// A replay recorded again into its own file: the replay has read the file whole before the
// record starts it afresh, so the run plays every event and writes the same record back.
TEST_F(Environment, RecordAndReplayMayNameTheSameFile)
{
    const std::string text =
        "RYXQ7 input 1\n2 key 87 25 1 0\n4 char 119\n5 key 87 25 0 0\n6 close\n7 end\n";
    const std::string same = folder.file("same.rec", text);
    // Set by hand because start sets only the variable it is given; both must be in place when
    // ryx_init runs.
    ryx_test_setenv("RYXQ7_RECORD", same.c_str());
    const outcome out = start("RYXQ7_REPLAY", same);
    ryx_test_setenv("RYXQ7_RECORD", nullptr);
    EXPECT_EQ(out.printed, "");
    EXPECT_EQ(out.frames, 7);
    // Read after the window is gone. An empty or shortened file here would mean the recording had
    // cut the file before the replay had read it.
    EXPECT_EQ(ryx_test_read(same), text);
}

} // namespace
