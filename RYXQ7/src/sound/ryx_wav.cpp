// sound/ryx_wav.cpp - WAV files: the reader of ryx_load_sound, bounded like the picture loaders
// (a damaged header fails before anything is allocated, the data is read no further than the file
// holds and the sample limit allows), and the writer of the capture's mix.
#include "platform/ryx_platform.h"
#include "sound/ryx_sound.h"

#include <cmath>
#include <cstring>

namespace
{

uint32_t ryx_le16(const unsigned char* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}

uint32_t ryx_le32(const unsigned char* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void ryx_put_le16(unsigned char* p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

void ryx_put_le32(unsigned char* p, uint32_t value)
{
    ryx_put_le16(p, value);
    ryx_put_le16(p + 2, value >> 16);
}

constexpr uint32_t ryx_wave_pcm = 1;
constexpr uint32_t ryx_wave_float = 3;
constexpr uint32_t ryx_wave_extensible = 0xFFFE;

struct ryx_wav_format {
    uint32_t kind; // ryx_wave_pcm or ryx_wave_float
    uint32_t channels;
    uint32_t rate;
    uint32_t bits;
};

// The fmt chunk's fields, checked against each other; false for a kind not read.
bool ryx_wav_parse_format(const unsigned char* chunk, uint32_t size, ryx_wav_format* format)
{
    if (size < 16)
        return false;
    format->kind = ryx_le16(chunk);
    format->channels = ryx_le16(chunk + 2);
    format->rate = ryx_le32(chunk + 4);
    const uint32_t block = ryx_le16(chunk + 12);
    format->bits = ryx_le16(chunk + 14);
    if (format->kind == ryx_wave_extensible) {
        // The sub-format's first two bytes are the plain kind; the rest is a fixed GUID tail.
        static const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        if (size < 40 || std::memcmp(chunk + 26, tail, sizeof(tail)) != 0)
            return false;
        format->kind = ryx_le16(chunk + 24);
    }
    const bool pcm = format->kind == ryx_wave_pcm && (format->bits == 8 || format->bits == 16 ||
                                                      format->bits == 24 || format->bits == 32);
    const bool flt = format->kind == ryx_wave_float && format->bits == 32;
    return (pcm || flt) && (format->channels == 1 || format->channels == 2) &&
           format->rate >= RYX_SOUND_MIN_RATE && format->rate <= RYX_SOUND_MAX_RATE &&
           block == format->channels * format->bits / 8;
}

// One sample of the file at p as 16 bits, by the rules of ryx_load_sound.
int16_t ryx_wav_sample(const unsigned char* p, const ryx_wav_format& format)
{
    if (format.kind == ryx_wave_float) {
        const uint32_t bits = ryx_le32(p);
        float value = 0;
        std::memcpy(&value, &bits, sizeof(value));
        if (!(value >= -1.0f)) // NaN too
            value = value > 0 ? 1.0f : -1.0f;
        if (value > 1.0f)
            value = 1.0f;
        return static_cast<int16_t>(std::floor(static_cast<double>(value) * 32767.0 + 0.5));
    }
    switch (format.bits) {
    case 8:
        return static_cast<int16_t>((static_cast<int32_t>(p[0]) - 128) * 256);
    case 16:
        return static_cast<int16_t>(ryx_le16(p));
    default: // 24 and 32: the top two bytes
        return static_cast<int16_t>(ryx_le16(p + format.bits / 8 - 2));
    }
}

} // namespace

ryx_sound_t* ryx_load_wav(FILE* file)
{
    // The file's size bounds every chunk: a size past it is damage, found before any allocation.
    if (std::fseek(file, 0, SEEK_END) != 0) {
        ryx_error(RYX_EBADSOUND);
        return nullptr;
    }
    const long end = std::ftell(file);
    std::rewind(file);
    unsigned char riff[12];
    if (end < 12 || std::fread(riff, 1, 12, file) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        ryx_error(RYX_EBADSOUND);
        return nullptr;
    }
    const uint64_t file_size = static_cast<uint64_t>(end);
    uint64_t at = 12;
    ryx_wav_format format = {};
    bool have_format = false;
    // Chunks in order until the data; fmt must come before it, as every writer puts it.
    for (;;) {
        unsigned char head[8];
        if (file_size - at < 8 || std::fread(head, 1, 8, file) != 8) {
            ryx_error(RYX_EBADSOUND);
            return nullptr;
        }
        at += 8;
        const uint64_t chunk_start = at;
        const uint32_t size = ryx_le32(head + 4);
        if (size > file_size - at) {
            ryx_error(RYX_EBADSOUND); // cut short, or a size no file of this length holds
            return nullptr;
        }
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char chunk[40] = {};
            const uint32_t take = size < sizeof(chunk) ? size : sizeof(chunk);
            if (have_format || std::fread(chunk, 1, take, file) != take ||
                !ryx_wav_parse_format(chunk, size, &format)) {
                ryx_error(RYX_EBADSOUND);
                return nullptr;
            }
            have_format = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!have_format) {
                ryx_error(RYX_EBADSOUND);
                return nullptr;
            }
            const uint32_t bytes_per_frame = format.channels * format.bits / 8;
            const uint64_t frames = size / bytes_per_frame;
            if (frames == 0) {
                ryx_error(RYX_EBADSOUND);
                return nullptr;
            }
            if (!ryx_within_sample_limit(frames, format.channels)) {
                ryx_error(RYX_ELIMIT);
                return nullptr;
            }
            ryx_owned_t<ryx_sound_t> sound(ryx_sound_alloc(frames, format.channels, format.rate));
            if (!sound)
                return nullptr;
            // A block of frames at a time, converted in place into the sound.
            unsigned char block[4096 * 8];
            const uint64_t values = frames * format.channels;
            const uint32_t sample_bytes = format.bits / 8;
            const uint64_t per_block = sizeof(block) / sample_bytes;
            for (uint64_t done = 0; done < values;) {
                const uint64_t want = values - done < per_block ? values - done : per_block;
                if (std::fread(block, sample_bytes, want, file) != want) {
                    ryx_delete_sound(nullptr, sound.release());
                    ryx_error(RYX_EBADSOUND);
                    return nullptr;
                }
                for (uint64_t i = 0; i < want; i++)
                    sound->samples[done + i] = ryx_wav_sample(block + i * sample_bytes, format);
                done += want;
            }
            return sound.release();
        }
        // On to the next chunk, past this one's pad byte.
        at = chunk_start + size + (size & 1);
        if (at > file_size)
            at = file_size;
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0) {
            ryx_error(RYX_EBADSOUND);
            return nullptr;
        }
    }
}

