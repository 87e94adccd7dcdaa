// ryx_sprites.cpp - what each instance shows of its image: source rectangle, scale, mirroring,
// rotation, tint and flash, kept in the image's private context. ryx_batch.cpp turns them into
// corners and colours.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"

#include <cmath>
#include <cstdint>

static constexpr ryx_sprite_t ryx_sprite_default = {
    0,    0,
    0,    0,                                // no rectangle: the whole image, whatever its size
    1.0f, 1.0f,                             // scale
    0.0f, 0.0f,                             // pivot
    1.0f, 0.0f,                             // no turn
    0,    {255, 255, 255, 255, 0, 0, 0, 0}, // white tint, no flash
};

// The entry of instance index, the table made or grown first when index lies beyond it. Grown
// to the instance array's capacity, so that calls on the instances made so far, and the next
// ones up to that capacity, allocate nothing: an animation sets its rectangle every frame.
// Called once the arguments have passed their checks, so a refused call leaves the table as it
// was.
static ryx_sprite_t* ryx_sprite_entry(ryx_image_t* image, int32_t index)
{
    if (index < 0 || index >= image->count) {
        ryx_error(RYX_EIMAGE);
        return nullptr;
    }
    ryx_image_context_t* image_ctx = ryx_img_ctx(image);
    const auto at = static_cast<size_t>(index);
    if (at >= image_ctx->sprite_count) {
        const size_t count = image_ctx->capacity; // above every index the image has
        auto* grown = static_cast<ryx_sprite_t*>(
            std::realloc(image_ctx->sprites, count * sizeof(ryx_sprite_t)));
        if (!grown) {
            ryx_error(RYX_ENOMEM);
            return nullptr;
        }
        for (size_t i = image_ctx->sprite_count; i < count; i++)
            grown[i] = ryx_sprite_default;
        image_ctx->sprites = grown;
        image_ctx->sprite_count = count;
    }
    return &image_ctx->sprites[at];
}

static void ryx_set_flag(ryx_sprite_t* sprite, uint8_t flag, bool on)
{
    sprite->flags = static_cast<uint8_t>(on ? sprite->flags | flag : sprite->flags & ~flag);
}

const ryx_sprite_t* ryx_sprite_of(const ryx_image_t* img, const ryx_instance_t* instance)
{
    const ryx_image_context_t* image_ctx = ryx_img_ctx(img);
    // Compared as addresses: a record outside the array is not an error, just not a sprite.
    const auto at = reinterpret_cast<uintptr_t>(instance);
    const auto base = reinterpret_cast<uintptr_t>(img->instances);
    if (!image_ctx->sprites || at < base)
        return nullptr;
    const size_t index = (at - base) / sizeof(ryx_instance_t);
    return index < image_ctx->sprite_count ? &image_ctx->sprites[index] : nullptr;
}

bool ryx_set_instance_source(ryx_image_t* image, int32_t index, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height)
{
    // Refused rather than clipped, as the texture copies refuse: a clipped rectangle would
    // quietly draw a smaller quad than the caller laid out.
    if (width == 0 || height == 0 || width > image->width || height > image->height)
        return ryx_error(RYX_EDIM);
    if (ryx_past_edge(x, width, image->width) || ryx_past_edge(y, height, image->height))
        return ryx_error(RYX_EPOS);
    ryx_sprite_t* sprite = ryx_sprite_entry(image, index);
    if (!sprite)
        return false;
    sprite->source_x = x;
    sprite->source_y = y;
    sprite->source_width = width;
    sprite->source_height = height;
    ryx_set_flag(sprite, RYX_SPRITE_SOURCE, true);
    return true;
}

bool ryx_set_instance_scale(ryx_image_t* image, int32_t index, float scale_x, float scale_y)
{
    // Written so that NaN fails too.
    if (!(scale_x > 0.0f && scale_y > 0.0f && std::isfinite(scale_x) && std::isfinite(scale_y)))
        return ryx_error(RYX_EDIM);
    ryx_sprite_t* sprite = ryx_sprite_entry(image, index);
    if (!sprite)
        return false;
    sprite->scale_x = scale_x;
    sprite->scale_y = scale_y;
    ryx_set_flag(sprite, RYX_SPRITE_SCALE, scale_x != 1.0f || scale_y != 1.0f);
    return true;
}

