// Sound: the mixer against a model of its stated rules (volume, pan law, resampling, looping,
// saturation, a voice ending mid-block, every voice busy); the fixed-step clock; a captured
// run's WAV, the same twice, without a device and on every system; voices that allocate nothing;
// WAV and Ogg files, good and hostile.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Sound.h"
#include "ryx_test_alloc.h"
#include "ryx_test_posix.h"
#include "ryx_test_sound_scene.h"
#include "ryx_test_window.h"
#include "sound/ryx_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// --- A handle without a window: the mixer needs only the context's record ---

struct ryx_test_handle {
    ryx_t ryx{};
    ryx_test_handle()
    {
        // No device in these tests, whatever the machine has.
        setenv("RYXQ7_SOUND", "off", 1);
        // Zeroed memory stands for a context in which nothing has been set up yet. It comes from
        // calloc because the destructor gives it back with free.
        ryx.context = std::calloc(1, sizeof(ryx_context_t));
    }
    ~ryx_test_handle()
    {
        // The sound state goes first, while the context it is reached through still exists.
        ryx_sound_free(&ryx);
        std::free(ryx.context);
    }
    ryx_mixer_t* mixer() { return ryx_mixer_of(&ryx); }
};

// samples is interleaved and must hold whole frames, since its size is divided by channels to get
// the frame count: 1800 values on 2 channels make 900 frames. Returns null when ryx_new_sound
// does; the caller deletes the result.
ryx_sound_t* ryx_test_sound(std::vector<int16_t> samples, uint32_t channels, uint32_t rate)
{
    ryx_sound_t* sound =
        ryx_new_sound(static_cast<uint32_t>(samples.size() / channels), channels, rate);
    if (sound)
        std::copy(samples.begin(), samples.end(), sound->samples);
    return sound;
}

// --- The model: the rules of sound/ryx_sound.h, written out sample by sample ---

int64_t ryx_floor_div(int64_t a, int64_t b)
{
    // C++ division drops the fraction towards zero, so 1 is taken off when there is a remainder
    // and the signs differ: -3 / 2 gives -1, and with the correction -2.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// i runs from 0 to 256 over a quarter of a sine wave, scaled so that the centre, 128, gives 32768,
// which is unity. From there up the value is capped, so panning fades one side and never boosts
// the other.
int64_t ryx_model_pan_gain(int64_t i)
{
    const double g = std::round(32768.0 * std::sqrt(2.0) * std::sin(double(i) * M_PI / 512.0));
    return std::min<int64_t>(32768, static_cast<int64_t>(g));
}

struct model_voice {
    // Borrowed: the sound must outlive both the mix and the model run.
    const ryx_sound_t* sound;
    float volume;
    float pan;
    bool loop;
};

// Each output frame is computed from its number k alone, with nothing carried over, so a mixer
// that loses position between blocks shows up as a difference. The model starts its voices
// together at k = 0; the caller must start the mixer's the same way.
std::vector<int16_t> ryx_model_mix(const std::vector<model_voice>& voices, float master,
                                   uint32_t frames)
{
    std::vector<int16_t> out;
    for (uint64_t k = 0; k < frames; k++) {
        int64_t acc[2] = {0, 0};
        for (const model_voice& v : voices) {
            const ryx_sound_t* s = v.sound;
            // Positions are 32.32 fixed point: whole source frames in the upper half, the fraction
            // in the lower. At 22050 Hz a step is about 0.459 of a frame, rounded down, and the
            // mixer must round the same way to stay equal over thousands of frames.
            const uint64_t step = (uint64_t{s->rate} << 32) / 48000;
            const uint64_t end = uint64_t{s->frames} << 32;
            uint64_t pos = k * step;
            if (pos >= end && !v.loop)
                continue;
            // Wraps a looping voice; one that plays once is still below end here, so nothing
            // changes for it.
            pos %= end;
            const uint64_t i = pos >> 32;
            // The frame to blend towards. After the last one a loop goes on to frame 0, while a
            // voice that plays once blends the last frame with itself, that is, holds it.
            const uint64_t n = i + 1 < s->frames ? i + 1 : (v.loop ? 0 : i);
            // The top 16 bits of the fraction are used, so f runs from 0 to 65535.
            const int64_t f = static_cast<int64_t>((pos >> 16) & 0xFFFF);
            // Volume in 65536ths, rounded to nearest: 0.5 becomes 32768.
            const int64_t g = static_cast<int64_t>(std::floor(double(v.volume) * 65536 + 0.5));
            // Pan from -1 to 1 becomes a table step from 0 to 256: -0.3 gives 89.6, rounded to 90.
            const int64_t p = static_cast<int64_t>(std::floor((double(v.pan) + 1) * 128 + 0.5));
            // The left side reads the table from the other end. Hard left is p = 0, so left takes
            // entry 256, full gain, and right takes entry 0, silence.
            const int64_t gains[2] = {g * ryx_model_pan_gain(256 - p) / 32768,
                                      g * ryx_model_pan_gain(p) / 32768};
            for (int c = 0; c < 2; c++) {
                // Mono feeds both sides from its one channel. In stereo each side hears just its
                // own channel, so panning never moves sound across.
                const uint32_t ch = s->channels == 1 ? 0 : uint32_t(c);
                const int64_t a = s->samples[i * s->channels + ch];
                const int64_t b = s->samples[n * s->channels + ch];
                // Linear interpolation, rounded down: halfway from 10 to 7 is 10 + floor(-1.5) =
                // 8.
                const int64_t sample = a + ryx_floor_div((b - a) * f, 65536);
                // Each voice is rounded down before it joins the sum. Summing first and rounding
                // once would give other values as soon as two voices have fractions.
                acc[c] += ryx_floor_div(sample * gains[c], 65536);
            }
        }
        // The master scales the sum before it is clamped. Two voices at 32767 with a master of 0.3
        // give 65534 * 19661 / 65536 = 19660; clamping first would give only about half of that.
        const int64_t m = static_cast<int64_t>(std::floor(double(master) * 65536 + 0.5));
        for (int64_t a : acc)
            out.push_back(static_cast<int16_t>(
                std::clamp<int64_t>(ryx_floor_div(a * m, 65536), -32768, 32767)));
    }
    return out;
}

// The mixer's output for frames frames, in blocks of uneven sizes, so that what carries from
// one block to the next is checked too.
std::vector<int16_t> ryx_test_mix(ryx_mixer_t* mixer, uint32_t frames)
{
    // Two samples per frame, left then right, hence the factor 2 here and in the offset below.
    std::vector<int16_t> out(frames * 2);
    uint32_t done = 0;
    // The blocks asked for are 1, 10, 37, 118 and so on, cut to what remains and to RYX_MIX_BLOCK,
    // the most this helper passes to ryx_mix at once.
    for (uint32_t block = 1; done < frames; block = block * 3 + 7) {
        const uint32_t n = std::min({block, frames - done, RYX_MIX_BLOCK});
        ryx_mix(mixer, out.data() + done * 2, n);
        done += n;
    }
    return out;
}

// A sound of frames frames of a rising and falling ramp, different on each channel.
std::vector<int16_t> ryx_test_wave(uint32_t frames, uint32_t channels, int amplitude)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; i++)
        for (uint32_t c = 0; c < channels; c++) {
            // A cycle has 64 steps: the value climbs from -16 to 15, then falls from 16 to -15, in
            // sixteenths of amplitude. The first channel moves 7 steps a frame and the second 11,
            // so swapped channels cannot go unnoticed.
            const int phase = static_cast<int>((i * (7 + c * 4)) % 64);
            samples.push_back(
                static_cast<int16_t>(amplitude * (phase < 32 ? phase - 16 : 48 - phase) / 16));
        }
    return samples;
}

