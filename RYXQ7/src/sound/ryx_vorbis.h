/* sound/ryx_vorbis.h - the calls of stb_vorbis the library makes, under names of its own
 * (sound/ryx_vorbis.c). C and C++. */
#ifndef RYX_VORBIS_H
#define RYX_VORBIS_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ryx_vorbis ryx_vorbis_t;

/* A decoder reading file from its current place, taking all its memory from arena (arena_size
 * bytes); NULL when the file is not Ogg Vorbis or the arena is too small. file is closed with
 * the decoder if close_file (and left open when this fails). */
ryx_vorbis_t* ryx_vorbis_open(FILE* file, int close_file, void* arena, int arena_size);
void ryx_vorbis_close(ryx_vorbis_t* vorbis);
void ryx_vorbis_info(ryx_vorbis_t* vorbis, int* channels, unsigned* rate);
/* Decodes up to values / channels frames of channels 16-bit samples; the frames decoded, 0 at
 * the end or at damage. */
int ryx_vorbis_read(ryx_vorbis_t* vorbis, int channels, short* samples, int values);
/* Back to the first frame; 0 on failure. */
int ryx_vorbis_rewind(ryx_vorbis_t* vorbis);

#ifdef __cplusplus
}
#endif

#endif /* RYX_VORBIS_H */
