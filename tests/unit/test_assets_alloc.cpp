// Every allocation of a load or copy is made to fail in turn: each failure must give the
// documented error number and leave no block, no image and no open file behind (the sanitizer
// build checks the blocks). The allocator is wrapped at link time (support/ryx_test_alloc.h),
// which reaches every call made from the library's objects.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_alloc.h"
#include "ryx_test_fds.h"
#include "ryx_test_memory.h"
#include "ryx_test_posix.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Runs op with allocation n failing, for n = 1, 2, ... until op gets through with none failing.
// check(n, failed, result) judges each run; returns how many allocations op made.
template <typename Op, typename Check> long fail_each_allocation(Op op, Check check)
{
    for (long n = 1; n <= 1000; n++) {
        ryx_errno = RYX_OK;
        ryx_test_alloc_forget(false);
        decltype(op()) result;
        {
            ryx_test_fail_nth fail(n);
            result = op();
        }
        if (!result) {
            EXPECT_EQ(ryx_test_alloc_live_count(), 0u) << "allocation " << n << " failed";
        }
        check(n, ryx_test_alloc_failed(), result);
        if (!ryx_test_alloc_failed())
            return ryx_test_alloc_count();
    }
    ADD_FAILURE() << "never got through";
    return -1;
}

TEST(AllocationFailure, Xpmq7LoadFailsCleanlyAtEveryAllocation)
{
    const std::string path = RYXQ7_SOURCE_DIR "/tests/data/xpmq7/sample.xpmq7";
    // The sample's pixels: transparent, red, red, transparent / red, transparent, transparent, red.
    std::vector<uint8_t> sample;
    for (int red : {0, 1, 1, 0, 1, 0, 0, 1})
        sample.insert(sample.end(), {uint8_t(red * 255), 0, 0, uint8_t(red * 255)});
    const int fds = ryx_test_open_fds();
    const auto load = [&] { return ryx_load_xpmq7(path.c_str()); };
    const auto check = [&](long n, bool failed, ryx_xpm_t* xpm) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ryx_test_open_fds(), fds);
        if (!xpm) {
            EXPECT_TRUE(failed);
            // The record is the first block and the one whose loss is a memory error.
            EXPECT_EQ(ryx_errno, n == 1 ? RYX_ENOMEM : RYX_EBADXPM);
            return;
        }
        // Success, or a failure the loader may absorb (its larger stream buffer): either way
        // the same pixels and no error.
        EXPECT_TRUE(!failed || n != 1);
        EXPECT_EQ(ryx_errno, RYX_OK);
        EXPECT_EQ(std::memcmp(xpm->texture.pixels, sample.data(), sample.size()), 0);
        ryx_delete_xpmq7(xpm);
    };
    // Record, pixels, at least one line of each kind.
    EXPECT_GE(fail_each_allocation(load, check), 4);
}

// A PNG made here: lodepng's encoding of a small picture, then, when width and height are
// given, its header rewritten to claim them (with a CRC that matches again).
std::vector<uint8_t> png_pixels()
{
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = static_cast<uint8_t>(i * 7);
    return rgba;
}

std::vector<uint8_t> make_png(uint32_t claimed_width = 0, uint32_t claimed_height = 0)
{
    const std::vector<uint8_t> rgba = png_pixels();
    unsigned char* out = nullptr;
    size_t size = 0;
    EXPECT_EQ(lodepng_encode32(&out, &size, rgba.data(), 16, 16), 0u);
    std::vector<uint8_t> png(out, out + size);
    std::free(out);
    if (claimed_width != 0) {
        for (int i = 0; i < 4; i++) {
            png[16 + i] = static_cast<uint8_t>(claimed_width >> (24 - 8 * i));
            png[20 + i] = static_cast<uint8_t>(claimed_height >> (24 - 8 * i));
        }
        lodepng_chunk_generate_crc(&png[8]);
    }
    return png;
}

std::string write_temp(const std::string& suffix, const std::vector<uint8_t>& bytes)
{
    std::string path = "/tmp/ryx_alloc_XXXXXX" + suffix;
    const int fd = mkstemps(path.data(), static_cast<int>(suffix.size()));
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    return path;
}

// Failing the record is a memory error with nothing printed; failing any later block (the
// file's bytes, or the decoder's own where it is linked into the test) is a memory error too,
// with the decoder's one line. Either way no block and no descriptor is left behind.
TEST(AllocationFailure, PngLoadFailsCleanlyAtEveryAllocation)
{
    const std::string path = write_temp(".png", make_png());
    const int fds = ryx_test_open_fds();
    std::string err;
    const long allocations = fail_each_allocation(
        [&] {
            testing::internal::CaptureStderr();
            ryx_texture_t* texture = ryx_load_png(path.c_str());
            err = testing::internal::GetCapturedStderr();
            return texture;
        },
        [&](long n, bool failed, ryx_texture_t* texture) {
            SCOPED_TRACE(n);
            EXPECT_EQ(ryx_test_open_fds(), fds);
            if (texture) {
                // The decoder gets through some failures on its own (a reservation it can do
                // without): then the same pixels and no error.
                EXPECT_TRUE(!failed || n != 1);
                EXPECT_EQ(ryx_errno, RYX_OK);
                EXPECT_EQ(err, "");
                EXPECT_EQ(std::vector<uint8_t>(texture->pixels, texture->pixels + 16 * 16 * 4),
                          png_pixels());
                ryx_delete_texture(texture);
                return;
            }
            EXPECT_TRUE(failed);
            EXPECT_EQ(ryx_errno, RYX_ENOMEM);
            if (n == 1) {
                EXPECT_EQ(err, "");
            } else {
                EXPECT_EQ(err.rfind("RYXQ7: LodePNG: ", 0), 0u) << err;
            }
        });
    // The record and the file's bytes at least; the decoder's blocks where it is linked in.
    EXPECT_GE(allocations, 2);
    unlink(path.c_str());
}

