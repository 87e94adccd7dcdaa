// sound/ryx_sound.cpp - sounds as records, the voices and the music of a handle, and the mixer's
// clock: what the frame loop mixes each frame, and where the mix goes (the device, the capture).
#include "sound/ryx_sound.h"
#include "platform/ryx_platform.h"
#include "runs/ryx_runs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// --- The mixer of a handle ---

// The mixer with its device opened, at the first call that makes or asks for sound.
static ryx_mixer_t* ryx_sound_of(ryx_t* ryx)
{
    ryx_mixer_t* mixer = ryx_mixer_of(ryx);
    if (mixer && !mixer->sink_tried) {
        mixer->sink_tried = true;
        mixer->sink = ryx_sink_open();
    }
    return mixer;
}

void ryx_sound_free(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    ryx_mixer_t* mixer = ctx->mixer;
    if (!mixer)
        return;
    if (mixer->sink)
        ryx_sink_close(mixer->sink);
    ryx_music_close(mixer->music);
    std::free(mixer);
    ctx->mixer = nullptr;
}

static bool ryx_volume_ok(float volume)
{
    return volume >= 0.0f && volume <= 1.0f; // false for NaN too
}

static bool ryx_pan_ok(float pan)
{
    return pan >= -1.0f && pan <= 1.0f;
}

static void ryx_voice_gains(ryx_voice_slot_t* voice, float volume, float pan)
{
    const int64_t gain = ryx_volume_fixed(volume);
    const int32_t step = ryx_pan_step(pan);
    voice->gain_left = static_cast<int32_t>((gain * ryx_pan_gain(256 - step)) >> 15);
    voice->gain_right = static_cast<int32_t>((gain * ryx_pan_gain(step)) >> 15);
}

// The slot a live handle names, or NULL.
static ryx_voice_slot_t* ryx_voice_of(ryx_t* ryx, ryx_voice_t voice)
{
    ryx_mixer_t* mixer = ryx_ctx(ryx)->mixer;
    if (!mixer || voice < 0)
        return nullptr;
    ryx_voice_slot_t* slot = &mixer->voices[static_cast<uint32_t>(voice) % RYX_VOICES];
    if (!slot->sound || slot->serial != static_cast<uint32_t>(voice) / RYX_VOICES)
        return nullptr;
    return slot;
}

ryx_voice_t ryx_play_sound(ryx_t* ryx, const ryx_sound_t* sound, float volume, float pan, bool loop)
{
    if (!ryx_volume_ok(volume) || !ryx_pan_ok(pan)) {
        ryx_error(RYX_ERANGE);
        return -1;
    }
    ryx_mixer_t* mixer = ryx_sound_of(ryx);
    if (!mixer)
        return -1;
    // A free voice, else the one that has played longest.
    uint32_t index = 0;
    for (uint32_t i = 0; i < RYX_VOICES; i++) {
        if (!mixer->voices[i].sound) {
            index = i;
            break;
        }
        if (mixer->voices[i].started < mixer->voices[index].started)
            index = i;
    }
    ryx_voice_slot_t* voice = &mixer->voices[index];
    // Serials from 1 to 2^26 - 1 keep handles positive, and a handle of a voice taken since
    // stale for 67 million plays.
    mixer->serial = mixer->serial % ((1u << 26) - 1) + 1;
    voice->sound = sound;
    voice->position = 0;
    voice->step = (uint64_t{sound->rate} << 32) / RYX_MIX_RATE;
    voice->serial = mixer->serial;
    voice->started = ++mixer->plays;
    voice->loop = loop;
    ryx_voice_gains(voice, volume, pan);
    return static_cast<ryx_voice_t>(voice->serial * RYX_VOICES + index);
}

bool ryx_set_voice(ryx_t* ryx, ryx_voice_t voice, float volume, float pan)
{
    if (!ryx_volume_ok(volume) || !ryx_pan_ok(pan))
        return ryx_error(RYX_ERANGE);
    ryx_voice_slot_t* slot = ryx_voice_of(ryx, voice);
    if (!slot)
        return false;
    ryx_voice_gains(slot, volume, pan);
    return true;
}

void ryx_stop_voice(ryx_t* ryx, ryx_voice_t voice)
{
    ryx_voice_slot_t* slot = ryx_voice_of(ryx, voice);
    if (slot)
        slot->sound = nullptr;
}

bool ryx_voice_playing(ryx_t* ryx, ryx_voice_t voice)
{
    return ryx_voice_of(ryx, voice) != nullptr;
}

