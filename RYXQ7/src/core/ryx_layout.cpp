// ryx_layout.cpp - compile-time checks of the records' layouts. Nothing here emits code.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "ryx_internal.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// C callers, the vertex layout and the GPU read these records by offset: every field must keep the
// type and the order given, with no gap but the padding its own alignment asks for. The private
// context is checked to its last field too, so that a field added anywhere but the end, or one
// whose type drifts, is a deliberate change to this list. Written in
// terms of the previous field, so the checks hold for any pointer size.
static constexpr size_t ryx_align_up(size_t offset, size_t align)
{
    return (offset + align - 1) / align * align;
}
#define RYX_FIRST_FIELD(T, field, type)                                                            \
    static_assert(std::is_same_v<decltype(T::field), type> && offsetof(T, field) == 0,             \
                  #T "." #field " is the first field, " #type)
#define RYX_NEXT_FIELD(T, prev, field, type)                                                       \
    static_assert(std::is_same_v<decltype(T::field), type> &&                                      \
                      offsetof(T, field) ==                                                        \
                          ryx_align_up(offsetof(T, prev) + sizeof(T::prev), alignof(type)),        \
                  #T "." #field " follows " #prev ", " #type)

RYX_FIRST_FIELD(ryx_t, window, void*);
RYX_NEXT_FIELD(ryx_t, window, context, void*);
RYX_NEXT_FIELD(ryx_t, context, width, int32_t);
RYX_NEXT_FIELD(ryx_t, width, height, int32_t);
RYX_NEXT_FIELD(ryx_t, height, delta_time, double);

RYX_FIRST_FIELD(ryx_image_t, width, const uint32_t);
RYX_NEXT_FIELD(ryx_image_t, width, height, const uint32_t);
RYX_NEXT_FIELD(ryx_image_t, height, pixels, uint8_t*);
RYX_NEXT_FIELD(ryx_image_t, pixels, instances, ryx_instance_t*);
RYX_NEXT_FIELD(ryx_image_t, instances, count, int32_t);
RYX_NEXT_FIELD(ryx_image_t, count, enabled, bool);
RYX_NEXT_FIELD(ryx_image_t, enabled, context, void*);

RYX_FIRST_FIELD(ryx_instance_t, x, int32_t);
RYX_NEXT_FIELD(ryx_instance_t, x, y, int32_t);
RYX_NEXT_FIELD(ryx_instance_t, y, z, int32_t);
RYX_NEXT_FIELD(ryx_instance_t, z, enabled, bool);

RYX_FIRST_FIELD(ryx_context_t, vertex_array, uint32_t);
RYX_NEXT_FIELD(ryx_context_t, vertex_array, vertex_buffer, uint32_t);
RYX_NEXT_FIELD(ryx_context_t, vertex_buffer, program, uint32_t);
RYX_NEXT_FIELD(ryx_context_t, program, start_width, int32_t);
RYX_NEXT_FIELD(ryx_context_t, start_width, start_height, int32_t);
RYX_NEXT_FIELD(ryx_context_t, start_height, loop_hooks, ryx_list_t*);
RYX_NEXT_FIELD(ryx_context_t, loop_hooks, image_list, ryx_list_t*);
RYX_NEXT_FIELD(ryx_context_t, image_list, draw_queue, ryx_list_t*);
RYX_NEXT_FIELD(ryx_context_t, draw_queue, on_scroll, ryx_scroll_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_scroll, on_mouse, ryx_mouse_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_mouse, on_cursor, ryx_cursor_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_cursor, on_key, ryx_key_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_key, on_resize, ryx_resize_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_resize, on_close, ryx_close_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_close, depth_count, int32_t);
RYX_NEXT_FIELD(ryx_context_t, depth_count, slot_textures, uint32_t[RYX_TEXTURE_SLOTS]);
RYX_NEXT_FIELD(ryx_context_t, slot_textures, vertex_count, int32_t);
RYX_NEXT_FIELD(ryx_context_t, vertex_count, vertices, ryx_vertex_t[RYX_BATCH_SIZE]);
RYX_NEXT_FIELD(ryx_context_t, vertices, single_program, uint32_t);
RYX_NEXT_FIELD(ryx_context_t, single_program, single_projection, int32_t);
RYX_NEXT_FIELD(ryx_context_t, single_projection, unit0_count, int32_t);
RYX_NEXT_FIELD(ryx_context_t, unit0_count, projection, float[16]);
RYX_NEXT_FIELD(ryx_context_t, projection, single_stale, bool);
RYX_NEXT_FIELD(ryx_context_t, single_stale, on_char, ryx_char_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_char, windowed_x, int32_t);
RYX_NEXT_FIELD(ryx_context_t, windowed_x, windowed_y, int32_t);
RYX_NEXT_FIELD(ryx_context_t, windowed_y, windowed_width, int32_t);
RYX_NEXT_FIELD(ryx_context_t, windowed_width, windowed_height, int32_t);
RYX_NEXT_FIELD(ryx_context_t, windowed_height, scene, uint64_t);
RYX_NEXT_FIELD(ryx_context_t, scene, depth_always, bool);
RYX_NEXT_FIELD(ryx_context_t, depth_always, logical_width, uint32_t);
RYX_NEXT_FIELD(ryx_context_t, logical_width, logical_height, uint32_t);
RYX_NEXT_FIELD(ryx_context_t, logical_height, logical_mode, ryx_scale_mode_t);
RYX_NEXT_FIELD(ryx_context_t, logical_mode, bar_colour, uint32_t);
RYX_NEXT_FIELD(ryx_context_t, bar_colour, logical_fb, ryx_framebuffer_t);
RYX_NEXT_FIELD(ryx_context_t, logical_fb, on_state, ryx_window_state_slot_t[RYX_WINDOW_FLAGS]);
RYX_NEXT_FIELD(ryx_context_t, on_state, state, bool[RYX_WINDOW_FLAGS]);
RYX_NEXT_FIELD(ryx_context_t, state, state_watched, bool);
RYX_NEXT_FIELD(ryx_context_t, state_watched, swap_interval, int32_t);
RYX_NEXT_FIELD(ryx_context_t, swap_interval, pacer, ryx_pacer_t);
RYX_NEXT_FIELD(ryx_context_t, pacer, on_drop, ryx_drop_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_drop, pads_read, bool);
RYX_NEXT_FIELD(ryx_context_t, pads_read, pads, ryx_gamepad_state_t[RYX_GAMEPAD_COUNT]);
RYX_NEXT_FIELD(ryx_context_t, pads, on_gamepad, ryx_gamepad_slot_t);
RYX_NEXT_FIELD(ryx_context_t, on_gamepad, pages, ryx_atlas_page_t**);
RYX_NEXT_FIELD(ryx_context_t, pages, page_count, uint32_t);
RYX_NEXT_FIELD(ryx_context_t, page_count, atlas_staging, uint8_t*);
RYX_NEXT_FIELD(ryx_context_t, atlas_staging, atlas_off, bool);
RYX_NEXT_FIELD(ryx_context_t, atlas_off, run_count, int32_t);
RYX_NEXT_FIELD(ryx_context_t, run_count, run_start, int32_t[RYX_RUNS]);
RYX_NEXT_FIELD(ryx_context_t, run_start, run_slot, int8_t[RYX_RUNS]);
RYX_NEXT_FIELD(ryx_context_t, run_slot, frame, uint64_t);
RYX_NEXT_FIELD(ryx_context_t, frame, run, struct ryx_run*);
RYX_NEXT_FIELD(ryx_context_t, run, depth_fb, ryx_framebuffer_t);

RYX_FIRST_FIELD(ryx_image_context_t, texture, uint32_t);
RYX_NEXT_FIELD(ryx_image_context_t, texture, capacity, size_t);
RYX_NEXT_FIELD(ryx_image_context_t, capacity, uploaded_scene, uint64_t);
RYX_NEXT_FIELD(ryx_image_context_t, uploaded_scene, sprites, ryx_sprite_t*);
RYX_NEXT_FIELD(ryx_image_context_t, sprites, sprite_count, size_t);
RYX_NEXT_FIELD(ryx_image_context_t, sprite_count, page, uint32_t);
RYX_NEXT_FIELD(ryx_image_context_t, page, atlas_x, int32_t);
RYX_NEXT_FIELD(ryx_image_context_t, atlas_x, atlas_y, int32_t);
RYX_NEXT_FIELD(ryx_image_context_t, atlas_y, atlas_width, int32_t);
RYX_NEXT_FIELD(ryx_image_context_t, atlas_width, atlas_height, int32_t);
RYX_NEXT_FIELD(ryx_image_context_t, atlas_height, owner, ryx_context*);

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

// Hook slots and the loop hook record: the caller's param first, then its function.
RYX_FIRST_FIELD(ryx_scroll_slot_t, param, void*);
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
RYX_NEXT_FIELD(ryx_loop_hook_t, param, func, ryx_loop_func);

RYX_FIRST_FIELD(ryx_draw_item_t, image, ryx_image_t*);
RYX_NEXT_FIELD(ryx_draw_item_t, image, instance, int32_t);

RYX_FIRST_FIELD(ryx_list_t, content, void*);
RYX_NEXT_FIELD(ryx_list_t, content, next, ryx_list_t*);
RYX_NEXT_FIELD(ryx_list_t, next, prev, ryx_list_t*);

// The vertex buffer's stride and attribute offsets (0, 12, 20) are these.
RYX_FIRST_FIELD(ryx_vertex_t, x, float);
RYX_NEXT_FIELD(ryx_vertex_t, x, y, float);
RYX_NEXT_FIELD(ryx_vertex_t, y, z, float);
RYX_NEXT_FIELD(ryx_vertex_t, z, u, float);
RYX_NEXT_FIELD(ryx_vertex_t, u, v, float);
RYX_NEXT_FIELD(ryx_vertex_t, v, tex, int8_t);
static_assert(sizeof(ryx_vertex_t) == 24 && offsetof(ryx_vertex_t, u) == 12 &&
                  offsetof(ryx_vertex_t, tex) == 20,
              "the vertex buffer's stride is 24 bytes: position at 0, uv at 12, unit at 20");

RYX_FIRST_FIELD(ryx_key_data_t, key, keys_t);
RYX_NEXT_FIELD(ryx_key_data_t, key, action, action_t);
RYX_NEXT_FIELD(ryx_key_data_t, action, os_key, int32_t);
RYX_NEXT_FIELD(ryx_key_data_t, os_key, modifier, modifier_key_t);
static_assert(sizeof(keys_t) == 4 && sizeof(action_t) == 4 && sizeof(modifier_key_t) == 4 &&
                  sizeof(mouse_button_t) == 4 && sizeof(ryx_errno_t) == 4 &&
                  sizeof(ryx_key_data_t) == 16,
              "the enumerations are 32 bits wide; key data is four of them");

RYX_FIRST_FIELD(ryx_texture_t, width, uint32_t);
RYX_NEXT_FIELD(ryx_texture_t, width, height, uint32_t);
RYX_NEXT_FIELD(ryx_texture_t, height, bytes_per_pixel, uint8_t);
RYX_NEXT_FIELD(ryx_texture_t, bytes_per_pixel, pixels, uint8_t*);
RYX_FIRST_FIELD(ryx_xpm_t, texture, ryx_texture_t);
RYX_NEXT_FIELD(ryx_xpm_t, texture, color_count, int32_t);
#undef RYX_FIRST_FIELD
#undef RYX_NEXT_FIELD
