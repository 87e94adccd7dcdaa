// ryx_file_posix.cpp - files by name where the system takes UTF-8 names as they are (Linux,
// macOS, a page's file system). ryx_file_win32.cpp takes this file's place on Windows.
#include "ryx_internal.h"

#include <cstdio>

FILE* ryx_fopen(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}
