// ryx_file_win32.cpp - files by UTF-8 name on Windows. ryx_file_posix.cpp takes this file's
// place on every other system.
#include "ryx_internal.h"

#include <windows.h>

#include <cstdio>

FILE* ryx_fopen(const char* path, const char* mode)
{
    // fopen reads the name in the ANSI code page, so a folder named with an accent would be
    // unreachable: names are UTF-8 on every system, and Windows takes them as UTF-16.
    const int path_len = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    const int mode_len = MultiByteToWideChar(CP_UTF8, 0, mode, -1, nullptr, 0);
    if (path_len <= 0 || mode_len <= 0)
        return nullptr;
    ryx_owned_t<wchar_t> wpath(ryx_calloc<wchar_t>(static_cast<size_t>(path_len)));
    ryx_owned_t<wchar_t> wmode(ryx_calloc<wchar_t>(static_cast<size_t>(mode_len)));
    if (!wpath || !wmode)
        return nullptr;
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wpath.get(), path_len);
    MultiByteToWideChar(CP_UTF8, 0, mode, -1, wmode.get(), mode_len);
    return _wfopen(wpath.get(), wmode.get());
}
