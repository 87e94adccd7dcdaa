// Fuzz target: any bytes as a PNG file. A load either fails with RYX_EBADPNG, RYX_EDIM (a side
// above the limit) or RYX_ENOMEM, or
// gives a 4-byte-per-pixel texture whose every byte can be read.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include "../ryx_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = ryx_fuzz_file(data, size, ".png");
    if (!path)
        return 0;
    ryx_errno = RYX_OK;
    ryx_texture_t* texture = ryx_load_png(path);
    if (!texture) {
        if (ryx_errno != RYX_EBADPNG && ryx_errno != RYX_ENOMEM && ryx_errno != RYX_EDIM)
            std::abort();
        return 0;
    }
    if (ryx_errno != RYX_OK || texture->bytes_per_pixel != 4)
        std::abort();
    ryx_fuzz_touch(texture->pixels, size_t{texture->width} * texture->height * 4);
    ryx_delete_texture(texture);
    return 0;
}
