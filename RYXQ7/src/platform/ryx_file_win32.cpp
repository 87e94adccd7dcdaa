// ryx_file_win32.cpp - files by UTF-8 name on Windows. ryx_file_posix.cpp takes this file's
// place on every other system.
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Opening a pipe or a device does not wait on Windows (a named pipe with no server fails at
// once), so a plain open serves; a folder cannot be opened for writing.
FILE* ryx_fopen_write(const char* path)
{
    return ryx_fopen(path, "wb");
}

// Windows opens files without letting them be deleted meanwhile, so an open file's folder stays.
bool ryx_file_removed(FILE* file)
{
    (void)file;
    return false;
}

bool ryx_truncate_file(FILE* file, uint64_t size)
{
    return std::fflush(file) == 0 && _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0 &&
           _fseeki64(file, static_cast<__int64>(size), SEEK_SET) == 0;
}

// Opening a pipe or a device does not wait on Windows; it is refused after the open. A folder
// cannot be opened at all, and is told from a missing file by its attributes.
FILE* ryx_fopen_regular(const char* path, bool* not_regular)
{
    *not_regular = false;
    ryx_owned_t<wchar_t> wpath = ryx_widen(path, MB_ERR_INVALID_CHARS);
    if (!wpath)
        return nullptr;
    FILE* file = _wfopen(wpath.get(), L"rb");
    struct _stat64 info;
    if (!file) {
        *not_regular = _wstat64(wpath.get(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
        return nullptr;
    }
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        *not_regular = true;
        std::fclose(file);
        return nullptr;
    }
    return file;
}

bool ryx_file_size(FILE* file, uint64_t* size)
{
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0 || info.st_size < 0)
        return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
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

// Written beside the target under a name of its own, then moved over it with MoveFileExW: until
// the move the old file is untouched, and the move replaces it whole or not at all. A symbolic
// link at path is replaced itself, as other Windows programs replace it.
bool ryx_replace_file(const char* path, const void* data, size_t size)
{
    ryx_owned_t<wchar_t> wpath = ryx_widen(path, MB_ERR_INVALID_CHARS);
    if (!wpath)
        return ryx_error(RYX_EOPEN);
    struct _stat64 info;
    // A device (NUL, CON) or a folder: no file to keep. Written in place, as always.
    if (_wstat64(wpath.get(), &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG)
        return ryx_write_stream(ryx_fopen_write(path), data, size);
    // In the target's folder, so that the move stays on one volume.
    const wchar_t* slash = wcsrchr(wpath.get(), L'/');
    const wchar_t* backslash = wcsrchr(wpath.get(), L'\\');
    if (backslash && (!slash || backslash > slash))
        slash = backslash;
    const size_t folder_len = slash ? static_cast<size_t>(slash - wpath.get()) + 1 : 0;
    constexpr size_t name_room = 48;
    ryx_owned_t<wchar_t> temp(ryx_calloc<wchar_t>(folder_len + name_room));
    if (!temp)
        return ryx_error(RYX_ENOMEM);
    std::memcpy(temp.get(), wpath.get(), folder_len * sizeof(wchar_t));
    int fd = -1;
    // A name left by a save that was cut short (a crash, or an earlier process of the same id)
    // is passed over: the clock and a counter make the next name another one.
    for (unsigned attempt = 0; fd < 0 && attempt < 100; attempt++) {
        _snwprintf(temp.get() + folder_len, name_room, L".ryxq7-%d-%016llx.tmp", _getpid(),
                   static_cast<unsigned long long>(ryx_unique_bits()));
        fd = _wopen(temp.get(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return ryx_error(RYX_EOPEN);
    if (!ryx_write_durably(fd, static_cast<const unsigned char*>(data), size) ||
        !MoveFileExW(temp.get(), wpath.get(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        _wremove(temp.get());
        return ryx_error(RYX_EOPEN);
    }
    return true;
}
