/*
 * RYXQ7_Sound.h - sound: records of sample frames the program may write, WAV and Ogg Vorbis
 * loading, voices and one music stream mixed by the library on the game's clock, and a master
 * volume. docs/sound.md gives the mixer's rules, the latency and what happens without a device.
 *
 * The conventions of RYXQ7.h hold here too. In short, the mixer:
 * - runs at RYX_MIX_RATE (48000) frames a second, stereo, 16-bit out, in integer arithmetic:
 *   the same calls in the same frames give the same samples, byte for byte, on every system;
 * - plays RYX_VOICES (32) sounds at once; a play with every voice busy takes the voice that has
 *   played longest;
 * - advances, under a fixed step (ryx_set_fixed_step), exactly round(n x step x 48000) frames
 *   over the first n frames of the loop, and in real time as the device asks (or as the clock
 *   goes where there is no device);
 * - is heard through the system's device where there is one; where there is none the program
 *   runs the same, silently (ryx_sound_heard says which), and a capture still writes the mix.
 *
 * This header is C (C11) and C++ alike.
 */
#ifndef RYXQ7_SOUND_H
#define RYXQ7_SOUND_H

#include "RYXQ7.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The mixer's rate, in frames a second, and how many voices it plays at once. */
#define RYX_MIX_RATE 48000
#define RYX_VOICES 32

/*
 * A sound: frames of 16-bit signed samples, one sample a channel per frame (left then right in
 * stereo), at rate frames a second. The program may write the samples at any time, a playing
 * sound's included (the mixer reads them as it goes); frames, channels, rate and the samples
 * pointer stay as the library made them.
 */
typedef struct ryx_sound {
    int16_t* samples;  /* frames * channels values */
    uint32_t frames;   /* 1 or more */
    uint32_t channels; /* 1 (mono) or 2 (stereo) */
    uint32_t rate;     /* 1000 to 384000 */
} ryx_sound_t;

/* A playing sound, as ryx_play_sound returns it: -1 for none. A voice that ended, was stopped
 * or was taken by a later play is stale: the calls below ignore it. */
typedef int32_t ryx_voice_t;

/*
 * Sets the most sample values (frames x channels) a sound made or loaded may have; 0: no limit
 * beyond the 32-bit frame count. At start 2^26 (67 million: 128 MiB, 11 minutes of 48 kHz
 * stereo). A file whose header states more fails with RYX_ELIMIT before its samples are read. A
 * process global, like the pixel limit; needs no window. Returns the limit it replaces.
 */
RYX_API uint64_t ryx_set_sample_limit(uint64_t samples);

/*
 * A new sound of frames frames of silence (zeros).
 * Returns the sound, or NULL.
 * Errors:    RYX_ERANGE   frames is 0, channels is not 1 or 2, or rate is not 1000 to 384000.
 *            RYX_ELIMIT   frames x channels is above the sample limit.
 *            RYX_ENOMEM   an allocation failed.
 * Ownership: the caller's; free it with ryx_delete_sound. It does not need a window.
 */
RYX_API ryx_sound_t* ryx_new_sound(uint32_t frames, uint32_t channels, uint32_t rate);

/*
 * Loads a sound file whole, by its content: a WAV file (PCM of 8, 16, 24 or 32 bits, or 32-bit
 * float; mono or stereo; any rate from 1000 to 384000; WAVE_FORMAT_EXTENSIBLE of those too) or
 * an Ogg Vorbis file (mono or stereo). Samples become 16-bit: 8-bit ones are centred and shifted
 * up, 24 and 32-bit ones keep their top 16 bits, floats are clamped to -1..1 and scaled by 32767
 * rounded to nearest. Only a regular file is read. The memory taken is bounded by the file's
 * size, the sample limit and, for Ogg, a fixed decoder arena (docs/sound.md).
 * Returns the sound, or NULL.
 * Errors:    RYX_EOPEN      the file could not be opened, or is a directory, a FIFO or a device.
 *            RYX_EBADSOUND  the file is neither, or is damaged, truncated or of a kind above.
 *            RYX_ELIMIT     it holds more samples than the sample limit.
 *            RYX_ENOMEM     an allocation failed.
 * Ownership: the caller's; free it with ryx_delete_sound. It does not need a window.
 */
