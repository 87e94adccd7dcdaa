// ryx_pacing.cpp - vsync, the frame cap and the achieved rate. The schedule is kept apart from
// the wait (ryx_pace_wait_for is pure arithmetic on times it is given) so that tests check the
// waits asked for without timing anything.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

#include <chrono>

double ryx_steady_seconds(void)
{
    using seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ryx_pace_wait_for(ryx_pacer_t* pacer, double now)
{
    if (pacer->period <= 0)
        return 0;
    // Late by more than a whole frame (a breakpoint, a minimised window, a slow scene): start
    // again from now. Rushing the missed frames out back to back would show as a stutter.
    if (pacer->next <= 0 || now > pacer->next + pacer->period) {
        pacer->next = now + pacer->period;
        return 0;
    }
    // Deadlines advance by the period, not from the time the wait ended: the sleep's overshoot
    // is taken back from the next frame, so the rate does not drift below the cap.
    const double wait = pacer->next - now;
    pacer->next += pacer->period;
    return wait > 0 ? wait : 0;
}

void ryx_pace_count(ryx_pacer_t* pacer, double now)
{
    if (pacer->count_frames == 0 && pacer->count_start <= 0) {
        pacer->count_start = now;
        return;
    }
    pacer->count_frames++;
    const double elapsed = now - pacer->count_start;
    if (elapsed >= 1.0) {
        pacer->rate = pacer->count_frames / elapsed;
        pacer->count_start = now;
        pacer->count_frames = 0;
    }
}

void ryx_pace_frame(ryx_context_t* ctx)
{
    ryx_pacer_t* pacer = &ctx->pacing.pacer;
    if (pacer->period > 0) {
        const double wait = ryx_pace_wait_for(pacer, ryx_steady_seconds());
        if (wait > 0)
            ryx_platform_wait(wait);
    }
    ryx_pace_count(pacer, ryx_steady_seconds());
}

void ryx_set_vsync(ryx_t* ryx, bool on)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    ctx->pacing.swap_interval = on ? 1 : 0;
    ryx_platform_swap_interval(ctx->pacing.swap_interval);
}

bool ryx_set_frame_cap(ryx_t* ryx, double fps)
{
    // Written so that NaN fails too. A cap below one frame an hour would make a period no sleep
    // can be asked for (1e-300 frames a second is 1e300 seconds).
    if (!(fps == 0 || (fps >= 1.0 / 3600.0 && fps <= 1000)))
        return ryx_error(RYX_ERANGE);
    ryx_pacer_t* pacer = &ryx_ctx(ryx)->pacing.pacer;
    pacer->period = fps > 0 ? 1.0 / fps : 0;
    pacer->next = 0;
    return true;
}

double ryx_get_frame_rate(ryx_t* ryx)
{
    return ryx_ctx(ryx)->pacing.pacer.rate;
}
