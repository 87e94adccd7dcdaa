// ryx_test_alloc.h - a failing allocator for the out-of-memory tests.
//
// An executable that uses it is linked with ryx_test_alloc.cpp and with the linker's --wrap for
// malloc, calloc, realloc and free (the "alloc" column of the table in tests/CMakeLists.txt).
// That reroutes every call made from the executable's own objects, the library's included, while
// the GL driver and GLFW keep the real allocator.
//
// One convention for every test: while a ryx_test_fail_nth is alive the allocator is armed, the
// allocations are counted from 1, and the n-th returns null (n = 0: none fails). Every block
// handed out while armed is remembered until it is freed, armed or not, so a block that nobody
// frees shows up in ryx_test_alloc_live().
//
//     {
//         ryx_test_fail_nth fail(3);
//         image = ryx_new_image(ryx, 4, 4);
//     }
//     EXPECT_TRUE(ryx_test_alloc_failed());
#ifndef RYX_TEST_ALLOC_H
#define RYX_TEST_ALLOC_H

#include <cstddef>
#include <vector>

// Arms the allocator for its lifetime: the n-th allocation fails (0: none does). Arming resets
// the count and the failed flag, but not the blocks still remembered from earlier.
class ryx_test_fail_nth
{
  public:
    explicit ryx_test_fail_nth(long n);
    ~ryx_test_fail_nth();
    ryx_test_fail_nth(const ryx_test_fail_nth&) = delete;
    ryx_test_fail_nth& operator=(const ryx_test_fail_nth&) = delete;
};

// Allocations counted since the last arming (the failed one included).
long ryx_test_alloc_count();
// Whether the allocation chosen by the last arming was reached and failed.
bool ryx_test_alloc_failed();
// The blocks made while armed that have not been freed since.
std::vector<void*> ryx_test_alloc_live();
size_t ryx_test_alloc_live_count();
// The largest single request seen, armed or not, since the last reset (a calloc whose product
// overflows counts as SIZE_MAX): a test can tell that a call never asked for a huge block.
size_t ryx_test_alloc_largest();
void ryx_test_alloc_reset_largest();
// Stops remembering the blocks made so far, freeing them first when release is true (blocks a
// program keeps for its life by design, which a test that runs it again and again must drop).
void ryx_test_alloc_forget(bool release);

#endif // RYX_TEST_ALLOC_H
