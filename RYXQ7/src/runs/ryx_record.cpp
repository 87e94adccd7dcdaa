// ryx_record.cpp - the text format of input records: one event a line, written as the events
// come and read back whole before a replay starts, so that a bad file changes nothing.
//
//   RYXQ7 input 1                 the version line, always first
//   <frame> key <key> <scancode> <action> <mods>
//   <frame> char <code point>
//   <frame> mouse <button> <action> <mods>
//   <frame> cursor <x> <y>        window coordinates
//   <frame> scroll <x> <y>        steps, positive upwards
//   <frame> resize <width> <height>
//   <frame> close
//   <frame> pad <pad> <1 connected | 0 gone>
//   <frame> padbutton <pad> <button> <1 down | 0 up>
//   <frame> padaxis <pad> <axis> <value>
//   <frames> end                  the recording's length, last, when it ended cleanly
//
// Frames count from the start of the recording and never go down. Blank lines and lines
// starting with # are skipped, so a record can be edited by hand.
#include "RYXQ7/RYXQ7.h"
#include "RYXQ7/RYXQ7_Input.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// The names of the event types, indexed by ryx_event_type_t, and how many numbers follow each.
constexpr const char* ryx_event_names[RYX_EVENT_TYPES] = {
    "key", "char", "mouse", "cursor", "scroll", "resize", "close", "pad", "padbutton", "padaxis"};
constexpr int ryx_event_fields[RYX_EVENT_TYPES] = {4, 1, 3, 2, 2, 2, 0, 2, 3, 3};

// At most this many fields on a line: the frame, the name, four numbers.
constexpr int RYX_MAX_FIELDS = 6;
// A number is at most this long: "%.17g" of a double is 24 characters.
constexpr size_t RYX_MAX_NUMBER = 40;

struct ryx_field {
    const char* text;
    size_t len;
};

struct ryx_reader {
    char* reason;
    size_t reason_size;
    size_t line;

