// Fuzz target: any bytes as a sound file (mostly WAV: the seeds and the dictionary lead there).
// A load either fails with its error number or gives a sound within the record's rules, every
// sample of which can be read and played.
#include "RYXQ7/RYXQ7.h"
#include "sound/ryx_sound.h"

#include "../ryx_fuzz_file.h"

#include <cstdlib>

// Plays the sound through a mixer of its own, a block from each end of it: the resampling and
// the loop rules must stay inside the samples whatever the rate and length.
static void ryx_fuzz_play(const ryx_sound_t* sound)
{
    static ryx_mixer_t mixer;
    mixer = ryx_mixer_t{};
    mixer.master = 65536;
    ryx_voice_slot_t& voice = mixer.voices[0];
    voice.sound = sound;
    voice.step = (uint64_t{sound->rate} << 32) / RYX_MIX_RATE;
    voice.gain_left = 65536;
    voice.gain_right = 40000;
    voice.loop = true;
    int16_t out[2 * 256];
    ryx_mix(&mixer, out, 256);
    // The last position inside the sound (a step may be longer than the whole sound).
    voice.position = (uint64_t{sound->frames} << 32) - 1;
    ryx_mix(&mixer, out, 256);
    ryx_fuzz_touch(reinterpret_cast<const uint8_t*>(out), sizeof(out));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = ryx_fuzz_file(data, size, ".wav");
    if (!path)
        return 0;
    // 2^22 samples keep one run small.
    ryx_set_sample_limit(uint64_t{1} << 22);
    ryx_errno = RYX_OK;
    ryx_sound_t* sound = ryx_load_sound(path);
    if (!sound) {
        if (ryx_errno != RYX_EBADSOUND && ryx_errno != RYX_ENOMEM && ryx_errno != RYX_ELIMIT)
            std::abort();
        return 0;
    }
    if (ryx_errno != RYX_OK || sound->frames == 0 ||
        (sound->channels != 1 && sound->channels != 2) || sound->rate < 1000 ||
        sound->rate > 384000 || uint64_t{sound->frames} * sound->channels > uint64_t{1} << 22)
        std::abort();
    ryx_fuzz_touch(reinterpret_cast<const uint8_t*>(sound->samples),
                   size_t{sound->frames} * sound->channels * 2);
    ryx_fuzz_play(sound);
    ryx_delete_sound(nullptr, sound);
    return 0;
}
