// ryx_time.cpp - the program's clock: GLFW's, or the fixed step of ryx_set_fixed_step, which
// advances by exactly one step a frame so that a run reads the same times every time.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

double ryx_get_time(void)
{
    if (ryx_clock.step > 0)
        return ryx_clock.base + static_cast<double>(ryx_clock.ticks) * ryx_clock.step;
    return glfwGetTime();
}

bool ryx_set_fixed_step(ryx_t* ryx, double seconds)
{
    if (!(seconds >= 0.0 && seconds <= 3600.0))
        return ryx_error(RYX_ERANGE);
    if (seconds == 0.0) {
        // The real clock goes on from the fixed one's time, so time never runs backwards.
        if (ryx_clock.step > 0)
            glfwSetTime(ryx_get_time());
        ryx_clock = ryx_clock_t{};
        return true;
    }
    // Before the first frame has ended the clock starts at 0, so a run reads the same times
    // however long ryx_init and the program's setup took.
    const double base = ryx_ctx(ryx)->loop.frame == 0 ? 0.0 : ryx_get_time();
    ryx_clock = ryx_clock_t{seconds, base, 0};
    return true;
}
