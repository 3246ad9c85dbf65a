// How long a check-box click takes to recompute the selection statistics of a large list,
// and how long applying a settings record takes at start-up.
#include <benchmark/benchmark.h>

#include "BenchSuite.h"
#include "browser/SelectionStats.h"
#include "codecsettings/CodecDefaults.h"
#include "codecsettings/Forecast.h"
#include "codecsettings/SettingsFile.h"

namespace kw::bench {

namespace {

// Every value follows from i alone, so each run measures the same list. Row 61, for example, gets
// "30061", "0:03:01", "1411" and is unchecked, while rows 0, 3, 6 and so on get "~192".
QList<StatsRow> MakeRows(int count) {
    QList<StatsRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.append(StatsRow{QString::number(30000 + i % 9000),
                             QStringLiteral("0:03:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                             i % 3 ? QStringLiteral("1411") : QStringLiteral("~192"),
                             QStringLiteral("44100"), QStringLiteral("Stereo"), i % 2 == 0});
    }
    return rows;
}

// Half the rows checked, a third of them with an averaged bitrate.
void RecomputeSelectionStats(benchmark::State& state) {
    // Rows and texts are built ahead of the timed loop, so their cost stays out of the result.
    const QList<StatsRow> rows = MakeRows(static_cast<int>(state.range(0)));
    const TextEntries texts = TextEntries::of(UiLanguage::English);
    SelectionStats stats;
    for (auto _ : state) {
        stats.UpdateSelectionStats(rows, false, {192, 160, 180}, texts);
        // Reading a label through DoNotOptimize keeps the compiler from dropping the result as
        // unused.
        benchmark::DoNotOptimize(stats.lblInfo(9));
    }
}

// Ignores what the settings hand over and answers queries with constants, so no real window's work
// enters the timing.
struct NoWindow : SettingsHost {
    void setWindowPlacement(const WindowPlacement&) override {}
    void applyLanguage(UiLanguage) override {}
    bool selectDrive(const QString&) override { return true; }
    void setStartFolder(const QString&) override {}
    QString programFolder() const override { return QStringLiteral("C:\\Audio\\"); }
    PathStyle pathStyle() const override { return PathStyle(PathFlavour::Windows); }
    bool windowIsNormal() const override { return true; }
    WindowPlacement windowTwips() const override { return {}; }
    UiLanguage language() const override { return UiLanguage::English; }
    QString BrowseFolder() const override { return QStringLiteral("C:\\Music\\"); }
};

void StartOptionsAndLoadSettings(benchmark::State& state) {
    NoWindow host;
    for (auto _ : state) {
        // Panels are new in each iteration; reused ones would start with the values the previous
        // iteration applied.
        OptionPanels panels([](int) { return QStringLiteral("Mp3"); });
        panels.fillFixedLists();
        ApplyOptionTexts(panels, UiLanguage::English);
        panels.showStartPanels();
        ApplyCodecDefaults(panels);
        SettingsRecord record;
        // The record comes from the panels just filled, so the timing covers building, collecting
        // and applying, but no settings file is read here.
        CollectSettings(record, panels, host);
        benchmark::DoNotOptimize(ApplySettingsRecord(record, panels, host));
        benchmark::DoNotOptimize(ForecastBitrates(panels));
    }
}

int Run(int argc, char** argv) {
    benchmark::RegisterBenchmark("SelectionStats", RecomputeSelectionStats)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Options/StartAndLoad", StartOptionsAndLoadSettings)
        ->Unit(benchmark::kMicrosecond);
    const auto times = RunBenchmarks(argc, argv);
    // A recomputation is one pass over the rows: ten times the rows, ten times the time.
    const auto small = times.find("SelectionStats/10000");
    const auto large = times.find("SelectionStats/100000");
    // A benchmark filter can leave out either size, and then no ratio is printed.
    if (small != times.end() && large != times.end()) {
        // With 2 ms and 20 ms this prints 10; a clearly higher figure means the time grows faster
        // than the row count.
        PrintRatio("selection stats 100000 rows / 10000 rows", large->second / small->second);
    }
    return 0;
}

}  // namespace

KW_BENCH_SUITE("selectionstats", Run);

}  // namespace kw::bench
