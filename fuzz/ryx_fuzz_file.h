// ryx_fuzz_file.h - the loaders take paths, so each fuzz input goes through one temporary file
// per process, named with the suffix the loader wants and removed at exit.
#ifndef RYX_FUZZ_FILE_H
#define RYX_FUZZ_FILE_H

#include "ryx_test_posix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static char ryx_fuzz_path[64];
static int ryx_fuzz_fd = -1;
static volatile unsigned ryx_fuzz_sink;

static void ryx_fuzz_remove(void)
{
    std::remove(ryx_fuzz_path);
}

// Returns the path of a file holding exactly data, or nullptr if it cannot be written.
// tmpfs when there is one: on ext4, a file truncated to nothing and written again is flushed
// to disk at every close, which slows the fuzzer down to a few hundred runs a second. For the
// same reason the file is rewritten in place and cut to length rather than truncated first.
static const char* ryx_fuzz_file(const uint8_t* data, size_t size, const char* suffix)
{
    if (ryx_fuzz_fd < 0) {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::snprintf(ryx_fuzz_path, sizeof(ryx_fuzz_path), "%s/ryx_fuzz_XXXXXX%s", dir, suffix);
        ryx_fuzz_fd = mkstemps(ryx_fuzz_path, static_cast<int>(std::strlen(suffix)));
        if (ryx_fuzz_fd < 0)
            return nullptr;
        std::atexit(ryx_fuzz_remove);
    }
    if (size != 0 && pwrite(ryx_fuzz_fd, data, size, 0) != static_cast<ssize_t>(size))
        return nullptr;
    if (ftruncate(ryx_fuzz_fd, static_cast<off_t>(size)) != 0)
        return nullptr;
    return ryx_fuzz_path;
}

// Reads every byte of a texture, so that the sanitizer sees a buffer shorter than it claims.
// The sum goes to a volatile so that the compiler cannot drop the reads.
static void ryx_fuzz_touch(const uint8_t* pixels, size_t size)
{
    unsigned sum = 0;
    for (size_t i = 0; i < size; i++)
        sum += pixels[i];
    ryx_fuzz_sink = sum;
}

#endif // RYX_FUZZ_FILE_H
