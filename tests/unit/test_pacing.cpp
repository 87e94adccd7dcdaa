// The frame cap: the waits it asks for, from made-up times through its pure schedule (no clock
// and no sleep in a test), the achieved rate's count, and the public calls' errors and effects.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "ryx_internal.h"
#include "ryx_test_window.h"

#include <cmath>
#include <limits>

namespace
{

TEST(Pacing, CapAsksForTheRestOfEachFrameOnAFixedSchedule)
{
    ryx_pacer_t pacer{};
    pacer.period = 0.010;
    // Each row: the time a frame ends and the wait asked for.
    const struct {
        double now;
        double wait;
    } frames[] = {
        {100.000, 0.0},   // a new schedule starts: no wait, next end at 100.010
        {100.004, 0.006}, // 4 ms of work: wait the other 6
        {100.021, 0.0},   // late by 1 ms (< a period): no wait, the schedule stays
        {100.026, 0.004}, // so this one waits for 100.030, taking the lost millisecond back
        {100.0405, 0.0},  // 0.5 ms late, kept
        {100.070, 0.0},   // late by more than a period: a new schedule from here
        {100.071, 0.009},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "now " << f.now);
        EXPECT_NEAR(ryx_pace_wait_for(&pacer, f.now), f.wait, 1e-9);
    }
}

TEST(Pacing, NoCapAsksForNoWait)
{
    ryx_pacer_t pacer{};
    EXPECT_EQ(ryx_pace_wait_for(&pacer, 1.0), 0.0);
    EXPECT_EQ(ryx_pace_wait_for(&pacer, 1.001), 0.0);
}

TEST(Pacing, RateIsFramesOverTheLastWholeSecond)
{
    ryx_pacer_t pacer{};
    ryx_pace_count(&pacer, 50.0); // the first frame's end starts the count
    for (int i = 1; i <= 29; i++)
        ryx_pace_count(&pacer, 50.0 + i / 30.0);
    EXPECT_EQ(pacer.rate, 0.0); // not a whole second yet
    ryx_pace_count(&pacer, 51.0);
    EXPECT_NEAR(pacer.rate, 30.0, 1e-9);
    for (int i = 1; i <= 144; i++)
        ryx_pace_count(&pacer, 51.0 + i / 144.0);
    EXPECT_NEAR(pacer.rate, 144.0, 1e-6);
}

class Cap : public RyxWindow
{
};

TEST_F(Cap, SetFrameCapTakesZeroOrOneAnHourToAThousandAndRefusesTheRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double fps;
        bool ok;
        double period; // the period in force afterwards
    } cases[] = {
        {30, true, 1.0 / 30},
        {-1, false, 1.0 / 30},
        {nan, false, 1.0 / 30},
        {inf, false, 1.0 / 30},
        {1000.5, false, 1.0 / 30},
        {1000, true, 0.001},
        {144, true, 1.0 / 144},
        {0, true, 0},
        // Below one frame an hour: a period no sleep takes, which once spun for ever.
        {1e-300, false, 0},
        {1.0 / 3601, false, 0},
        {5e-324, false, 0},
        {1.0 / 3600, true, 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fps " << c.fps);
        ryx_errno = RYX_OK;
        EXPECT_EQ(ryx_set_frame_cap(ryx, c.fps), c.ok);
        EXPECT_EQ(ryx_errno, c.ok ? RYX_OK : RYX_ERANGE);
        EXPECT_DOUBLE_EQ(ryx_ctx(ryx)->pacing.pacer.period, c.period);
    }
}

TEST_F(Cap, RateIsZeroUntilASecondOfFramesHasRun)
{
    EXPECT_EQ(ryx_get_frame_rate(ryx), 0.0);
    int frames = 0;
    // Frames until the first whole second is counted; the figure itself is the benchmark's.
    const ryx_test_run_t run = run_steps({{[&] { EXPECT_TRUE(ryx_set_frame_cap(ryx, 1000)); },
                                           [&] {
                                               frames++;
                                               return ryx_get_frame_rate(ryx) > 0;
                                           }}},
                                         100000);
    EXPECT_TRUE(run.finished);
    EXPECT_GT(frames, 1);
}

} // namespace
