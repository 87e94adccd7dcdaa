// Fuzz target: any bytes as a PNG file. A load either fails with RYX_EBADPNG, RYX_EDIM (a side
// above 32767, or more than 4 GiB of image data), RYX_ELIMIT (above the pixel limit) or
// RYX_ENOMEM, or gives a 4-byte-per-pixel texture whose every byte can be read.
//
// Nearly every mutation inside a chunk breaks its CRC, and the decoder stops at the first wrong
// one: the fuzzer would learn little beyond the CRC check. So the CRC of every whole chunk is
// recomputed before the file is written, and the changes reach the chunk's parser. (A wrong
// CRC is one error path, which the tests cover.)
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <lodepng.h>

#include <cstring>
#include <vector>

#include "../ryx_fuzz_file.h"

static void ryx_fuzz_fix_crcs(std::vector<uint8_t>& png)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0)
        return;
    size_t at = 8;
    while (png.size() - at >= 12) {
        const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 |
                              size_t{png[at + 2]} << 8 | png[at + 3];
        if (length > png.size() - at - 12)
            return;
        lodepng_chunk_generate_crc(&png[at]);
        at += length + 12;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> png(data, data + size);
    ryx_fuzz_fix_crcs(png);
    const char* path = ryx_fuzz_file(png.data(), png.size(), ".png");
    if (!path)
        return 0;
    // 2^24 pixels (64 MB of RGBA) rather than 2^28: one run stays far below libFuzzer's memory
    // limit, and the code between the two limits is the same.
    ryx_set_pixel_limit(uint64_t{1} << 24);
    ryx_errno = RYX_OK;
    ryx_texture_t* texture = ryx_load_png(path);
    if (!texture) {
        if (ryx_errno != RYX_EBADPNG && ryx_errno != RYX_ENOMEM && ryx_errno != RYX_EDIM &&
            ryx_errno != RYX_ELIMIT)
            std::abort();
        return 0;
    }
    if (ryx_errno != RYX_OK || texture->bytes_per_pixel != 4 ||
        uint64_t{texture->width} * texture->height > uint64_t{1} << 24)
        std::abort();
    ryx_fuzz_touch(texture->pixels, size_t{texture->width} * texture->height * 4);
    ryx_delete_texture(texture);
    return 0;
}
