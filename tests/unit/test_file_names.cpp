// File names are UTF-8 on every system: a file whose name is not ASCII loads like any other.
// On Windows that takes the wide-character file calls; the narrow ones read the ANSI code page.
#include "RYXQ7/RYXQ7.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"
#include "ryx_test_posix.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{

class NonAsciiNames : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = std::string(RYXQ7_BINARY_DIR) + "/ryx_names_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ryx_errno = RYX_OK;
    }
    void TearDown() override
    {
        for (const std::string& name : written) {
            // The same wide-character route back: std::remove would miss the file on Windows.
            EXPECT_EQ(remove_utf8(name), 0) << name;
        }
        rmdir(dir.c_str());
    }
    // Written through the library's own opener, so the name reaches the disk as UTF-8 says.
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = dir + "/" + name;
        FILE* file = ryx_fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            std::fclose(file);
            written.push_back(path);
        }
        return path;
    }
    static int remove_utf8(const std::string& path)
    {
#ifdef _WIN32
        std::wstring wide(path.size() + 1, L'\0');
        const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(),
                                          static_cast<int>(wide.size()));
        wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
        return _wremove(wide.c_str());
#else
        return std::remove(path.c_str());
#endif
    }
    std::string dir;
    std::vector<std::string> written;
};

TEST_F(NonAsciiNames, Xpmq7Loads)
{
    std::ifstream in(RYXQ7_SOURCE_DIR "/tests/data/xpmq7/sample.xpmq7", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const std::string path = write("\xc3\xb1.xpmq7", bytes); // ñ.xpmq7
    ryx_xpm_t* xpm = ryx_load_xpmq7(path.c_str());
    ASSERT_NE(xpm, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(xpm->texture.width, 4u);
    EXPECT_EQ(xpm->texture.height, 2u);
    EXPECT_EQ(ryx_errno, RYX_OK);
    ryx_delete_xpmq7(xpm);
}

TEST_F(NonAsciiNames, PngLoads)
{
    const unsigned char rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char* png = nullptr;
    size_t size = 0;
    ASSERT_EQ(lodepng_encode32(&png, &size, rgba, 2, 1), 0u);
    const std::vector<unsigned char> bytes(png, png + size);
    std::free(png);
    const std::string path = write("t\xc3\xa9st-\xc3\xbc.png", bytes); // tést-ü.png
    ryx_texture_t* texture = ryx_load_png(path.c_str());
    ASSERT_NE(texture, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(texture->width, 2u);
    EXPECT_EQ(texture->height, 1u);
    EXPECT_EQ(std::vector<unsigned char>(texture->pixels, texture->pixels + 8),
              std::vector<unsigned char>(rgba, rgba + 8));
    ryx_delete_texture(texture);
}

} // namespace