TEST(Mixer, PanTableIsTheStatedLaw)
{
    // Both ends count, so the table has 257 entries to compare.
    for (int32_t i = 0; i <= 256; i++)
        EXPECT_EQ(ryx_pan_gain(i), ryx_model_pan_gain(i)) << i;
    // Centred: unity on both sides; hard left: nothing on the right.
    EXPECT_EQ(ryx_pan_step(0.0f), 128);
    EXPECT_EQ(ryx_pan_gain(ryx_pan_step(-1.0f)), 0);
}

TEST(Mixer, MatchesTheModelSampleForSample)
{
    // The limit belongs to the library, not to a handle, so it is set here rather than taken as
    // whatever it was before.
    ryx_set_sample_limit(RYX_SAMPLE_LIMIT_DEFAULT);
    // The lengths let the voices that play once finish well within the 4000 frames mixed below, so
    // the silence after them is compared too. The 333 frames at 22050 Hz, for example, last about
    // 725 mixer frames.
    ryx_sound_t* mono = ryx_test_sound(ryx_test_wave(700, 1, 12000), 1, 48000);
    ryx_sound_t* stereo = ryx_test_sound(ryx_test_wave(900, 2, 9000), 2, 48000);
    ryx_sound_t* slow = ryx_test_sound(ryx_test_wave(333, 1, 20000), 1, 22050);
    ryx_sound_t* fast = ryx_test_sound(ryx_test_wave(3000, 2, 15000), 2, 96000);
    ryx_sound_t* odd = ryx_test_sound(ryx_test_wave(500, 2, 15000), 2, 44100);
    ryx_sound_t* tiny = ryx_test_sound({30000, -30000, 12345}, 1, 48000);
    ryx_sound_t* loud = ryx_test_sound(std::vector<int16_t>(2000, 32767), 1, 48000);
    // 2000 samples on two channels are 1000 frames, half as long as loud. In the saturation case
    // the sum is therefore 2 * 32767 - 3 * 32768 = -32770 for 1000 frames, clamped to -32768, and
    // then 65534 for another 1000, clamped to 32767.
    ryx_sound_t* low = ryx_test_sound(std::vector<int16_t>(2000, -32768), 2, 48000);
    const struct {
        const char* name;
        std::vector<model_voice> voices;
        float master;
    } cases[] = {
        {"one voice at full volume, centred", {{mono, 1, 0, false}}, 1},
        {"half volume rounds down for negative samples", {{mono, 0.5f, 0, false}}, 1},
        {"pan law: hard left, hard right, between",
         {{mono, 1, -1, false}, {stereo, 0.8f, 1, false}, {mono, 0.7f, -0.3f, false}},
         1},
        {"stereo panned is a balance", {{stereo, 1, 0.6f, false}}, 1},
        {"resampled up: 22050 Hz", {{slow, 0.9f, 0.2f, false}}, 1},
        {"resampled down: 96 kHz", {{fast, 1, 0, false}}, 1},
        {"44.1 kHz, looping across the end", {{odd, 0.75f, -0.9f, true}}, 1},
        {"a three-frame loop", {{tiny, 1, 0, true}}, 1},
        {"a voice ending mid-block beside one that goes on",
         {{tiny, 1, 0, false}, {mono, 0.3f, 0.1f, true}},
         1},
        {"saturation at full scale, both ways",
         {{loud, 1, 0, false},
          {loud, 1, 0, false},
          {low, 1, 0, false},
          {low, 1, 0, false},
          {low, 1, 0, false}},
         1},
        {"master volume over a sum past full scale",
         {{loud, 1, 0, false}, {loud, 1, 0, false}, {mono, 1, 0.5f, true}},
         0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh handle for each case, so no voice, position or master volume is left from the
        // one before.
        ryx_test_handle h;
        ASSERT_TRUE(ryx_set_master_volume(&h.ryx, c.master));
        // The voices are started before anything is mixed, so they share the model's frame 0.
        for (const model_voice& v : c.voices)
            ASSERT_GE(ryx_play_sound(&h.ryx, v.sound, v.volume, v.pan, v.loop), 0);
        const std::vector<int16_t> mixed = ryx_test_mix(h.mixer(), 4000);
        const std::vector<int16_t> model = ryx_model_mix(c.voices, c.master, 4000);
        ASSERT_EQ(mixed.size(), model.size());
        // Stops at the first difference: one wrong rule would otherwise print thousands of lines.
        for (size_t i = 0; i < mixed.size(); i++)
            ASSERT_EQ(mixed[i], model[i]) << "sample " << i << " (frame " << i / 2 << ")";
    }
    // A few values worked out by hand, so that model and mixer cannot share a mistake.
    {
        ryx_test_handle h;
        // Odd values, so that halving leaves a fraction to round: 500.5 goes down to 500 and
        // -500.5 down to -501. The second voice is hard left and adds nothing on the right.
        ryx_sound_t* pair = ryx_test_sound({1001, -1001}, 1, 48000);
        ryx_play_sound(&h.ryx, pair, 0.5f, 0, false);
        ryx_play_sound(&h.ryx, pair, 1, -1, false);
        const std::vector<int16_t> out = ryx_test_mix(h.mixer(), 3);
        // Left: 500 + 1001, right: 500 + 0; then -501 - 1001 and -501; then silence.
        EXPECT_EQ(out, (std::vector<int16_t>{1501, 500, -1502, -501, 0, 0}));
        ryx_delete_sound(&h.ryx, pair);
    }
    // The handles that played these sounds are gone by now, so there are no voices to stop and a
    // null handle will do.
    for (ryx_sound_t* s : {mono, stereo, slow, fast, odd, tiny, loud, low})
        ryx_delete_sound(nullptr, s);
}

TEST(Mixer, VoicesEndStopAndAreTakenWhenAllAreBusy)
{
    ryx_test_handle h;
    // A constant level at 48000 Hz needs no resampling, so source frame 100 is mixer frame 100 and
    // the end can be checked to the frame.
    ryx_sound_t* sound = ryx_test_sound(std::vector<int16_t>(100, 1000), 1, 48000);
    const ryx_voice_t once = ryx_play_sound(&h.ryx, sound, 1, 0, false);
    ASSERT_GE(once, 0);
    std::vector<int16_t> out(2 * 256);
    ryx_mix(h.mixer(), out.data(), 256);
    EXPECT_FALSE(ryx_voice_playing(&h.ryx, once)) << "ended at frame 100 of the block";
    // Index 2 * 99 is the left sample of the last frame that sounds; the next one must already be
    // silent.
    EXPECT_EQ(out[2 * 99], 1000);
    EXPECT_EQ(out[2 * 100], 0);

    // The first voice has ended, so exactly RYX_VOICES new ones fit without taking any. They loop,
    // so none ends by itself while the test looks at them.
    std::vector<ryx_voice_t> voices;
    for (int i = 0; i < RYX_VOICES; i++)
        voices.push_back(ryx_play_sound(&h.ryx, sound, 0.5f, 0, true));
    const ryx_voice_t extra = ryx_play_sound(&h.ryx, sound, 1, 0, true);
    ASSERT_GE(extra, 0);
    EXPECT_FALSE(ryx_voice_playing(&h.ryx, voices[0])) << "the oldest voice is taken";
    for (int i = 1; i < RYX_VOICES; i++)
        EXPECT_TRUE(ryx_voice_playing(&h.ryx, voices[i])) << i;
    EXPECT_TRUE(ryx_voice_playing(&h.ryx, extra));
    // A stale handle changes nothing; a live one stops.
    EXPECT_FALSE(ryx_set_voice(&h.ryx, voices[0], 0, 0));
    // The stale handle names a voice that now belongs to extra. Stopping it must not silence the
    // newcomer, which the next line checks.
    ryx_stop_voice(&h.ryx, voices[0]);
    EXPECT_TRUE(ryx_voice_playing(&h.ryx, extra));
    ryx_stop_voice(&h.ryx, extra);
    EXPECT_FALSE(ryx_voice_playing(&h.ryx, extra));
    // -1 is what ryx_play_sound returns on failure, so a caller may well ask about it.
    EXPECT_FALSE(ryx_voice_playing(&h.ryx, -1));
    // Deleting a sound stops its voices first.
    ryx_delete_sound(&h.ryx, sound);
    // These voices were still looping before the delete; one that went on would read samples that
    // are gone.
    for (int i = 1; i < RYX_VOICES; i++)
        EXPECT_FALSE(ryx_voice_playing(&h.ryx, voices[i])) << i;
}

TEST(Mixer, RangesAreChecked)
{
    ryx_test_handle h;
    ryx_sound_t* sound = ryx_test_sound({1, 2}, 1, 8000);
    // NAN is listed for both values because it compares false with everything: a check that looks
    // for "below the least or above the most" would let it through.
    const struct {
        float volume;
        float pan;
    } bad[] = {{-0.01f, 0}, {1.01f, 0}, {NAN, 0}, {1, -1.01f}, {1, 1.5f}, {1, NAN}};
    for (const auto& b : bad) {
        // Cleared on each pass, so an error left by the pass before cannot satisfy the check.
        ryx_errno = RYX_OK;
        EXPECT_EQ(ryx_play_sound(&h.ryx, sound, b.volume, b.pan, false), -1);
        EXPECT_EQ(ryx_errno, RYX_ERANGE);
    }
    ryx_errno = RYX_OK;
    EXPECT_FALSE(ryx_set_master_volume(&h.ryx, 2));
    EXPECT_EQ(ryx_errno, RYX_ERANGE);
    // Each row spoils one value and keeps the other two acceptable, so a refusal can be put down
    // to that value.
    const struct {
        uint32_t frames, channels, rate;
    } records[] = {{0, 1, 8000}, {1, 0, 8000}, {1, 3, 8000}, {1, 1, 999}, {1, 2, 384001}};
    for (const auto& r : records) {
        ryx_errno = RYX_OK;
        EXPECT_EQ(ryx_new_sound(r.frames, r.channels, r.rate), nullptr);
        EXPECT_EQ(ryx_errno, RYX_ERANGE);
    }
    // The limit counts samples, not frames: 501 frames on 2 channels are 1002, just over 1000. The
    // old limit is put back below because later tests share it.
    const uint64_t old = ryx_set_sample_limit(1000);
    ryx_errno = RYX_OK;
    EXPECT_EQ(ryx_new_sound(501, 2, 8000), nullptr);
    EXPECT_EQ(ryx_errno, RYX_ELIMIT);
    ryx_set_sample_limit(old);
    ryx_delete_sound(&h.ryx, sound);
}

TEST(Mixer, PlayingStoppingAndSettingAllocateNothing)
{
    ryx_test_handle h;
    ryx_sound_t* sound = ryx_test_sound(std::vector<int16_t>(64, 5), 2, 44100);
    ASSERT_TRUE(ryx_set_master_volume(&h.ryx, 1)); // the first call makes the mixer
    // Before arming: on Windows the C++ runtime is linked in, and its operator new is counted.
    std::vector<int16_t> out(2 * RYX_MIX_BLOCK);
    // Armed once the handle, the mixer, the sound and the output buffer exist, so the count covers
    // just the calls that follow.
    ryx_test_fail_nth fail(1);
    // Three times as many plays as there are voices, with one in three stopped and no mixing in
    // between. The voices must run out, so taking a busy one is covered as well as using a free
    // one.
    for (int i = 0; i < 3 * RYX_VOICES; i++) {
        const ryx_voice_t voice = ryx_play_sound(&h.ryx, sound, 0.5f, 0.25f, i % 2 == 0);
        ASSERT_GE(voice, 0);
        EXPECT_TRUE(ryx_set_voice(&h.ryx, voice, 1, -1));
        if (i % 3 == 0)
            ryx_stop_voice(&h.ryx, voice);
    }
    ryx_mix(h.mixer(), out.data(), RYX_MIX_BLOCK);
    EXPECT_TRUE(ryx_set_master_volume(&h.ryx, 0.5f));
    EXPECT_EQ(ryx_test_alloc_count(), 0) << "an allocation was attempted";
    ryx_delete_sound(&h.ryx, sound);
}

// --- The clock ---

TEST(SoundClock, FixedStepAdvancesRoundedStepTimesRateFramesCarryingTheFraction)
{
    ryx_test_handle h;
    ryx_mixer_t* mixer = h.mixer();
    ryx_context_t* ctx = ryx_ctx(&h.ryx);
    // The clock is global, so it is kept here and put back at the end for the tests that follow.
    const ryx_clock_t kept = ryx_clock;
    ryx_clock.step = 1.0 / 144.0;
    for (uint64_t n = 1; n <= 1000; n++) {
        // The test plays the part of the loop: one sound frame, then the frame counter goes up, in
        // that order.
        ryx_sound_frame(&h.ryx);
        ctx->loop.frame++;
        // 48000 / 144 is 333.33, so the totals go 333, 667, 1000. Rounding each frame on its own
        // would give 999 after three and drift further from there.
        ASSERT_EQ(mixer->mixed, static_cast<uint64_t>(std::llround(n * 48000.0 / 144.0))) << n;
    }
    // A new step counts from where the last one stopped.
    const uint64_t at = mixer->mixed;
    ryx_clock.step = 1.0 / 60.0;
    for (int n = 0; n < 10; n++) {
        ryx_sound_frame(&h.ryx);
        ctx->loop.frame++;
    }
    // A step of 1/60 s is 800 sample frames, ten times over, on top of what was mixed before.
    EXPECT_EQ(mixer->mixed, at + 8000);
    ryx_clock = kept;
}

// --- A captured run ---

std::string ryx_test_read(const fs::path& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, which the size checks in the tests catch.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SoundRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("ryx_sound_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // With an error code remove_all reports instead of throwing, so a failed clean-up does not
        // fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The scene run under a fixed step with its capture; the WAV file's bytes.
    std::string run(const std::string& name, double step)
    {
        // The capture is named .gif; its sound is read back from the .wav of the same name beside
        // it.
        ryx_sound_scene_t scene;
        const char* failed =
            ryx_sound_scene_run(&scene, RYXQ7_SOURCE_DIR "/tests/data/sound/tone-mono-22050.ogg",
                                (dir / (name + ".gif")).string().c_str(), step);
        EXPECT_EQ(failed, nullptr) << (failed ? failed : "") << ": " << ryx_strerror(ryx_errno);
        // Back to the defaults, so that the step of one run does not reach the next.
        ryx_clock = ryx_clock_t{};
        heard = scene.heard;
        return ryx_test_read(dir / (name + ".wav"));
    }

    fs::path dir;
    // Starts as true, so the test's "not heard" can only come from a run that stored it.
    bool heard = true;
};

TEST_F(SoundRun, FixedStepCaptureWritesTheSameWavTwiceWithoutADevice)
{
    setenv("RYXQ7_SOUND", "off", 1);
    const std::string a = run("a", 1.0 / 60.0);
    EXPECT_FALSE(heard) << "RYXQ7_SOUND=off: no device";
    const std::string b = run("b", 1.0 / 60.0);
    // The 44 bytes are the WAV header; 12 * 800 frames of 4 bytes follow, 38444 bytes in all.
    ASSERT_EQ(a.size(), 44u + 12 * 800 * 4) << "12 frames of 800 sample frames, 16-bit stereo";
    // Compared inside EXPECT_TRUE, so a difference does not print two binary files.
    EXPECT_TRUE(a == b) << "the same calls in the same frames give the same bytes";
    EXPECT_EQ(a.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(a.compare(8, 8, "WAVEfmt "), 0);
    const auto sample = [&a](size_t frame, int channel) {
        // Past the header, 4 bytes a frame and 2 a channel: the left sample of frame 800 is at 44
        // + 3200 = 3244. The bytes go through uint8_t first, since a negative char would fill the
        // upper bits.
        const size_t at = 44 + frame * 4 + size_t(channel) * 2;
        return static_cast<int16_t>(uint8_t(a[at]) | uint8_t(a[at + 1]) << 8);
    };
    // Frame 0 has nothing; the music starts in frame 1.
    for (size_t i = 0; i < 800; i++)
        ASSERT_EQ(sample(i, 0), 0) << i;
    bool music = false;
    for (size_t i = 800; i < 1600; i++)
        music = music || sample(i, 0) != 0;
    EXPECT_TRUE(music);
    // Every system mixes the same bytes (Windows under Wine, its Vorbis decoder on another C
    // runtime's maths): the run Linux captured. RYXQ7_WRITE_GOLDEN=1 writes it again, on Linux,
    // after a deliberate change of the mix.
    const std::string golden = RYXQ7_SOURCE_DIR "/tests/data/sound/scene.wav";
    // Written before it is read back, so a run that records then compares with its own output. The
    // temporary stream closes at the end of the statement, and the file is complete by the next
    // line.
    if (std::getenv("RYXQ7_WRITE_GOLDEN") != nullptr)
        std::ofstream(golden, std::ios::binary) << a;
    const std::string recorded = ryx_test_read(golden);
    // Must come before std::mismatch, which reads as many bytes from recorded as a has.
    ASSERT_EQ(recorded.size(), a.size()) << golden;
    const auto differs = std::mismatch(a.begin(), a.end(), recorded.begin()).first - a.begin();
    // With no difference the distance is the whole size. Otherwise it is a byte offset, which the
    // message turns into a sample frame by taking off the header and dividing by 4.
    EXPECT_EQ(differs, std::ptrdiff_t(a.size()))
        << "first byte unlike Linux's (" << golden << "): sample frame " << (differs - 44) / 4;
    // A step of 1/144 s: frames of 333 and 334 sample frames, the fraction carried.
    const std::string d = run("d", 1.0 / 144.0);
    // 12 * 333.33 is 4000 frames, so 16044 bytes.
    EXPECT_EQ(d.size(), 44u + static_cast<size_t>(std::llround(12 * 48000.0 / 144.0)) * 4);
}

// --- Files ---

struct wav_spec {
    // The defaults describe a valid file, 16-bit mono at 8000 Hz. The tests fill the fields by
    // position, so their order matters.
    uint16_t kind = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int32_t block = -1; // -1: channels x bits / 8
};

// Lowest byte first, whatever the machine's order: 0x1234 in 2 bytes is 34 12. Bits above the
// requested bytes are dropped.
std::string ryx_le(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; i++)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string ryx_chunk(const std::string& id, const std::string& body, int64_t size = -1)
{
    // A size of 0 or more is written as given, so a test can state a length that is not the
    // body's; -1 states the true one.
    const auto stated = static_cast<uint32_t>(size < 0 ? int64_t(body.size()) : size);
    // RIFF chunks start at even offsets. The pad byte is not part of the stated size: "abc" says 3
    // and takes 4.
    return id + ryx_le(stated, 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string ryx_fmt(const wav_spec& s, bool extensible = false)
{
    // Bytes in one frame: 2 channels of 16 bits give 4. The byte rate below follows from it, so a
    // wrong block size also shifts that field.
    const uint32_t block = s.block < 0 ? uint32_t(s.channels * s.bits / 8) : uint32_t(s.block);
    std::string body = ryx_le(extensible ? 0xFFFE : s.kind, 2) + ryx_le(s.channels, 2) +
                       ryx_le(s.rate, 4) + ryx_le(s.rate * block, 4) + ryx_le(block, 2) +
                       ryx_le(s.bits, 2);
    // The extensible form adds 22 bytes: valid bits, channel mask and a 16-byte GUID that begins
    // with the real kind. The string needs its explicit length because it contains zero bytes.
    if (extensible)
        body += ryx_le(22, 2) + ryx_le(s.bits, 2) + ryx_le(3, 4) + ryx_le(s.kind, 2) +
                std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return ryx_chunk("fmt ", body);
}

std::string ryx_riff(const std::string& chunks)
{
    // The stated size covers "WAVE" and the chunks, but not the first 8 bytes.
    return "RIFF" + ryx_le(uint32_t(4 + chunks.size()), 4) + "WAVE" + chunks;
}

std::string ryx_float_bytes(std::initializer_list<float> values)
{
    std::string out;
    for (float v : values) {
        uint32_t bits = 0;
        // Copies the bits of the float unchanged; a cast would convert the value instead.
        std::memcpy(&bits, &v, 4);
        out += ryx_le(bits, 4);
    }
    return out;
}

class SoundFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("ryx_sound_files_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string put(const std::string& bytes)
    {
        // A new name on each call, so no file is overwritten. The ending is .wav even when the
        // bytes are Ogg, so the loader has to go by the content.
        const fs::path path = dir / ("f" + std::to_string(count++) + ".wav");
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    fs::path dir;
    int count = 0;
};

TEST_F(SoundFiles, WavKindsBecomeSixteenBitSamples)
{
    const std::string pcm16 = ryx_le(0x1234, 2) + ryx_le(0x8000, 2);
    // The last row's data chunk has 5 bytes: two whole 16-bit frames and one byte over, which must
    // be dropped.
    const struct {
        const char* name;
        std::string bytes;
        uint32_t channels;
        uint32_t rate;
        // The 8-bit values have 128 taken off and are multiplied by 256: 0xFF gives 127 * 256 =
        // 32512. Floats are multiplied by 32767 and rounded, so 0.5 gives 16383.5 and then 16384,
        // and -1 gives -32767, not -32768.
        std::vector<int16_t> samples;
    } cases[] = {
        {"8-bit, centred and shifted up",
         ryx_riff(ryx_fmt({1, 1, 8000, 8}) + ryx_chunk("data", std::string("\x00\x80\xFF", 3))),
         1,
         8000,
         {-32768, 0, 32512}},
        {"16-bit stereo",
         ryx_riff(ryx_fmt({1, 2, 44100, 16}) + ryx_chunk("data", pcm16)),
         2,
         44100,
         {0x1234, -32768}},
        {"24-bit keeps the top two bytes",
         ryx_riff(ryx_fmt({1, 1, 48000, 24}) +
                  ryx_chunk("data", std::string("\xFF\x34\x12\x00\x00\x80", 6))),
         1,
         48000,
         {0x1234, -32768}},
        {"32-bit keeps the top two bytes",
         ryx_riff(ryx_fmt({1, 1, 96000, 32}) + ryx_chunk("data", ryx_le(0x1234FFFFu, 4))),
         1,
         96000,
         {0x1234}},
        {"32-bit float, clamped and rounded",
         ryx_riff(ryx_fmt({3, 1, 22050, 32}) +
                  ryx_chunk("data", ryx_float_bytes({0.5f, -1.0f, 2.0f, -0.25f}))),
         1,
         22050,
         {16384, -32767, 32767, -8192}},
        {"extensible PCM",
         ryx_riff(ryx_fmt({1, 2, 8000, 16}, true) + ryx_chunk("data", pcm16)),
         2,
         8000,
         {0x1234, -32768}},
        {"other chunks skipped, odd ones with their pad byte",
         ryx_riff(ryx_chunk("LIST", "abc") + ryx_fmt({1, 1, 8000, 16}) + ryx_chunk("fact", "1234") +
                  ryx_chunk("data", pcm16 + "\x01")),
         1,
         8000,
         {0x1234, -32768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ryx_sound_t* sound = ryx_load_sound(put(c.bytes).c_str());
        ASSERT_NE(sound, nullptr) << ryx_strerror(ryx_errno);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->rate, c.rate);
        // Built from frames * channels, so a wrong frame count fails as well as a wrong sample.
        EXPECT_EQ(
            std::vector<int16_t>(sound->samples, sound->samples + sound->frames * sound->channels),
            c.samples);
        ryx_delete_sound(nullptr, sound);
    }
}

TEST_F(SoundFiles, HostileWavFilesAreRefusedWithTheirErrorBeforeAllocating)
{
    const std::string data = ryx_chunk("data", "\x01\x02\x03\x04");
    // Good on its own, as is data above; most rows join one of them to a single broken part.
    const std::string fmt = ryx_fmt({});
    const struct {
        const char* name;
        std::string bytes;
        ryx_errno_t err;
    } cases[] = {
        {"empty", "", RYX_EBADSOUND},
        {"neither RIFF nor Ogg", std::string("MThd\0\0\0\6", 8), RYX_EBADSOUND},
        {"RIFF but not WAVE", "RIFF" + ryx_le(4, 4) + "AVI ", RYX_EBADSOUND},
        {"no fmt before the data", ryx_riff(data + fmt), RYX_EBADSOUND},
        {"no data", ryx_riff(fmt), RYX_EBADSOUND},
        {"two fmt chunks", ryx_riff(fmt + fmt + data), RYX_EBADSOUND},
        {"fmt too short", ryx_riff(ryx_chunk("fmt ", "\x01\x00\x01\x00") + data), RYX_EBADSOUND},
        {"ADPCM", ryx_riff(ryx_fmt({2, 1, 8000, 4}) + data), RYX_EBADSOUND},
        {"12-bit PCM", ryx_riff(ryx_fmt({1, 1, 8000, 12, 2}) + data), RYX_EBADSOUND},
        {"64-bit float", ryx_riff(ryx_fmt({3, 1, 8000, 64}) + data), RYX_EBADSOUND},
        {"three channels", ryx_riff(ryx_fmt({1, 3, 8000, 16}) + data), RYX_EBADSOUND},
        {"rate 0", ryx_riff(ryx_fmt({1, 1, 0, 16}) + data), RYX_EBADSOUND},
        {"rate above 384 kHz", ryx_riff(ryx_fmt({1, 1, 400000, 16}) + data), RYX_EBADSOUND},
        {"block size that is not the frame's", ryx_riff(ryx_fmt({1, 1, 8000, 16, 3}) + data),
         RYX_EBADSOUND},
        {"extensible with a foreign GUID", ryx_riff([&] {
             std::string f = ryx_fmt({1, 1, 8000, 16}, true);
             // The extensible body is 40 bytes, an even number, so no pad byte follows and the
             // last byte here belongs to the GUID.
             f[f.size() - 1] = 'X';
             return f;
         }() + data),
         RYX_EBADSOUND},
        {"data of 4 GiB in a small file", ryx_riff(fmt + ryx_chunk("data", "\1\2", 0xFFFFFFF0)),
         RYX_EBADSOUND},
        {"data cut short", ryx_riff(fmt + ryx_chunk("data", "\1\2\3\4", 400)), RYX_EBADSOUND},
        {"a chunk past the end", ryx_riff(ryx_chunk("LIST", "ab", 0x7FFFFFFF) + fmt + data),
         RYX_EBADSOUND},
        {"data shorter than a frame", ryx_riff(fmt + ryx_chunk("data", "\1")), RYX_EBADSOUND},
        {"more samples than the limit", ryx_riff(fmt + ryx_chunk("data", std::string(4002, 'a'))),
         RYX_ELIMIT},
        {"Ogg signature over garbage", "OggS" + std::string(200, '\x55'), RYX_EBADSOUND},
    };
    // The limit row has 4002 bytes of 16-bit mono, 2001 samples, one more than allowed.
    const uint64_t kept = ryx_set_sample_limit(2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(c.bytes);
        ryx_errno = RYX_OK;
        // Refused before the samples are given memory: nothing larger than the stream's buffer
        // or the Ogg decoder's fixed arena is asked for, whatever the header says.
        ryx_test_alloc_reset_largest();
        ryx_sound_t* sound = ryx_load_sound(path.c_str());
        EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(ryx_errno, c.err) << ryx_strerror(ryx_errno);
        // One mebibyte: the row that states almost 4 GiB would go far past it if its header were
        // believed.
        EXPECT_LE(ryx_test_alloc_largest(), size_t{1} << 20);
        // Expected to be null, which is accepted; it frees the sound if a bad file was loaded
        // after all.
        ryx_delete_sound(nullptr, sound);
    }
    ryx_set_sample_limit(kept);
    ryx_errno = RYX_OK;
    // On Linux fopen can open a folder for reading, so this is not the same case as a missing
    // file.
    EXPECT_EQ(ryx_load_sound(dir.string().c_str()), nullptr) << "a folder";
    EXPECT_EQ(ryx_errno, RYX_EOPEN);
    ryx_errno = RYX_OK;
    EXPECT_EQ(ryx_load_sound((dir / "missing.wav").string().c_str()), nullptr);
    EXPECT_EQ(ryx_errno, RYX_EOPEN);
}

const std::string ryx_sound_data = RYXQ7_SOURCE_DIR "/tests/data/sound/";

TEST_F(SoundFiles, OggLoadsWholeAndStreamsAsMusicToTheSameSamples)
{
    ryx_sound_t* stereo = ryx_load_sound((ryx_sound_data + "tone-stereo-48000.ogg").c_str());
    ASSERT_NE(stereo, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(stereo->channels, 2u);
    EXPECT_EQ(stereo->rate, 48000u);
    // Half a second at this rate, as are the 11025 frames of the mono file below at 22050 Hz.
    EXPECT_EQ(stereo->frames, 24000u);
    ryx_sound_t* mono = ryx_load_sound((ryx_sound_data + "tone-mono-22050.ogg").c_str());
    ASSERT_NE(mono, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(mono->channels, 1u);
    EXPECT_EQ(mono->rate, 22050u);
    EXPECT_EQ(mono->frames, 11025u);

    // Streamed, a file at the mixer's rate gives its samples as they are, and from the start
    // again at its end when looping.
    {
        ryx_test_handle h;
        ASSERT_TRUE(
            ryx_play_music(&h.ryx, (ryx_sound_data + "tone-stereo-48000.ogg").c_str(), 1, true));
        // 6000 frames more than the file has, so the mix crosses the loop point. The comparison
        // wraps at 24000 * 2 samples and leaves no room for a gap or a repeated frame at the join.
        const std::vector<int16_t> out = ryx_test_mix(h.mixer(), 30000);
        for (uint32_t i = 0; i < 30000 * 2; i++)
            ASSERT_EQ(out[i], stereo->samples[i % (24000 * 2)]) << i;
    }
    // At another rate, the music follows the voices' rule: a mono file streamed and the same
    // file loaded and played centred on a voice give the same mix, to its end.
    {
        // Two handles, so each mix holds one source and the two can be compared sample by sample.
        ryx_test_handle music;
        ASSERT_TRUE(
            ryx_play_music(&music.ryx, (ryx_sound_data + "tone-mono-22050.ogg").c_str(), 1, false));
        ryx_test_handle voice;
        ASSERT_GE(ryx_play_sound(&voice.ryx, mono, 1, 0, false), 0);
        // The file lasts about 24000 frames at the mixer's rate, so the end and the silence after
        // it are inside the 25000.
        const std::vector<int16_t> streamed = ryx_test_mix(music.mixer(), 25000);
        const std::vector<int16_t> played = ryx_test_mix(voice.mixer(), 25000);
        for (size_t i = 0; i < streamed.size(); i++)
            ASSERT_EQ(streamed[i], played[i]) << "sample " << i;
        EXPECT_FALSE(ryx_music_playing(&music.ryx)) << "ended without loop";
    }
    ryx_delete_sound(nullptr, stereo);
    ryx_delete_sound(nullptr, mono);
}

TEST_F(SoundFiles, DamagedOggFilesAreRefusedOrEndWhereTheDamageStarts)
{
    std::ifstream in(ryx_sound_data + "tone-stereo-48000.ogg", std::ios::binary);
    // The extra brackets round the first iterator keep this from being read as a function
    // declaration.
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes the offsets and cuts used below valid, the largest being 1200.
    ASSERT_GT(good.size(), 4000u);
    std::string bad_header = good;
    bad_header[30] ^= 0x40; // inside the identification header's "vorbis"
    std::string bad_setup = good;
    // Changes one byte in seven from 200 up to 1200; XOR with a value other than zero alters each
    // byte it touches.
    for (size_t i = 200; i < 1200 && i < good.size(); i += 7)
        bad_setup[i] = static_cast<char>(bad_setup[i] ^ 0x5A);
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"only the first page's start", good.substr(0, 40)},
        {"a damaged identification header", bad_header},
        {"damaged setup headers", bad_setup},
        {"truncated in the headers", good.substr(0, 300)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ryx_errno = RYX_OK;
        EXPECT_EQ(ryx_load_sound(put(c.bytes).c_str()), nullptr);
        EXPECT_EQ(ryx_errno, RYX_EBADSOUND) << ryx_strerror(ryx_errno);
        ryx_test_handle h;
        // Music opens the file by another call than a loaded sound, so it has to refuse the same
        // bytes itself, even when asked to loop.
        EXPECT_FALSE(ryx_play_music(&h.ryx, put(c.bytes).c_str(), 1, true));
    }
    // Cut in the audio (the last 800 bytes of its one page gone): what decoded before the cut
    // is kept.
    const std::string shortened = good.substr(0, good.size() - 800);
    ryx_sound_t* cut = ryx_load_sound(put(shortened).c_str());
    ASSERT_NE(cut, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_GT(cut->frames, 0u);
    EXPECT_LT(cut->frames, 24000u);
    ryx_delete_sound(nullptr, cut);
    // Looping music over a file cut short plays what it can, again and again, never spinning.
    ryx_test_handle h;
    ASSERT_TRUE(ryx_play_music(&h.ryx, put(shortened).c_str(), 1, true));
    // The cut file has fewer than 24000 frames, so 48000 need at least two restarts. A restart
    // that gave no samples and tried again at once would hang here.
    ryx_test_mix(h.mixer(), 48000);
    EXPECT_TRUE(ryx_music_playing(&h.ryx));
}

} // namespace
