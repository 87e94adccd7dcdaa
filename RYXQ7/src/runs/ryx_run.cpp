// ryx_run.cpp - the record of a run (what records, replays and captures it), made on first use,
// and the reason its last failure gives. The units of runs share it; it calls none of them.
#include "RYXQ7/RYXQ7.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"

#include <cstdarg>
#include <cstdio>

ryx_run_t* ryx_run_of(ryx_t* ryx)
{
    ryx_context_t* ctx = ryx_ctx(ryx);
    if (!ctx->run) {
        ctx->run = ryx_calloc<ryx_run_t>(1);
        if (!ctx->run)
            ryx_error(RYX_ENOMEM);
    }
    return ctx->run;
}

void ryx_run_fail(ryx_t* ryx, const char* format, ...)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    if (!run)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(run->reason, sizeof(run->reason), format, args);
    va_end(args);
    if (run->from_environment)
        std::fprintf(stderr, "RYXQ7: %s\n", run->reason);
}

const char* ryx_run_error(ryx_t* ryx)
{
    const ryx_run_t* run = ryx_ctx(ryx)->run;
    return run ? run->reason : "";
}
