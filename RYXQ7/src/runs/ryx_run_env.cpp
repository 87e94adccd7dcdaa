// ryx_run_env.cpp - the RYXQ7_* variables that make any program's run repeat, read once by
// ryx_init. A malformed value is reported in one line naming the variable and ignored: the
// program runs as it would without it.
#include "RYXQ7/RYXQ7.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A whole number from 1 to 2^53, digits only.
static bool ryx_env_count(const char* text, uint64_t* value)
{
    if (!*text)
        return false;
    uint64_t n = 0;
    for (const char* c = text; *c; c++) {
        if (*c < '0' || *c > '9' || n > (uint64_t{1} << 53) / 10)
            return false;
        n = n * 10 + static_cast<uint64_t>(*c - '0');
    }
    if (n == 0 || n > (uint64_t{1} << 53))
        return false;
    *value = n;
    return true;
}

// Seconds as "1/60" (two whole numbers) or a decimal ("0.02", "0"); from 0 to an hour.
static bool ryx_env_step(const char* text, double* seconds)
{
    const char* slash = std::strchr(text, '/');
    if (slash) {
        const size_t len = static_cast<size_t>(slash - text);
        char numerator[24];
        uint64_t top = 0;
        uint64_t bottom = 0;
        if (len == 0 || len >= sizeof(numerator))
            return false;
        std::memcpy(numerator, text, len);
        numerator[len] = '\0';
        if (!ryx_env_count(numerator, &top) || !ryx_env_count(slash + 1, &bottom))
            return false;
        *seconds = static_cast<double>(top) / static_cast<double>(bottom);
    } else {
        // strtod would take "inf", "nan", hex and leading blanks: digits and one point only.
        if (!*text || std::strspn(text, "0123456789.") != std::strlen(text))
            return false;
        char* end = nullptr;
        *seconds = std::strtod(text, &end);
        if (*end)
            return false;
    }
    return std::isfinite(*seconds) && *seconds >= 0.0 && *seconds <= 3600.0;
}

static void ryx_env_reject(const char* name, const char* value, const char* why)
{
    std::fprintf(stderr, "RYXQ7: %s=\"%.200s\" ignored: %s\n", name, value, why);
}

static bool ryx_env_replay(ryx_t* ryx, const char* path)
{
    return ryx_replay_input(ryx, path, true);
}

static bool ryx_env_record(ryx_t* ryx, const char* path)
{
    return ryx_record_input(ryx, path);
}

// A failure to start is printed here, in the line that names the variable; failures later in
// the run (a record that can no longer be written) print their own.
static bool ryx_env_start(ryx_t* ryx, bool (*start)(ryx_t*, const char*), const char* path)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    run->from_environment = false;
    const bool started = start(ryx, path);
    run->from_environment = true;
    return started;
}

void ryx_run_environment(ryx_t* ryx)
{
    const char* step = std::getenv("RYXQ7_FIXED_STEP");
    const char* record = std::getenv("RYXQ7_RECORD");
    const char* replay = std::getenv("RYXQ7_REPLAY");
    const char* capture = std::getenv("RYXQ7_CAPTURE");
    const char* frames = std::getenv("RYXQ7_FRAMES");
    if (!step && !record && !replay && !capture && !frames)
        return;
    // The errors of these calls are the environment's, not the program's: ryx_errno is left as
    // the program would find it without them.
    const ryx_errno_t kept = ryx_errno;
    ryx_run_t* run = ryx_run_of(ryx);
    if (!run) {
        std::fprintf(stderr, "RYXQ7: out of memory: the RYXQ7_* variables are ignored\n");
        ryx_errno = kept;
        return;
    }
    run->from_environment = true;
    double seconds = 0;
    if (step && !ryx_env_step(step, &seconds))
        ryx_env_reject("RYXQ7_FIXED_STEP", step, "not seconds from 0 to 3600 (1/60, 0.02)");
    else if (step)
        ryx_set_fixed_step(ryx, seconds);
    uint64_t count = 0;
    if (frames && !ryx_env_count(frames, &count))
        ryx_env_reject("RYXQ7_FRAMES", frames, "not a whole number of frames from 1");
    else if (frames)
        run->close_after = count;
    // The replay first: it reads its whole file before it returns, so a record made of the same
    // run may then write over the same path.
    if (replay && !*replay)
        ryx_env_reject("RYXQ7_REPLAY", replay, "an empty path");
    else if (replay && !ryx_env_start(ryx, ryx_env_replay, replay))
        ryx_env_reject("RYXQ7_REPLAY", replay, ryx_run_error(ryx));
    if (record && !*record)
        ryx_env_reject("RYXQ7_RECORD", record, "an empty path");
    else if (record && !ryx_env_start(ryx, ryx_env_record, record))
        ryx_env_reject("RYXQ7_RECORD", record, ryx_run_error(ryx));
    if (capture && !ryx_capture(ryx, capture, 0, 0, 1))
        ryx_env_reject("RYXQ7_CAPTURE", capture,
                       ryx_errno == RYX_EBADEXT ? "neither a .gif file nor a pattern with one %d"
                                                : ryx_strerror(ryx_errno));
    ryx_errno = kept;
}
