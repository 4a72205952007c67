#pragma once
// A console reporter that keeps one counter of every run, so a benchmark can close with a
// table setting two rates side by side. Repetitions share their benchmark's name: the table
// takes the median where the run brings one (--benchmark_repetitions), else the mean, else
// the last repetition, so it also fills with --benchmark_report_aggregates_only.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string counter) : counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find(counter_);
            if (it == r.counters.end() || r.error_occurred) continue;
            const int rank = r.run_type != Run::RT_Aggregate ? 1
                             : r.aggregate_name == "median" ? 3
                             : r.aggregate_name == "mean"   ? 2
                                                            : 0;
            if (rank == 0) continue;  // a spread or a ratio of spreads is no rate
            Rate& rate = rates_[r.run_name.str()];
            if (rank >= rate.rank) rate = {it->second.value, rank};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "ours rate  theirs rate  ratio"; nothing when either did not run.
    void PrintRatio(const std::string& ours, const std::string& theirs, int digits = 2) const {
        const auto a = rates_.find(ours), b = rates_.find(theirs);
        if (a == rates_.end() || b == rates_.end() || b->second.value <= 0) return;
        std::printf("%-28s %9.1f %s  %-26s %9.1f %s  ratio %.*f\n", ours.c_str(), a->second.value, counter_.c_str(),
                    theirs.c_str(), b->second.value, counter_.c_str(), digits, a->second.value / b->second.value);
    }

private:
    struct Rate {
        double value = 0;
        int rank = 0;
    };
    std::string counter_;
    std::map<std::string, Rate> rates_;
};

// A benchmark program's main: runs the benchmarks asked for under a RatioReporter of
// Counter, then Table prints what it sets side by side; 1 for an argument it does not know.
inline int RunWithRatioTable(int argc, char** argv, const std::string& counter,
                             const std::function<void(const RatioReporter&)>& table) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(counter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    table(reporter);
    benchmark::Shutdown();
    return 0;
}
