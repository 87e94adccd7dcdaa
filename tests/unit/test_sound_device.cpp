// The samples reaching the device are the mix: OpenAL Soft's wave writer stands in for the sound
// card (ALSOFT_DRIVERS=wave, a configuration of its own), and the file it writes holds, after the
// silence before the first block, exactly what the capture wrote of the same run.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Sound.h"
#include "ryx_test_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The 16-bit samples of a WAV file's data chunk (whatever chunks come before it).
std::vector<int16_t> ryx_test_wav_samples(const std::string& bytes)
{
    std::vector<int16_t> samples;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const auto size = static_cast<uint32_t>(
            uint8_t(bytes[at + 4]) | uint8_t(bytes[at + 5]) << 8 | uint8_t(bytes[at + 6]) << 16 |
            uint32_t(uint8_t(bytes[at + 7])) << 24);
        if (bytes.compare(at, 4, "data") == 0) {
            // The writer may not have put its final size yet: take what the file holds.
            const size_t end = std::min(bytes.size(), at + 8 + size_t{size});
            for (size_t i = at + 8; i + 1 < end; i += 2)
                samples.push_back(
                    static_cast<int16_t>(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

struct scene {
    ryx_t* ryx = nullptr;
    ryx_sound_t* tone = nullptr;
    fs::path heard;
    fs::path mixed;
    int frames = 0;
    static void frame(void* param)
    {
        auto* s = static_cast<scene*>(param);
        if (s->frames == 0)
            ryx_play_sound(s->ryx, s->tone, 0.9f, -0.4f, true);
        if (s->frames == 20)
            ryx_play_sound(s->ryx, s->tone, 0.5f, 0.7f, false);
        // Until the device has played half a second and the mix holds as much, however long the
        // machine takes for either (a slow build feeds the device less than it plays).
        const auto size = [](const fs::path& file) {
            std::error_code missing;
            const uintmax_t bytes = fs::file_size(file, missing);
            return missing ? 0 : bytes; // not yet written: no size, not the error's -1
        };
        const uintmax_t half_second = 44 + 24000 * 4;
        const bool enough = size(s->heard) > half_second && size(s->mixed) > half_second;
        if (enough || ++s->frames > 2000000)
            ryx_close_window(s->ryx);
    }
};

TEST(SoundDevice, TheWaveWriterReceivesTheMixSampleForSample)
{
    const fs::path dir =
        fs::temp_directory_path() / ("ryx_sound_device_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Read by OpenAL Soft at its first call, which this test's first sound call is.
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\nfrequency=48000\n"
                                          "channels=stereo\nsample-type=int16\ndither=false\n"
                                          "output-limiter=false\n[wave]\nfile="
                                       << (dir / "device.wav").string() << "\n";
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").string().c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    unsetenv("RYXQ7_SOUND");

    ryx_set_setting(RYX_HEADLESS, 1);
    scene s;
    s.heard = dir / "device.wav";
    s.mixed = dir / "run.wav";
    s.ryx = ryx_init(64, 48, "device", false);
    ASSERT_NE(s.ryx, nullptr);
    s.tone = ryx_new_sound(997, 2, 48000);
    for (uint32_t i = 0; i < 997 * 2; i++)
        s.tone->samples[i] = static_cast<int16_t>((i * 7919) % 40000 - 20000);
    ASSERT_TRUE(ryx_sound_heard(s.ryx)) << "the wave writer is a device";
    ASSERT_TRUE(ryx_capture(s.ryx, (dir / "run.gif").string().c_str(), 0, 0, 1000000));
    ryx_loop_hook(s.ryx, scene::frame, &s);
    ryx_loop(s.ryx);
    ryx_capture(s.ryx, nullptr, 0, 0, 0);
    ryx_terminate(s.ryx); // closes the device: the writer finishes its file
    ryx_delete_sound(nullptr, s.tone);

    const std::vector<int16_t> mixed = ryx_test_wav_samples(ryx_test_read(dir / "run.wav"));
    const std::vector<int16_t> heard = ryx_test_wav_samples(ryx_test_read(dir / "device.wav"));
    ASSERT_GT(mixed.size(), 24000u) << "a quarter of a second of mix, at least";
    size_t start = 0;
    while (start < heard.size() && heard[start] == 0)
        start++;
    ASSERT_LT(start, heard.size()) << "the device heard nothing";
    start -= start % 2; // a whole frame
    size_t first = 0;
    while (first < mixed.size() && mixed[first] == 0)
        first++;
    first -= first % 2;
    // Frame for frame, the device's stream is the mix, and none of what was still queued at the
    // close. Where the queue ran dry (the device took a period, 20 ms, before a block ended, or
    // a busy machine fed it late), the device holds levels: silence (OpenAL Soft 1.19), or the
    // stream's last level (1.24), which it fades to silence or into the next block, 64 frames at
    // most a fade. The mix then goes on where it stopped, less the frames a fade into it blended.
    // Nothing of it is skipped, repeated or changed anywhere else.
    const auto frames_equal = [&](size_t at_heard, size_t at_mixed, size_t count) {
        for (size_t k = 0; k < 2 * count; k++)
            if (at_heard + k >= heard.size() || at_mixed + k >= mixed.size() ||
                heard[at_heard + k] != mixed[at_mixed + k])
                return false;
        return true;
    };
    size_t i = start;
    size_t j = first;
    size_t exact = 0;
    while (i + 1 < heard.size() && j + 1 < mixed.size()) {
        if (frames_equal(i, j, 1)) {
            i += 2;
            j += 2;
            exact += 2;
            continue;
        }
        size_t moving = 0; // frames since the last held level: a fade out of it, then one in
        while (i + 16 < heard.size()) {
            size_t blended = 0;
            while (blended <= std::min<size_t>(moving, 64) && !frames_equal(i, j + 2 * blended, 8))
                blended++;
            if (blended <= std::min<size_t>(moving, 64)) {
                j += 2 * blended;
                break;
            }
            const bool held = i >= 2 && heard[i] == heard[i - 2] && heard[i + 1] == heard[i - 1];
            moving = held ? 0 : moving + 1;
            ASSERT_LE(moving, 128u) << "sample " << j << " of the mix was lost at the device";
            i += 2;
        }
        if (i + 16 >= heard.size())
            break; // the close
    }
    EXPECT_GT(exact, 20000u) << "the device played the mix";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace
