// Fuzz target: any bytes as an XPMQ7 file. A load either fails with its error number or gives a
// texture that keeps the format's limits, whose every pixel can be read and drawn.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include "../ryx_fuzz_file.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = ryx_fuzz_file(data, size, ".xpmq7");
    if (!path)
        return 0;
    // As in the PNG target: 2^24 pixels keep one run small.
    ryx_set_pixel_limit(uint64_t{1} << 24);
    ryx_errno = RYX_OK;
    ryx_xpm_t* xpm = ryx_load_xpmq7(path);
    if (!xpm) {
        if (ryx_errno != RYX_EBADXPM && ryx_errno != RYX_ENOMEM && ryx_errno != RYX_ELIMIT)
            std::abort();
        return 0;
    }
    const ryx_texture_t& texture = xpm->texture;
    if (ryx_errno != RYX_OK || texture.width > 32767 || texture.height > 32767 ||
        uint64_t{texture.width} * texture.height > uint64_t{1} << 24 ||
        texture.bytes_per_pixel != 4 || xpm->cpp > 10 || (xpm->mode != 'c' && xpm->mode != 'm'))
        std::abort();
    const size_t bytes = size_t{texture.width} * texture.height * 4;
    if (bytes != 0)
        ryx_fuzz_touch(texture.pixels, bytes);
    // Into a small image at a position taken from the input: refusals and edges, no GL needed.
    if (texture.width <= 16 && texture.height <= 16 && size >= 2) {
        std::vector<uint8_t> pixels(16 * 16 * 4);
        ryx_image_t image = {16, 16, pixels.data(), nullptr, 0, true, nullptr};
        ryx_draw_texture(&image, &xpm->texture, data[0] % 20u, data[1] % 20u);
    }
    ryx_delete_xpmq7(xpm);
    return 0;
}
