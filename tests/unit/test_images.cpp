// Images and instances: sizes, pixel writes, resizing, deletion, indices, depths and the growth
// of the instance array.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Gives each test a 64x48 window and a view into the library's internal lists. Tests act through
// the public calls, then compare what ctx() and queue() show of the scene with what the call
// should have left there.
class Images : public RyxWindow
{
  protected:
    // These tests are about each image's own texture: every image here gets one.
    Images() : RyxWindow(64, 48, "images") { own_textures = true; }
    void SetUp() override
    {
        RyxWindow::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the code would carry on without a usable window.
        if (HasFatalFailure())
            return;
        // The flag is a global outside any window, so a value left by earlier work could pass for
        // the effect of the call under test.
        ryx_sort_queue = false;
    }
    ryx_context_t* ctx() const { return ryx_ctx(ryx); }

    // (image, index) of every queue entry, front to back.
    std::vector<std::pair<ryx_image_t*, int32_t>> queue() const
    {
        std::vector<std::pair<ryx_image_t*, int32_t>> out;
        // New entries are put at the head, so until a sort the result reads newest first. Each
        // entry names its instance by index, which stays valid when the image's instance array
        // moves.
        for (ryx_list_t* node = ctx()->scene.draw_queue; node; node = node->next) {
            const auto* item = static_cast<ryx_draw_item_t*>(node->content);
            out.emplace_back(item->image, item->instance);
        }
        return out;
    }
};

// --- Images ---

