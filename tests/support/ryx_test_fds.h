// ryx_test_fds.h - counts this process's open descriptors, so a test can tell that a failed load
// closed its file.
#ifndef RYX_TEST_FDS_H
#define RYX_TEST_FDS_H

#ifdef _WIN32
#include <io.h>

// The C library's descriptors, which fopen and _wfopen take: Windows has no /proc, and Wine's
// /proc would list Wine's own descriptors. 2048 is msvcrt's limit.
inline int ryx_test_open_fds()
{
    int count = 0;
    for (int fd = 0; fd < 2048; fd++)
        if (_get_osfhandle(fd) != -1)
            count++;
    return count;
}
#else
#include <dirent.h>

inline int ryx_test_open_fds()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            count++;
        closedir(dir);
    }
    return count;
}
#endif

#endif // RYX_TEST_FDS_H
