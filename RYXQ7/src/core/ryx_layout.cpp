// ryx_layout.cpp - compile-time checks of the records' layouts. Nothing here emits code.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "ryx_internal.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// C callers, the vertex layout and the GPU read these records by offset: every field must keep the
// type and the order given, with no gap but the padding its own alignment asks for. The private
// context and its parts are checked to their last fields too, so that a field added anywhere but
// the end, or one whose type drifts, is a deliberate change to this list. Written in
// terms of the previous field, so the checks hold for any pointer size.
static constexpr size_t ryx_align_up(size_t offset, size_t align)
{
    // Adding align - 1 before the truncating division carries any remainder into the next
    // multiple, while an exact multiple stays put: with align 8, offset 20 gives 27 / 8 * 8 = 24,
    // and 16 gives 23 / 8 * 8 = 16.
    return (offset + align - 1) / align * align;
}
// std::is_same_v compares exact types, so a change of sign or of const fails the build even where
// the size stays the same. The macro leaves off the semicolon, which each use supplies.
#define RYX_FIRST_FIELD(T, field, type)                                                            \
    static_assert(std::is_same_v<decltype(T::field), type> && offsetof(T, field) == 0,             \
                  #T "." #field " is the first field, " #type)
// The expected offset is the end of the previous field, rounded up to the alignment of the new
// one. `prev` must therefore name the field declared just before, and a new field needs its own
// line here plus a new `prev` in the line after it.
#define RYX_NEXT_FIELD(T, prev, field, type)                                                       \
    static_assert(std::is_same_v<decltype(T::field), type> &&                                      \
                      offsetof(T, field) ==                                                        \
                          ryx_align_up(offsetof(T, prev) + sizeof(T::prev), alignof(type)),        \
                  #T "." #field " follows " #prev ", " #type)

RYX_FIRST_FIELD(ryx_t, window, void*);
RYX_NEXT_FIELD(ryx_t, window, context, void*);
RYX_NEXT_FIELD(ryx_t, context, width, int32_t);
RYX_NEXT_FIELD(ryx_t, width, height, int32_t);
// With 8-byte pointers the fields lie at 0, 8, 16, 20 and 24; with 4-byte pointers at 0, 4, 8, 12
// and 16. The same five checks hold for both.
RYX_NEXT_FIELD(ryx_t, height, delta_time, double);

// The const is part of the type checked. The blending code takes its row stride and its clipping
// from width, so a width that changed after the pixels were allocated would send writes to the
// wrong rows.
RYX_FIRST_FIELD(ryx_image_t, width, const uint32_t);
RYX_NEXT_FIELD(ryx_image_t, width, height, const uint32_t);
RYX_NEXT_FIELD(ryx_image_t, height, pixels, uint8_t*);
RYX_NEXT_FIELD(ryx_image_t, pixels, instances, ryx_instance_t*);
RYX_NEXT_FIELD(ryx_image_t, instances, count, int32_t);
RYX_NEXT_FIELD(ryx_image_t, count, enabled, bool);
// With 8-byte pointers enabled sits at 28 and ends at 29, so the pointer starts at 32 after three
// bytes of padding.
RYX_NEXT_FIELD(ryx_image_t, enabled, context, void*);

RYX_FIRST_FIELD(ryx_instance_t, x, int32_t);
RYX_NEXT_FIELD(ryx_instance_t, x, y, int32_t);
RYX_NEXT_FIELD(ryx_instance_t, y, z, int32_t);
RYX_NEXT_FIELD(ryx_instance_t, z, enabled, bool);

// The parts are held by value, so the single allocation in ryx_init covers them all, and
// ryx_terminate must release what they point to before it frees the context.
RYX_FIRST_FIELD(ryx_context_t, batch, ryx_batch_t);
RYX_NEXT_FIELD(ryx_context_t, batch, hooks, ryx_hooks_t);
RYX_NEXT_FIELD(ryx_context_t, hooks, atlas, ryx_atlas_t);
RYX_NEXT_FIELD(ryx_context_t, atlas, scene, ryx_scene_state_t);
RYX_NEXT_FIELD(ryx_context_t, scene, loop, ryx_loop_state_t);
RYX_NEXT_FIELD(ryx_context_t, loop, logical, ryx_logical_t);
RYX_NEXT_FIELD(ryx_context_t, logical, window, ryx_placement_t);
RYX_NEXT_FIELD(ryx_context_t, window, pacing, ryx_pacing_t);
RYX_NEXT_FIELD(ryx_context_t, pacing, gamepads, ryx_pads_t);
// A pointer to an incomplete struct has a known size and alignment, so this check needs only the
// name of the struct, not its definition.
RYX_NEXT_FIELD(ryx_context_t, gamepads, run, struct ryx_run*);
RYX_NEXT_FIELD(ryx_context_t, run, camera, ryx_camera_t);
RYX_NEXT_FIELD(ryx_context_t, camera, mixer, struct ryx_mixer*);
#ifdef RYXQ7_TEST_SEAMS
// Being last, the extra part shifts none of the fields checked above it.
RYX_NEXT_FIELD(ryx_context_t, mixer, test, ryx_test_seams_t);
#endif

RYX_FIRST_FIELD(ryx_batch_t, vertex_array, uint32_t);
RYX_NEXT_FIELD(ryx_batch_t, vertex_array, vertex_buffer, uint32_t);
RYX_NEXT_FIELD(ryx_batch_t, vertex_buffer, program, uint32_t);
RYX_NEXT_FIELD(ryx_batch_t, program, single_program, uint32_t);
RYX_NEXT_FIELD(ryx_batch_t, single_program, single_projection, int32_t);
// An array type passes through the macro as one argument, its length is part of the type compared,
// and its alignment is that of one element.
RYX_NEXT_FIELD(ryx_batch_t, single_projection, projection, float[16]);
RYX_NEXT_FIELD(ryx_batch_t, projection, single_stale, bool);
RYX_NEXT_FIELD(ryx_batch_t, single_stale, slot_textures, uint32_t[RYX_TEXTURE_SLOTS]);
RYX_NEXT_FIELD(ryx_batch_t, slot_textures, vertex_count, int32_t);
RYX_NEXT_FIELD(ryx_batch_t, vertex_count, unit0_count, int32_t);
RYX_NEXT_FIELD(ryx_batch_t, unit0_count, run_count, int32_t);
RYX_NEXT_FIELD(ryx_batch_t, run_count, run_start, int32_t[RYX_RUNS]);
RYX_NEXT_FIELD(ryx_batch_t, run_start, run_slot, int8_t[RYX_RUNS]);
RYX_NEXT_FIELD(ryx_batch_t, run_slot, colours, struct ryx_colour_batch*);
RYX_NEXT_FIELD(ryx_batch_t, colours, opaque, bool);
RYX_NEXT_FIELD(ryx_batch_t, opaque, blend_off, bool);
// The vertices lie inside the context itself and take RYX_BATCH_SIZE * 24 bytes of it.
RYX_NEXT_FIELD(ryx_batch_t, blend_off, vertices, ryx_vertex_t[RYX_BATCH_SIZE]);

RYX_FIRST_FIELD(ryx_hooks_t, key, ryx_key_slot_t);
RYX_NEXT_FIELD(ryx_hooks_t, key, character, ryx_char_slot_t);
RYX_NEXT_FIELD(ryx_hooks_t, character, scroll, ryx_scroll_slot_t);
RYX_NEXT_FIELD(ryx_hooks_t, scroll, mouse, ryx_mouse_slot_t);
RYX_NEXT_FIELD(ryx_hooks_t, mouse, cursor, ryx_cursor_slot_t);
RYX_NEXT_FIELD(ryx_hooks_t, cursor, resize, ryx_resize_slot_t);
RYX_NEXT_FIELD(ryx_hooks_t, resize, close, ryx_close_slot_t);
RYX_NEXT_FIELD(ryx_hooks_t, close, drop, ryx_drop_slot_t);
RYX_NEXT_FIELD(ryx_hooks_t, drop, gamepad, ryx_gamepad_slot_t);
// One slot for each window flag, the same length as the state array of ryx_placement_t.
RYX_NEXT_FIELD(ryx_hooks_t, gamepad, state, ryx_window_state_slot_t[RYX_WINDOW_FLAGS]);

RYX_FIRST_FIELD(ryx_atlas_t, pages, ryx_atlas_page_t**);
RYX_NEXT_FIELD(ryx_atlas_t, pages, page_count, uint32_t);
// With 8-byte pointers page_count ends at 12 and this pointer starts at 16.
RYX_NEXT_FIELD(ryx_atlas_t, page_count, staging, uint8_t*);

RYX_FIRST_FIELD(ryx_scene_state_t, image_list, ryx_list_t*);
// ryx_terminate clears this queue with ryx_lstclear, which frees each node by itself, so its nodes
// must come from malloc one at a time and not from the pool.
RYX_NEXT_FIELD(ryx_scene_state_t, image_list, draw_queue, ryx_list_t*);
RYX_NEXT_FIELD(ryx_scene_state_t, draw_queue, depth_count, int32_t);
RYX_NEXT_FIELD(ryx_scene_state_t, depth_count, drawn, uint64_t);
RYX_NEXT_FIELD(ryx_scene_state_t, drawn, depth_fb, ryx_framebuffer_t);
// The nodes of image_list go back here through ryx_pool_release. They lie inside larger blocks, so
// passing one to std::free would be an error.
RYX_NEXT_FIELD(ryx_scene_state_t, depth_fb, image_nodes, ryx_node_pool_t);

RYX_FIRST_FIELD(ryx_node_pool_t, spare, ryx_list_t*);
RYX_NEXT_FIELD(ryx_node_pool_t, spare, blocks, ryx_list_t*);
// Counts the nodes handed out. The blocks are freed only when a release brings it to 0, so each
// node must be released exactly once.
RYX_NEXT_FIELD(ryx_node_pool_t, blocks, live, uint32_t);

RYX_FIRST_FIELD(ryx_loop_state_t, hooks, ryx_list_t*);
// Still 0 until the first frame has ended; ryx_set_fixed_step relies on that to start its clock at
// 0.
RYX_NEXT_FIELD(ryx_loop_state_t, hooks, frame, uint64_t);

RYX_FIRST_FIELD(ryx_logical_t, width, uint32_t);
RYX_NEXT_FIELD(ryx_logical_t, width, height, uint32_t);
RYX_NEXT_FIELD(ryx_logical_t, height, mode, ryx_scale_mode_t);
// ryx_init sets 0x000000FF: with alpha in the low byte, as ryx_rgba_to_mono reads a colour, that
// is opaque black.
RYX_NEXT_FIELD(ryx_logical_t, mode, bar_colour, uint32_t);
RYX_NEXT_FIELD(ryx_logical_t, bar_colour, fb, ryx_framebuffer_t);

RYX_FIRST_FIELD(ryx_placement_t, start_width, int32_t);
RYX_NEXT_FIELD(ryx_placement_t, start_width, start_height, int32_t);
RYX_NEXT_FIELD(ryx_placement_t, start_height, windowed_x, int32_t);
RYX_NEXT_FIELD(ryx_placement_t, windowed_x, windowed_y, int32_t);
RYX_NEXT_FIELD(ryx_placement_t, windowed_y, windowed_width, int32_t);
RYX_NEXT_FIELD(ryx_placement_t, windowed_width, windowed_height, int32_t);
RYX_NEXT_FIELD(ryx_placement_t, windowed_height, state, bool[RYX_WINDOW_FLAGS]);
RYX_NEXT_FIELD(ryx_placement_t, state, state_watched, bool);

RYX_FIRST_FIELD(ryx_pacing_t, swap_interval, int32_t);
RYX_NEXT_FIELD(ryx_pacing_t, swap_interval, pacer, ryx_pacer_t);

RYX_FIRST_FIELD(ryx_pads_t, read, bool);
RYX_NEXT_FIELD(ryx_pads_t, read, pads, ryx_gamepad_state_t[RYX_GAMEPAD_COUNT]);

RYX_FIRST_FIELD(ryx_image_context_t, texture, uint32_t);
RYX_NEXT_FIELD(ryx_image_context_t, texture, capacity, size_t);
RYX_NEXT_FIELD(ryx_image_context_t, capacity, uploaded_scene, uint64_t);
// This array and `sent` belong to the image: ryx_free_image frees both along with this record, but
// leaves `owner` alone.
RYX_NEXT_FIELD(ryx_image_context_t, uploaded_scene, sprites, ryx_sprite_t*);
RYX_NEXT_FIELD(ryx_image_context_t, sprites, sprite_count, size_t);
RYX_NEXT_FIELD(ryx_image_context_t, sprite_count, page, uint32_t);
RYX_NEXT_FIELD(ryx_image_context_t, page, atlas_x, int32_t);
RYX_NEXT_FIELD(ryx_image_context_t, atlas_x, atlas_y, int32_t);
RYX_NEXT_FIELD(ryx_image_context_t, atlas_y, atlas_width, int32_t);
RYX_NEXT_FIELD(ryx_image_context_t, atlas_width, atlas_height, int32_t);
RYX_NEXT_FIELD(ryx_image_context_t, atlas_height, owner, ryx_context*);
RYX_NEXT_FIELD(ryx_image_context_t, owner, fixed, bool);
RYX_NEXT_FIELD(ryx_image_context_t, fixed, opaque, bool);
RYX_NEXT_FIELD(ryx_image_context_t, opaque, sent, uint8_t*);

RYX_FIRST_FIELD(ryx_sprite_t, source_x, uint32_t);
RYX_NEXT_FIELD(ryx_sprite_t, source_x, source_y, uint32_t);
RYX_NEXT_FIELD(ryx_sprite_t, source_y, source_width, uint32_t);
RYX_NEXT_FIELD(ryx_sprite_t, source_width, source_height, uint32_t);
RYX_NEXT_FIELD(ryx_sprite_t, source_height, scale_x, float);
RYX_NEXT_FIELD(ryx_sprite_t, scale_x, scale_y, float);
RYX_NEXT_FIELD(ryx_sprite_t, scale_y, pivot_x, float);
RYX_NEXT_FIELD(ryx_sprite_t, pivot_x, pivot_y, float);
RYX_NEXT_FIELD(ryx_sprite_t, pivot_y, cos_angle, float);
RYX_NEXT_FIELD(ryx_sprite_t, cos_angle, sin_angle, float);
RYX_NEXT_FIELD(ryx_sprite_t, sin_angle, flags, uint8_t);
// Ten 4-byte fields put flags at 40. A byte array needs no alignment, so colour follows directly
// at 41.
RYX_NEXT_FIELD(ryx_sprite_t, flags, colour, uint8_t[8]);

// Hook slots and the loop hook record: the caller's param first, then its function.
RYX_FIRST_FIELD(ryx_scroll_slot_t, param, void*);
// The field is compared with the typedef, so changing the typedef itself passes; what fails is a
// field declared with a different type.
RYX_NEXT_FIELD(ryx_scroll_slot_t, param, func, ryx_scroll_func);
RYX_FIRST_FIELD(ryx_mouse_slot_t, param, void*);
RYX_NEXT_FIELD(ryx_mouse_slot_t, param, func, ryx_mouse_func);
RYX_FIRST_FIELD(ryx_cursor_slot_t, param, void*);
RYX_NEXT_FIELD(ryx_cursor_slot_t, param, func, ryx_cursor_func);
RYX_FIRST_FIELD(ryx_key_slot_t, param, void*);
RYX_NEXT_FIELD(ryx_key_slot_t, param, func, ryx_key_func);
RYX_FIRST_FIELD(ryx_resize_slot_t, param, void*);
RYX_NEXT_FIELD(ryx_resize_slot_t, param, func, ryx_resize_func);
RYX_FIRST_FIELD(ryx_close_slot_t, param, void*);
RYX_NEXT_FIELD(ryx_close_slot_t, param, func, ryx_close_func);
RYX_FIRST_FIELD(ryx_char_slot_t, param, void*);
RYX_NEXT_FIELD(ryx_char_slot_t, param, func, ryx_char_func);
RYX_FIRST_FIELD(ryx_loop_hook_t, param, void*);
// ryx_terminate frees these records with std::free, so they must come from malloc or its kin; what
// param points to is not freed with them.
RYX_NEXT_FIELD(ryx_loop_hook_t, param, func, ryx_loop_func);

// ryx_equal_inst matches on this field alone, so ryx_lstremove takes out the first queued item of
// an image, whichever instance it is for.
RYX_FIRST_FIELD(ryx_draw_item_t, image, ryx_image_t*);
RYX_NEXT_FIELD(ryx_draw_item_t, image, instance, int32_t);

RYX_FIRST_FIELD(ryx_list_t, content, void*);
RYX_NEXT_FIELD(ryx_list_t, content, next, ryx_list_t*);
// The back link lets ryx_lstremove unlink a node without a second walk from the head.
RYX_NEXT_FIELD(ryx_list_t, next, prev, ryx_list_t*);

// The vertex buffer's stride and attribute offsets (0, 12, 20) are these.
RYX_FIRST_FIELD(ryx_vertex_t, x, float);
RYX_NEXT_FIELD(ryx_vertex_t, x, y, float);
RYX_NEXT_FIELD(ryx_vertex_t, y, z, float);
RYX_NEXT_FIELD(ryx_vertex_t, z, u, float);
RYX_NEXT_FIELD(ryx_vertex_t, u, v, float);
RYX_NEXT_FIELD(ryx_vertex_t, v, tex, int8_t);
// The field checks say nothing of the space after the last field. Here tex ends at 21, and the
// 4-byte alignment of the floats rounds the size up to 24.
static_assert(sizeof(ryx_vertex_t) == 24 && offsetof(ryx_vertex_t, u) == 12 &&
                  offsetof(ryx_vertex_t, tex) == 20,
              "the vertex buffer's stride is 24 bytes: position at 0, uv at 12, unit at 20");

RYX_FIRST_FIELD(ryx_key_data_t, key, keys_t);
RYX_NEXT_FIELD(ryx_key_data_t, key, action, action_t);
RYX_NEXT_FIELD(ryx_key_data_t, action, os_key, int32_t);
RYX_NEXT_FIELD(ryx_key_data_t, os_key, modifier, modifier_key_t);
// C leaves the width of an enumeration to the compiler, so it is pinned here. Four fields of 4
// bytes leave no padding in the 16.
static_assert(sizeof(keys_t) == 4 && sizeof(action_t) == 4 && sizeof(modifier_key_t) == 4 &&
                  sizeof(mouse_button_t) == 4 && sizeof(ryx_errno_t) == 4 &&
                  sizeof(ryx_key_data_t) == 16,
              "the enumerations are 32 bits wide; key data is four of them");

RYX_FIRST_FIELD(ryx_texture_t, width, uint32_t);
RYX_NEXT_FIELD(ryx_texture_t, width, height, uint32_t);
RYX_NEXT_FIELD(ryx_texture_t, height, bytes_per_pixel, uint8_t);
RYX_NEXT_FIELD(ryx_texture_t, bytes_per_pixel, pixels, uint8_t*);
RYX_FIRST_FIELD(ryx_xpm_t, texture, ryx_texture_t);
// sizeof counts the padding at the end of the texture too, so color_count can never land inside
// it.
RYX_NEXT_FIELD(ryx_xpm_t, texture, color_count, int32_t);
#undef RYX_FIRST_FIELD
#undef RYX_NEXT_FIELD
