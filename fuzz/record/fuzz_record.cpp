// Fuzz target: any bytes as an input record. The reader either refuses it, naming a line, or
// gives events in frame order within their ranges, which written back and read again are the
// same events.
#include "RYXQ7/RYXQ7.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static bool ryx_fuzz_same(const ryx_event_t& a, const ryx_event_t& b)
{
    // A pad's axis is a float: nine digits bring the float back, not the double it was read as.
    const bool x_same = a.type == RYX_EVENT_PAD_AXIS
                            ? static_cast<float>(a.x) == static_cast<float>(b.x)
                            : a.x == b.x;
    return a.frame == b.frame && a.type == b.type && a.a == b.a && a.b == b.b && a.c == b.c &&
           a.d == b.d && x_same && a.y == b.y;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryx_record_t record = {};
    char reason[256];
    ryx_errno = RYX_OK;
    if (!ryx_parse_record(reinterpret_cast<const char*>(data), size, &record, reason,
                          sizeof(reason))) {
        if ((ryx_errno != RYX_ERECORD && ryx_errno != RYX_ENOMEM) || reason[0] < '1' ||
            reason[0] > '9')
            std::abort();
        ryx_record_free(&record);
        return 0;
    }
    for (size_t i = 0; i < record.count; i++) {
        const ryx_event_t& e = record.events[i];
        if (e.type < 0 || e.type >= RYX_EVENT_TYPES || (i && e.frame < record.events[i - 1].frame))
            std::abort();
    }
    if (record.has_end && record.count && record.end <= record.events[record.count - 1].frame)
        std::abort();
    // Written back, the events read the same (axis values as the floats a pad gives).
    FILE* file = std::tmpfile();
    if (!file)
        std::abort();
    std::fprintf(file, "%s\n", RYX_RECORD_VERSION_LINE);
    for (size_t i = 0; i < record.count; i++) {
        ryx_event_t e = record.events[i];
        if (e.type == RYX_EVENT_PAD_AXIS)
            e.x = static_cast<float>(e.x);
        record.events[i] = e;
        if (!ryx_write_event(file, &e))
            std::abort();
    }
    const long length = std::ftell(file);
    std::rewind(file);
    std::vector<char> text(static_cast<size_t>(length) + 1);
    if (std::fread(text.data(), 1, static_cast<size_t>(length), file) !=
        static_cast<size_t>(length))
        std::abort();
    std::fclose(file);
    ryx_record_t again = {};
    if (!ryx_parse_record(text.data(), static_cast<size_t>(length), &again, reason,
                          sizeof(reason)) ||
        again.count != record.count)
        std::abort();
    for (size_t i = 0; i < record.count; i++)
        if (!ryx_fuzz_same(record.events[i], again.events[i]))
            std::abort();
    ryx_record_free(&again);
    ryx_record_free(&record);
    return 0;
}
