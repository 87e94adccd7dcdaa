// Capture: a picture that depends on ryx_get_time and delta_time, run twice under a fixed step,
// saves the same PNG bytes both times, and a GIF whose decoded frames are those PNGs; delays
// carry their rounding; which frames a pattern saves; paths refused or unwritable.
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_replay_scene.h"
#include "ryx_test_window.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::string ryx_test_read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct decoded_gif {
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> frames; // RGB, rows top to bottom
    std::vector<int> delays;                  // hundredths
    std::vector<int> areas;                   // pixels each image wrote
    int colours = 0;                          // distinct colours over all frames
};

// Decoded with giflib's own reader, as a viewer shows it: each image drawn at its place over the
// picture the frames before it left ("do not dispose", which is how ours are written).
bool ryx_test_decode_gif(const std::string& path, decoded_gif* out)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return false;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return false;
    }
    out->width = gif->SWidth;
    out->height = gif->SHeight;
    std::set<uint32_t> colours;
    std::vector<uint8_t> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight * 3, 0);
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; y++)
            for (int x = 0; x < desc.Width; x++) {
                const GifColorType c =
                    map->Colors[image.RasterBits[static_cast<size_t>(y) * desc.Width + x]];
                uint8_t* p =
                    &canvas[(static_cast<size_t>(desc.Top + y) * gif->SWidth + desc.Left + x) * 3];
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
                colours.insert(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
            }
        out->frames.push_back(canvas);
        out->areas.push_back(desc.Width * desc.Height);
        GraphicsControlBlock control;
        out->delays.push_back(
            DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime : -1);
    }
    out->colours = static_cast<int>(colours.size());
    DGifCloseFile(gif, &error);
    return true;
}

std::vector<uint8_t> ryx_test_png_rgb(const std::string& path, uint32_t* width, uint32_t* height)
{
    std::vector<uint8_t> rgb;
    ryx_texture_t* png = ryx_load_png(path.c_str());
    if (!png)
        return rgb;
    *width = png->width;
    *height = png->height;
    for (size_t i = 0; i < size_t{png->width} * png->height; i++)
        rgb.insert(rgb.end(), png->pixels + i * 4, png->pixels + i * 4 + 3);
    ryx_delete_texture(png);
    return rgb;
}

// One run of a small program whose picture moves with ryx_get_time and is tinted by delta_time,
// under a fixed step of 1/60 s, captured to path. `gradient` fills the image with more than 256
// colours instead.
struct program {
    ryx_t* ryx = nullptr;
    ryx_image_t* image = nullptr;
    int frames = 0;
    int limit = 0;
    bool gradient = false;
    std::function<void(int)> each; // called at the start of each frame with its number

    static void frame(void* param)
    {
        auto* p = static_cast<program*>(param);
        if (p->each)
            p->each(p->frames);
        const double t = ryx_get_time();
        const auto bar = static_cast<uint32_t>(std::lround(t * 60.0 * 7.0)) % p->image->width;
        const auto tint = static_cast<uint32_t>(p->ryx->delta_time * 60.0 * 200.0) & 0xFF;
        for (uint32_t y = 0; y < p->image->height; y++)
            for (uint32_t x = 0; x < p->image->width; x++) {
                uint32_t colour = x >= bar && x < bar + 9 ? 0xE0400000u | tint << 8 | 0xFF
                                                          : 0x10203040u | (x & 0x10) << 16;
                if (p->gradient)
                    colour = (x * 255 / p->image->width) << 24 |
                             (y * 255 / p->image->height) << 16 | ((x * y) & 0xFF) << 8 | 0xFF;
                ryx_put_pixel(p->image, x, y, colour);
            }
        if (++p->frames >= p->limit)
            ryx_close_window(p->ryx);
    }
};

