// ryx_utils.cpp - small general helpers: bulk free, files by UTF-8 name (read only when they are
// regular files, written whole or not at all), a line reader of any length, the 64-bit FNV-1a
// hash and grey levels.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool ryx_freen(int32_t count, ...)
{
    va_list blocks;
    va_start(blocks, count);
    for (int32_t i = 0; i < count; i++)
        std::free(va_arg(blocks, void*));
    va_end(blocks);
    return false;
}

// --- What differs between systems: file names, opening, replacing a file ---
//
// Each function below does one thing the same way on every system; the rest of this unit, and
// every other one, calls them and holds no system test of its own.

namespace
{

// What a name refers to, followed through links.
enum ryx_file_kind_t { RYX_FILE_NONE, RYX_FILE_REGULAR, RYX_FILE_OTHER };

} // namespace

#ifdef _WIN32

// fopen and its kin read names in the ANSI code page, so a folder named with an accent would be
// unreachable: names are UTF-8 on every system, and Windows takes them as UTF-16.
static ryx_owned_t<wchar_t> ryx_widen(const char* text, DWORD flags)
{
    const int len = MultiByteToWideChar(CP_UTF8, flags, text, -1, nullptr, 0);
    if (len <= 0)
        return nullptr;
    ryx_owned_t<wchar_t> wide(ryx_calloc<wchar_t>(static_cast<size_t>(len)));
    if (wide)
        MultiByteToWideChar(CP_UTF8, flags, text, -1, wide.get(), len);
    return wide;
}

FILE* ryx_fopen(const char* path, const char* mode)
{
    ryx_owned_t<wchar_t> wpath = ryx_widen(path, MB_ERR_INVALID_CHARS);
    ryx_owned_t<wchar_t> wmode = ryx_widen(mode, 0);
    if (!wpath || !wmode)
        return nullptr;
    return _wfopen(wpath.get(), wmode.get());
}

