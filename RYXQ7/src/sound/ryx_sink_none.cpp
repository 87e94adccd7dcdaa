// sound/ryx_sink_none.cpp - the sink of a build without a sound library: never a device. The
// mixer, its clock and the capture work as they do where no device is found.
#include "sound/ryx_sound.h"

ryx_sink_t* ryx_sink_open(void)
{
    return nullptr;
}

void ryx_sink_close(ryx_sink_t* sink)
{
    (void)sink;
}

bool ryx_sink_connected(ryx_sink_t* sink)
{
    (void)sink;
    return false;
}

uint32_t ryx_sink_room(ryx_sink_t* sink)
{
    (void)sink;
    return 0;
}

void ryx_sink_push(ryx_sink_t* sink, const int16_t* samples, uint32_t frames)
{
    (void)sink;
    (void)samples;
    (void)frames;
}
