// sound/ryx_sink_openal.cpp - the mix heard through OpenAL (OpenAL Soft on the desktop,
// Emscripten's own in a page): one streaming source that the game's thread feeds with blocks of
// the mix. OpenAL mixes on a thread of its own; the blocks are copied into its buffers by
// alBufferData, so nothing of ours is shared with that thread and no thread of ours exists.
#include "platform/ryx_platform.h"
#include "sound/ryx_sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#if defined(__has_include)
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
#endif

#include <cstdlib>
#include <cstring>

#ifndef ALC_CONNECTED
#define ALC_CONNECTED 0x313
#endif
#ifndef AL_DIRECT_CHANNELS_SOFT
#define AL_DIRECT_CHANNELS_SOFT 0x1033
#endif
#ifndef ALC_OUTPUT_LIMITER_SOFT
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
#endif
#ifndef ALC_HRTF_SOFT
#define ALC_HRTF_SOFT 0x1992
#endif

// Blocks the source may hold queued, made of at least 256 frames (5.3 ms) each; how far ahead of
// what the device plays the mix is kept is the platform's (32 ms on the desktop).
constexpr int ryx_sink_buffers = 16;
constexpr uint32_t ryx_sink_grain = 256;

struct ryx_sink {
    ALCdevice* device;
    ALCcontext* context;
    ALuint source;
    ALuint buffers[ryx_sink_buffers];
    uint32_t frames[ryx_sink_buffers]; // of each buffer, by index into buffers
    ALuint idle[ryx_sink_buffers];     // buffers not queued
    int idle_count;
    uint32_t queued_frames;
    bool can_disconnect;
};

static int ryx_sink_index(const ryx_sink_t* sink, ALuint buffer)
{
    for (int i = 0; i < ryx_sink_buffers; i++)
        if (sink->buffers[i] == buffer)
            return i;
    return 0;
}

