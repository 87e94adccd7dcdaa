// ryx_put_string when an allocation fails: whichever one it is, the call reports RYX_ENOMEM and
// leaves no image, queue entry or texture behind. The allocator is wrapped at link time
// (support/ryx_test_alloc.h).
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_alloc.h"
#include "ryx_test_gl.h"
#include "ryx_test_window.h"

#include <glad/glad.h>

#include <gtest/gtest.h>

namespace
{

// A texture the library makes and deletes again on the failure path is fine; one that
// outlives a failed call is a leak nothing can release before ryx_terminate.
int textures_made = 0;
int textures_deleted = 0;

void APIENTRY count_gen_textures(GLsizei n, GLuint* textures);
void APIENTRY count_delete_textures(GLsizei n, const GLuint* textures);

// The library's own texture calls, counted and passed on.
struct texture_counter {
    ryx_test_swap<PFNGLGENTEXTURESPROC> gen{glad_glGenTextures, count_gen_textures};
    ryx_test_swap<PFNGLDELETETEXTURESPROC> del{glad_glDeleteTextures, count_delete_textures};
};
texture_counter* counter = nullptr;

void APIENTRY count_gen_textures(GLsizei n, GLuint* textures)
{
    textures_made += n;
    counter->gen.original()(n, textures);
}

void APIENTRY count_delete_textures(GLsizei n, const GLuint* textures)
{
    textures_deleted += n;
    counter->del.original()(n, textures);
}

} // namespace

TEST(FontNoMemory, PutStringLeavesNothingBehindWhicheverAllocationFails)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(320, 240, "font", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    ryx_context_t* ctx = ryx_ctx(ryx);
    // Counts an image's own blocks: pages are the context's, made by the first small image and
    // kept past it, and a page that cannot be had leaves the image its own texture.
    ryx_test_own_textures(ryx);
    ASSERT_NE(ryx_new_image(ryx, 4, 4), nullptr); // so that removal works on a non-empty list

    texture_counter counting;
    counter = &counting;
    int placement_failures = 0;
    ryx_image_t* image = nullptr;
    for (int n = 1; n <= 100 && !image; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
        const int32_t images = ryx_lstsize(ctx->scene.image_list);
        const int32_t queued = ryx_lstsize(ctx->scene.draw_queue);
        textures_made = textures_deleted = 0;
        ryx_errno = RYX_OK;

        {
            ryx_test_fail_nth fail(n);
            image = ryx_put_string(ryx, "Hi!", 5, 6);
        }
        const bool failed_one = ryx_test_alloc_failed();

        if (image) {
            EXPECT_FALSE(failed_one) << "an allocation failed and the call still succeeded";
            EXPECT_EQ(ryx_lstsize(ctx->scene.image_list), images + 1);
            EXPECT_EQ(ryx_lstsize(ctx->scene.draw_queue), queued + 1);
            break;
        }
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        EXPECT_EQ(ryx_lstsize(ctx->scene.image_list), images) << "an image remains";
        EXPECT_EQ(ryx_lstsize(ctx->scene.draw_queue), queued) << "a queue entry remains";
        EXPECT_EQ(textures_deleted, textures_made) << "a texture remains";
        // The image and its texture existed: this allocation belonged to placing it.
        placement_failures += textures_made > 0;
    }
    EXPECT_NE(image, nullptr) << "never succeeded";
    EXPECT_GT(placement_failures, 0) << "no failure reached the placement";
    counter = nullptr;
    ryx_terminate(ryx);
}