class Capture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("ryx_capture_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(getpid()));
        // The name repeats when a process id comes back: what a run that was stopped left goes
        // first. Two runs at once (two checkouts) never share it.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs the program for `frames` frames with the capture asked for; the capture call's result.
    bool run(const std::string& path, int frames, uint32_t first = 0, uint32_t count = 0,
             uint32_t every = 1, bool gradient = false)
    {
        ryx_set_setting(RYX_HEADLESS, 1);
        program p;
        p.ryx = ryx_init(160, 120, "capture", false);
        EXPECT_NE(p.ryx, nullptr);
        if (!p.ryx)
            return false;
        ryx_errno = RYX_OK;
        p.limit = frames;
        p.gradient = gradient;
        p.each = each_frame;
        p.image = ryx_new_image(p.ryx, 150, 100);
        ryx_image_to_window(p.ryx, p.image, 5, 10);
        ryx_loop_hook(p.ryx, program::frame, &p);
        EXPECT_TRUE(ryx_set_fixed_step(p.ryx, 1.0 / 60.0));
        const bool started = ryx_capture(p.ryx, path.c_str(), first, count, every);
        ryx_loop(p.ryx);
        loop_errno = ryx_errno;
        run_error = ryx_run_error(p.ryx);
        ran = p.frames;
        ryx_terminate(p.ryx);
        return started;
    }

    // Starts a record at path in a window of its own; RYX_OK or the error.
    static ryx_errno_t record(const std::string& path)
    {
        ryx_set_setting(RYX_HEADLESS, 1);
        ryx_t* ryx = ryx_init(160, 120, "record", false);
        EXPECT_NE(ryx, nullptr);
        if (!ryx)
            return RYX_EWINDOW;
        ryx_errno = RYX_OK;
        const ryx_errno_t err = ryx_record_input(ryx, path.c_str()) ? RYX_OK : ryx_errno;
        ryx_terminate(ryx);
        return err;
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::function<void(int)> each_frame;
    ryx_errno_t loop_errno = RYX_OK;
    std::string run_error;
    int ran = 0;
};

TEST_F(Capture, FixedStepRunsSaveTheSameBytesAndTheGifDecodesToThem)
{
    const std::string first = (dir / "a-%02d.png").string();
    const std::string second = (dir / "b-%02d.png").string();
    ASSERT_TRUE(run(first, 6));
    ASSERT_TRUE(run(second, 6));
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        const std::string a = ryx_test_read(dir / ("a-0" + std::to_string(i) + ".png"));
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, ryx_test_read(dir / ("b-0" + std::to_string(i) + ".png")));
    }
    // The picture moves: a frame that did not would make the comparison above say little.
    EXPECT_NE(ryx_test_read(dir / "a-00.png"), ryx_test_read(dir / "a-01.png"));

    const std::string gif = (dir / "run.gif").string();
    ASSERT_TRUE(run(gif, 6));
    decoded_gif decoded;
    ASSERT_TRUE(ryx_test_decode_gif(gif, &decoded));
    EXPECT_EQ(decoded.width, 160);
    EXPECT_EQ(decoded.height, 120);
    ASSERT_EQ(decoded.frames.size(), 6u);
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        uint32_t width = 0;
        uint32_t height = 0;
        const std::vector<uint8_t> png = ryx_test_png_rgb(
            (dir / ("a-0" + std::to_string(i) + ".png")).string(), &width, &height);
        ASSERT_EQ(width, 160u);
        EXPECT_TRUE(png == decoded.frames[i]) << "the GIF frame differs from the PNG";
    }
    // 1/60 s is 1.67 hundredths: the rounding carried from frame to frame gives 10 in 6 frames.
    EXPECT_EQ(decoded.delays, (std::vector<int>{2, 1, 2, 2, 1, 2}));
    // After the first, each frame wrote only the bar's old and new places, not the window.
    EXPECT_EQ(decoded.areas[0], 160 * 120);
    for (size_t i = 1; i < decoded.areas.size(); i++)
        EXPECT_LT(decoded.areas[i], 160 * 120 / 4) << i;
}

