// The game's code, linked in with its main renamed: what each key does, and what happens when an
// allocation fails, the game's own or the library's during set-up. The allocator is wrapped
// (-Wl,--wrap) so that the n-th call made by the game or the library fails.
#include "../../game/game.h"
#include "RYXQ7/RYXQ7.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

int dunvik_main(int argc, char** argv);

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}

namespace
{

// Armed only around one run of the game; 64 live blocks are far more than set-up makes.
struct ryx_alloc_state {
    bool armed = false;
    long calls = 0;
    long fail_at = 0;
    void* live[64] = {};
    bool reached_loop = false;
} state;

bool ryx_alloc_fails()
{
    return state.armed && ++state.calls == state.fail_at;
}
void ryx_alloc_track(void* block)
{
    if (!state.armed || !block)
        return;
    for (void*& slot : state.live)
        if (!slot) {
            slot = block;
            return;
        }
}
void ryx_alloc_forget(void* block)
{
    for (void*& slot : state.live)
        if (slot && slot == block)
            slot = nullptr;
}
int ryx_alloc_live()
{
    int n = 0;
    for (void* slot : state.live)
        n += slot != nullptr;
    return n;
}

} // namespace

extern "C" {
void* __wrap_malloc(size_t size)
{
    if (ryx_alloc_fails())
        return nullptr;
    void* block = __real_malloc(size);
    ryx_alloc_track(block);
    return block;
}
void* __wrap_calloc(size_t count, size_t size)
{
    if (ryx_alloc_fails())
        return nullptr;
    void* block = __real_calloc(count, size);
    ryx_alloc_track(block);
    return block;
}
void* __wrap_realloc(void* block, size_t size)
{
    if (ryx_alloc_fails())
        return nullptr;
    void* grown = __real_realloc(block, size);
    if (grown) {
        ryx_alloc_forget(block);
        ryx_alloc_track(grown);
    }
    return grown;
}
void __wrap_free(void* block)
{
    ryx_alloc_forget(block);
    __real_free(block);
}
void __real_ryx_key_hook(ryx_t* ryx, ryx_key_func func, void* param);
// Set-up is over once the game installs its hook: end its loop after the first frame.
void __wrap_ryx_key_hook(ryx_t* ryx, ryx_key_func func, void* param)
{
    state.reached_loop = true;
    __real_ryx_key_hook(ryx, func, param);
    ryx_close_window(ryx);
}
}

TEST(DunvikAlloc, EachFailedAllocationEndsWithStatusThreeAndNoOutput)
{
    char name[] = "dunvik";
    char arg[] = "map";
    char* argv[] = {name, arg, nullptr};
    long fail_at = 1;
    for (; fail_at < 1000; fail_at++) {
        SCOPED_TRACE(testing::Message() << "allocation " << fail_at << " fails");
        state = ryx_alloc_state{};
        state.fail_at = fail_at;
        testing::internal::CaptureStdout();
        state.armed = true;
        const int status = dunvik_main(2, argv);
        state.armed = false;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        if (state.reached_loop) {
            EXPECT_EQ(status, 0);
            break;
        }
        EXPECT_EQ(status, 3);
        // What is left is the game's own map, rows, game and player records, kept for the
        // process's life by design; the library has released everything it made.
        EXPECT_LE(ryx_alloc_live(), 4);
        for (void* block : state.live)
            __real_free(block);
    }
    EXPECT_GT(fail_at, 6) << "set-up makes at least the game's four and ryx_init's two";
    for (void* block : state.live)
        __real_free(block);
}

// Escape needs a window; the end-to-end tests cover it.
TEST(DunvikKeys, OnlyWASDMoveWhateverTheActionAndModifiers)
{
    const struct {
        keys_t key;
        action_t action;
        int modifier;
        double dx, dy;
    } cases[] = {
        {RYX_KEY_W, RYX_PRESS, 0, 0, -0.1},
        {RYX_KEY_S, RYX_PRESS, 0, 0, 0.1},
        {RYX_KEY_A, RYX_PRESS, 0, -0.1, 0},
        {RYX_KEY_D, RYX_PRESS, 0, 0.1, 0},
        {RYX_KEY_W, RYX_REPEAT, 0, 0, -0.1},
        {RYX_KEY_W, RYX_RELEASE, 0, 0, -0.1},
        {RYX_KEY_D, RYX_PRESS, RYX_SHIFT | RYX_CONTROL, 0.1, 0},
        {RYX_KEY_Q, RYX_PRESS, 0, 0, 0},
        {RYX_KEY_UP, RYX_PRESS, 0, 0, 0},
        {RYX_KEY_E, RYX_REPEAT, RYX_ALT, 0, 0},
        {RYX_KEY_UNKNOWN, RYX_PRESS, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " action " << c.action);
        t_ply ply = {2.5, 2.5};
        t_game game = {nullptr, nullptr, &ply};
        const ryx_key_data_t event = {c.key, c.action, 0, static_cast<modifier_key_t>(c.modifier)};
        EXPECT_EQ(manage_keys(event, &game), c.dx != 0 || c.dy != 0);
        EXPECT_EQ(ply.pos_x, 2.5 + c.dx);
        EXPECT_EQ(ply.pos_y, 2.5 + c.dy);
    }
}
