// sound/ryx_ogg.cpp - Ogg Vorbis through stb_vorbis: a file loaded whole by ryx_load_sound, and the
// music stream, decoded a block at a time as the mixer asks. Every decoder takes its memory from
// one arena of fixed size, so that a hostile file cannot make it allocate more.
#include "platform/ryx_platform.h"
#include "sound/ryx_sound.h"

#include "sound/ryx_vorbis.h"

#include <cstdlib>
#include <cstring>

namespace
{

// What one decoder may take: its setup (codebooks, tables) and a block's scratch. A Vorbis file
// from a common encoder needs less than a quarter of it.
constexpr size_t ryx_vorbis_arena = size_t{1} << 20;

// The comment header's lengths, checked before the decoder reads them: stb_vorbis allocates
// each comment by the length its header states and writes that many bytes, whatever the packet
// holds, so a stated length past the packet's end would write past its allocation (the ogg
// fuzz target's finding). The pages are read in file order, segment after segment, as the
// decoder reads them; the second packet is the comment header. At most this many bytes of it
// are examined: a longer one (pictures in its comments) is refused.
constexpr size_t ryx_comment_most = size_t{1} << 24;

// The comment header's bytes, grown as its segments are read (no container: the library has no
// exceptions, and a shared build would export its template's code).
struct ryx_packet {
    unsigned char* bytes = nullptr;
    size_t length = 0;
    ryx_packet() = default;
    ryx_packet(const ryx_packet&) = delete;
    ryx_packet& operator=(const ryx_packet&) = delete;
    ~ryx_packet() { std::free(bytes); }
    size_t size() const { return length; }
    unsigned char operator[](size_t i) const { return bytes[i]; }
    // Room for more bytes at the end; NULL when there is no memory.
    unsigned char* grow(size_t more)
    {
        auto* bigger = static_cast<unsigned char*>(std::realloc(bytes, length + more));
        if (!bigger)
            return nullptr;
        bytes = bigger;
        length += more;
        return bytes + length - more;
    }
};

bool ryx_comments_fit(FILE* file)
{
    ryx_packet packet;
    int packets_ended = 0;
    while (packets_ended < 2) {
        unsigned char head[27];
        unsigned char lacing[255];
        if (std::fread(head, 1, 27, file) != 27 || std::memcmp(head, "OggS", 4) != 0)
            return false;
        const size_t segments = head[26];
        if (std::fread(lacing, 1, segments, file) != segments)
            return false;
        for (size_t i = 0; i < segments && packets_ended < 2; i++) {
            const size_t bytes = lacing[i];
            if (packets_ended == 1) {
                if (packet.size() + bytes > ryx_comment_most)
                    return false;
                unsigned char* end = bytes > 0 ? packet.grow(bytes) : nullptr;
                if (bytes > 0 && (!end || std::fread(end, 1, bytes, file) != bytes))
                    return false;
            } else if (std::fseek(file, static_cast<long>(bytes), SEEK_CUR) != 0) {
                return false;
            }
            if (bytes < 255)
                packets_ended++;
        }
        // The rest of a page whose segments were not all needed is never read.
    }
    // 3, "vorbis", the vendor's length and text, the count, each comment's length and text.
    size_t at = 7;
    const auto length = [&packet, &at](uint64_t* value) {
        if (packet.size() - at < 4)
            return false;
        *value = uint64_t{packet[at]} | uint64_t{packet[at + 1]} << 8 |
                 uint64_t{packet[at + 2]} << 16 | uint64_t{packet[at + 3]} << 24;
        at += 4;
        return true;
    };
    uint64_t vendor = 0;
    uint64_t count = 0;
    if (packet.size() < 7 || packet[0] != 3 || !length(&vendor) || vendor > packet.size() - at)
        return false;
    at += vendor;
    if (!length(&count) || count > (packet.size() - at) / 4)
        return false;
    for (uint64_t i = 0; i < count; i++) {
        uint64_t bytes = 0;
        if (!length(&bytes) || bytes > packet.size() - at)
            return false;
        at += bytes;
    }
    return true;
}

// Opens a decoder on file (left open at the end) with an arena of its own in *arena.
ryx_vorbis_t* ryx_decoder_open(FILE* file, bool close_file, void** arena)
{
    const long start = std::ftell(file);
    const bool fit = ryx_comments_fit(file);
    if (!fit || std::fseek(file, start, SEEK_SET) != 0) {
        if (close_file)
            std::fclose(file);
        ryx_error(RYX_EBADSOUND);
        return nullptr;
    }
    *arena = std::malloc(ryx_vorbis_arena);
    if (!*arena) {
        if (close_file)
            std::fclose(file);
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    ryx_vorbis_t* vorbis =
        ryx_vorbis_open(file, close_file ? 1 : 0, *arena, static_cast<int>(ryx_vorbis_arena));
    if (!vorbis) {
        // A file given to the decoder to close is closed by its failure too.
        std::free(*arena);
        *arena = nullptr;
        ryx_error(RYX_EBADSOUND);
        return nullptr;
    }
    int channels = 0;
    unsigned rate = 0;
    ryx_vorbis_info(vorbis, &channels, &rate);
    if ((channels != 1 && channels != 2) || rate < RYX_SOUND_MIN_RATE ||
        rate > RYX_SOUND_MAX_RATE) {
        ryx_vorbis_close(vorbis);
        std::free(*arena);
        *arena = nullptr;
        ryx_error(RYX_EBADSOUND);
        return nullptr;
    }
    return vorbis;
}

} // namespace

ryx_sound_t* ryx_load_ogg(FILE* file)
{
    void* arena = nullptr;
    ryx_vorbis_t* vorbis = ryx_decoder_open(file, false, &arena);
    if (!vorbis)
        return nullptr;
    int info_channels = 0;
    unsigned rate = 0;
    ryx_vorbis_info(vorbis, &info_channels, &rate);
    const auto channels = static_cast<uint32_t>(info_channels);
    // Decoded a block at a time into a buffer that doubles, never past the sample limit.
    int16_t* samples = nullptr;
    uint64_t frames = 0;
    uint64_t capacity = 0;
    bool ok = true;
    for (;;) {
        if (capacity - frames < 4096) {
            uint64_t grown = capacity ? capacity * 2 : 65536;
            const uint64_t most = ryx_sample_limit ? ryx_sample_limit / channels : UINT32_MAX;
            if (grown > most)
                grown = most > UINT32_MAX ? UINT32_MAX : most;
            if (grown - frames < 1) {
                ryx_error(RYX_ELIMIT);
                ok = false;
                break;
            }
            auto* bigger = static_cast<int16_t*>(
                std::realloc(samples, static_cast<size_t>(grown * channels) * sizeof(int16_t)));
            if (!bigger) {
                ryx_error(RYX_ENOMEM);
                ok = false;
                break;
            }
            samples = bigger;
            capacity = grown;
        }
        const uint64_t room = capacity - frames < 4096 ? capacity - frames : 4096;
        const int got = ryx_vorbis_read(vorbis, info_channels, samples + frames * channels,
                                        static_cast<int>(room * channels));
        if (got <= 0)
            break;
        frames += static_cast<uint64_t>(got);
    }
    // A stream that ends in damage keeps what decoded before it, as a player would play it;
    // one with nothing before it is refused.
    ryx_vorbis_close(vorbis);
    std::free(arena);
    if (ok && frames == 0) {
        ryx_error(RYX_EBADSOUND);
        ok = false;
    }
    ryx_sound_t* sound = ok ? ryx_sound_alloc(frames, channels, rate) : nullptr;
    if (sound)
        std::memcpy(sound->samples, samples, static_cast<size_t>(frames * channels) * 2);
    std::free(samples);
    return sound;
}

// --- The music stream ---

struct ryx_music {
    ryx_vorbis_t* vorbis;
    void* arena;
    bool loop;
    bool finished; // the decoder has nothing more to give
    uint32_t channels;
    uint64_t step;     // 32.32 frames of the file per frame of the mix
    uint64_t fraction; // of the position past `at`, in 1/2^32
    uint64_t skip;     // frames to drop from the next decoded block (a step past the buffer)
    uint32_t at;       // the frame of buf at the position
    uint32_t count;    // frames decoded in buf
    int16_t buf[RYX_MUSIC_BUFFER * 2];
};

ryx_music_t* ryx_music_open(const char* path, bool loop)
{
    bool not_regular = false;
    FILE* file = ryx_fopen_regular(path, &not_regular);
    if (!file) {
        ryx_error(RYX_EOPEN);
        return nullptr;
    }
    ryx_owned_t<ryx_music_t> music(ryx_calloc<ryx_music_t>(1));
    if (!music) {
        std::fclose(file);
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    music->vorbis = ryx_decoder_open(file, true, &music->arena);
    if (!music->vorbis)
        return nullptr;
    int channels = 0;
    unsigned rate = 0;
    ryx_vorbis_info(music->vorbis, &channels, &rate);
    music->loop = loop;
    music->channels = static_cast<uint32_t>(channels);
    music->step = (uint64_t{rate} << 32) / RYX_MIX_RATE;
    return music.release();
}

void ryx_music_close(ryx_music_t* music)
{
    if (!music)
        return;
    ryx_vorbis_close(music->vorbis);
    ryx_freen(2, music->arena, music);
}

// Decodes more frames after those still to be played, which move to the front of the buffer.
static void ryx_music_refill(ryx_music_t* music)
{
    if (music->at >= music->count) {
        music->skip += music->at - music->count;
        music->count = 0;
    } else {
        std::memmove(music->buf, music->buf + music->at * 2,
                     (music->count - music->at) * 2 * sizeof(int16_t));
        music->count -= music->at;
    }
    music->at = 0;
    bool restarted = false;
    while (!music->finished && music->count < RYX_MUSIC_BUFFER) {
        // Stereo whatever the file: a mono stream is given to both sides by the decoder.
        const int got = ryx_vorbis_read(music->vorbis, 2, music->buf + music->count * 2,
                                        static_cast<int>((RYX_MUSIC_BUFFER - music->count) * 2));
        if (got <= 0) {
            // The end, or damage: from the start again when looping, once per refill, so that a
            // stream with nothing to play ends instead of spinning.
            if (!music->loop || restarted || !ryx_vorbis_rewind(music->vorbis)) {
                music->finished = true;
                break;
            }
            restarted = true;
            continue;
        }
        restarted = false;
        auto frames = static_cast<uint32_t>(got);
        if (music->skip > 0) {
            const uint32_t drop =
                music->skip < frames ? static_cast<uint32_t>(music->skip) : frames;
            std::memmove(music->buf + music->count * 2, music->buf + (music->count + drop) * 2,
                         (frames - drop) * 2 * sizeof(int16_t));
            music->skip -= drop;
            frames -= drop;
        }
        music->count += frames;
    }
}

bool ryx_music_next(ryx_music_t* music, int32_t* left, int32_t* right)
{
    if (music->at + 2 > music->count && !music->finished)
        ryx_music_refill(music);
    if (music->at >= music->count)
        return false;
    // The same rule as the voices': the frame at the position and the one after it (the last
    // again at the very end), weighed by the fraction's top 16 bits.
    const int16_t* a = music->buf + music->at * 2;
    const int16_t* b = music->at + 1 < music->count ? a + 2 : a;
    const auto fraction = static_cast<int32_t>(music->fraction >> 16);
    *left = a[0] + static_cast<int32_t>((int64_t{b[0] - a[0]} * fraction) >> 16);
    *right = a[1] + static_cast<int32_t>((int64_t{b[1] - a[1]} * fraction) >> 16);
    music->fraction += music->step;
    music->at += static_cast<uint32_t>(music->fraction >> 32);
    music->fraction &= 0xFFFFFFFFu;
    return true;
}