TEST_F(Images, NewImageRejectsSidesOutsideOneTo32767)
{
    // Each side is tried at both limits and one step past them while the other side stays valid,
    // so a refusal can only come from the side meant. UINT32_MAX would turn into -1 if the check
    // were done on signed values.
    const struct {
        uint32_t w, h;
        ryx_errno_t err;
    } cases[] = {
        {1, 1, RYX_OK},   {32767, 1, RYX_OK},   {1, 32767, RYX_OK},   {0, 8, RYX_EDIM},
        {8, 0, RYX_EDIM}, {32768, 1, RYX_EDIM}, {1, 32768, RYX_EDIM}, {UINT32_MAX, 1, RYX_EDIM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ryx_errno = RYX_OK;
        ryx_image_t* img = ryx_new_image(ryx, c.w, c.h);
        EXPECT_EQ(img != nullptr, c.err == RYX_OK);
        EXPECT_EQ(ryx_errno, c.err);
        if (img)
            ryx_delete_image(ryx, img);
    }
    // The accepted images were deleted in the loop, so anything still listed here would come from
    // a refused call or an incomplete delete.
    EXPECT_EQ(ctx()->scene.image_list, nullptr);
}

TEST_F(Images, NewImageIsBlankEnabledWithoutInstancesAndFirstInTheList)
{
    ryx_image_t* first = ryx_new_image(ryx, 3, 2);
    ryx_image_t* img = ryx_new_image(ryx, 5, 4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 5u);
    EXPECT_EQ(img->height, 4u);
    // 5 x 4 pixels of 4 bytes each: 80 bytes.
    const std::vector<uint8_t> zero(5 * 4 * 4, 0);
    EXPECT_EQ(std::memcmp(img->pixels, zero.data(), zero.size()), 0);
    EXPECT_TRUE(img->enabled);
    EXPECT_EQ(img->count, 0);
    EXPECT_EQ(img->instances, nullptr);
    EXPECT_EQ(ryx_img_ctx(img)->capacity, 0u);
    // Holds because the fixture asks for own textures; images sharing one page would not have to
    // differ here.
    EXPECT_NE(ryx_img_ctx(img)->texture, ryx_img_ctx(first)->texture);
    ASSERT_NE(ctx()->scene.image_list, nullptr);
    EXPECT_EQ(ctx()->scene.image_list->content, img);
    EXPECT_EQ(ctx()->scene.image_list->next->content, first);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(Images, PutPixelStoresRedFirstAndIgnoresPointsOutside)
{
    ryx_image_t* img = ryx_new_image(ryx, 3, 2);
    ASSERT_NE(img, nullptr);
    ryx_put_pixel(img, 0, 0, 0x11223344);
    ryx_put_pixel(img, 2, 1, 0xAABBCCDD);
    // The pixel at (2, 1) starts at byte (1 * 3 + 2) * 4 = 20, the last four of the 24. The
    // colour's top byte comes first in memory, whatever the byte order of the machine.
    const uint8_t expected[24] = {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0,    0,    0,    0,
                                  0,    0,    0,    0,    0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(std::memcmp(img->pixels, expected, sizeof(expected)), 0);

    // x = width would land on the next row and y = height past the buffer: both are dropped.
    const uint32_t outside[][2] = {{3, 0}, {0, 2}, {3, 2}, {UINT32_MAX, 0}, {0, UINT32_MAX}};
    for (const auto& p : outside)
        ryx_put_pixel(img, p[0], p[1], 0xFFFFFFFF);
    EXPECT_EQ(std::memcmp(img->pixels, expected, sizeof(expected)), 0);

    uint8_t pixel[4] = {};
    ryx_draw_pixel(pixel, 0x01020304);
    EXPECT_EQ(pixel[0], 1);
    EXPECT_EQ(pixel[3], 4);
}

TEST_F(Images, ResizeKeepsTheBytesInPlaceAndZeroesWhatGrowthAdds)
{
    ryx_image_t* img = ryx_new_image(ryx, 2, 2);
    ASSERT_NE(img, nullptr);
    // The values 1 to 16 are all different and none is 0, so a moved byte and a cleared byte both
    // show.
    for (int i = 0; i < 16; i++)
        img->pixels[i] = static_cast<uint8_t>(i + 1);
    // Resizing to the current size must succeed and keep the same buffer.
    uint8_t* before = img->pixels;
    EXPECT_TRUE(ryx_resize_image(img, 2, 2));
    EXPECT_EQ(img->pixels, before);

    // Same byte count, another shape: the former second row becomes rows 2 and 3.
    ASSERT_TRUE(ryx_resize_image(img, 1, 4));
    EXPECT_EQ(img->width, 1u);
    EXPECT_EQ(img->height, 4u);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(img->pixels[i], i + 1);

    // Shrink over written bytes, then grow back: the heap may hand the old bytes back in place.
    ASSERT_TRUE(ryx_resize_image(img, 64, 64));
    std::memset(img->pixels, 0xAB, 64 * 64 * 4);
    ASSERT_TRUE(ryx_resize_image(img, 1, 1));
    ASSERT_TRUE(ryx_resize_image(img, 64, 64));
    // Only the first pixel was still part of the image at 1x1, so only its 4 bytes may survive the
    // second growth.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(img->pixels[i], 0xAB);
    // Counted instead of checked one by one, so that a failure gives one message and not up to
    // 16380.
    size_t dirty = 0;
    for (size_t i = 4; i < 64 * 64 * 4; i++)
        dirty += img->pixels[i] != 0;
    EXPECT_EQ(dirty, 0u);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(Images, ResizeOutOfRangeFailsAndChangesNothing)
{
    ryx_image_t* img = ryx_new_image(ryx, 4, 4);
    ASSERT_NE(img, nullptr);
    // Kept to show that a refused resize leaves even the buffer's address alone.
    uint8_t* pixels = img->pixels;
    const uint32_t sizes[][2] = {{0, 4}, {4, 0}, {32768, 4}, {4, 32768}};
    for (const auto& s : sizes) {
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_resize_image(img, s[0], s[1]));
        EXPECT_EQ(ryx_errno, RYX_EDIM);
        EXPECT_EQ(img->width, 4u);
        EXPECT_EQ(img->height, 4u);
        EXPECT_EQ(img->pixels, pixels);
    }
}

TEST_F(Images, DeleteRemovesExactlyTheImagesQueueEntries)
{
    ryx_image_t* a = ryx_new_image(ryx, 2, 2);
    ryx_image_t* b = ryx_new_image(ryx, 2, 2);
    ASSERT_TRUE(a && b);
    // Adds three instances of each image in turn, so the queue reads b2, a2, b1, a1, b0, a0 from
    // the front. Deleting a must then unlink entries between others as well as the very last one.
    for (ryx_image_t* img : {a, b, a, b, a, b})
        ASSERT_GE(ryx_image_to_window(ryx, img, 0, 0), 0);
    ryx_delete_image(ryx, a);
    using entry = std::pair<ryx_image_t*, int32_t>;
    EXPECT_EQ(queue(), (std::vector<entry>{{b, 2}, {b, 1}, {b, 0}}));
    ASSERT_NE(ctx()->scene.image_list, nullptr);
    EXPECT_EQ(ctx()->scene.image_list->content, b);
    EXPECT_EQ(ctx()->scene.image_list->next, nullptr);
}

TEST_F(Images, DeletingAForeignImageDropsOnlyItsQueueEntries)
{
    // An image the window never made (as from another handle): queue entries refer to it, the
    // image list does not hold it.
    ryx_image_t* own = ryx_new_image(ryx, 2, 2);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(ryx_image_to_window(ryx, own, 0, 0), 0);
    // Lives on the stack and has no pixels, instances or context, so the delete must neither free
    // it nor rely on those pointers.
    ryx_image_t foreign = {1, 1, nullptr, nullptr, 0, true, nullptr};
    // Allocated on the heap because the queue takes the item over: the test never frees it. The
    // zeroed memory also makes its instance index 0.
    auto* item = static_cast<ryx_draw_item_t*>(std::calloc(1, sizeof(ryx_draw_item_t)));
    item->image = &foreign;
    ryx_lstadd_front(&ctx()->scene.draw_queue, ryx_lstnew(item));

    int deleted_textures = 0;
    // A lambda can become a plain GL function pointer only if it captures nothing, so it reaches
    // the local counter through this static. The assignment is separate because a static's
    // initialiser would run once only, leaving a stale address if the test is repeated.
    static int* deleted = nullptr;
    deleted = &deleted_textures;
    ryx_test_swap<PFNGLDELETETEXTURESPROC> swap(glad_glDeleteTextures,
                                                [](GLsizei, const GLuint*) { ++*deleted; });
    ryx_delete_image(ryx, &foreign);
    EXPECT_EQ(queue(), (std::vector<std::pair<ryx_image_t*, int32_t>>{{own, 0}}));
    EXPECT_EQ(deleted_textures, 0);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

// --- Instances ---

TEST_F(Images, IndicesCountPerImageWhileDepthsCountAcrossImages)
{
    ryx_image_t* a = ryx_new_image(ryx, 2, 2);
    ryx_image_t* b = ryx_new_image(ryx, 2, 2);
    ASSERT_TRUE(a && b);
    // The third step shows the difference: it is a's second instance, so its index is 1, but b has
    // already taken depth 1, so its depth is 2.
    const struct {
        ryx_image_t* img;
        int32_t index, depth;
    } steps[] = {{a, 0, 0}, {b, 0, 1}, {a, 1, 2}, {a, 2, 3}, {b, 1, 4}};
    for (const auto& s : steps) {
        // Cleared before every step, so the check below proves that this very call set it.
        ryx_sort_queue = false;
        ASSERT_EQ(ryx_image_to_window(ryx, s.img, s.depth * 10, -s.depth), s.index);
        // Taken afresh after each call, since adding an instance may move the array and leave
        // older references dangling.
        const ryx_instance_t& inst = s.img->instances[s.index];
        EXPECT_EQ(inst.x, s.depth * 10);
        EXPECT_EQ(inst.y, -s.depth);
        EXPECT_EQ(inst.z, s.depth);
        EXPECT_TRUE(inst.enabled);
        EXPECT_TRUE(ryx_sort_queue);
        // The new entry waits at the front of the queue until the next sort.
        EXPECT_EQ(queue().front(), std::make_pair(s.img, s.index));
    }
    EXPECT_EQ(a->count, 3);
    EXPECT_EQ(b->count, 2);
    // Depths 0 to 4 are handed out, so the counter stands at the next one.
    EXPECT_EQ(ctx()->scene.depth_count, 5);
    EXPECT_EQ(queue().size(), 5u);
}

TEST_F(Images, InstanceArrayGrowsByDoublingWhenTheCountReachesIt)
{
    ryx_image_t* img = ryx_new_image(ryx, 2, 2);
    ASSERT_NE(img, nullptr);
    // Capacity after each added instance. The third finds 2 of 2 slots used and makes it 4, the
    // fifth makes it 8 and the ninth 16; the first starts from an empty array and gets 1.
    const size_t capacities[] = {1, 2, 4, 8, 8, 8, 8, 16, 16};
    for (size_t i = 0; i < 9; i++) {
        ASSERT_EQ(ryx_image_to_window(ryx, img, static_cast<int32_t>(i), 0), static_cast<int>(i));
        EXPECT_EQ(ryx_img_ctx(img)->capacity, capacities[i]) << "after instance " << i + 1;
    }
    // Every instance survived the moves of the array.
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(img->instances[i].x, i);
}

TEST_F(Images, SettingTheSameDepthDoesNotMarkTheQueue)
{
    ryx_image_t* img = ryx_new_image(ryx, 2, 2);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), 0);
    // Placing the instance set the flag, so it has to be cleared before the depth calls are
    // judged. The window's first instance already has depth 0, which makes the next call a change
    // to the same value.
    ryx_sort_queue = false;
    ryx_set_instance_depth(&img->instances[0], 0);
    EXPECT_FALSE(ryx_sort_queue);
    ryx_set_instance_depth(&img->instances[0], -7);
    EXPECT_TRUE(ryx_sort_queue);
    EXPECT_EQ(img->instances[0].z, -7);
}

} // namespace
