// kwbench loudness: a WAV → MP3 batch through the runner with ReplayGain "Track and album"
// (each WAV measured beside its encoder, the album written once the last job has ended)
// against the same batch with ReplayGain off.
//
//   kwbench loudness [--files=32] [--seconds=180] [--runs=3] [--true-peak] [benchmark options]
//
// It ends with "ratio loudness-on/off: R", the median of the runs' on/off ratios of wall time. The
// codec folder is filled by packaging/linux/fill-codec-folder (KW_SOURCE_DIR).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BatchBench.h"
#include "BenchFiles.h"
#include "BenchSuite.h"
#include "Paired.h"
#include "conversion/BatchRunner.h"
#include "platform/QtPlatform.h"

namespace kw::bench {
namespace {

struct Settings {
    int files = 32;
    int seconds = 180;
    int runs = 3;
    PeakKind peak = PeakKind::Sample;
};

struct Workload {
    QTemporaryDir temp{QDir::tempPath() + "/kwbench-loudness-XXXXXX"};
    QString folder, codec;
    QStringList wavs;
    int jobs = std::clamp(QThread::idealThreadCount(), 1, BatchRunner::kMaxSlots);
    bool ready = false;

    explicit Workload(const Settings& s) {
        folder = temp.path() + "/wav/";
        codec = temp.path() + "/codec/";
        QDir().mkpath(folder);
        const QString script =
            qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder";
        QProcess fill;
        fill.setStandardOutputFile(QProcess::nullDevice());
        fill.start("/bin/bash", {script, codec});
        if (!fill.waitForFinished(60000) || fill.exitCode() != 0) return;
        for (int i = 0; i < s.files; ++i) {
            const QString name = QString("track%1.wav").arg(i + 1, 2, 10, QChar('0'));
            writeBenchFile(folder + name, musicWav(s.seconds, 16, static_cast<quint32>(i + 1)));
            wavs << name;
        }
        std::printf("%d files of %d s, %d parallel jobs, %s peak\n", s.files, s.seconds, jobs,
                    s.peak == PeakKind::True ? "true" : "sample");
        ready = true;
    }
    void removeOutputs() const {
        for (const QString& name : QDir(folder).entryList({"*.mp3"}, QDir::Files))
            QFile::remove(folder + name);
    }
};

// Wall seconds of one batch; -1 when a job did not end Done or, measuring, has no gain.
double runBatch(const Workload& w, const LoudnessChoice& loudness) {
    QtPlatform platform;
    NullHost host;
    BatchRunner runner(platform, host);
    BatchSource source;
    for (const QString& name : w.wavs) source.rows.append({name, "44100", true});
    source.cmbCbrText = "192 kbps";
    source.listedFolder = w.folder;
    source.processorCount = w.jobs;
    source.toolFolder = w.codec;
    source.loudness = loudness;
    EncoderOptions options;
    options.cmbPreset = "--preset standard";
    QEventLoop loop;
    QObject::connect(&runner, &BatchRunner::batchEnded, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    if (!runner.PrepareBatch(*EncodeSetup(CodecKind::Mp3, options, false), source)) return -1;
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    for (const ConversionJob& job : runner.model().jobs()) {
        if (job.status != JobStatus::Done || job.gain.isEmpty() == loudness.isOn()) return -1;
    }
    return seconds;
}

void registerCase(const std::string& name, Workload& w, const LoudnessChoice& loudness) {
    RegisterTimedCase(
        name, [&w, loudness] { return runBatch(w, loudness); }, [&w] { w.removeOutputs(); });
}

int RunLoudnessSuite(int argc, char** argv) {
    Settings s;
    TakeWorkloadOptions(argc, argv, s, [&s](const char* a) {
        if (std::strcmp(a, "--true-peak") != 0) return false;
        s.peak = PeakKind::True;
        return true;
    });
    Workload w(s);
    if (!w.ready) {
        std::fprintf(stderr,
                     "loudness: cannot prepare the files or the codec folder "
                     "(KW_SOURCE_DIR and lame needed)\n");
        return 1;
    }
    const LoudnessChoice on{ReplayGainMode::TrackAndAlbum, s.peak, AlbumGrouping::Folder};
    // On and off take turns, so a change in the machine's load weighs on both alike.
    for (int i = 1; i <= s.runs; ++i) {
        const std::string run = "/run" + std::to_string(i);
        if (i % 2 == 1) {
            registerCase("loudness/on" + run, w, on);
            registerCase("loudness/off" + run, w, {});
        } else {
            registerCase("loudness/off" + run, w, {});
            registerCase("loudness/on" + run, w, on);
        }
    }
    const auto times = RunBenchmarks(argc, argv);
    const std::vector<double> ons = runsOf(times, "loudness/on");
    const std::vector<double> offs = runsOf(times, "loudness/off");
    // The two batches of a run follow each other, so their ratio sees one load of the
    // machine; the median of the runs' ratios leaves out a run whose load changed midway.
    std::vector<double> ratios;
    for (size_t i = 0; i < ons.size() && i < offs.size(); ++i) {
        if (offs[i] > 0) ratios.push_back(ons[i] / offs[i]);
    }
    std::printf("median on: %.2f s, off: %.2f s\n", median(ons), median(offs));
    PrintRatio("loudness-on/off", median(ratios));
    return 0;
}

KW_BENCH_SUITE("loudness", RunLoudnessSuite);

}  // namespace
}  // namespace kw::bench