ryx_sink_t* ryx_sink_open(void)
{
    const char* wanted = std::getenv("RYXQ7_SOUND");
    if (wanted && std::strcmp(wanted, "off") == 0)
        return nullptr;
    ryx_owned_t<ryx_sink_t> sink(ryx_calloc<ryx_sink_t>(1));
    if (!sink)
        return nullptr;
    sink->device = alcOpenDevice(nullptr);
    if (!sink->device)
        return nullptr;
    // The mix's own rate, neither the renderer's head model nor its limiter: the device gets
    // the samples as they were mixed. Each switch only where the device knows it: an attribute
    // it does not know fails the context (Emscripten's OpenAL has no limiter).
    ALCint attributes[7] = {ALC_FREQUENCY, static_cast<ALCint>(RYX_MIX_RATE)};
    int count = 2;
    if (alcIsExtensionPresent(sink->device, "ALC_SOFT_HRTF") == ALC_TRUE) {
        attributes[count++] = ALC_HRTF_SOFT;
        attributes[count++] = ALC_FALSE;
    }
    if (alcIsExtensionPresent(sink->device, "ALC_SOFT_output_limiter") == ALC_TRUE) {
        attributes[count++] = ALC_OUTPUT_LIMITER_SOFT;
        attributes[count++] = ALC_FALSE;
    }
    attributes[count] = 0;
    sink->context = alcCreateContext(sink->device, attributes);
    if (!sink->context || !alcMakeContextCurrent(sink->context)) {
        if (sink->context)
            alcDestroyContext(sink->context);
        alcCloseDevice(sink->device);
        return nullptr;
    }
    alGetError();
    alGenSources(1, &sink->source);
    alGenBuffers(ryx_sink_buffers, sink->buffers);
    if (alGetError() != AL_NO_ERROR) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(sink->context);
        alcCloseDevice(sink->device);
        return nullptr;
    }
    // Stereo straight to the two speakers, at unit gain, wherever the listener is.
    alSourcei(sink->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(sink->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(sink->source, AL_ROLLOFF_FACTOR, 0.0f);
    if (alIsExtensionPresent("AL_SOFT_direct_channels"))
        alSourcei(sink->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alGetError();
    for (int i = 0; i < ryx_sink_buffers; i++)
        sink->idle[i] = sink->buffers[i];
    sink->idle_count = ryx_sink_buffers;
    sink->can_disconnect = alcIsExtensionPresent(sink->device, "ALC_EXT_disconnect") == ALC_TRUE;
    return sink.release();
}

void ryx_sink_close(ryx_sink_t* sink)
{
    if (!sink)
        return;
    alSourceStop(sink->source);
    alSourcei(sink->source, AL_BUFFER, 0);
    alDeleteSources(1, &sink->source);
    alDeleteBuffers(ryx_sink_buffers, sink->buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(sink->context);
    alcCloseDevice(sink->device);
    std::free(sink);
}

bool ryx_sink_connected(ryx_sink_t* sink)
{
    if (!sink->can_disconnect)
        return true;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(sink->device, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

// Takes back the first count buffers of the queue, which the device has played.
static void ryx_sink_unqueue(ryx_sink_t* sink, ALint count)
{
    while (count-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(sink->source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR)
            break;
        const uint32_t frames = sink->frames[ryx_sink_index(sink, buffer)];
        sink->queued_frames -= frames < sink->queued_frames ? frames : sink->queued_frames;
        sink->idle[sink->idle_count++] = buffer;
    }
}

static void ryx_sink_reclaim(ryx_sink_t* sink)
{
    ALint processed = 0;
    alGetSourcei(sink->source, AL_BUFFERS_PROCESSED, &processed);
    ryx_sink_unqueue(sink, processed);
}

// How far ahead is counted from what the device has played, within the block it plays too: a
// device that mixes a period (20 ms) at a time takes most of a 1024-frame block before the block
// counts as played, and counting whole blocks only let the queue run dry in every other period.
// At most a block for each free buffer: the mix goes out in blocks of up to RYX_MIX_BLOCK.
uint32_t ryx_sink_room(ryx_sink_t* sink)
{
    ryx_sink_reclaim(sink);
    ALint offset = 0;
    alGetSourcei(sink->source, AL_SAMPLE_OFFSET, &offset);
    const uint32_t played = offset < 0 ? 0 : static_cast<uint32_t>(offset);
    const uint32_t queued = sink->queued_frames > played ? sink->queued_frames - played : 0;
    const uint32_t ahead = ryx_platform_sound_ahead();
    if (queued >= ahead)
        return 0;
    uint32_t room = ahead - queued;
    const uint32_t blocks = static_cast<uint32_t>(sink->idle_count) * RYX_MIX_BLOCK;
    room = room < blocks ? room : blocks;
    return room < ryx_sink_grain ? 0 : room;
}

void ryx_sink_push(ryx_sink_t* sink, const int16_t* samples, uint32_t frames)
{
    ryx_sink_reclaim(sink);
    if (sink->idle_count == 0)
        return; // ahead of the device by the whole queue: a run faster than real time
    const ALuint buffer = sink->idle[--sink->idle_count];
    alBufferData(buffer, AL_FORMAT_STEREO16, samples, static_cast<ALsizei>(frames * 4),
                 static_cast<ALsizei>(RYX_MIX_RATE));
    alSourceQueueBuffers(sink->source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        sink->idle[sink->idle_count++] = buffer;
        return;
    }
    sink->frames[ryx_sink_index(sink, buffer)] = frames;
    sink->queued_frames += frames;
    // Started at the first block, and again after the queue ran dry (a long frame). The queue
    // may have run dry after the reclaim above, with its last blocks still queued before this
    // one: they have been heard, and a stopped source plays its queue again from the start.
    ALint state = AL_STOPPED;
    alGetSourcei(sink->source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        ALint queued = 1;
        alGetSourcei(sink->source, AL_BUFFERS_QUEUED, &queued);
        ryx_sink_unqueue(sink, queued - 1);
        alSourcePlay(sink->source);
    }
}
