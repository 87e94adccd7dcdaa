// The game's code, linked in with its main renamed: what each key does, and what happens when an
// allocation fails, the game's own or the library's during set-up. The allocator is wrapped
// (support/ryx_test_alloc.h) so that the n-th call made by the game or the library fails.
#include "../../game/game.h"
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_alloc.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

int dunvik_main(int argc, char** argv);

namespace
{

// Set only around one run of the game.
bool reached_loop = false;

} // namespace

extern "C" {
void __real_ryx_key_hook(ryx_t* ryx, ryx_key_func func, void* param);
// Set-up is over once the game installs its hook: end its loop after the first frame.
void __wrap_ryx_key_hook(ryx_t* ryx, ryx_key_func func, void* param)
{
    reached_loop = true;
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
        reached_loop = false;
        ryx_test_alloc_forget(false);
        testing::internal::CaptureStdout();
        int status;
        {
            ryx_test_fail_nth fail(fail_at);
            status = dunvik_main(2, argv);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        if (reached_loop) {
            EXPECT_EQ(status, 0);
            break;
        }
        EXPECT_EQ(status, 3);
        // What is left is the game's own map, rows, game and player records, kept for the
        // process's life by design; the library has released everything it made.
        EXPECT_LE(ryx_test_alloc_live_count(), 4u);
        ryx_test_alloc_forget(true);
    }
    EXPECT_GT(fail_at, 6) << "set-up makes at least the game's four and ryx_init's two";
    ryx_test_alloc_forget(true);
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
