// bench_pacing.cpp - the frame cap on an unpaced run (no vsync, no drawing): the rate it
// achieves and the CPU time its waits cost, at 30 and 144 frames a second. Each run is one
// stretch of RYX_PACING_SECONDS (10 by default) of frames that do nothing but end through the
// library's end-of-frame pacing, so all the CPU time measured is the waits'. The figures are for
// reading; nothing here fails. Targets, on an idle machine: within 1% of the cap, and below 5% of
// one core.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "ryx_internal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace
{

double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_FrameCap(benchmark::State& state, double fps)
{
    // The context is large (the batch's vertices); only its pacer is used.
    ryx_owned_t<ryx_context_t> ctx(ryx_calloc<ryx_context_t>(1));
    ctx->pacing.pacer.period = 1.0 / fps;
    ryx_pace_frame(ctx.get()); // starts the schedule
    const double wall_start = ryx_steady_seconds();
    const double cpu_start = thread_cpu_seconds();
    for (auto _ : state)
        ryx_pace_frame(ctx.get());
    const double wall = ryx_steady_seconds() - wall_start;
    const double cpu = thread_cpu_seconds() - cpu_start;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["cap_fps"] = fps;
    state.counters["achieved_fps"] = frames / wall;
    state.counters["error_pct"] = (frames / wall - fps) / fps * 100.0;
    state.counters["wait_cpu_pct_of_core"] = cpu / wall * 100.0;
    state.counters["last_second_fps"] = ctx->pacing.pacer.rate;
}

} // namespace

int main(int argc, char** argv)
{
    const char* env = std::getenv("RYX_PACING_SECONDS");
    const double seconds = env ? std::atof(env) : 10.0;
    for (const double fps : {30.0, 144.0}) {
        benchmark::RegisterBenchmark(fps == 30.0 ? "FrameCap/30" : "FrameCap/144", BM_FrameCap, fps)
            ->Iterations(static_cast<benchmark::IterationCount>(fps * seconds))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
