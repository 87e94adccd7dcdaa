// ryx_test_posix.h - the POSIX temporary-file and environment calls the tests use, for Windows,
// whose C library has none of them. Elsewhere it only includes <unistd.h>.
#ifndef RYX_TEST_POSIX_H
#define RYX_TEST_POSIX_H

#ifndef _WIN32
#include <unistd.h>
#else
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

// Fills the six X before the last suffix_length characters with random letters and digits;
// false if the template does not have them.
inline bool ryx_test_fill_template(char* pattern, int suffix_length)
{
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const size_t length = std::strlen(pattern);
    if (suffix_length < 0 || length < static_cast<size_t>(suffix_length) + 6)
        return false;
    char* x = pattern + length - suffix_length - 6;
    if (std::strncmp(x, "XXXXXX", 6) != 0)
        return false;
    for (int i = 0; i < 6; i++)
        x[i] = letters[random() % (sizeof(letters) - 1)];
    return true;
}

inline int mkstemps(char* pattern, int suffix_length)
{
    const std::string original = pattern;
    for (int attempt = 0; attempt < 100; attempt++) {
        std::strcpy(pattern, original.c_str());
        if (!ryx_test_fill_template(pattern, suffix_length)) {
            errno = EINVAL;
            return -1;
        }
        const int fd =
            _open(pattern, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

inline char* mkdtemp(char* pattern)
{
    const std::string original = pattern;
    for (int attempt = 0; attempt < 100; attempt++) {
        std::strcpy(pattern, original.c_str());
        if (!ryx_test_fill_template(pattern, 0)) {
            errno = EINVAL;
            return nullptr;
        }
        if (_mkdir(pattern) == 0)
            return pattern;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name) != nullptr)
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable on Windows.
inline int unsetenv(const char* name)
{
    return _putenv_s(name, "") == 0 ? 0 : -1;
}

inline ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    if (_lseek(fd, offset, SEEK_SET) != offset)
        return -1;
    return _write(fd, data, static_cast<unsigned>(size));
}
#endif

#endif // RYX_TEST_POSIX_H
