// ryx_render.h - what the batch renderer offers the other concerns: the shaders, the projection,
// quads and their flush, and the atlas pages.
#ifndef RYX_RENDER_H
#define RYX_RENDER_H

#include "ryx_internal.h"

extern "C" {

// The two shader texts ryx_init compiles. Pointers, not arrays, so that a test can point one at
// a broken text and see the failure path.
extern const char* ryx_vert_shader;
extern const char* ryx_frag_shader;
// The built-in texts, byte-exact, where those pointers start. The batch's one-sampler fast path
// reproduces the fragment text's unit 0 and no other, so it checks ryx_frag_shader against it.
extern const char ryx_builtin_vert_shader[];
extern const char ryx_builtin_frag_shader[];

// ryx_init, once the GL context is current: the two programs (RYX_EVERTEX, RYX_EFRAGMENT or
// RYX_ESHADERS when one fails; the shader's log goes to stderr), the vertex layout, blending and
// the sixteen samplers. False leaves the rest to ryx_terminate.
bool ryx_batch_create(ryx_context_t* ctx);
// A compiled shader of type from source, or 0 (NULL source, or GL refused it: its log goes to
// stderr). The batch's programs and the colour programs share it.
unsigned int ryx_compile_shader(const char* source, unsigned int type);
// A texture name, bound, nearest-sampled and clamped to its edge, with no storage yet.
uint32_t ryx_new_texture(void);
// Uploads the projection for this frame's size (the logical size if one is set).
void ryx_update_matrix(const ryx_t* ryx);
void ryx_draw_instance(ryx_context_t* ctx, ryx_image_t* img, ryx_instance_t* instance);
void ryx_flush_batch(ryx_context_t* ctx);
// The end of a scene: draws what the batch holds and leaves blending on, as outside scenes.
void ryx_end_batches(ryx_context_t* ctx);

// --- Colour per instance (ryx_batch_colour.cpp) ---

// Makes ctx->batch.colours (the tinted programs, their vertex layout and the colour stream) if
// not yet made. False with RYX_ENOMEM or RYX_ESHADERS if that failed; it then stays NULL and
// instances draw without their colours.
bool ryx_colour_ready(ryx_context_t* ctx);
// Gives the quad being appended at the batch's vertex_count its eight colour bytes
// (ryx_sprite_t.colour); vertices before it that have none get the neutral ones.
void ryx_colour_quad(ryx_context_t* ctx, const uint8_t* colour);
// Draws the batch, its vertices already in the vertex buffer, with the tinted programs if any of
// its quads was given colours, and returns true; false, with no GL call, if none was.
bool ryx_colour_flush(ryx_context_t* ctx);
// Frees the colour batch at teardown (its GL objects went with the context).
void ryx_colour_free(ryx_context_t* ctx);

// --- Atlas pages (ryx_atlas.cpp; ryx_atlas_off.cpp in a build without them) ---

// Gives the image (its size already set, its context's `owner` too) a rectangle in a page and
// points its context at it. False when it is too large, the atlas is off, or a page could not be
// had (no memory): the caller then gives it a texture of its own, as it would anyway. Placing
// may move other images within their page: harmless between scenes, since a moved image loses
// its copy of what was sent and is sent whole when next drawn, and never called during one.
bool ryx_atlas_place(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                     uint32_t height);
// Gives back the image's rectangle (its context then has `page` 0, `texture` 0, `sent` NULL).
void ryx_atlas_release(ryx_context_t* ctx, ryx_image_context_t* image_ctx, uint32_t width,
                       uint32_t height);
// Sends the image's pixels, with their border, into its rectangle: the rows that differ from
// what was last sent there, or all of them the first time, after a move, or without memory for
// the copy that the comparison needs.
void ryx_atlas_upload(ryx_context_t* ctx, const ryx_image_t* image);
// Frees the page records at teardown; their textures went with the GL context.
void ryx_atlas_free(ryx_context_t* ctx);
// Pages in use and the texels they hold (for tests and the soak).
uint32_t ryx_atlas_pages(const ryx_context_t* ctx, uint64_t* texels);

} // extern "C"

#endif // RYX_RENDER_H