bool ryx_set_instance_mirror(ryx_image_t* image, int32_t index, bool horizontal, bool vertical)
{
    ryx_sprite_t* sprite = ryx_sprite_entry(image, index);
    if (!sprite)
        return false;
    ryx_set_flag(sprite, RYX_SPRITE_MIRROR_X, horizontal);
    ryx_set_flag(sprite, RYX_SPRITE_MIRROR_Y, vertical);
    return true;
}

bool ryx_set_instance_rotation(ryx_image_t* image, int32_t index, float degrees, float pivot_x,
                               float pivot_y)
{
    if (!std::isfinite(degrees) || !std::isfinite(pivot_x) || !std::isfinite(pivot_y))
        return ryx_error(RYX_EPOS);
    // fmod is exact, so every multiple of 90 lands on one of the four quarter turns, whose sine
    // and cosine are written out: a sprite turned upside down keeps its pixels exactly.
    double turn = std::fmod(static_cast<double>(degrees), 360.0);
    if (turn < 0.0)
        turn += 360.0; // may round up to 360 itself for a tiny negative angle
    if (turn >= 360.0)
        turn = 0.0;
    float c = 1.0f, s = 0.0f;
    if (turn == 90.0) {
        c = 0.0f;
        s = 1.0f;
    } else if (turn == 180.0) {
        c = -1.0f;
    } else if (turn == 270.0) {
        c = 0.0f;
        s = -1.0f;
    } else if (turn != 0.0) {
        const double radians = turn * (3.14159265358979323846 / 180.0);
        c = static_cast<float>(std::cos(radians));
        s = static_cast<float>(std::sin(radians));
    }
    ryx_sprite_t* sprite = ryx_sprite_entry(image, index);
    if (!sprite)
        return false;
    sprite->pivot_x = pivot_x;
    sprite->pivot_y = pivot_y;
    sprite->cos_angle = c;
    sprite->sin_angle = s;
    ryx_set_flag(sprite, RYX_SPRITE_ROTATE, turn != 0.0);
    return true;
}

// The colour's bytes in the order the stream sends them: red, green, blue, alpha (or amount).
static void ryx_colour_bytes(uint8_t* out, uint32_t colour)
{
    out[0] = static_cast<uint8_t>(colour >> 24);
    out[1] = static_cast<uint8_t>(colour >> 16);
    out[2] = static_cast<uint8_t>(colour >> 8);
    out[3] = static_cast<uint8_t>(colour);
}

// The programs are made at the first colour asked for, not at the first frame that draws one: a
// game sets its team colours while it loads, not in the middle of a fight.
static ryx_sprite_t* ryx_colour_entry(ryx_image_t* image, int32_t index)
{
    if (index < 0 || index >= image->count) {
        ryx_error(RYX_EIMAGE);
        return nullptr;
    }
    ryx_context_t* owner = ryx_img_ctx(image)->owner;
    if (owner && !ryx_colour_ready(owner))
        return nullptr;
    return ryx_sprite_entry(image, index);
}

bool ryx_set_instance_tint(ryx_image_t* image, int32_t index, uint32_t colour)
{
    ryx_sprite_t* sprite = ryx_colour_entry(image, index);
    if (!sprite)
        return false;
    ryx_colour_bytes(sprite->colour, colour);
    ryx_set_flag(sprite, RYX_SPRITE_TINT, colour != 0xFFFFFFFFu);
    return true;
}

bool ryx_set_instance_flash(ryx_image_t* image, int32_t index, uint32_t colour)
{
    ryx_sprite_t* sprite = ryx_colour_entry(image, index);
    if (!sprite)
        return false;
    ryx_colour_bytes(sprite->colour + 4, colour);
    ryx_set_flag(sprite, RYX_SPRITE_FLASH, (colour & 0xFFu) != 0);
    return true;
}