// Headers that claim far more than the file holds are refused from the header or the file's
// size: no request anywhere near the claimed size is made, so the load is over before it
// could cost time or memory.
TEST(AllocationFailure, HostileHeadersFailWithoutALargeAllocation)
{
    const struct {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"png 100000 x 100000", write_temp(".png", make_png(100000, 100000)), RYX_EDIM},
        {"png 32768 x 1", write_temp(".png", make_png(32768, 1)), RYX_EDIM},
        {"png 1 x 32768", write_temp(".png", make_png(1, 32768)), RYX_EDIM},
        {"png 65535 x 65535", write_temp(".png", make_png(65535, 65535)), RYX_EDIM},
        // Within the limits (the pixel limit's 16384 x 16384 at most), but its data could not
        // fill a thousandth of it.
        {"png 16384 x 16384", write_temp(".png", make_png(16384, 16384)), RYX_EBADPNG},
        {"xpmq7 16384 x 16384, no rows",
         write_temp(".xpmq7", {'!', 'X', 'P', 'M', 'Q', '7', '\n', '1', '6', '3', '8', '4', ' ',
                               '1', '6', '3', '8', '4', ' ', '0',  ' ', '1', ' ', 'c', '\n'}),
         RYX_EBADXPM},
    };
    const int fds = ryx_test_open_fds();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ryx_errno = RYX_OK;
        ryx_test_alloc_reset_largest();
        testing::internal::CaptureStderr();
        void* loaded = nullptr;
        {
            const ryx_address_cap_t cap(size_t{256} << 20);
            loaded = c.path.find(".png") != std::string::npos
                         ? static_cast<void*>(ryx_load_png(c.path.c_str()))
                         : static_cast<void*>(ryx_load_xpmq7(c.path.c_str()));
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, nullptr);
        EXPECT_EQ(ryx_errno, c.error);
        EXPECT_LT(ryx_test_alloc_largest(), size_t{1} << 20);
        EXPECT_EQ(ryx_test_open_fds(), fds);
        if (c.error != RYX_EBADXPM) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
        unlink(c.path.c_str());
    }
}

// Where the decoder is a shared library the wrapper cannot fail its blocks; a cap on the address
// space can. The picture is valid and 16 MB decoded, the cap 8 MB above what the process uses.
TEST(AllocationFailure, DecoderOutOfMemoryIsAMemoryError)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build fails the decoder's blocks through the wrapper";
#else
    std::vector<uint8_t> grey(2048 * 2048, 0x80);
    unsigned char* out = nullptr;
    size_t size = 0;
    ASSERT_EQ(lodepng_encode_memory(&out, &size, grey.data(), 2048, 2048, LCT_GREY, 8), 0u);
    const std::string path = write_temp(".png", std::vector<uint8_t>(out, out + size));
    std::free(out);
    grey = {};
    const int fds = ryx_test_open_fds();
    testing::internal::CaptureStderr();
    ryx_texture_t* texture = nullptr;
    {
        const ryx_address_cap_t cap(size_t{8} << 20);
        texture = ryx_load_png(path.c_str());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(ryx_errno, RYX_ENOMEM);
    EXPECT_EQ(err.rfind("RYXQ7: LodePNG: ", 0), 0u) << err;
    EXPECT_EQ(ryx_test_open_fds(), fds);
    // Without the cap the same file loads.
    texture = ryx_load_png(path.c_str());
    ASSERT_NE(texture, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(texture->pixels[0], 0x80);
    ryx_delete_texture(texture);
    unlink(path.c_str());
#endif
}

TEST(AllocationFailure, TextureCopiesLeaveNoImageBehind)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(64, 64, "alloc", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    // Counts an image's own blocks: pages are the context's, made by the first small image and
    // kept past it, and a page that cannot be had leaves the image its own texture.
    ryx_test_own_textures(ryx);
    uint8_t pixels[2 * 2 * 4] = {};
    ryx_texture_t texture = {2, 2, 4, pixels};
    uint32_t xy[2] = {1, 1};
    uint32_t wh[2] = {1, 1};
    const auto images = [&] { return ryx_lstsize(ryx_ctx(ryx)->scene.image_list); };
    const auto check = [&](long n, bool failed, ryx_image_t* image) {
        SCOPED_TRACE(n);
        if (!failed) {
            ASSERT_NE(image, nullptr) << ryx_strerror(ryx_errno);
            ryx_delete_image(ryx, image);
            return;
        }
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        EXPECT_EQ(images(), 0);
    };
    EXPECT_GE(fail_each_allocation([&] { return ryx_texture_to_image(ryx, &texture); }, check), 3);
    EXPECT_GE(fail_each_allocation([&] { return ryx_texture_area_to_image(ryx, &texture, xy, wh); },
                                   check),
              3);
    ryx_terminate(ryx);
}

} // namespace
