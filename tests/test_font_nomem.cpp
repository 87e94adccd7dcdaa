// ryx_put_string when an allocation fails: whichever one it is, the call reports RYX_ENOMEM and
// leaves no image, queue entry or texture behind. Linked with --wrap for malloc, calloc and
// realloc (test_font_nomem.cmake).
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <glad/glad.h>

#include <gtest/gtest.h>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
}

namespace
{

// Allocations still to succeed before the one that fails; negative: none fails.
int allocs_before_failure = -1;

bool fail_this_allocation()
{
    if (allocs_before_failure < 0)
        return false;
    return allocs_before_failure-- == 0;
}

// A texture the library makes and deletes again on the failure path is fine; one that
// outlives a failed call is a leak nothing can release before ryx_terminate.
int textures_made = 0;
int textures_deleted = 0;
PFNGLGENTEXTURESPROC real_gen_textures = nullptr;
PFNGLDELETETEXTURESPROC real_delete_textures = nullptr;

void APIENTRY count_gen_textures(GLsizei n, GLuint* textures)
{
    textures_made += n;
    real_gen_textures(n, textures);
}

void APIENTRY count_delete_textures(GLsizei n, const GLuint* textures)
{
    textures_deleted += n;
    real_delete_textures(n, textures);
}

struct texture_count_guard_t {
    texture_count_guard_t()
    {
        real_gen_textures = glad_glGenTextures;
        real_delete_textures = glad_glDeleteTextures;
        glad_glGenTextures = count_gen_textures;
        glad_glDeleteTextures = count_delete_textures;
    }
    ~texture_count_guard_t()
    {
        glad_glGenTextures = real_gen_textures;
        glad_glDeleteTextures = real_delete_textures;
    }
};

} // namespace

extern "C" {
void* __wrap_malloc(size_t size)
{
    return fail_this_allocation() ? nullptr : __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size)
{
    return fail_this_allocation() ? nullptr : __real_calloc(count, size);
}
void* __wrap_realloc(void* block, size_t size)
{
    return fail_this_allocation() ? nullptr : __real_realloc(block, size);
}
}

TEST(FontNoMemory, PutStringLeavesNothingBehindWhicheverAllocationFails)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(320, 240, "font", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    ryx_context_t* ctx = ryx_ctx(ryx);
    ASSERT_NE(ryx_new_image(ryx, 4, 4), nullptr); // so that removal works on a non-empty list

    texture_count_guard_t guard;
    int placement_failures = 0;
    ryx_image_t* image = nullptr;
    for (int n = 0; n < 100 && !image; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
        const int32_t images = ryx_lstsize(ctx->image_list);
        const int32_t queued = ryx_lstsize(ctx->draw_queue);
        textures_made = textures_deleted = 0;
        ryx_errno = RYX_OK;

        allocs_before_failure = n;
        image = ryx_put_string(ryx, "Hi!", 5, 6);
        const bool failed_one = allocs_before_failure < 0;
        allocs_before_failure = -1;

        if (image) {
            EXPECT_FALSE(failed_one) << "an allocation failed and the call still succeeded";
            EXPECT_EQ(ryx_lstsize(ctx->image_list), images + 1);
            EXPECT_EQ(ryx_lstsize(ctx->draw_queue), queued + 1);
            break;
        }
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
        EXPECT_EQ(ryx_lstsize(ctx->image_list), images) << "an image remains";
        EXPECT_EQ(ryx_lstsize(ctx->draw_queue), queued) << "a queue entry remains";
        EXPECT_EQ(textures_deleted, textures_made) << "a texture remains";
        // The image and its texture existed: this allocation belonged to placing it.
        placement_failures += textures_made > 0;
    }
    EXPECT_NE(image, nullptr) << "never succeeded";
    EXPECT_GT(placement_failures, 0) << "no failure reached the placement";
    ryx_terminate(ryx);
}