TEST_F(Capture, FramesOfMoreThan256ColoursAreQuantized)
{
    const std::string gif = (dir / "many.gif").string();
    ASSERT_TRUE(run(gif, 2, 1, 1, 1, true));
    ASSERT_TRUE(run((dir / "many-%d.png").string(), 2, 1, 1, 1, true));
    decoded_gif decoded;
    ASSERT_TRUE(ryx_test_decode_gif(gif, &decoded));
    ASSERT_EQ(decoded.frames.size(), 1u);
    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t> png =
        ryx_test_png_rgb((dir / "many-1.png").string(), &width, &height);
    ASSERT_EQ(png.size(), decoded.frames[0].size());
    EXPECT_LE(decoded.colours, 256);
    // Near, not equal: a colour put at the wrong index would be far off somewhere.
    double total = 0;
    int worst = 0;
    for (size_t i = 0; i < png.size(); i++) {
        const int difference = std::abs(int{png[i]} - int{decoded.frames[0][i]});
        total += difference;
        worst = std::max(worst, difference);
    }
    EXPECT_LT(total / static_cast<double>(png.size()), 12.0);
    EXPECT_LT(worst, 96);
}

TEST_F(Capture, PatternSavesEveryNthFrameFromFirstForCount)
{
    ASSERT_TRUE(run((dir / "%%shot-%04d.png").string(), 12, 2, 3, 3));
    // The mix of frames 2 to 8 beside them (tests/unit/test_sound.cpp checks its samples).
    EXPECT_EQ(files(), (std::vector<std::string>{"%shot-.wav", "%shot-0002.png", "%shot-0005.png",
                                                 "%shot-0008.png"}));
    EXPECT_EQ(loop_errno, RYX_OK);
}

TEST_F(Capture, RefusedPathsAndUnwritableOnesStopTheCaptureNeverTheLoop)
{
    const struct {
        std::string path;
        uint32_t every;
        ryx_errno_t err;
    } refused[] = {
        {"out.png", 1, RYX_EBADEXT},       {"out-%s.png", 1, RYX_EBADEXT},
        {"out-%d-%d.png", 1, RYX_EBADEXT}, {"out-%ld.png", 1, RYX_EBADEXT},
        {"out.gif.txt", 1, RYX_EBADEXT},   {"out.gif", 0, RYX_ERANGE},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(run((dir / c.path).string(), 2, 0, 0, c.every));
        EXPECT_EQ(loop_errno, c.err);
        EXPECT_EQ(ran, 2);
    }
    EXPECT_TRUE(files().empty());
    for (const std::string name : {"missing/x-%d.png", "missing/x.gif"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(run((dir / name).string(), 5));
        EXPECT_EQ(ran, 5) << "the loop runs on";
        EXPECT_EQ(loop_errno, RYX_EOPEN);
        EXPECT_NE(run_error.find("missing"), std::string::npos) << run_error;
        EXPECT_NE(run_error.find("capture stopped"), std::string::npos) << run_error;
    }
}

#ifndef _WIN32
// Writers aimed at a FIFO that nobody reads fail at once instead of waiting for a reader for
// ever; a device is still written. Each writer reaches both through a symbolic link named as it
// names its file.
TEST_F(Capture, WritersNeverWaitForAFifoWithoutAReader)
{
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        const char* name;
        const char* link; // the file the writer makes from its stem
        std::function<ryx_errno_t(const std::string&)> write;
    } writers[] = {
        {"record", ".rec", [this](const std::string& stem) { return record(stem + ".rec"); }},
        {"gif", ".gif",
         [this](const std::string& stem) {
             return run(stem + ".gif", 3) ? loop_errno : RYX_EBADEXT;
         }},
        {"png", "-0.png",
         [this](const std::string& stem) {
             return run(stem + "-%d.png", 3, 0, 1) ? loop_errno : RYX_EBADEXT;
         }},
        {"save", ".png",
         [](const std::string& stem) {
             uint8_t pixel[4] = {1, 2, 3, 255};
             const ryx_texture_t texture = {1, 1, 4, pixel};
             ryx_errno = RYX_OK;
             return ryx_save_png(&texture, (stem + ".png").c_str()) ? RYX_OK : ryx_errno;
         }},
    };
    for (const auto& w : writers)
        for (const std::string& target : {fifo, std::string("/dev/null")}) {
            SCOPED_TRACE(w.name + (" at " + target));
            const std::string stem = (dir / w.name).string() + (target == fifo ? "-fifo" : "-dev");
            ASSERT_EQ(symlink(target.c_str(), (stem + w.link).c_str()), 0);
            EXPECT_EQ(w.write(stem), target == fifo ? RYX_EOPEN : RYX_OK) << run_error;
        }
}

