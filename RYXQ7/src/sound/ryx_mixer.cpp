// sound/ryx_mixer.cpp - the mix: voices and the music summed into 16-bit stereo at 48 kHz, in
// integer arithmetic only, so that the same calls give the same bytes on every system. The rules
// are stated in sound/ryx_sound.h beside the record.
#include "sound/ryx_sound.h"

#include <cmath>
#include <cstring>

// sqrt(2) x sin(i x pi / 512) in 1/32768, rounded, for i from 0 to 128 (where it reaches 1);
// the mixer's test checks it against the formula. A table, not the system's sin: C libraries
// round that differently.
static const int32_t ryx_pan_table[129] = {
    0,     284,   569,   853,   1137,  1421,  1706,  1990,  2274,  2558,  2842,  3125,  3409,
    3693,  3976,  4259,  4542,  4825,  5108,  5390,  5673,  5955,  6237,  6518,  6800,  7081,
    7362,  7642,  7923,  8203,  8482,  8762,  9041,  9319,  9598,  9876,  10153, 10431, 10707,
    10984, 11260, 11536, 11811, 12085, 12360, 12634, 12907, 13180, 13452, 13724, 13995, 14266,
    14536, 14806, 15075, 15344, 15612, 15879, 16146, 16412, 16678, 16943, 17207, 17471, 17734,
    17996, 18258, 18519, 18779, 19039, 19298, 19556, 19813, 20070, 20326, 20581, 20835, 21089,
    21342, 21594, 21845, 22095, 22345, 22594, 22841, 23088, 23334, 23580, 23824, 24067, 24310,
    24552, 24792, 25032, 25271, 25509, 25746, 25982, 26217, 26451, 26683, 26915, 27146, 27376,
    27605, 27833, 28060, 28286, 28510, 28734, 28957, 29178, 29398, 29618, 29836, 30053, 30269,
    30483, 30697, 30909, 31121, 31331, 31540, 31747, 31954, 32159, 32363, 32566, 32768,
};

int32_t ryx_pan_gain(int32_t step)
{
    return step >= 128 ? 32768 : ryx_pan_table[step < 0 ? 0 : step];
}

int32_t ryx_volume_fixed(float volume)
{
    // Exact: a float times a power of two, then floor, which IEEE defines everywhere.
    return static_cast<int32_t>(std::floor(static_cast<double>(volume) * 65536.0 + 0.5));
}

int32_t ryx_pan_step(float pan)
{
    return static_cast<int32_t>(std::floor((static_cast<double>(pan) + 1.0) * 128.0 + 0.5));
}

ryx_mixer_t* ryx_mixer_of(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    if (!ctx->mixer) {
        ctx->mixer = ryx_calloc<ryx_mixer_t>(1);
        if (!ctx->mixer) {
            ryx_error(RYX_ENOMEM);
            return nullptr;
        }
        ctx->mixer->master = 65536;
    }
    return ctx->mixer;
}

