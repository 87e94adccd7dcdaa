// ryx_test_memory.h - this process's address space and resident memory, in bytes, from
// /proc/self/statm (0 where there is none), and a cap on the address space.
#ifndef RYX_TEST_MEMORY_H
#define RYX_TEST_MEMORY_H

#include <sys/resource.h>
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

// Caps this process's address space at what it uses now plus `extra` bytes, for as long as it
// lives; the sanitizer's shadow memory cannot live under such a cap, so there it does nothing.
// Under the cap a request the wrapper cannot see (inside a shared library) fails as well.
class ryx_address_cap_t
{
  public:
    explicit ryx_address_cap_t(size_t extra)
    {
#if !defined(__SANITIZE_ADDRESS__)
        const long used = ryx_test_address_space();
        if (used > 0 && getrlimit(RLIMIT_AS, &saved) == 0) {
            rlimit cap = saved;
            cap.rlim_cur = static_cast<rlim_t>(used) + extra;
            active = setrlimit(RLIMIT_AS, &cap) == 0;
        }
#else
        (void)extra;
#endif
    }
    ~ryx_address_cap_t()
    {
        if (active)
            setrlimit(RLIMIT_AS, &saved);
    }

  private:
    rlimit saved{};
    bool active = false;
};

#endif // RYX_TEST_MEMORY_H
