/*
 * Runs one benchmark suite per process. RegisterSuite fills a shared list, and main runs the entry
 * whose name equals the first argument. A suite can call RunBenchmarks to get its timings back by
 * name and PrintRatio to report a comparison.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchSuite.h"

namespace kw::bench {

namespace {
struct Suite {
    const char* name;
    SuiteFunction run;
    bool makesOwnApplication;
};
// A function-local static is built on first use, so registration works even from another file's
// static initializer, whatever order those run in.
std::vector<Suite>& suites() {
    static std::vector<Suite> all;
    return all;
}

// Keeps the real time of every run so suites can compute their ratios.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    explicit CollectingReporter(std::map<std::string, double>& times) : times_(times) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as mean and median are skipped. Repetitions share one name, so the
            // last one's time stays. Times are stored in seconds: 250 ms / 1000 gives 0.25.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            // GetAdjustedRealTime is in the run's unit; the multiplier is units per second.
            times_[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    // Borrowed, so the map must outlive the reporter.
    std::map<std::string, double>& times_;
};
}  // namespace

bool RegisterSuite(const char* name, SuiteFunction run, bool makesOwnApplication) {
    suites().push_back({name, run, makesOwnApplication});
    // The constant result lets a variable's initializer make the call.
    return true;
}

std::map<std::string, double> RunBenchmarks(int argc, char** argv) {
    std::map<std::string, double> times;
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter(times);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return times;
}

void PrintRatio(const std::string& label, double ratio) {
    std::printf("ratio %s: %.3f\n", label.c_str(), ratio);
    std::fflush(stdout);
}

}  // namespace kw::bench

int main(int argc, char** argv) {
    auto usage = [] {
        std::fprintf(stderr, "usage: kwbench SUITE [benchmark options]\nsuites:");
        for (const auto& suite : kw::bench::suites()) std::fprintf(stderr, " %s", suite.name);
        std::fprintf(stderr, "\n");
        return 2;
    };
    if (argc < 2) return usage();
    for (const auto& suite : kw::bench::suites()) {
        if (std::strcmp(suite.name, argv[1]) != 0) continue;
        // The suite sees its own name as argv[0].
        if (suite.makesOwnApplication) return suite.run(argc - 1, argv + 1);
        // Qt allows one application object at a time, so suites that make their own have returned
        // above.
        QCoreApplication app(argc, argv);
        return suite.run(argc - 1, argv + 1);
    }
    return usage();
}
