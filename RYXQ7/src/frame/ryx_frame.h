// ryx_frame.h - what the frame's units share: instances and the render queue, the scene, offscreen
// framebuffers and the logical size, and pacing.
#ifndef RYX_FRAME_H
#define RYX_FRAME_H

#include "ryx_internal.h"

extern "C" {

ryx_instance_t* ryx_grow_instances(ryx_image_t* img, bool* did_realloc);
void ryx_sort_renderqueue(ryx_list_t** lst);
// The sprite properties of the instance that instance points at in img->instances, or NULL when
// it has none (or points elsewhere, as a test's own record may).
const ryx_sprite_t* ryx_sprite_of(const ryx_image_t* img, const ryx_instance_t* instance);

// Draws the render queue into the bound framebuffer, whose colour buffer the caller has just
// cleared: sorts the queue if it may be out of order, uploads what it draws, and takes care of
// depth itself (clears and tests it only when depth decides something). The framebuffer needs a
// depth buffer of 24 bits or more, as the window has: neighbouring depths must stay apart in it.
void ryx_draw_scene(ryx_context_t* ctx);
// False with RYX_EIMAGE when the image list holds a null entry: the list is broken, and nothing
// is drawn or read from it.
bool ryx_image_list_intact(const ryx_context_t* ctx);

// --- Offscreen drawing and the logical size ---

// Makes fb at width x height, leaves it bound to GL_FRAMEBUFFER and returns whether it is
// complete (storage the driver could not give leaves it incomplete). Changes the renderbuffer
// binding; the caller keeps whatever other binding it needs.
bool ryx_framebuffer_make(ryx_framebuffer_t* fb, int32_t width, int32_t height);
// Deletes fb's GL objects, if any, and zeroes it.
void ryx_framebuffer_delete(ryx_framebuffer_t* fb);
// The width and height the scene is drawn at: the logical size if one is set, else the window's.
bool ryx_logical_size_of(const ryx_t* ryx, int32_t* width, int32_t* height);
// Start of a frame: with a logical size, binds its framebuffer (made or remade as needed) and
// its viewport and returns true; without one, makes no GL call at all and returns false.
bool ryx_logical_begin(ryx_t* ryx);
// End of a frame begun with ryx_logical_begin returning true: the bars, then the picture copied
// into the window's framebuffer with nearest sampling.
void ryx_logical_present(ryx_t* ryx);
// Cursor positions between window coordinates and logical pixels, when a logical size is set
// (returns false and leaves them alone when not).
bool ryx_window_to_logical(const ryx_t* ryx, double* x, double* y);
bool ryx_logical_to_window(const ryx_t* ryx, double* x, double* y);

// --- Pacing ---

// The wait, in seconds, before the frame under way may end so that frames keep to the cap, with
// the schedule advanced to the next frame; now is the steady clock's time. 0 without a cap, at
// the start of a schedule, and for a frame already late. Pure: tests drive it with made-up times.
double ryx_pace_wait_for(ryx_pacer_t* pacer, double now);
// Counts a frame that ended at now toward the achieved rate.
void ryx_pace_count(ryx_pacer_t* pacer, double now);
// End of a frame in ryx_loop: the cap's wait and the rate's count.
void ryx_pace_frame(ryx_context_t* ctx);
// Seconds on a steady clock, for pacing (glfwGetTime is the program's clock, and tests move it).
double ryx_steady_seconds(void);

} // extern "C"

#endif // RYX_FRAME_H
