// sound/ryx_sound_file.cpp - ryx_load_sound: a file opened as a regular file and handed to the
// WAV or the Ogg Vorbis reader by its first bytes.
#include "platform/ryx_platform.h"
#include "sound/ryx_sound.h"

#include <cstring>

ryx_sound_t* ryx_load_sound(const char* path)
{
    bool not_regular = false;
    ryx_file_t file(ryx_fopen_regular(path, &not_regular));
    if (!file) {
        ryx_error(RYX_EOPEN);
        return nullptr;
    }
    unsigned char magic[4] = {};
    const size_t got = std::fread(magic, 1, sizeof(magic), file.get());
    std::rewind(file.get());
    if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0)
        return ryx_load_wav(file.get());
    if (got == 4 && std::memcmp(magic, "OggS", 4) == 0)
        return ryx_load_ogg(file.get());
    ryx_error(RYX_EBADSOUND);
    return nullptr;
}
