// ryx_test_memory.h - this process's address space and resident memory, in bytes, from
// /proc/self/statm (0 where there is none).
#ifndef RYX_TEST_MEMORY_H
#define RYX_TEST_MEMORY_H

#include <unistd.h>

#include <cstdio>

// field 0: the whole address space; field 1: what is resident.
inline long ryx_test_statm_bytes(int field)
{
    long values[2] = {0, 0};
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &values[0], &values[1]) != 2)
            values[0] = values[1] = 0;
        std::fclose(statm);
    }
    return values[field == 0 ? 0 : 1] * sysconf(_SC_PAGESIZE);
}

inline long ryx_test_address_space()
{
    return ryx_test_statm_bytes(0);
}
inline long ryx_test_resident()
{
    return ryx_test_statm_bytes(1);
}

#endif // RYX_TEST_MEMORY_H
