// The failing allocator of ryx_test_alloc.h, installed in front of the real one by the linker's
// --wrap. Plain arrays, not containers: the bookkeeping itself must never allocate.
#include "ryx_test_alloc.h"

#include <cstdint>
#include <cstdlib>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void* __wrap_realloc(void* block, size_t size);
void __wrap_free(void* block);
}

namespace
{

bool armed = false;
bool failed = false;
long fail_at = 0;
long count = 0;
// Far more than any test makes live at once; beyond it blocks go unremembered, never unserved.
void* live[4096];
size_t live_count = 0;
size_t largest = 0;

bool should_fail(size_t size)
{
    if (size > largest)
        largest = size;
    if (!armed || ++count != fail_at)
        return false;
    failed = true;
    return true;
}

void remember(void* block)
{
    if (block && live_count < sizeof(live) / sizeof(live[0]))
        live[live_count++] = block;
}

bool forget(void* block)
{
    for (size_t i = 0; i < live_count; i++) {
        if (live[i] == block) {
            live[i] = live[--live_count];
            return true;
        }
    }
    return false;
}

} // namespace

ryx_test_fail_nth::ryx_test_fail_nth(long n)
{
    fail_at = n;
    count = 0;
    failed = false;
    armed = true;
}

ryx_test_fail_nth::~ryx_test_fail_nth()
{
    armed = false;
}

long ryx_test_alloc_count()
{
    return count;
}

bool ryx_test_alloc_failed()
{
    return failed;
}

std::vector<void*> ryx_test_alloc_live()
{
    return std::vector<void*>(live, live + live_count);
}

size_t ryx_test_alloc_live_count()
{
    return live_count;
}

size_t ryx_test_alloc_largest()
{
    return largest;
}

void ryx_test_alloc_reset_largest()
{
    largest = 0;
}

void ryx_test_alloc_forget(bool release)
{
    if (release)
        for (size_t i = 0; i < live_count; i++)
            __real_free(live[i]);
    live_count = 0;
}

void* __wrap_malloc(size_t size)
{
    if (should_fail(size))
        return nullptr;
    void* block = __real_malloc(size);
    if (armed)
        remember(block);
    return block;
}

void* __wrap_calloc(size_t count_, size_t size)
{
    const size_t total = size != 0 && count_ > SIZE_MAX / size ? SIZE_MAX : count_ * size;
    if (should_fail(total))
        return nullptr;
    void* block = __real_calloc(count_, size);
    if (armed)
        remember(block);
    return block;
}

// A remembered block stays remembered when it moves, armed or not.
void* __wrap_realloc(void* block, size_t size)
{
    if (should_fail(size))
        return nullptr;
    void* moved = __real_realloc(block, size);
    if (moved && (forget(block) || armed))
        remember(moved);
    return moved;
}

void __wrap_free(void* block)
{
    if (block)
        forget(block);
    __real_free(block);
}