namespace
{

// (value x gain) >> 16, rounding down for either sign: every compiler of ours shifts signed
// values arithmetically (and C++20 requires it).
inline int32_t ryx_scale(int64_t value, int64_t gain)
{
    return static_cast<int32_t>((value * gain) >> 16);
}

// One voice's samples added into acc (stereo, frames long). Returns false when it ended.
bool ryx_mix_voice(ryx_voice_slot_t* voice, int32_t* acc, uint32_t frames)
{
    const ryx_sound_t* sound = voice->sound;
    const int16_t* samples = sound->samples;
    const uint64_t length = sound->frames;
    const uint64_t end = length << 32;
    const uint32_t channels = sound->channels;
    const int64_t gain_left = voice->gain_left;
    const int64_t gain_right = voice->gain_right;
    uint64_t position = voice->position;
    const uint64_t step = voice->step;
    for (uint32_t i = 0; i < frames; i++) {
        const uint64_t at = position >> 32;
        uint64_t next = at + 1;
        if (next == length)
            next = voice->loop ? 0 : at;
        const int32_t fraction = static_cast<int32_t>((position >> 16) & 0xFFFF);
        int32_t left = samples[at * channels];
        int32_t right = samples[at * channels + channels - 1];
        if (fraction != 0) {
            const int32_t next_left = samples[next * channels];
            const int32_t next_right = samples[next * channels + channels - 1];
            left += ryx_scale(next_left - left, fraction);
            right += ryx_scale(next_right - right, fraction);
        }
        acc[i * 2] += ryx_scale(left, gain_left);
        acc[i * 2 + 1] += ryx_scale(right, gain_right);
        position += step;
        if (position >= end) {
            if (!voice->loop) {
                voice->sound = nullptr;
                return false;
            }
            position %= end;
        }
    }
    voice->position = position;
    return true;
}

// The same for a voice at the mix's rate that stands on a whole frame, the common case: no
// interpolation, and the end checked once per run instead of once per frame. The position's
// fraction (below the 16 bits interpolation reads) is kept as ryx_mix_voice keeps it.
template <uint32_t channels>
bool ryx_mix_voice_whole(ryx_voice_slot_t* voice, int32_t* acc, uint32_t frames)
{
    const ryx_sound_t* sound = voice->sound;
    const uint64_t length = sound->frames;
    const uint64_t below = voice->position & 0xFFFFFFFFu;
    const int64_t gain_left = voice->gain_left;
    const int64_t gain_right = voice->gain_right;
    uint64_t at = voice->position >> 32;
    uint32_t i = 0;
    while (i < frames) {
        const uint64_t left_in_sound = length - at;
        const uint32_t run =
            left_in_sound < frames - i ? static_cast<uint32_t>(left_in_sound) : frames - i;
        const int16_t* samples = sound->samples + at * channels;
        int32_t* out = acc + size_t{i} * 2;
        for (uint32_t k = 0; k < run; k++) {
            out[k * 2] += ryx_scale(samples[k * channels], gain_left);
            out[k * 2 + 1] += ryx_scale(samples[k * channels + channels - 1], gain_right);
        }
        i += run;
        at += run;
        if (at == length) {
            if (!voice->loop) {
                voice->sound = nullptr;
                return false;
            }
            at = 0;
        }
    }
    voice->position = (at << 32) | below;
    return true;
}

} // namespace

void ryx_mix(ryx_mixer_t* mixer, int16_t* out, uint32_t frames)
{
    int32_t acc[2 * RYX_MIX_BLOCK];
    std::memset(acc, 0, sizeof(int32_t) * 2 * frames);
    for (ryx_voice_slot_t& voice : mixer->voices) {
        if (!voice.sound)
            continue;
        const bool whole = voice.step == uint64_t{1} << 32 && (voice.position & 0xFFFF0000u) == 0;
        if (whole && voice.sound->channels == 1)
            ryx_mix_voice_whole<1>(&voice, acc, frames);
        else if (whole)
            ryx_mix_voice_whole<2>(&voice, acc, frames);
        else
            ryx_mix_voice(&voice, acc, frames);
    }
    if (mixer->music) {
        for (uint32_t i = 0; i < frames; i++) {
            int32_t left = 0;
            int32_t right = 0;
            if (!ryx_music_next(mixer->music, &left, &right)) {
                ryx_music_close(mixer->music);
                mixer->music = nullptr;
                break;
            }
            acc[i * 2] += ryx_scale(left, mixer->music_gain);
            acc[i * 2 + 1] += ryx_scale(right, mixer->music_gain);
        }
    }
    const int64_t master = mixer->master;
    for (uint32_t i = 0; i < 2 * frames; i++) {
        int32_t value = ryx_scale(acc[i], master);
        value = value < -32768 ? -32768 : value > 32767 ? 32767 : value;
        out[i] = static_cast<int16_t>(value);
    }
}
