// ryx_xpmq7.cpp - the library's own text image format: a header, a table from short keys to
// RGBA colours, then one line of keys per pixel row, read into a caller-owned texture.
#include "RYXQ7/RYXQ7.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

// 65535, not 65536: the modulus decides which keys share a slot, and files rely on it.
constexpr uint32_t RYX_XPM_SLOTS = 65535;
constexpr uint32_t RYX_XPM_MAX_SIDE = 32767;
constexpr int32_t RYX_XPM_MAX_CPP = 10;
// The magic and values lines are read with fgets into this much: 63 characters and the NUL. A
// longer values line is cut, and its remainder is read as the next line of the file.
constexpr int RYX_XPM_HEADER_LINE = 64;
// stdio reads a file st_blksize (4 KiB) at a time: 500 system calls for a 1024 x 1024 picture
// with 2-character keys, a third of its load time. With this much it takes 32.
constexpr size_t RYX_XPM_STREAM_BUFFER = 64 * 1024;

static uint32_t ryx_key_slot(const char* key, int32_t cpp)
{
    return static_cast<uint32_t>(ryx_fnv1a(key, static_cast<size_t>(cpp)) % RYX_XPM_SLOTS);
}

// One colour channel: the two characters at pos, as strtol reads them in base 16 on their own.
// A line that ends early yields what is left of the pair, then nothing: missing digits count
// as 0 and no byte past the line's end is looked at.
static uint32_t ryx_hex_pair(const char* line, size_t len, size_t pos)
{
    char pair[3] = {};
    if (pos < len) {
        pair[0] = line[pos];
        if (pos + 1 < len)
            pair[1] = line[pos + 1];
    }
    return static_cast<uint32_t>(std::strtol(pair, nullptr, 16)) & 0xFF;
}

// One value of the values line, read as C's %i reads an int: white space, a sign, then decimal,
// octal after a 0 or hexadecimal after 0x. A value outside int is refused, not wrapped: read
// into an int, 4294967297 would be a width of 1.
static bool ryx_read_value(const char** at, int32_t* value)
{
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(*at, &end, 0);
    if (end == *at || errno == ERANGE || read < INT_MIN || read > INT_MAX)
        return false;
    *value = static_cast<int32_t>(read);
    *at = end;
    return true;
}

static bool ryx_read_header(ryx_xpm_t* xpm, FILE* file)
{
    char line[RYX_XPM_HEADER_LINE] = {};
    // The magic, its line feed and the NUL: anything else on the line (a CR included) fails.
    if (!std::fgets(line, sizeof(line), file) || std::memcmp(line, "!XPMQ7\n", 8) != 0)
        return false;
    if (!std::fgets(line, sizeof(line), file))
        return false;
    int32_t width = 0, height = 0, color_count = 0, cpp = 0;
    const char* at = line;
    if (!ryx_read_value(&at, &width) || !ryx_read_value(&at, &height) ||
        !ryx_read_value(&at, &color_count) || !ryx_read_value(&at, &cpp))
        return false;
    // The mode is the first character of the next word.
    while (std::isspace(static_cast<unsigned char>(*at)))
        at++;
    const char mode = *at;
    // Unsigned, so that a negative side counts as a huge one.
    if (static_cast<uint32_t>(width) > RYX_XPM_MAX_SIDE ||
        static_cast<uint32_t>(height) > RYX_XPM_MAX_SIDE)
        return false;
    if (mode != 'c' && mode != 'm')
        return false;
    if (cpp > RYX_XPM_MAX_CPP)
        return false;
    // A negative key length has no key to read: a row of such keys would have to be read
    // backwards. Only rows without pixels can be taken.
    if (cpp < 0 && width != 0)
        return false;
    xpm->texture.width = static_cast<uint32_t>(width);
    xpm->texture.height = static_cast<uint32_t>(height);
    xpm->texture.bytes_per_pixel = 4;
    xpm->color_count = color_count;
    xpm->cpp = cpp;
    xpm->mode = mode;
    return true;
}

static bool ryx_read_colours(const ryx_xpm_t* xpm, FILE* file, uint32_t* table)
{
    ryx_line_t line;
    const int32_t cpp = xpm->cpp;
    for (int32_t i = 0; i < xpm->color_count; i++) {
        // Text after the digits is allowed, so a colour line has no length limit but the file's.
        if (!ryx_getline(&line, file, SIZE_MAX))
            return false;
        // The key may hold spaces of its own; the last space is the one after it. A NUL byte is
        // a character like any other, so the search covers the whole line.
        const char* space = nullptr;
        for (size_t at = line.len; at > 0 && !space; at--)
            if (line.text[at - 1] == ' ')
                space = line.text + at - 1;
        if (!space || space - line.text != cpp)
            return false;
        // space[1] is the NUL at worst, and space[2] is read only after space[1] proved not to be.
        if (space[1] != '#' || !std::isalnum(static_cast<unsigned char>(space[2])))
            return false;
        const size_t digits = static_cast<size_t>(cpp) + 2;
        uint32_t colour = ryx_hex_pair(line.text, line.len, digits) << 24 |
                          ryx_hex_pair(line.text, line.len, digits + 2) << 16 |
                          ryx_hex_pair(line.text, line.len, digits + 4) << 8 |
                          ryx_hex_pair(line.text, line.len, digits + 6);
        // Grey once per colour here, so that no pixel pays for it.
        if (xpm->mode == 'm')
            colour = ryx_rgba_to_mono(colour);
        // Kept as the four bytes R, G, B, A, so that each pixel is one 4-byte copy.
        uint8_t bytes[4];
        ryx_draw_pixel(bytes, colour);
        std::memcpy(&table[ryx_key_slot(line.text, cpp)], bytes, 4);
    }
    return true;
}