// --- The writer ---

namespace
{

// The 44-byte header of 16-bit stereo PCM at the mixer's rate, for frames frames.
void ryx_wav_header(unsigned char* header, uint64_t frames)
{
    const uint64_t bytes = frames * 4;
    const uint32_t data = bytes > UINT32_MAX - 36 ? UINT32_MAX - 36 : static_cast<uint32_t>(bytes);
    std::memcpy(header, "RIFF", 4);
    ryx_put_le32(header + 4, 36 + data);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    ryx_put_le32(header + 16, 16);
    ryx_put_le16(header + 20, ryx_wave_pcm);
    ryx_put_le16(header + 22, 2);
    ryx_put_le32(header + 24, RYX_MIX_RATE);
    ryx_put_le32(header + 28, RYX_MIX_RATE * 4);
    ryx_put_le16(header + 32, 4);
    ryx_put_le16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    ryx_put_le32(header + 40, data);
}

bool ryx_wav_put_header(ryx_wav_writer_t* wav)
{
    unsigned char header[44];
    ryx_wav_header(header, wav->frames);
    return std::fseek(wav->file, 0, SEEK_SET) == 0 &&
           std::fwrite(header, 1, sizeof(header), wav->file) == sizeof(header) &&
           std::fseek(wav->file, 0, SEEK_END) == 0;
}

} // namespace

bool ryx_wav_open(ryx_wav_writer_t* wav, const char* path)
{
    wav->frames = 0;
    wav->file = ryx_fopen(path, "wb");
    return wav->file && ryx_wav_put_header(wav);
}

bool ryx_wav_write(ryx_wav_writer_t* wav, const int16_t* samples, uint32_t frames)
{
    // Little-endian bytes whatever the machine's order.
    unsigned char bytes[RYX_MIX_BLOCK * 4];
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = frames - done < RYX_MIX_BLOCK ? frames - done : RYX_MIX_BLOCK;
        for (uint32_t i = 0; i < n * 2; i++)
            ryx_put_le16(bytes + i * 2, static_cast<uint16_t>(samples[done * 2 + i]));
        if (std::fwrite(bytes, 4, n, wav->file) != n)
            return false;
        done += n;
    }
    wav->frames += frames;
    return ryx_wav_put_header(wav) && std::fflush(wav->file) == 0;
}

bool ryx_wav_close(ryx_wav_writer_t* wav)
{
    if (!wav->file)
        return true;
    const bool ok = std::fclose(wav->file) == 0;
    wav->file = nullptr;
    return ok;
}