    bool fail(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
    {
        int used = std::snprintf(reason, reason_size, "%zu: ", line);
        if (used < 0 || static_cast<size_t>(used) >= reason_size)
            return ryx_error(RYX_ERECORD);
        va_list args;
        va_start(args, format);
        std::vsnprintf(reason + used, reason_size - used, format, args);
        va_end(args);
        return ryx_error(RYX_ERECORD);
    }
};

bool ryx_field_is(const ryx_field& field, const char* word)
{
    return field.len == std::strlen(word) && std::memcmp(field.text, word, field.len) == 0;
}

// A decimal integer, optionally negative, with no other character: strtol would take "+1",
// " 1" and "0x1" and say nothing of a stray byte after the digits.
bool ryx_parse_integer(const ryx_field& field, int64_t low, int64_t high, int64_t* value)
{
    size_t i = 0;
    const bool negative = field.len > 0 && field.text[0] == '-';
    if (negative)
        i = 1;
    if (i == field.len)
        return false;
    uint64_t magnitude = 0;
    for (; i < field.len; i++) {
        const char c = field.text[i];
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (magnitude > (UINT64_MAX - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // Every range asked for lies within int32, so a magnitude past 2^62 is out of it either way.
    if (magnitude > (uint64_t{1} << 62))
        return false;
    const int64_t signed_value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (signed_value < low || signed_value > high)
        return false;
    *value = signed_value;
    return true;
}

bool ryx_parse_frame(const ryx_field& field, uint64_t* frame)
{
    if (field.len == 0)
        return false;
    uint64_t value = 0;
    for (size_t i = 0; i < field.len; i++) {
        const char c = field.text[i];
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *frame = value;
    return true;
}

// A finite double in the C locale's notation (what "%.17g" writes): digits, one point, an
// exponent. The characters are checked here, so strtod's locale cannot take a comma for a point.
bool ryx_parse_real(const ryx_field& field, double* value)
{
    if (field.len == 0 || field.len >= RYX_MAX_NUMBER)
        return false;
    char text[RYX_MAX_NUMBER];
    for (size_t i = 0; i < field.len; i++) {
        const char c = field.text[i];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
        text[i] = c;
    }
    text[field.len] = '\0';
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text, &end);
    if (end != text + field.len || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// The first pass counts the events; the second, given the block of exactly that many, fills it.
void ryx_add_event(ryx_record_t* record, const ryx_event_t& event)
{
    if (record->events)
        record->events[record->count] = event;
    record->count++;
    record->last = event.frame;
}

// The numbers of one event, each in the range its kind allows.
bool ryx_parse_fields(ryx_reader& reader, const ryx_field* numbers, ryx_event_t* event)
{
    struct ryx_range {
        const char* what;
        int64_t low;
        int64_t high;
    };
    static const ryx_range key[4] = {{"key", RYX_KEY_UNKNOWN, RYX_KEY_MENU},
                                     {"scancode", INT32_MIN, INT32_MAX},
                                     {"action", RYX_RELEASE, RYX_REPEAT},
                                     {"modifiers", 0, 63}};
    static const ryx_range chr[1] = {{"code point", 0, 0x10FFFF}};
    static const ryx_range mouse[3] = {{"button", RYX_MOUSE_BUTTON_LEFT, RYX_MOUSE_BUTTON_8},
                                       {"action", RYX_RELEASE, RYX_PRESS},
                                       {"modifiers", 0, 63}};
    static const ryx_range resize[2] = {{"width", 0, 32767}, {"height", 0, 32767}};
    static const ryx_range pad[2] = {{"pad", 0, RYX_GAMEPAD_COUNT - 1}, {"connected", 0, 1}};
    static const ryx_range button[3] = {
        {"pad", 0, RYX_GAMEPAD_COUNT - 1}, {"button", 0, RYX_GAMEPAD_BUTTON_LAST}, {"state", 0, 1}};
    static const ryx_range axis[2] = {{"pad", 0, RYX_GAMEPAD_COUNT - 1},
                                      {"axis", 0, RYX_GAMEPAD_AXIS_LAST}};
    const ryx_range* ranges = nullptr;
    int integers = 0;
    int reals = 0;
    switch (event->type) {
    case RYX_EVENT_KEY:
        ranges = key, integers = 4;
        break;
    case RYX_EVENT_CHAR:
        ranges = chr, integers = 1;
        break;
    case RYX_EVENT_MOUSE:
        ranges = mouse, integers = 3;
        break;
    case RYX_EVENT_CURSOR:
    case RYX_EVENT_SCROLL:
        reals = 2;
        break;
    case RYX_EVENT_RESIZE:
        ranges = resize, integers = 2;
        break;
    case RYX_EVENT_PAD:
        ranges = pad, integers = 2;
        break;
    case RYX_EVENT_PAD_BUTTON:
        ranges = button, integers = 3;
        break;
    case RYX_EVENT_PAD_AXIS:
        ranges = axis, integers = 2, reals = 1;
        break;
    default:
        break;
    }
    int32_t values[4] = {0, 0, 0, 0};
    for (int i = 0; i < integers; i++) {
        int64_t value = 0;
        if (!ryx_parse_integer(numbers[i], ranges[i].low, ranges[i].high, &value))
            return reader.fail("%s %.*s is not a whole number from %lld to %lld", ranges[i].what,
                               static_cast<int>(numbers[i].len), numbers[i].text,
                               static_cast<long long>(ranges[i].low),
                               static_cast<long long>(ranges[i].high));
        values[i] = static_cast<int32_t>(value);
    }
    double reals_read[2] = {0, 0};
    for (int i = 0; i < reals; i++) {
        const ryx_field& field = numbers[integers + i];
        if (!ryx_parse_real(field, &reals_read[i]))
            return reader.fail("%.*s is not a finite number", static_cast<int>(field.len),
                               field.text);
    }
    // A mouse event keeps its action in c, as a key event does: one switch serves both.
    if (event->type == RYX_EVENT_MOUSE) {
        event->a = values[0];
        event->c = values[1];
        event->d = values[2];
    } else {
        event->a = values[0];
        event->b = values[1];
        event->c = values[2];
        event->d = values[3];
    }
    event->x = reals_read[0];
    event->y = reals_read[1];
    if (event->type == RYX_EVENT_PAD_AXIS && (event->x < -1.0 || event->x > 1.0))
        return reader.fail("axis value %.*s is outside -1 to 1",
                           static_cast<int>(numbers[integers].len), numbers[integers].text);
    return true;
}

// Splits a line at spaces and tabs; false when it has more fields than any event.
bool ryx_split(const char* text, size_t len, ryx_field* fields, int* count)
{
    *count = 0;
    size_t i = 0;
    while (i < len) {
        while (i < len && (text[i] == ' ' || text[i] == '\t'))
            i++;
        if (i == len)
            break;
        const size_t start = i;
        while (i < len && text[i] != ' ' && text[i] != '\t')
            i++;
        if (*count == RYX_MAX_FIELDS)
            return false;
        fields[(*count)++] = ryx_field{text + start, i - start};
    }
    return true;
}

bool ryx_parse_line(ryx_reader& reader, const char* text, size_t len, ryx_record_t* record)
{
    if (record->has_end)
        return reader.fail("a line after the end line");
    ryx_field fields[RYX_MAX_FIELDS];
    int count = 0;
    if (!ryx_split(text, len, fields, &count))
        return reader.fail("too many fields");
    uint64_t frame = 0;
    if (!ryx_parse_frame(fields[0], &frame))
        return reader.fail("frame %.*s is not a whole number below 2^64",
                           static_cast<int>(fields[0].len), fields[0].text);
    if (count < 2)
        return reader.fail("no event after the frame");
    const uint64_t last = record->last;
    if (ryx_field_is(fields[1], "end")) {
        if (count != 2)
            return reader.fail("end takes no number after it");
        if (record->count && frame <= last)
            return reader.fail("end at frame %llu, not after the last event's frame %llu",
                               static_cast<unsigned long long>(frame),
                               static_cast<unsigned long long>(last));
        record->end = frame;
        record->has_end = true;
        return true;
    }
    if (frame < last)
        return reader.fail("frame %llu comes after frame %llu",
                           static_cast<unsigned long long>(frame),
                           static_cast<unsigned long long>(last));
    ryx_event_t event = {};
    event.frame = frame;
    event.type = RYX_EVENT_TYPES;
    for (int type = 0; type < RYX_EVENT_TYPES; type++)
        if (ryx_field_is(fields[1], ryx_event_names[type]))
            event.type = type;
    if (event.type == RYX_EVENT_TYPES)
        return reader.fail("unknown event \"%.*s\"", static_cast<int>(fields[1].len),
                           fields[1].text);
    if (count - 2 != ryx_event_fields[event.type])
        return reader.fail("%s takes %d numbers, not %d", ryx_event_names[event.type],
                           ryx_event_fields[event.type], count - 2);
    if (!ryx_parse_fields(reader, fields + 2, &event))
        return false;
    ryx_add_event(record, event);
    return true;
}

// One pass over the text: counts the events into record, and stores them too once
// record->events has room for them all.
bool ryx_read_lines(const char* text, size_t size, ryx_record_t* record, char* reason,
                    size_t reason_size)
{
    ryx_reader reader{reason, reason_size, 0};
    if (reason_size)
        reason[0] = '\0';
    size_t pos = 0;
    while (pos < size) {
        reader.line++;
        const char* start = text + pos;
        const void* feed = std::memchr(start, '\n', size - pos);
        // Every line the recorder writes ends in a line feed: a last line without one was cut.
        if (!feed)
            return reader.fail("the line is cut short (a truncated file)");
        size_t len = static_cast<size_t>(static_cast<const char*>(feed) - start);
        pos += len + 1;
        if (len && start[len - 1] == '\r') // written or edited on Windows
            len--;
        if (std::memchr(start, '\0', len))
            return reader.fail("a NUL byte");
        if (reader.line == 1) {
            const size_t expected = std::strlen(RYX_RECORD_VERSION_LINE);
            if (len == expected && std::memcmp(start, RYX_RECORD_VERSION_LINE, len) == 0)
                continue;
            if (len > 12 && std::memcmp(start, "RYXQ7 input ", 12) == 0)
                return reader.fail("version \"%.*s\", this library reads 1",
                                   static_cast<int>(std::min<size_t>(len - 12, 20)), start + 12);
            return reader.fail("not an input record (the first line is not \"%s\")",
                               RYX_RECORD_VERSION_LINE);
        }
        size_t first = 0;
        while (first < len && (start[first] == ' ' || start[first] == '\t'))
            first++;
        if (first == len || start[first] == '#')
            continue;
        if (!ryx_parse_line(reader, start, len, record))
            return false;
    }
    if (reader.line == 0) {
        reader.line = 1;
        return reader.fail("empty file, not an input record");
    }
    return true;
}

} // namespace

void ryx_record_free(ryx_record_t* record)
{
    std::free(record->events);
    *record = ryx_record_t{};
}

// Read twice: a first pass checks every line and counts the events, so the events take one
// block of exactly their size; doubling a block as they come would ask for up to twice that,
// and copy it on the way.
bool ryx_parse_record(const char* text, size_t size, ryx_record_t* record, char* reason,
                      size_t reason_size)
{
    if (!ryx_read_lines(text, size, record, reason, reason_size))
        return false;
    const size_t count = record->count;
    *record = ryx_record_t{};
    if (count == 0)
        return ryx_read_lines(text, size, record, reason, reason_size);
    record->events = ryx_calloc<ryx_event_t>(count);
    if (!record->events) {
        std::snprintf(reason, reason_size, " out of memory for %zu events", count);
        return ryx_error(RYX_ENOMEM);
    }
    return ryx_read_lines(text, size, record, reason, reason_size);
}

bool ryx_write_event(FILE* file, const ryx_event_t* event)
{
    const auto frame = static_cast<unsigned long long>(event->frame);
    const char* name = ryx_event_names[event->type];
    int written = 0;
    switch (event->type) {
    case RYX_EVENT_KEY:
        written = std::fprintf(file, "%llu %s %d %d %d %d\n", frame, name, event->a, event->b,
                               event->c, event->d);
        break;
    case RYX_EVENT_MOUSE:
        written =
            std::fprintf(file, "%llu %s %d %d %d\n", frame, name, event->a, event->c, event->d);
        break;
    case RYX_EVENT_CHAR:
        written = std::fprintf(file, "%llu %s %d\n", frame, name, event->a);
        break;
    case RYX_EVENT_CURSOR:
    case RYX_EVENT_SCROLL:
        // 17 significant digits bring every double back bit for bit.
        written = std::fprintf(file, "%llu %s %.17g %.17g\n", frame, name, event->x, event->y);
        break;
    case RYX_EVENT_RESIZE:
    case RYX_EVENT_PAD:
        written = std::fprintf(file, "%llu %s %d %d\n", frame, name, event->a, event->b);
        break;
    case RYX_EVENT_CLOSE:
        written = std::fprintf(file, "%llu %s\n", frame, name);
        break;
    case RYX_EVENT_PAD_BUTTON:
        written =
            std::fprintf(file, "%llu %s %d %d %d\n", frame, name, event->a, event->b, event->c);
        break;
    case RYX_EVENT_PAD_AXIS:
        written =
            std::fprintf(file, "%llu %s %d %d %.9g\n", frame, name, event->a, event->b, event->x);
        break;
    default:
        return false;
    }
    return written > 0;
}
