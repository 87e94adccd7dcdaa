// ryx_test_fds.h - counts this process's open descriptors, so a test can tell that a failed load
// closed its file.
#ifndef RYX_TEST_FDS_H
#define RYX_TEST_FDS_H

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

#endif // RYX_TEST_FDS_H
