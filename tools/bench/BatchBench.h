#pragma once

// What the batch suites share: a host that shows nothing, their common options, one timed
// case, and `xargs -P` running the very command lines the program ran.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "conversion/ConversionHost.h"
#include "platform/Platform.h"

namespace kw::bench {

class NullHost : public ConversionHost {
public:
    void UpdateFreeSpacePanel(const QString&) override {}
    void UpdateWindowTitle(TitleMode) override {}
    void StopPreview() override {}
    const TextEntries& texts() const override { return entries_; }

private:
    TextEntries entries_ = TextEntries::of(UiLanguage::English);
};

// This process's processor time (user and system, all its threads, no child), in seconds.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Takes "--files=N", "--seconds=S" and "--runs=N" out of argv into the fields of `options`
// (any struct with `files`, `seconds` and `runs`); `other` may take a suite's own flags and
// returns true for those. What is left is Google Benchmark's.
template <typename Options>
void TakeWorkloadOptions(int& argc, char** argv, Options& options,
                         const std::function<bool(const char*)>& other = {}) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--files=", 8) == 0)
            options.files = std::max(1, std::atoi(a + 8));
        else if (std::strncmp(a, "--seconds=", 10) == 0)
            options.seconds =
                static_cast<decltype(options.seconds)>(std::max(1.0, std::atof(a + 10)));
        else if (std::strncmp(a, "--runs=", 7) == 0)
            options.runs = std::max(1, std::atoi(a + 7));
        else if (!other || !other(a))
            argv[kept++] = argv[i];
    }
    argc = kept;
}

// One case of one iteration whose time is what `run` returns: its wall seconds, or a
// negative value when a job failed. `prepare` runs before it, untimed.
inline void RegisterTimedCase(const std::string& name, std::function<double()> run,
                              std::function<void()> prepare = {}) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [run, prepare](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (prepare) prepare();
                                         const double seconds = run();
                                         if (seconds < 0) {
                                             state.SkipWithError("a job failed");
                                             break;
                                         }
                                         state.SetIterationTime(seconds);
                                     }
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

// The command lines through `xargs -0 -P jobs env --`, as the program starts its coders: an
// empty environment, no terminal output, no shell. `listFile` holds the list meanwhile.
// Wall seconds, or -1 when one failed.
inline double RunThroughXargs(const QList<ProcessRequest>& commands, int jobs,
                              const QString& listFile) {
    QByteArray items;
    int perCommand = 0;
    for (const ProcessRequest& r : commands) {
        perCommand = 1 + static_cast<int>(r.arguments.size());
        items += r.program.toUtf8() + '\0';
        for (const QString& a : r.arguments) items += a.toUtf8() + '\0';
    }
    QFile file(listFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(items) != items.size()) return -1;
    file.close();
    QProcess xargs;
    xargs.setProcessEnvironment(QProcessEnvironment());
    xargs.setStandardInputFile(listFile);
    xargs.setStandardOutputFile(QProcess::nullDevice());
    xargs.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    xargs.start("/usr/bin/xargs", {"-0", "-P", QString::number(jobs), "-n",
                                   QString::number(perCommand), "/usr/bin/env", "--"});
    if (!xargs.waitForFinished(-1) || xargs.exitCode() != 0) return -1;
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace kw::bench
