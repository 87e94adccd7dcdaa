/* sound/ryx_vorbis.c - stb_vorbis, the Ogg Vorbis decoder, compiled into the library with internal
 * linkage so that none of its symbols reaches the user's program (which may hold its own copy):
 * its declarations say `extern`, read here as `static`, which its unmarked definitions follow.
 * The system headers it includes come first, so that this reading never reaches them. C, where
 * that reading is plain; the few calls the library needs are passed on below. */
#include "sound/ryx_vorbis.h"

#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
/* alloca's header, which stb_vorbis includes on the systems that have one: named by the build
 * (alloca.h, or malloc.h on Windows), so that it too comes before the reading of extern. The
 * build passes both names as strings: inside <...> a system's own macros (alloca on the web,
 * linux or unix in a path) would be expanded. */
#include RYX_ALLOCA_HEADER

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wmissing-prototypes"
#pragma GCC diagnostic ignored "-Wstrict-prototypes"
#pragma GCC diagnostic ignored "-Wdeclaration-after-statement"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif
/* RYX_STB_VORBIS: "stb_vorbis.h" (Debian's package) or "stb_vorbis.c" (its source package). */
#ifndef RYX_STB_VORBIS
#define RYX_STB_VORBIS "stb_vorbis.h"
#endif
#define extern static
#include RYX_STB_VORBIS
#undef extern
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

ryx_vorbis_t* ryx_vorbis_open(FILE* file, int close_file, void* arena, int arena_size)
{
    stb_vorbis_alloc alloc;
    int error = 0;
    alloc.alloc_buffer = (char*)arena;
    alloc.alloc_buffer_length_in_bytes = arena_size;
    return (ryx_vorbis_t*)stb_vorbis_open_file(file, close_file, &error, &alloc);
}

void ryx_vorbis_close(ryx_vorbis_t* vorbis)
{
    if (vorbis)
        stb_vorbis_close((stb_vorbis*)vorbis);
}

void ryx_vorbis_info(ryx_vorbis_t* vorbis, int* channels, unsigned* rate)
{
    const stb_vorbis_info info = stb_vorbis_get_info((stb_vorbis*)vorbis);
    *channels = info.channels;
    *rate = info.sample_rate;
}

int ryx_vorbis_read(ryx_vorbis_t* vorbis, int channels, short* samples, int values)
{
    return stb_vorbis_get_samples_short_interleaved((stb_vorbis*)vorbis, channels, samples, values);
}

int ryx_vorbis_rewind(ryx_vorbis_t* vorbis)
{
    return stb_vorbis_seek_start((stb_vorbis*)vorbis);
}
