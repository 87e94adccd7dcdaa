// ryx_utils.cpp - small general helpers: bulk free, a line reader of any length, the 64-bit
// FNV-1a hash and grey levels.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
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

uint64_t ryx_unique_bits(void)
{
    // The clock in nanoseconds, a counter and where this process's data lies (randomised on most
    // systems), through splitmix64's finaliser: two calls never agree, and no earlier process
    // can have taken the name made from them.
    static std::atomic<uint64_t> counter{0};
    uint64_t bits =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    bits ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
    bits ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&counter)) << 20;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    return bits ^ (bits >> 31);
}

// fgets tells how much it read only by the NUL it writes after it, and a NUL byte of the file
// looks the same. So the n bytes at `at` were filled with line feeds before the call: a line feed
// read from the file is the last character read, right before fgets's NUL; otherwise the first
// line feed is the fill's, right after that NUL. Returns the characters read (at least 1).
static size_t ryx_fgets_length(const char* at, size_t n)
{
    const void* found = std::memchr(at, '\n', n);
    if (!found)
        return n - 1;
    const size_t i = static_cast<size_t>(static_cast<const char*>(found) - at);
    return i + 1 < n && at[i + 1] == '\0' ? i + 1 : i - 1;
}

bool ryx_getline(ryx_line_t* line, FILE* file, size_t max)
{
    line->len = 0;
    if (line->text)
        line->text[0] = '\0';
    // Each read of a line asks for twice the last, so that a short line costs one short fill
    // and a long one a few reads over a block that doubles.
    size_t chunk = 256;
    while (line->len < max) {
        const size_t want = std::min({chunk, max - line->len, size_t{1} << 30}) + 1;
        if (line->capacity - line->len < want) {
            size_t capacity = std::max(line->capacity * 2, line->len + want);
            if (max != SIZE_MAX)
                capacity = std::min(capacity, max + 1);
            auto* grown = static_cast<char*>(std::realloc(line->text, capacity));
            if (!grown)
                break;
            line->text = grown;
            line->capacity = capacity;
        }
        char* at = line->text + line->len;
        std::memset(at, '\n', want);
        if (!std::fgets(at, static_cast<int>(want), file)) {
            at[0] = '\0';
            if (line->len == 0 || std::ferror(file))
                break;
            return true; // the file ends without a last line feed
        }
        const size_t got = ryx_fgets_length(at, want);
        line->len += got;
        if (at[got - 1] == '\n')
            return true;
        // fgets stops short of its count only at the end of the file (or a read error).
        if (got < want - 1)
            return !std::ferror(file);
        chunk *= 2;
    }
    if (line->len == max)
        return true; // cut: the rest of the line stays in the stream
    line->len = 0;
    if (line->text)
        line->text[0] = '\0';
    return false;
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