RYX_API ryx_sound_t* ryx_load_sound(const char* path);

/* Stops every voice of ryx that plays sound (ryx may be NULL when none does), then frees the
 * sound and its samples. NULL sound: nothing. */
RYX_API void ryx_delete_sound(ryx_t* ryx, ryx_sound_t* sound);

/*
 * Starts sound on a voice from its first frame, at volume (0 to 1) and pan (-1 left, 0 centre,
 * 1 right), again and again if loop. It is heard from the start of the frame of this call's
 * mix. With every voice busy, the voice that has played longest is stopped and taken. The first
 * sound call of a handle opens the device and makes the mixer; after that no call of this
 * group allocates memory.
 * Returns the voice, or -1.
 * Errors:    RYX_ERANGE   volume or pan is outside its range (or not a number).
 *            RYX_ENOMEM   the first sound call could not make the mixer.
 * The sound must live until its voice ends or ryx_delete_sound stops it.
 */
RYX_API ryx_voice_t ryx_play_sound(ryx_t* ryx, const ryx_sound_t* sound, float volume, float pan,
                                   bool loop);

/* Changes a playing voice's volume and pan from the next frame mixed. Returns false for a
 * stale voice (no error) or, with RYX_ERANGE, a value outside its range. */
RYX_API bool ryx_set_voice(ryx_t* ryx, ryx_voice_t voice, float volume, float pan);

/* Stops a voice; a stale one is ignored. */
RYX_API void ryx_stop_voice(ryx_t* ryx, ryx_voice_t voice);

/* Whether the voice still plays (false once it ended, was stopped or taken). */
RYX_API bool ryx_voice_playing(ryx_t* ryx, ryx_voice_t voice);

/*
 * Plays the Ogg Vorbis file at path as the music, replacing any music playing: decoded as it
 * plays, a few thousand frames at a time, never whole; at volume (0 to 1), from the start
 * again at its end if loop. The music is mixed beside the voices and takes none of them.
 * Returns true, or false (the music before it has then stopped).
 * Errors:    RYX_EOPEN      the file could not be opened, or is not a regular file.
 *            RYX_EBADSOUND  it is not an Ogg Vorbis file of one or two channels.
 *            RYX_ERANGE     volume is outside 0 to 1.
 *            RYX_ENOMEM     an allocation failed.
 * A file damaged later than its headers ends the music where the damage starts.
 */
RYX_API bool ryx_play_music(ryx_t* ryx, const char* path, float volume, bool loop);

/* Stops the music, if any. */
RYX_API void ryx_stop_music(ryx_t* ryx);

/* Whether music plays (false after its end without loop, a stop or damage). */
RYX_API bool ryx_music_playing(ryx_t* ryx);

/* The music's volume (0 to 1) from the next frame mixed. False with RYX_ERANGE outside it;
 * false without an error when no music plays. */
RYX_API bool ryx_set_music_volume(ryx_t* ryx, float volume);

/* The volume applied to the whole mix (0 to 1; 1 at start). False with RYX_ERANGE outside it. */
RYX_API bool ryx_set_master_volume(ryx_t* ryx, float volume);

/*
 * Whether the mix reaches a sound device: false where the system has none, where it could not
 * be opened, once it disappeared (a headset unplugged: sound stops for the rest of the run),
 * and when the RYXQ7_SOUND variable is "off"; in a page, until the first click or key press
 * (browsers keep a page silent until then). The mixer, its clock and the capture work the same
 * either way. The first call opens the device (see ryx_play_sound).
 */
RYX_API bool ryx_sound_heard(ryx_t* ryx);

#ifdef __cplusplus
}
#endif

#endif /* RYXQ7_SOUND_H */
