// The mixer against the same mix written as a plain loop, and Ogg Vorbis decoding through the
// library against Debian's stb_vorbis_decode_filename alone. Google Benchmark figures, and
// `bench_sound --once NAME` (mix, plain, ogg, stb) for one run of one workload, which
// `valgrind --tool=callgrind` counts in instructions (bench/README.md#sound).
#include "RYXQ7/RYXQ7_Sound.h"
#include "sound/ryx_sound.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t ryx_bench_frames = 10 * 48000; // ten seconds
constexpr int ryx_bench_voices = 32;
const char* const ryx_bench_ogg = RYXQ7_SOURCE_DIR "/examples/assets/music.ogg";

// 32 looping sounds of different lengths at 48 kHz, mono and stereo, panned across.
struct ryx_bench_scene {
    std::vector<ryx_sound_t*> sounds;
    ryx_bench_scene()
    {
        for (int v = 0; v < ryx_bench_voices; v++) {
            const uint32_t channels = 1 + v % 2;
            ryx_sound_t* s = ryx_new_sound(4000 + 97 * v, channels, 48000);
            for (uint32_t i = 0; i < s->frames * channels; i++)
                s->samples[i] = static_cast<int16_t>((i * (31 + v)) % 20000 - 10000);
            sounds.push_back(s);
        }
    }
    ~ryx_bench_scene()
    {
        for (ryx_sound_t* s : sounds)
            ryx_delete_sound(nullptr, s);
    }
};

// Ten seconds of the mixer, in the blocks the frame loop mixes.
void ryx_bench_mix(const ryx_bench_scene& scene, std::vector<int16_t>& out)
{
    static ryx_mixer_t mixer;
    mixer = ryx_mixer_t{};
    mixer.master = 65536;
    for (int v = 0; v < ryx_bench_voices; v++) {
        ryx_voice_slot_t& voice = mixer.voices[v];
        voice.sound = scene.sounds[static_cast<size_t>(v)];
        voice.step = uint64_t{1} << 32;
        voice.gain_left = 20000 + 1000 * v;
        voice.gain_right = 60000 - 1000 * v;
        voice.loop = true;
    }
    for (uint32_t done = 0; done < ryx_bench_frames; done += RYX_MIX_BLOCK) {
        const uint32_t left = ryx_bench_frames - done;
        ryx_mix(&mixer, out.data() + size_t{done} * 2, left < RYX_MIX_BLOCK ? left : RYX_MIX_BLOCK);
    }
}

// The same samples as a plain loop: every voice at its place, gains, sum, saturation; no
// resampling step, no looping rule beyond a modulo.
void ryx_bench_plain(const ryx_bench_scene& scene, std::vector<int16_t>& out)
{
    std::vector<int32_t> acc(ryx_bench_frames * 2, 0);
    for (int v = 0; v < ryx_bench_voices; v++) {
        const ryx_sound_t* s = scene.sounds[static_cast<size_t>(v)];
        const int64_t gl = 20000 + 1000 * v;
        const int64_t gr = 60000 - 1000 * v;
        uint32_t at = 0;
        for (uint32_t i = 0; i < ryx_bench_frames; i++) {
            const int16_t* f = s->samples + size_t{at} * s->channels;
            acc[i * 2] += static_cast<int32_t>((f[0] * gl) >> 16);
            acc[i * 2 + 1] += static_cast<int32_t>((f[s->channels - 1] * gr) >> 16);
            if (++at == s->frames)
                at = 0;
        }
    }
    for (size_t i = 0; i < acc.size(); i++)
        out[i] = static_cast<int16_t>(acc[i] < -32768 ? -32768 : acc[i] > 32767 ? 32767 : acc[i]);
}

void ryx_bench_ogg_library()
{
    ryx_sound_t* sound = ryx_load_sound(ryx_bench_ogg);
    if (!sound)
        std::abort();
    benchmark::DoNotOptimize(sound->samples[0]);
    ryx_delete_sound(nullptr, sound);
}

void ryx_bench_ogg_stb()
{
    int channels = 0;
    int rate = 0;
    short* output = nullptr;
    if (stb_vorbis_decode_filename(ryx_bench_ogg, &channels, &rate, &output) <= 0)
        std::abort();
    benchmark::DoNotOptimize(output[0]);
    std::free(output);
}

void BM_Mix32Voices10s(benchmark::State& state)
{
    ryx_bench_scene scene;
    std::vector<int16_t> out(ryx_bench_frames * 2);
    for (auto _ : state)
        ryx_bench_mix(scene, out);
    benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_Mix32Voices10s)->Unit(benchmark::kMillisecond);

void BM_PlainLoop32Voices10s(benchmark::State& state)
{
    ryx_bench_scene scene;
    std::vector<int16_t> out(ryx_bench_frames * 2);
    for (auto _ : state)
        ryx_bench_plain(scene, out);
    benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_PlainLoop32Voices10s)->Unit(benchmark::kMillisecond);

void BM_OggThroughTheLibrary(benchmark::State& state)
{
    for (auto _ : state)
        ryx_bench_ogg_library();
}
BENCHMARK(BM_OggThroughTheLibrary)->Unit(benchmark::kMillisecond);

void BM_OggStbDecodeFilename(benchmark::State& state)
{
    for (auto _ : state)
        ryx_bench_ogg_stb();
}
BENCHMARK(BM_OggStbDecodeFilename)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        const std::string name = argv[2];
        ryx_bench_scene scene;
        std::vector<int16_t> out(ryx_bench_frames * 2);
        if (name == "mix")
            ryx_bench_mix(scene, out);
        else if (name == "plain")
            ryx_bench_plain(scene, out);
        else if (name == "ogg")
            ryx_bench_ogg_library();
        else if (name == "stb")
            ryx_bench_ogg_stb();
        else
            return 2;
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
