// sound/ryx_sound.h - what the sound units share: the mixer's record and rules, the music stream,
// the WAV reader and writer, and the sink that hands the mix to the system's device.
#ifndef RYX_SOUND_H
#define RYX_SOUND_H

#include "RYXQ7/RYXQ7_Sound.h"
#include "ryx_internal.h"

#include <cstdint>
#include <cstdio>

extern "C" {

// The most sample values a sound may hold (ryx_set_sample_limit); 0: no limit. A process global
// beside the pixel limit, defined with it in ryx_globals.cpp's manner (ryx_sound.cpp).
constexpr uint64_t RYX_SAMPLE_LIMIT_DEFAULT = uint64_t{1} << 26;
extern uint64_t ryx_sample_limit;
constexpr uint32_t RYX_SOUND_MIN_RATE = 1000;
constexpr uint32_t RYX_SOUND_MAX_RATE = 384000;

// Whether a sound of frames x channels values may be made or loaded under the limit.
static inline bool ryx_within_sample_limit(uint64_t frames, uint32_t channels)
{
    return ryx_sample_limit == 0 || frames * channels <= ryx_sample_limit;
}

// A sound record with room for frames x channels samples (zeroed), or NULL with ryx_errno set
// (RYX_ERANGE, RYX_ELIMIT, RYX_ENOMEM).
ryx_sound_t* ryx_sound_alloc(uint64_t frames, uint32_t channels, uint32_t rate);

// --- The mixer's rules (ryx_mixer.cpp) ---
//
// Gains are fixed point: a volume v (0 to 1) is floor(v x 65536 + 0.5), 0 to 65536. A pan
// (-1 to 1) is the step p = floor((pan + 1) x 128 + 0.5) of 0 to 256, whose gains are
// ryx_pan_gain(256 - p) left and ryx_pan_gain(p) right: sqrt(2) x sin(i x pi / 512) in 1/32768
// (rounded, from a table), held at 1 from the centre outwards, so a centred sound plays as
// recorded and a sound panned hard to one side is silent on the other. A channel's gain is
// (volume x pan gain) >> 15, 0 to 65536.
//
// Resampling: a voice steps through its sound by (rate << 32) / 48000 (floor) in 32.32 fixed
// point; a sample is a + (((b - a) x f) >> 16), a and b the frames at and after the position and
// f the fraction's top 16 bits. After the last frame, b is the first frame when looping, else the
// last again. A voice ends, mid-block if need be, when its position passes the last frame.
//
// Every contribution is (sample x gain) >> 16, summed in 32 bits per channel; the sum is scaled
// by the master volume, (sum x master) >> 16, and saturated to -32768..32767. Shifts of negative
// values round towards minus infinity.
int32_t ryx_pan_gain(int32_t step);
int32_t ryx_volume_fixed(float volume);
int32_t ryx_pan_step(float pan);

typedef struct ryx_voice {
    const ryx_sound_t* sound; // NULL: free
    uint64_t position;        // 32.32 frames into the sound
    uint64_t step;
    int32_t gain_left;
    int32_t gain_right;
    uint32_t serial; // of the play that started it: voice handles name slot and serial
    uint64_t started;
    bool loop;
} ryx_voice_slot_t;

// The music stream's decoder (ryx_ogg.cpp).
typedef struct ryx_music ryx_music_t;
constexpr uint32_t RYX_MUSIC_BUFFER = 4096; // frames decoded at a time

// The sink: the system's device (ryx_sink_openal.cpp), or none (ryx_sink_none.cpp).
typedef struct ryx_sink ryx_sink_t;

typedef struct ryx_mixer {
    ryx_voice_slot_t voices[RYX_VOICES];
    uint32_t serial; // plays so far
    uint64_t plays;  // plays so far, for "the voice that has played longest"
    int32_t master;  // fixed-point volume
    ryx_music_t* music;
    int32_t music_gain;
    // The clock: frames mixed in all, and under a fixed step the frame and mixed count where the
    // step was last set, so a change of step starts a new count from there.
    uint64_t mixed;
    double step;
    uint64_t step_frame;
    uint64_t step_mixed;
    double real_carry; // real time without a device: the fraction of a frame not yet mixed
    ryx_sink_t* sink;
    bool sink_tried;
    // One block of the mix, for the sink and the capture.
    int16_t block[2 * 1024];
} ryx_mixer_t;

constexpr uint32_t RYX_MIX_BLOCK = 1024;

// Mixes frames (at most RYX_MIX_BLOCK) stereo frames of every voice and the music into out,
// advancing them. Allocates nothing; the music decodes as it goes.
void ryx_mix(ryx_mixer_t* mixer, int16_t* out, uint32_t frames);

// --- The handle's sound (ryx_sound.cpp) ---

// The mixer of the handle, made at its first use; NULL with RYX_ENOMEM.
ryx_mixer_t* ryx_mixer_of(ryx_t* ryx);
// In ryx_loop, after the frame's hooks and scene, before its capture: mixes the frame's samples
// and hands them to the device and the capture. Does nothing while no sound call was made.
void ryx_sound_frame(ryx_t* ryx);
// ryx_terminate: closes the device, stops the music, frees the mixer.
void ryx_sound_free(ryx_t* ryx);

// --- Music (ryx_ogg.cpp) ---

// Opens the Ogg Vorbis file for streaming; NULL with ryx_errno set.
ryx_music_t* ryx_music_open(const char* path, bool loop);
void ryx_music_close(ryx_music_t* music);
// The next stereo frame of the music at 48 kHz into *left and *right; false at its end.
bool ryx_music_next(ryx_music_t* music, int32_t* left, int32_t* right);

// --- Files (ryx_wav.cpp, ryx_ogg.cpp) ---

ryx_sound_t* ryx_load_wav(FILE* file);
ryx_sound_t* ryx_load_ogg(FILE* file);
// A WAV file being written: 16-bit stereo at 48 kHz, its sizes brought up to date after every
// block so that it is whole whenever the program stops.
typedef struct ryx_wav_writer {
    FILE* file;
    uint64_t frames;
} ryx_wav_writer_t;
bool ryx_wav_open(ryx_wav_writer_t* wav, const char* path);
bool ryx_wav_write(ryx_wav_writer_t* wav, const int16_t* samples, uint32_t frames);
bool ryx_wav_close(ryx_wav_writer_t* wav);

// --- The sink ---

// Opens the system's default device; NULL when there is none (or RYXQ7_SOUND=off).
ryx_sink_t* ryx_sink_open(void);
void ryx_sink_close(ryx_sink_t* sink);
// False once the device has gone (it is then closed by the caller).
bool ryx_sink_connected(ryx_sink_t* sink);
// Frames the device wants now to stay RYX_SINK_AHEAD ahead of what it plays (0 when it has
// enough); the blocks it has played are taken back first.
uint32_t ryx_sink_room(ryx_sink_t* sink);
// Queues frames stereo frames; dropped when the queue is full (a run faster than real time).
void ryx_sink_push(ryx_sink_t* sink, const int16_t* samples, uint32_t frames);

// --- The capture's WAV (ryx_capture.cpp) ---

// Hands the mix of the frame under way to the capture, which writes it when the frame is one
// it covers.
void ryx_capture_sound(ryx_t* ryx, const int16_t* samples, uint32_t frames);

} // extern "C"

#endif // RYX_SOUND_H
