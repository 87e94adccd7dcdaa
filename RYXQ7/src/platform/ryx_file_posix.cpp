// ryx_file_posix.cpp - files by name where the system takes UTF-8 names as they are (Linux,
// macOS, a page's file system). ryx_file_win32.cpp takes this file's place on Windows.
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Written beside the target under a name of its own, then renamed over it: until the rename the
// old file is untouched, and the rename replaces it whole or not at all.
bool ryx_replace_file(const char* path, const void* data, size_t size)
{
    // Through a symbolic link, the file it names is replaced and the link kept. A link that
    // leads nowhere is replaced itself.
    struct stat info;
    ryx_owned_t<char> resolved(
        lstat(path, &info) == 0 && S_ISLNK(info.st_mode) ? realpath(path, nullptr) : nullptr);
    const char* target = resolved ? resolved.get() : path;
    const bool exists = stat(target, &info) == 0;
    // A device, a pipe or a folder: no file to keep, and renaming over the name would replace
    // the device itself. Written in place, as always.
    if (exists && !S_ISREG(info.st_mode))
        return ryx_write_stream(ryx_fopen(target, "wb"), data, size);
    // In the target's folder, so that the rename stays on one file system.
    const char* slash = std::strrchr(target, '/');
    const size_t folder_len = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    constexpr size_t name_room = 48;
    ryx_owned_t<char> temp(static_cast<char*>(std::malloc(folder_len + name_room)));
    if (!temp)
        return ryx_error(RYX_ENOMEM);
    std::memcpy(temp.get(), target, folder_len);
    // A new file gets 0666 less the umask, as fopen gives it; a replaced one keeps its own.
    const mode_t mode = exists ? info.st_mode & 07777 : 0666;
    int fd = -1;
    // A name left by a save that was cut short (a crash) is passed over, never reused.
    for (unsigned attempt = 0; fd < 0 && attempt < 100; attempt++) {
        std::snprintf(temp.get() + folder_len, name_room, ".ryxq7-%ld-%u.tmp",
                      static_cast<long>(getpid()), attempt);
        fd = open(temp.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return ryx_error(RYX_EOPEN);
    if (exists)
        fchmod(fd, mode);
    if (!ryx_write_durably(fd, static_cast<const unsigned char*>(data), size) ||
        std::rename(temp.get(), target) != 0) {
        unlink(temp.get());
        return ryx_error(RYX_EOPEN);
    }
    return true;
}
