#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchSuite.h"

namespace kw::bench {

// Keeps a result alive so the compiler cannot drop the call that made it.
template <typename T>
inline void KeepResult(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

// One paired comparison: the median of the per-pair ratios ours / base, their range, and
// the median times of both sides, in seconds per run.
struct PairedResult {
    double ratio = 0;
    double lowest = 0;
    double highest = 0;
    double ours = 0;
    double base = 0;
    int pairs = 0;
};

struct PairedOptions {
    int pairs = 7;
    // Warm runs repeat the work until this much time has passed and take the mean; a cold
    // run is one run after `prepare`, which drops the page cache of the files.
    double minSeconds = 0.3;
    std::function<void()> prepare;
};

inline double timeRun(const std::function<void()>& work, const PairedOptions& options) {
    using Clock = std::chrono::steady_clock;
    if (options.prepare) {
        options.prepare();
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    int runs = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        work();
        ++runs;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < options.minSeconds);
    return elapsed / runs;
}

// The median of the values; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The times of the benchmarks whose names begin with `prefix`.
inline std::vector<double> runsOf(const std::map<std::string, double>& times,
                                  const std::string& prefix) {
    std::vector<double> runs;
    for (const auto& [name, seconds] : times) {
        if (name.rfind(prefix, 0) == 0) runs.push_back(seconds);
    }
    return runs;
}

// Each pair runs both sides right after each other, the order alternating from pair to
// pair, so that both see the same load; one run of each first warms caches and code.
inline PairedResult MeasurePaired(const std::function<void()>& ours,
                                  const std::function<void()>& base,
                                  const PairedOptions& options = {}) {
    if (!options.prepare) {
        ours();
        base();
    }
    std::vector<double> ratios, oursTimes, baseTimes;
    for (int pair = 0; pair < options.pairs; ++pair) {
        double a = 0, b = 0;
        if (pair % 2 == 0) {
            b = timeRun(base, options);
            a = timeRun(ours, options);
        } else {
            a = timeRun(ours, options);
            b = timeRun(base, options);
        }
        if (b <= 0) continue;
        ratios.push_back(a / b);
        oursTimes.push_back(a);
        baseTimes.push_back(b);
    }
    PairedResult result;
    if (ratios.empty()) return result;
    result.ratio = median(ratios);
    result.lowest = *std::min_element(ratios.begin(), ratios.end());
    result.highest = *std::max_element(ratios.begin(), ratios.end());
    result.ours = median(oursTimes);
    result.base = median(baseTimes);
    result.pairs = static_cast<int>(ratios.size());
    return result;
}

// "ratio LABEL: R" and, below it, the spread and the times behind it.
inline void PrintPaired(const std::string& label, const PairedResult& result) {
    PrintRatio(label, result.ratio);
    std::printf("spread %s: %.3f .. %.3f over %d pairs (median %.3g s against %.3g s)\n",
                label.c_str(), result.lowest, result.highest, result.pairs, result.ours,
                result.base);
    std::fflush(stdout);
}

}  // namespace kw::bench
