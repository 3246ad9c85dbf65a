#pragma once

#include <map>
#include <string>

namespace kw::bench {

// A suite is one `kwbench NAME` run: it registers its Google Benchmark cases, runs them
// with RunBenchmarks and ends its output with "ratio LABEL: R" lines.
using SuiteFunction = int (*)(int argc, char** argv);

// A suite runs inside the QCoreApplication that main makes; a GUI suite makes its own
// application, since it first sets up the display and buses the application connects to.
bool RegisterSuite(const char* name, SuiteFunction run, bool makesOwnApplication = false);

// Runs the benchmarks registered so far (command-line options are Google Benchmark's)
// and returns each case's mean real time per iteration, in seconds, by case name.
std::map<std::string, double> RunBenchmarks(int argc, char** argv);

void PrintRatio(const std::string& label, double ratio);

}  // namespace kw::bench

#define KW_BENCH_SUITE(name, function) \
    static const bool kwBenchSuite_##function = ::kw::bench::RegisterSuite(name, function)
#define KW_BENCH_GUI_SUITE(name, function) \
    static const bool kwBenchSuite_##function = ::kw::bench::RegisterSuite(name, function, true)
