// Fuzz target: any bytes as an Ogg Vorbis file, loaded whole and streamed as music. A load
// either fails with its error number or gives a sound within the record's rules; the stream
// either refuses the file or plays frames until its end, never past the decoder's arena.
#include "RYXQ7/RYXQ7.h"
#include "sound/ryx_sound.h"

#include "../ryx_fuzz_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = ryx_fuzz_file(data, size, ".ogg");
    if (!path)
        return 0;
    ryx_set_sample_limit(uint64_t{1} << 22);
    ryx_errno = RYX_OK;
    ryx_sound_t* sound = ryx_load_sound(path);
    if (!sound) {
        if (ryx_errno != RYX_EBADSOUND && ryx_errno != RYX_ENOMEM && ryx_errno != RYX_ELIMIT)
            std::abort();
    } else {
        if (sound->frames == 0 || (sound->channels != 1 && sound->channels != 2) ||
            sound->rate < 1000 || sound->rate > 384000 ||
            uint64_t{sound->frames} * sound->channels > uint64_t{1} << 22)
            std::abort();
        ryx_fuzz_touch(reinterpret_cast<const uint8_t*>(sound->samples),
                       size_t{sound->frames} * sound->channels * 2);
        ryx_delete_sound(nullptr, sound);
    }
    // The stream, looping: a few blocks' worth, through at least one return to the start.
    ryx_errno = RYX_OK;
    ryx_music_t* music = ryx_music_open(path, true);
    if (!music) {
        if (ryx_errno != RYX_EBADSOUND && ryx_errno != RYX_ENOMEM && ryx_errno != RYX_EOPEN)
            std::abort();
        return 0;
    }
    int32_t left = 0;
    int32_t right = 0;
    unsigned sum = 0;
    for (int i = 0;
         i < 3 * static_cast<int>(RYX_MUSIC_BUFFER) && ryx_music_next(music, &left, &right); i++) {
        if (left < -32768 || left > 32767 || right < -32768 || right > 32767)
            std::abort();
        sum += static_cast<unsigned>(left + right);
    }
    ryx_fuzz_sink = sum;
    ryx_music_close(music);
    return 0;
}
