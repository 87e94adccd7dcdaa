// ryx_camera.cpp - the camera: where the world is seen from and how large, applied by the batch
// to every instance of an image not fixed to the screen; and positions mapped between the two.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <cmath>

bool ryx_set_camera(ryx_t* ryx, float x, float y, float zoom)
{
    // Written so that NaN fails too.
    if (!(zoom > 0.0f && std::isfinite(zoom)))
        return ryx_error(RYX_EDIM);
    if (!std::isfinite(x) || !std::isfinite(y))
        return ryx_error(RYX_EPOS);
    ryx_context_t* ctx = ryx_ctx(ryx);
    ctx->camera.x = x;
    ctx->camera.y = y;
    ctx->camera.zoom = zoom;
    // Whole pixels: world pixels at whole positions then land on whole pixels at any whole zoom,
    // and a camera gliding by fractions of a pixel moves the picture a pixel at a time instead of
    // resampling it every frame.
    ctx->camera.offset_x = static_cast<float>(std::floor(static_cast<double>(x) * zoom + 0.5));
    ctx->camera.offset_y = static_cast<float>(std::floor(static_cast<double>(y) * zoom + 0.5));
    ctx->camera.on = zoom != 1.0f || ctx->camera.offset_x != 0.0f || ctx->camera.offset_y != 0.0f;
    return true;
}

void ryx_screen_to_world(ryx_t* ryx, double* x, double* y)
{
    const ryx_context_t* ctx = ryx_ctx(ryx);
    if (!ctx->camera.on)
        return;
    *x = (*x + ctx->camera.offset_x) / ctx->camera.zoom;
    *y = (*y + ctx->camera.offset_y) / ctx->camera.zoom;
}

void ryx_world_to_screen(ryx_t* ryx, double* x, double* y)
{
    const ryx_context_t* ctx = ryx_ctx(ryx);
    if (!ctx->camera.on)
        return;
    *x = *x * ctx->camera.zoom - ctx->camera.offset_x;
    *y = *y * ctx->camera.zoom - ctx->camera.offset_y;
}

void ryx_set_image_fixed(ryx_image_t* image, bool fixed)
{
    ryx_img_ctx(image)->fixed = fixed;
}