// Opening a pipe or a device does not wait on Windows; it is refused after the open. A folder
// cannot be opened at all, and is told from a missing file by its attributes.
FILE* ryx_fopen_regular(const char* path, bool* not_regular)
{
    *not_regular = false;
    FILE* file = ryx_fopen(path, "rb");
    if (!file) {
        ryx_owned_t<wchar_t> wpath = ryx_widen(path, MB_ERR_INVALID_CHARS);
        struct _stat64 info;
        *not_regular =
            wpath && _wstat64(wpath.get(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
        return nullptr;
    }
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        *not_regular = true;
        std::fclose(file);
        return nullptr;
    }
    return file;
}

static ryx_file_kind_t ryx_file_kind(const char* path, unsigned* mode)
{
    ryx_owned_t<wchar_t> wpath = ryx_widen(path, MB_ERR_INVALID_CHARS);
    struct _stat64 info;
    if (!wpath || _wstat64(wpath.get(), &info) != 0)
        return RYX_FILE_NONE;
    *mode = info.st_mode & 0777;
    return (info.st_mode & _S_IFMT) == _S_IFREG ? RYX_FILE_REGULAR : RYX_FILE_OTHER;
}

// The length of the folder part of path, its last separator included; 0 for a bare name.
static size_t ryx_folder_length(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    if (backslash && (!slash || backslash > slash))
        slash = backslash;
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

// Windows replaces the link itself, as it does for every program: no resolving here.
static char* ryx_link_target(const char*)
{
    return nullptr;
}

static unsigned long ryx_process_id()
{
    return static_cast<unsigned long>(_getpid());
}

// A new file, never one that exists (errno EEXIST then). Permissions are left to the system.
static int ryx_create_new(const char* path, unsigned, bool)
{
    ryx_owned_t<wchar_t> wpath = ryx_widen(path, MB_ERR_INVALID_CHARS);
    if (!wpath) {
        errno = EINVAL;
        return -1;
    }
    return _wopen(wpath.get(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

// Writes every byte, waits until the system has them on the disk, and closes fd in any case.
static bool ryx_write_durably(int fd, const unsigned char* data, size_t size)
{
    bool ok = true;
    while (ok && size > 0) {
        const unsigned part = static_cast<unsigned>(std::min(size, size_t{1} << 30));
        const int written = _write(fd, data, part);
        ok = written > 0;
        if (ok) {
            data += written;
            size -= static_cast<size_t>(written);
        }
    }
    ok = ok && _commit(fd) == 0;
    return _close(fd) == 0 && ok;
}

static bool ryx_move_over(const char* from, const char* to)
{
    ryx_owned_t<wchar_t> wfrom = ryx_widen(from, MB_ERR_INVALID_CHARS);
    ryx_owned_t<wchar_t> wto = ryx_widen(to, MB_ERR_INVALID_CHARS);
    return wfrom && wto &&
           MoveFileExW(wfrom.get(), wto.get(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

static void ryx_remove(const char* path)
{
    ryx_owned_t<wchar_t> wpath = ryx_widen(path, MB_ERR_INVALID_CHARS);
    if (wpath)
        _wremove(wpath.get());
}

#else

FILE* ryx_fopen(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}

// Opened without waiting: a FIFO with no writer would hold a plain open for ever. What is not a
// regular file is refused before anything is read from it; on a regular file the flag changes
// nothing, and it is cleared all the same.
FILE* ryx_fopen_regular(const char* path, bool* not_regular)
{
    *not_regular = false;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || flags == -1) {
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *not_regular = true;
        close(fd);
        return nullptr;
    }
    FILE* file = fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
    if (!file)
        close(fd);
    return file;
}

static ryx_file_kind_t ryx_file_kind(const char* path, unsigned* mode)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return RYX_FILE_NONE;
    *mode = info.st_mode & 07777;
    return S_ISREG(info.st_mode) ? RYX_FILE_REGULAR : RYX_FILE_OTHER;
}

static size_t ryx_folder_length(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

// The file a symbolic link names, so that saving through the link replaces that file and keeps
// the link. NULL when path is no link, or one that leads nowhere (the link is then replaced).
static char* ryx_link_target(const char* path)
{
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode))
        return nullptr;
    return realpath(path, nullptr);
}

static unsigned long ryx_process_id()
{
    return static_cast<unsigned long>(getpid());
}

// A new file, never one that exists (errno EEXIST then), with the permissions mode less the
// umask, or exactly mode: those of the file it is to replace.
static int ryx_create_new(const char* path, unsigned mode, bool exact)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0 && exact)
        fchmod(fd, static_cast<mode_t>(mode));
    return fd;
}

// Writes every byte, waits until the system has them on the disk, and closes fd in any case.
static bool ryx_write_durably(int fd, const unsigned char* data, size_t size)
{
    bool ok = true;
    while (ok && size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok) {
            data += written;
            size -= static_cast<size_t>(written);
        }
    }
    ok = ok && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

static bool ryx_move_over(const char* from, const char* to)
{
    return std::rename(from, to) == 0;
}

static void ryx_remove(const char* path)
{
    unlink(path);
}

#endif

// --- Writing whole files ---

// Written beside the target under a name of its own, then moved over it: until the move, the
// old file is untouched, and the move replaces it whole or not at all.
bool ryx_replace_file(const char* path, const void* data, size_t size)
{
    ryx_owned_t<char> link_target(ryx_link_target(path));
    const char* target = link_target ? link_target.get() : path;
    unsigned mode = 0666;
    const ryx_file_kind_t kind = ryx_file_kind(target, &mode);
    if (kind == RYX_FILE_OTHER) {
        // A device, a pipe or a folder: no file to keep, and moving a new one over the name
        // would replace the device itself. Written in place, as it always was.
        FILE* file = ryx_fopen(target, "wb");
        if (!file)
            return ryx_error(RYX_EOPEN);
        const bool written = std::fwrite(data, 1, size, file) == size;
        // fclose flushes the stream's last block: its failure is a failed write too.
        return std::fclose(file) == 0 && written ? true : ryx_error(RYX_EOPEN);
    }
    // The temporary file goes in the target's folder, so that the move stays on one file system.
    const size_t folder_len = ryx_folder_length(target);
    constexpr size_t name_room = 64;
    ryx_owned_t<char> temp(static_cast<char*>(std::malloc(folder_len + name_room)));
    if (!temp)
        return ryx_error(RYX_ENOMEM);
    std::memcpy(temp.get(), target, folder_len);
    int fd = -1;
    // A name left by a save that was cut short (a crash) is passed over, never reused.
    for (unsigned attempt = 0; fd < 0 && attempt < 100; attempt++) {
        std::snprintf(temp.get() + folder_len, name_room, ".ryxq7-%lu-%u.tmp", ryx_process_id(),
                      attempt);
        fd = ryx_create_new(temp.get(), mode, kind == RYX_FILE_REGULAR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return ryx_error(RYX_EOPEN);
    if (!ryx_write_durably(fd, static_cast<const unsigned char*>(data), size) ||
        !ryx_move_over(temp.get(), target)) {
        ryx_remove(temp.get());
        return ryx_error(RYX_EOPEN);
    }
    return true;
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
