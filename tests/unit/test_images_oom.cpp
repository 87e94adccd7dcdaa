// Out of memory in ryx_new_image, ryx_image_to_window and ryx_loop_hook: each allocation is made
// to fail in turn, and the error number, the state left behind and the blocks still held are
// checked against what each failure may keep. The allocator is wrapped at link time
// (support/ryx_test_alloc.h).
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_alloc.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{

int lstsize(ryx_list_t* lst)
{
    return ryx_lstsize(lst);
}

class OutOfMemory : public RyxWindow
{
  protected:
    // Counts an image's own blocks: pages are the context's, made by the first small image and
    // kept past it, and a page that cannot be had leaves the image its own texture.
    OutOfMemory() : RyxWindow(64, 48, "oom") { own_textures = true; }
    void SetUp() override
    {
        RyxWindow::SetUp();
        if (HasFatalFailure())
            return;
        ryx_test_alloc_forget(false);
        ryx_sort_queue = false;
    }
    void TearDown() override
    {
        RyxWindow::TearDown();
        // Everything allocated during the failing calls went back, by the call or by teardown.
        EXPECT_EQ(ryx_test_alloc_live_count(), 0u);
    }
    ryx_context_t* ctx() const { return ryx_ctx(ryx); }
};

TEST_F(OutOfMemory, NewImageFreesWhatItMadeAndMakesNoTexture)
{
    int made = 0;
    {
        ryx_test_fail_nth none(0);
        ryx_image_t* img = ryx_new_image(ryx, 4, 4);
        made = ryx_test_alloc_count();
        ASSERT_NE(img, nullptr);
        ryx_delete_image(ryx, img);
    }
    EXPECT_EQ(made, 4) << "record, image context, pixels, list node";

    static int textures = 0;
    ryx_test_swap<PFNGLGENTEXTURESPROC> gen(glad_glGenTextures,
                                            [](GLsizei, GLuint*) { textures++; });
    for (int n = 1; n <= made; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
        ryx_errno = RYX_OK;
        textures = 0;
        ryx_image_t* img;
        {
            ryx_test_fail_nth fail(n);
            img = ryx_new_image(ryx, 4, 4);
        }
        EXPECT_EQ(img, nullptr);
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        EXPECT_EQ(ctx()->scene.image_list, nullptr);
        EXPECT_EQ(textures, 0);
        EXPECT_EQ(ryx_test_alloc_live_count(), 0u);
    }
}

// The image list's nodes come from shared blocks: reused after deletions in any order, every
// live image listed once, newest first, with its links both ways, and nothing held once the last
// image is gone.
TEST_F(OutOfMemory, ImageListNodesAreReusedAndGoWithTheLastImage)
{
    std::vector<ryx_image_t*> live; // oldest first
    std::vector<ryx_image_t*> listed;
    live.reserve(350);
    listed.reserve(350);
    // From here on every block is remembered, so that one left behind shows. The vectors grow no
    // more: where the C++ runtime is linked statically (Windows), their blocks would count.
    ryx_test_fail_nth armed(0);
    for (int n = 0; n < 200; n++)
        live.push_back(ryx_new_image(ryx, 2, 2));
    for (size_t i = live.size(); i-- > 0;) {
        if (i % 2 == 0 || i % 7 == 3) {
            ryx_delete_image(ryx, live[i]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (int n = 0; n < 150; n++)
        live.push_back(ryx_new_image(ryx, 2, 2));
    ASSERT_EQ(std::count(live.begin(), live.end(), nullptr), 0);

    const ryx_list_t* prev = nullptr;
    for (const ryx_list_t* node = ctx()->scene.image_list; node; node = node->next) {
        EXPECT_EQ(node->prev, prev);
        prev = node;
        listed.push_back(static_cast<ryx_image_t*>(node->content));
    }
    EXPECT_EQ(listed, std::vector<ryx_image_t*>(live.rbegin(), live.rend()));

    for (ryx_image_t* img : live)
        ryx_delete_image(ryx, img);
    EXPECT_EQ(ctx()->scene.image_list, nullptr);
    EXPECT_EQ(ryx_test_alloc_live_count(), 0u);
}

// The second instance of an image needs the array enlarged (capacity 1 to 2), a draw item and a
// queue node: three allocations, and each failure leaves its own state.
TEST_F(OutOfMemory, ImageToWindowLeavesTheStateOfItsFailureTable)
{
    const struct {
        const char* step;
        int32_t count;
        size_t capacity;
        bool written, depth_advanced, marked;
    } rows[] = {
        {"enlarging the array", 1, 1, false, false, false},
        {"the draw item", 2, 2, false, false, false},
        {"the queue node", 2, 2, true, true, true},
    };
    std::vector<ryx_image_t*> images;
    for (int n = 1; n <= 3; n++) {
        const auto& row = rows[n - 1];
        SCOPED_TRACE(row.step);
        ryx_image_t* img = ryx_new_image(ryx, 2, 2);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(ryx_image_to_window(ryx, img, 1, 1), 0);
        ryx_instance_t* before = img->instances;
        const int32_t depth = ctx()->scene.depth_count;
        const int queued = lstsize(ctx()->scene.draw_queue);
        ryx_sort_queue = false;
        ryx_errno = RYX_OK;
        int32_t index;
        {
            ryx_test_fail_nth fail(n);
            index = ryx_image_to_window(ryx, img, 7, 8);
        }
        EXPECT_EQ(index, -1);
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        EXPECT_EQ(img->count, row.count);
        EXPECT_EQ(ryx_img_ctx(img)->capacity, row.capacity);
        if (n == 1) {
            EXPECT_EQ(img->instances, before);
        }
        EXPECT_EQ(img->instances[0].x, 1) << "the first instance survives any move";
        EXPECT_EQ(lstsize(ctx()->scene.draw_queue), queued);
        EXPECT_EQ(ctx()->scene.depth_count, depth + (row.depth_advanced ? 1 : 0));
        EXPECT_EQ(ryx_sort_queue, row.marked);
        if (row.count == 2) {
            const ryx_instance_t& entry = img->instances[1];
            const ryx_instance_t expected =
                row.written ? ryx_instance_t{7, 8, depth, true} : ryx_instance_t{0, 0, 0, false};
            EXPECT_TRUE(entry.x == expected.x && entry.y == expected.y && entry.z == expected.z &&
                        entry.enabled == expected.enabled);
        }
        // Only the images' own arrays may have been made and kept.
        images.push_back(img);
        for (void* block : ryx_test_alloc_live()) {
            bool owned = false;
            for (const ryx_image_t* image : images)
                owned = owned || block == image->instances;
            EXPECT_TRUE(owned) << "block " << block << " is held by nobody";
        }
        // The image goes on working: the next instance takes the next free index.
        EXPECT_EQ(ryx_image_to_window(ryx, img, 0, 0), row.count);
    }
}

TEST_F(OutOfMemory, LoopHookAddsNothingAndKeepsNothing)
{
    for (int n = 1; n <= 2; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
        ryx_errno = RYX_OK;
        bool added;
        {
            ryx_test_fail_nth fail(n);
            added = ryx_loop_hook(
                ryx, [](void*) {}, nullptr);
        }
        EXPECT_FALSE(added);
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        EXPECT_EQ(ctx()->loop.hooks, nullptr);
        EXPECT_EQ(ryx_test_alloc_live_count(), 0u);
    }
    ryx_test_fail_nth none(0);
    EXPECT_TRUE(ryx_loop_hook(
        ryx, [](void*) {}, nullptr));
    EXPECT_EQ(ryx_test_alloc_count(), 2) << "the hook record and its node";
}

// The first sprite call on an image makes its property table, and a call on an instance beyond
// the table grows it: the only allocations these calls make. A failure leaves the table as it
// was; calls on instances the table covers allocate nothing however often they come, as an
// animation that sets its rectangle every frame needs.
TEST_F(OutOfMemory, SpriteCallsAllocateOnlyToMakeOrGrowTheirTable)
{
    ryx_image_t* img = ryx_new_image(ryx, 8, 8);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), 0);
    ryx_image_context_t* image_ctx = ryx_img_ctx(img);
    const struct {
        const char* name;
        bool (*call)(ryx_image_t*, int32_t);
    } calls[] = {
        {"source",
         [](ryx_image_t* i, int32_t n) { return ryx_set_instance_source(i, n, 4, 0, 4, 4); }},
        {"scale", [](ryx_image_t* i, int32_t n) { return ryx_set_instance_scale(i, n, 2, 2); }},
        {"mirror",
         [](ryx_image_t* i, int32_t n) { return ryx_set_instance_mirror(i, n, true, false); }},
        {"rotation",
         [](ryx_image_t* i, int32_t n) { return ryx_set_instance_rotation(i, n, 90, 1, 1); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        ryx_errno = RYX_OK;
        bool done;
        {
            ryx_test_fail_nth fail(1);
            done = c.call(img, 0);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        EXPECT_EQ(image_ctx->sprites, nullptr);
        EXPECT_EQ(ryx_test_alloc_live_count(), 0u);
    }
    {
        ryx_test_fail_nth none(0);
        ASSERT_TRUE(ryx_set_instance_scale(img, 0, 2, 2));
        EXPECT_EQ(ryx_test_alloc_count(), 1) << "the table";
    }
    {
        ryx_test_fail_nth none(0);
        for (uint32_t frame = 0; frame < 100; frame++)
            for (const auto& c : calls)
                ASSERT_TRUE(c.call(img, 0));
        EXPECT_EQ(ryx_test_alloc_count(), 0);
    }

    // A second instance lies beyond the one-entry table.
    ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), 1);
    ryx_sprite_t* table = image_ctx->sprites;
    ryx_errno = RYX_OK;
    {
        ryx_test_fail_nth fail(1);
        EXPECT_FALSE(ryx_set_instance_mirror(img, 1, true, false));
    }
    EXPECT_EQ(ryx_errno, RYX_ENOMEM);
    EXPECT_EQ(image_ctx->sprites, table);
    EXPECT_EQ(image_ctx->sprite_count, 1u);
    {
        ryx_test_fail_nth none(0);
        EXPECT_TRUE(ryx_set_instance_mirror(img, 1, true, false));
        EXPECT_EQ(ryx_test_alloc_count(), 1) << "the grown table";
    }
    ASSERT_EQ(image_ctx->sprite_count, 2u);
    EXPECT_EQ(image_ctx->sprites[0].scale_x, 2.0f) << "the first instance's entry moved along";
    EXPECT_EQ(image_ctx->sprites[1].flags, RYX_SPRITE_MIRROR_X);
}

// A page image keeps a copy of what it sent, to send only what changes. Without memory for that
// copy the image is sent whole from the pixels, every frame until the copy can be had, and is
// drawn as the pixels are: no error, nothing kept.
class OutOfMemoryOnPages : public OutOfMemory
{
  protected:
    OutOfMemoryOnPages() { own_textures = false; }
};

TEST_F(OutOfMemoryOnPages, NoMemoryForTheCopyOfWhatWasSentSendsThePixelsWhole)
{
    ryx_test_frame frame(ryx);
    frame.run(); // registers its hook, which allocates, before anything is armed
    ryx_image_t* img = ryx_new_image(ryx, 4, 4);
    ASSERT_NE(img, nullptr);
    ASSERT_NE(ryx_img_ctx(img)->page, 0u);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), 0);
    for (uint32_t colour : {0xFF0000FFu, 0x00FF00FFu}) {
        ryx_test_fill(img, colour);
        ryx_errno = RYX_OK;
        {
            ryx_test_fail_nth fail(1);
            frame.run();
            EXPECT_TRUE(ryx_test_alloc_failed());
#ifdef _WIN32
            // A frame under Wine also allocates through the statically linked runtime's own
            // calls (its window messages), which the wrapper cannot tell from the library's: the
            // count and the leak check of this frame hold on Linux only.
            ryx_test_alloc_forget(false);
#else
            EXPECT_EQ(ryx_test_alloc_count(), 1) << "the copy, and nothing else";
#endif
        }
        EXPECT_EQ(ryx_img_ctx(img)->sent, nullptr);
        EXPECT_EQ(ryx_errno, RYX_OK);
        EXPECT_EQ(frame.rgb(1, 1), colour >> 8);
    }
    frame.run();
    EXPECT_NE(ryx_img_ctx(img)->sent, nullptr);
    ryx_test_fill(img, 0x0000FFFFu);
    frame.run();
    EXPECT_EQ(frame.rgb(1, 1), 0x0000FFu);
}

} // namespace