static bool ryx_read_rows(ryx_xpm_t* xpm, FILE* file, const uint32_t* table)
{
    ryx_line_t line;
    const uint32_t width = xpm->texture.width;
    const int32_t cpp = xpm->cpp;
    // The header let a negative cpp through only with width 0, so this is at most 32767 * 10.
    const uint32_t row_len = width * static_cast<uint32_t>(cpp);
    for (uint32_t y = 0; y < xpm->texture.height; y++) {
        // One character more than a row holds tells a long row from a whole one, however long
        // the line in the file goes on.
        if (!ryx_getline(&line, file, size_t{row_len} + 1))
            return false;
        size_t len = line.len;
        // Only the line feed goes: a CR stays and makes the row one character too long.
        if (len > 0 && line.text[len - 1] == '\n')
            len--;
        if (len != row_len)
            return false;
        uint8_t* pixel = xpm->texture.pixels + static_cast<size_t>(y) * width * 4;
        const char* key = line.text;
        for (uint32_t x = 0; x < width; x++, key += cpp, pixel += 4)
            std::memcpy(pixel, &table[ryx_key_slot(key, cpp)], 4);
    }
    return true;
}

// Keys meet only through their slots: a pixel's key is hashed and looked up, never compared
// with the keys that were defined, so an undefined key reads whatever its slot holds.
static bool ryx_read_table(ryx_xpm_t* xpm, FILE* file)
{
    // 256 KiB of stack for one load. A load is not reentrant anyway, and this way the table
    // costs no allocation and no failure path.
    std::array<uint32_t, RYX_XPM_SLOTS> table{};
    return ryx_read_colours(xpm, file, table.data()) && ryx_read_rows(xpm, file, table.data());
}

// Whether what is left of the file can hold the pixel rows the header promises, judged from
// its size before the pixel buffer is allocated: a few bytes that claim 32767 x 32767 pixels
// fail at once, not after 4 GB were reserved. Only regular files are opened, so the size is
// known; a file whose size cannot be told is read as it comes, and fails at its first missing
// row.
static bool ryx_rows_fit(const ryx_xpm_t* xpm, FILE* file)
{
    const uint32_t height = xpm->texture.height;
    if (height == 0)
        return true;
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return true;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0)
        return false;
    if (end < here)
        return true;
    // Every row but the last ends with a line feed; a negative cpp came with width 0.
    const uint64_t cpp = xpm->cpp > 0 ? static_cast<uint64_t>(xpm->cpp) : 0;
    const uint64_t least = uint64_t{height} * xpm->texture.width * cpp + (height - 1);
    return static_cast<uint64_t>(end - here) >= least;
}

ryx_xpm_t* ryx_load_xpmq7(const char* path)
{
    if (!std::strstr(path, ".xpmq7")) {
        ryx_error(RYX_EBADEXT);
        return nullptr;
    }
    ryx_owned_t<char> stream_buffer; // declared first: freed only after the file is closed
    bool not_regular = false;
    ryx_file_t file(ryx_fopen_regular(path, &not_regular));
    if (!file) {
        ryx_error(RYX_EOPEN);
        return nullptr;
    }
    ryx_owned_t<ryx_xpm_t> xpm(ryx_calloc<ryx_xpm_t>(1));
    if (!xpm) {
        ryx_error(RYX_ENOMEM);
        return nullptr;
    }
    // Without the larger buffer the load is slower, not wrong: its failure is no error.
    stream_buffer.reset(static_cast<char*>(std::malloc(RYX_XPM_STREAM_BUFFER)));
    if (stream_buffer)
        std::setvbuf(file.get(), stream_buffer.get(), _IOFBF, RYX_XPM_STREAM_BUFFER);
    if (!ryx_read_header(xpm.get(), file.get())) {
        ryx_error(RYX_EBADXPM);
        return nullptr;
    }
    if (!ryx_within_pixel_limit(xpm->texture.width, xpm->texture.height)) {
        ryx_error(RYX_ELIMIT);
        return nullptr;
    }
    if (!ryx_rows_fit(xpm.get(), file.get())) {
        ryx_error(RYX_EBADXPM);
        return nullptr;
    }
    // At most 32767 * 32767 pixels: the byte count still fits in 32 bits.
    const uint32_t count = xpm->texture.width * xpm->texture.height;
    ryx_owned_t<uint8_t> pixels(static_cast<uint8_t*>(std::calloc(count, 4)));
    // An empty picture needs no bytes, whatever calloc answers for none.
    if (!pixels && count != 0) {
        ryx_error(RYX_EBADXPM);
        return nullptr;
    }
    xpm->texture.pixels = pixels.get();
    if (!ryx_read_table(xpm.get(), file.get())) {
        ryx_error(RYX_EBADXPM);
        return nullptr;
    }
    pixels.release();
    return xpm.release();
}

void ryx_delete_xpmq7(ryx_xpm_t* xpm)
{
    ryx_freen(2, xpm->texture.pixels, xpm);
}
