// ryx_utils.cpp - small general helpers: bulk free, a line reader of any length, the 64-bit
// FNV-1a hash and grey levels.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <cstdarg>
#include <cstring>

bool ryx_freen(int32_t count, ...)
{
    va_list blocks;
    va_start(blocks, count);
    for (int32_t i = 0; i < count; i++)
        std::free(va_arg(blocks, void*));
    va_end(blocks);
    return false;
}

bool ryx_getline(char** out, size_t* size, FILE* file)
{
    if (*out)
        **out = '\0';
    size_t total = 0;
    for (;;) {
        if (!std::fgets(ryx_line_chunk, sizeof(ryx_line_chunk), file))
            return total > 0;
        // A NUL byte in the file ends the chunk here: what follows it in the chunk is dropped.
        const size_t len = std::strlen(ryx_line_chunk);
        auto* grown = static_cast<char*>(std::realloc(*out, total + len + 1));
        if (!grown)
            return false;
        std::memcpy(grown + total, ryx_line_chunk, len);
        total += len;
        grown[total] = '\0';
        *out = grown;
        *size = total;
        // fgets stops right after a line feed, so one can only be the chunk's last character.
        if (len > 0 && ryx_line_chunk[len - 1] == '\n')
            return true;
    }
}

uint64_t ryx_fnv_hash(const char* str, size_t len)
{
    return ryx_fnv1a(str, len);
}

uint32_t ryx_rgba_to_mono(uint32_t colour)
{
    const uint32_t r = (colour >> 24) & 0xFF;
    const uint32_t g = (colour >> 16) & 0xFF;
    const uint32_t b = (colour >> 8) & 0xFF;
    const uint32_t a = colour & 0xFF;
    // BT.601 luma; each product truncated on its own, so white gives 76 + 149 + 29 = 254.
    const uint32_t grey = static_cast<uint32_t>(static_cast<float>(r) * 0.299f) +
                          static_cast<uint32_t>(static_cast<float>(g) * 0.587f) +
                          static_cast<uint32_t>(static_cast<float>(b) * 0.114f);
    const uint32_t gg = grey & 0xFF;
    return gg << 24 | gg << 16 | gg << 8 | a;
}