bool ryx_play_music(ryx_t* ryx, const char* path, float volume, bool loop)
{
    if (!ryx_volume_ok(volume))
        return ryx_error(RYX_ERANGE);
    ryx_mixer_t* mixer = ryx_sound_of(ryx);
    if (!mixer)
        return false;
    ryx_music_close(mixer->music);
    mixer->music = ryx_music_open(path, loop);
    mixer->music_gain = ryx_volume_fixed(volume);
    return mixer->music != nullptr;
}

void ryx_stop_music(ryx_t* ryx)
{
    ryx_mixer_t* mixer = ryx_ctx(ryx)->mixer;
    if (mixer) {
        ryx_music_close(mixer->music);
        mixer->music = nullptr;
    }
}

bool ryx_music_playing(ryx_t* ryx)
{
    const ryx_mixer_t* mixer = ryx_ctx(ryx)->mixer;
    return mixer && mixer->music;
}

bool ryx_set_music_volume(ryx_t* ryx, float volume)
{
    if (!ryx_volume_ok(volume))
        return ryx_error(RYX_ERANGE);
    ryx_mixer_t* mixer = ryx_ctx(ryx)->mixer;
    if (!mixer || !mixer->music)
        return false;
    mixer->music_gain = ryx_volume_fixed(volume);
    return true;
}

bool ryx_set_master_volume(ryx_t* ryx, float volume)
{
    if (!ryx_volume_ok(volume))
        return ryx_error(RYX_ERANGE);
    ryx_mixer_t* mixer = ryx_sound_of(ryx);
    if (!mixer)
        return false;
    mixer->master = ryx_volume_fixed(volume);
    return true;
}

bool ryx_sound_heard(ryx_t* ryx)
{
    ryx_mixer_t* mixer = ryx_sound_of(ryx);
    if (mixer && mixer->sink && !ryx_sink_connected(mixer->sink)) {
        ryx_sink_close(mixer->sink);
        mixer->sink = nullptr;
    }
    return mixer && mixer->sink && !ryx_platform_sound_waiting();
}

// --- The clock ---

// Real time without a device: the clock's seconds, at most this many a frame (a long stall, the
// first frame's wait for the window, is not made up for).
constexpr double ryx_real_time_most = 0.1;

void ryx_sound_frame(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    ryx_mixer_t* mixer = ctx->mixer;
    if (!mixer)
        return;
    if (mixer->sink && !ryx_sink_connected(mixer->sink)) {
        // The device went (a headset unplugged): the rest of the run is silent, and the clock
        // goes on as it would without one.
        ryx_sink_close(mixer->sink);
        mixer->sink = nullptr;
    }
    // A page's audio waiting for its first click plays nothing: the mix meanwhile follows the
    // clock as it does without a device, so a game's sounds keep their places in time.
    const bool playing = mixer->sink && !ryx_platform_sound_waiting();
    uint64_t due = 0;
    if (ryx_clock.step > 0) {
        if (mixer->step != ryx_clock.step) {
            mixer->step = ryx_clock.step;
            mixer->step_frame = ctx->loop.frame;
            mixer->step_mixed = mixer->mixed;
        }
        // Frame n of the step ends at round(n x step x rate): products, not a running sum, so
        // that frame n of every run ends at the same sample.
        const double frames = static_cast<double>(ctx->loop.frame + 1 - mixer->step_frame);
        const double end = std::floor(frames * mixer->step * RYX_MIX_RATE + 0.5);
        due = mixer->step_mixed + static_cast<uint64_t>(end) - mixer->mixed;
    } else {
        mixer->step = 0;
        if (playing) {
            due = ryx_sink_room(mixer->sink);
        } else {
            double seconds = ryx->delta_time;
            seconds = seconds < 0 ? 0 : seconds > ryx_real_time_most ? ryx_real_time_most : seconds;
            mixer->real_carry += seconds * RYX_MIX_RATE;
            due = static_cast<uint64_t>(mixer->real_carry);
            mixer->real_carry -= static_cast<double>(due);
        }
    }
    while (due > 0) {
        const uint32_t frames = due < RYX_MIX_BLOCK ? static_cast<uint32_t>(due) : RYX_MIX_BLOCK;
        ryx_mix(mixer, mixer->block, frames);
        if (playing)
            ryx_sink_push(mixer->sink, mixer->block, frames);
        if (ctx->run && ctx->run->capture)
            ryx_capture_sound(ryx, mixer->block, frames);
        mixer->mixed += frames;
        due -= frames;
    }
}
