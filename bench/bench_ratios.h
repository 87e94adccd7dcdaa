// bench_ratios.h - a console reporter that prints, after the usual table, each figure over the
// floor it is judged against, in CPU time: the median of the repetitions when there are
// several, else the single run. Pairs filtered out of a run are skipped.
#ifndef RYX_BENCH_RATIOS_H
#define RYX_BENCH_RATIOS_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ryx_bench_pair {
    std::string figure, floor;
    const char* target; // "-" where the figure is for reading only
};

class ryx_bench_ratios : public benchmark::ConsoleReporter
{
  public:
    explicit ryx_bench_ratios(std::vector<ryx_bench_pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                seconds_[run.run_name.str()] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %-42s %10s %8s\n", "figure", "floor", "ratio", "target");
        for (const auto& pair : pairs_) {
            const auto figure = seconds_.find(pair.figure);
            const auto floor = seconds_.find(pair.floor);
            if (figure == seconds_.end() || floor == seconds_.end())
                continue; // filtered out of this run
            std::printf("%-40s %-42s %9.2fx %8s\n", pair.figure.c_str(), pair.floor.c_str(),
                        figure->second / floor->second, pair.target);
        }
    }

  private:
    std::vector<ryx_bench_pair> pairs_;
    std::map<std::string, double> seconds_;
};

#endif // RYX_BENCH_RATIOS_H