// A GIF capture on a full disk (here a limit on the file's size) stops with an error and leaves
// a GIF that plays every frame written whole: the last one, cut short, is removed and the
// trailer put after the one before.
TEST_F(Capture, GifOnAFullDiskKeepsItsWholeFramesAndTrailer)
{
    const std::string path = (dir / "full.gif").string();
    ASSERT_TRUE(run(path, 30));
    const size_t whole = ryx_test_read(path).size();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    limit.rlim_cur = whole / 2; // the disk fills half way through
    const auto handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_TRUE(run(path, 30));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, handler);
    EXPECT_EQ(ran, 30) << "the loop runs on";
    EXPECT_EQ(loop_errno, RYX_EOPEN);
    EXPECT_NE(run_error.find("capture stopped"), std::string::npos) << run_error;
    const std::string bytes = ryx_test_read(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), ';');
    decoded_gif gif;
    ASSERT_TRUE(ryx_test_decode_gif(path, &gif));
    EXPECT_GE(gif.frames.size(), 1u);
    EXPECT_LT(gif.frames.size(), 30u);
}

// A GIF capture whose folder is removed while it runs stops with an error, as a PNG capture does
// when its next file cannot be made.
TEST_F(Capture, GifWhoseFolderIsRemovedStopsWithAnError)
{
    const fs::path folder = dir / "gone";
    fs::create_directories(folder);
    each_frame = [&](int frame) {
        if (frame == 3)
            fs::remove_all(folder);
    };
    EXPECT_TRUE(run((folder / "run.gif").string(), 8));
    EXPECT_EQ(ran, 8);
    EXPECT_EQ(loop_errno, RYX_EOPEN);
    EXPECT_NE(run_error.find("removed; capture stopped"), std::string::npos) << run_error;
}
#endif

TEST_F(Capture, ReplayedRunGivesTheFramesRecordedOnLinux)
{
    const std::string data = RYXQ7_SOURCE_DIR "/tests/data/replay/";
    // The page replays the same scene (platform/web/tests/run.cjs).
    ryx_replay_scene_t s;
    const char* failed = ryx_replay_scene_open(&s, (data + "scene.rec").c_str());
    ASSERT_EQ(failed, nullptr) << failed << ": " << ryx_strerror(ryx_errno) << " "
                               << (s.ryx ? ryx_run_error(s.ryx) : "");
    ryx_errno = RYX_OK; // the tests before may have left one
    // RYXQ7_WRITE_GOLDEN=1 writes the expected frames instead, on Linux, once.
    const bool write = std::getenv("RYXQ7_WRITE_GOLDEN") != nullptr;
    const std::string pattern = (write ? data : (dir / "").string()) + "scene-%02d.png";
    ASSERT_TRUE(ryx_capture(s.ryx, pattern.c_str(), 5, 0, 6));
    ryx_loop(s.ryx);
    EXPECT_EQ(ryx_errno, RYX_OK) << ryx_run_error(s.ryx);
    ryx_terminate(s.ryx);
    if (write)
        return;
    for (int frame = 5; frame < 36; frame += 6) {
        const std::string name =
            "scene-" + std::string(frame < 10 ? "0" : "") + std::to_string(frame) + ".png";
        SCOPED_TRACE(name);
        const std::string golden = ryx_test_read(data + name);
        ASSERT_FALSE(golden.empty());
        EXPECT_TRUE(golden == ryx_test_read(dir / name)) << "differs from the frame recorded";
    }
}

} // namespace
