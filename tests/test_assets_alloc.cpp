// Every allocation of a load or copy is made to fail in turn: each failure must give the
// documented error number and leave no block, no image and no open file behind (the sanitizer
// build checks the blocks). The allocator is wrapped at link time (support/ryx_test_alloc.h),
// which reaches every call made from the library's objects.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "support/ryx_test_alloc.h"
#include "support/ryx_test_fds.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <unistd.h>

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

TEST(AllocationFailure, PngRecordFailsWithoutPrinting)
{
    char path[] = "/tmp/ryx_alloc_XXXXXX.png";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    const unsigned char rgba[4] = {1, 2, 3, 4};
    ASSERT_EQ(lodepng_encode32_file(path, rgba, 1, 1), 0u);
    fail_each_allocation(
        [&] {
            testing::internal::CaptureStderr();
            ryx_texture_t* texture = ryx_load_png(path);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            return texture;
        },
        [&](long n, bool failed, ryx_texture_t* texture) {
            SCOPED_TRACE(n);
            if (!failed) {
                ASSERT_NE(texture, nullptr) << ryx_strerror(ryx_errno);
                ryx_delete_texture(texture);
                return;
            }
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        });
    unlink(path);
}

TEST(AllocationFailure, TextureCopiesLeaveNoImageBehind)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(64, 64, "alloc", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    uint8_t pixels[2 * 2 * 4] = {};
    ryx_texture_t texture = {2, 2, 4, pixels};
    uint32_t xy[2] = {1, 1};
    uint32_t wh[2] = {1, 1};
    const auto images = [&] { return ryx_lstsize(ryx_ctx(ryx)->image_list); };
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
