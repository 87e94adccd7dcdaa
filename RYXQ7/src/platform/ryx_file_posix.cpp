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

// Opened without waiting, as for reading: a FIFO with no reader fails at once (ENXIO) where a
// plain open would wait for one for ever. A FIFO with a reader and a device are written as they
// are; a socket or anything else that is not a file is refused.
FILE* ryx_fopen_write(const char* path)
{
    const int fd =
        open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    const bool writable = fstat(fd, &info) == 0 && flags != -1 &&
                          (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode) ||
                           S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode));
    FILE* file =
        writable && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!file)
        close(fd);
    return file;
}

bool ryx_file_removed(FILE* file)
{
    struct stat info;
    return fstat(fileno(file), &info) == 0 && info.st_nlink == 0;
}

bool ryx_truncate_file(FILE* file, uint64_t size)
{
    return std::fflush(file) == 0 && ftruncate(fileno(file), static_cast<off_t>(size)) == 0 &&
           fseeko(file, static_cast<off_t>(size), SEEK_SET) == 0;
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

bool ryx_file_size(FILE* file, uint64_t* size)
{
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || info.st_size < 0)
        return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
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

// A temporary name no other save takes: the process, then the clock and a counter mixed, so
// that a name left by an earlier process (a crash, or one of the same pid in a restarted
// container) is not the one tried next.
static void ryx_temp_name(char* name, size_t room)
{
    std::snprintf(name, room, ".ryxq7-%ld-%016llx.tmp", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(ryx_unique_bits()));
}

// Creates a new file in the folder (the first folder_len bytes of temp) under a temporary name,
// passing over names already taken.
static int ryx_open_temp(char* temp, size_t folder_len, size_t name_room, mode_t mode)
{
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; attempt++) {
        ryx_temp_name(temp + folder_len, name_room);
        fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

#if defined(__linux__) && defined(O_TMPFILE)
// A file with no name in the folder until it is whole: a process killed while it writes leaves
// nothing behind. Once written and on the disk it gets a temporary name in temp, which the caller
// renames over the target. 1 done; -1 the write failed (nothing is left); 0 when the system or
// the file system has no unnamed files, or no /proc to name one by: the caller writes under a
// name instead.
static int ryx_write_unnamed(char* temp, size_t folder_len, size_t name_room, mode_t mode,
                             bool keep_mode, const void* data, size_t size)
{
    const char kept = temp[folder_len];
    temp[folder_len] = '\0';
    const int fd = open(folder_len ? temp : ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    temp[folder_len] = kept;
    if (fd < 0)
        return 0;
    // The umask applies to a new file as to a named one; a replaced file's mode is kept whole.
    if (keep_mode)
        fchmod(fd, mode);
    char self[32];
    std::snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
    if (access(self, F_OK) != 0) {
        close(fd);
        return 0;
    }
    const int dup_fd = dup(fd);
    if (dup_fd < 0) {
        close(fd);
        return -1;
    }
    // Written through a copy of the descriptor, which the write closes; fd names the file.
    if (!ryx_write_durably(dup_fd, static_cast<const unsigned char*>(data), size)) {
        close(fd);
        return -1;
    }
    bool named = false;
    for (unsigned attempt = 0; !named && attempt < 100; attempt++) {
        ryx_temp_name(temp + folder_len, name_room);
        named = linkat(AT_FDCWD, self, AT_FDCWD, temp, AT_SYMLINK_FOLLOW) == 0;
        if (!named && errno != EEXIST)
            break;
    }
    close(fd);
    return named ? 1 : -1;
}
#endif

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
        return ryx_write_stream(ryx_fopen_write(target), data, size);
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
#if defined(__linux__) && defined(O_TMPFILE)
    const int unnamed =
        ryx_write_unnamed(temp.get(), folder_len, name_room, mode, exists, data, size);
    if (unnamed < 0)
        return ryx_error(RYX_EOPEN);
    if (unnamed > 0) {
        if (std::rename(temp.get(), target) == 0)
            return true;
        unlink(temp.get());
        return ryx_error(RYX_EOPEN);
    }
#endif
    const int fd = ryx_open_temp(temp.get(), folder_len, name_room, mode);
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
