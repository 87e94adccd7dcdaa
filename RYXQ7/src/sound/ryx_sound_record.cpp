// sound/ryx_sound_record.cpp - sounds as records: made, limited and freed. It calls nothing else
// of sound/, so that the loaders and the mixer can all make records without a circle.
#include "sound/ryx_sound.h"

#include <cstdlib>

// One process-wide limit, counted in sample values rather than frames, is checked as each record
// is made, so changing it leaves existing records alone. A record and its sample array are
// separate allocations, handed out and freed together.
uint64_t ryx_sample_limit = RYX_SAMPLE_LIMIT_DEFAULT;

uint64_t ryx_set_sample_limit(uint64_t samples)
{
    const uint64_t old = ryx_sample_limit;
    ryx_sample_limit = samples;
    return old;
}

// --- Records ---

ryx_sound_t* ryx_sound_alloc(uint64_t frames, uint32_t channels, uint32_t rate)
{
    if (frames == 0 || frames > UINT32_MAX || (channels != 1 && channels != 2) ||
        rate < RYX_SOUND_MIN_RATE || rate > RYX_SOUND_MAX_RATE) {
        ryx_error(RYX_ERANGE);
        return nullptr;
    }
    // The range check above keeps this product within 64 bits. At the default limit, 33554432
    // stereo frames pass and one more fails.
    if (!ryx_within_sample_limit(frames, channels)) {
        ryx_error(RYX_ELIMIT);
        return nullptr;
    }
    const uint64_t values = frames * channels;
    // Matters where size_t has 32 bits: 2^31 values would need 2^32 bytes.
    if (values > SIZE_MAX / sizeof(int16_t)) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    ryx_owned_t<ryx_sound_t> sound(ryx_calloc<ryx_sound_t>(1));
    if (!sound) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    sound->samples = ryx_calloc<int16_t>(static_cast<size_t>(values));
    if (!sound->samples) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    sound->frames = static_cast<uint32_t>(frames);
    sound->channels = channels;
    sound->rate = rate;
    return sound.release();
}

ryx_sound_t* ryx_new_sound(uint32_t frames, uint32_t channels, uint32_t rate)
{
    return ryx_sound_alloc(frames, channels, rate);
}

void ryx_delete_sound(ryx_t* ryx, ryx_sound_t* sound)
{
    if (!sound)
        return;
    ryx_mixer_t* mixer = ryx ? ryx_ctx(ryx)->mixer : nullptr;
    // Voices hold bare pointers, so each one playing this sound is freed before the memory goes;
    // their handles then read as stopped.
    if (mixer)
        for (ryx_voice_slot_t& voice : mixer->voices)
            if (voice.sound == sound)
                voice.sound = nullptr;
    ryx_freen(2, sound->samples, sound);
}
