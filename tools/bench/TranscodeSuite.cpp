// kwbench transcode: FLAC albums to MP3 through the runner (each job decodes to a work WAV,
// encodes, checks the output and copies the tags) against `xargs -P N` running
// `flac -dc | lame -` pipes with as many parallel jobs; and the share of a WAV → MP3 batch
// that the tag step takes.
//
//   kwbench transcode [--files=32] [--seconds=180] [--runs=3] [benchmark options]
//
// It ends with "ratio runner/xargs flac-to-mp3: R" (median wall times) and
// "ratio tags/batch: R" (the tag steps' time over the slots' time of a tagged WAV → MP3
// batch). The codec folder is filled by packaging/linux/fill-codec-folder (KW_SOURCE_DIR).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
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
#include "tags/TagCopy.h"

namespace kw::bench {
namespace {

// With the defaults, one batch holds 32 * 180 s = 96 minutes of audio.
struct Settings {
    int files = 32;
    int seconds = 180;
    int runs = 3;
};

// Used both as the runner's preset and, unquoted, in the shell script of runXargs, where the shell
// must split it into two arguments.
const char* const kLameOptions = "--preset standard";

// The registered cases keep a reference to this object, so it must outlive RunBenchmarks. Its
// temporary folder, with all inputs and outputs, goes when it is destroyed.
struct Workload {
    QTemporaryDir temp{QDir::tempPath() + "/kwbench-transcode-XXXXXX"};
    QString flacFolder, wavFolder, codec;
    QStringList flacs, wavs;
    // Both sides take their job count from here, so xargs gets no more parallel jobs than the
    // runner's slot limit allows.
    int jobs = std::clamp(QThread::idealThreadCount(), 1, BatchRunner::kMaxSlots);
    bool ready = false;

    // Each early return leaves `ready` false, which is how the caller learns that a step failed.
    explicit Workload(const Settings& s) {
        flacFolder = temp.path() + "/flac/";
        wavFolder = temp.path() + "/wav/";
        codec = temp.path() + "/codec/";
        QDir().mkpath(flacFolder);
        QDir().mkpath(wavFolder);
        const QString script =
            qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder";
        QProcess fill;
        fill.setStandardOutputFile(QProcess::nullDevice());
        fill.start("/bin/bash", {script, codec});
        // The wait also fails when bash cannot start or the script needs more than a minute.
        if (!fill.waitForFinished(60000) || fill.exitCode() != 0) return;
        TagSet tags;
        tags.fields = {{"TITLE", {"Title"}},         {"ARTIST", {"Artist"}}, {"ALBUM", {"Album"}},
                       {"TRACKNUMBER", {"1"}},       {"TRACKTOTAL", {"32"}}, {"DATE", {"2021"}},
                       {"ALBUMARTIST", {"Various"}}, {"GENRE", {"Jazz"}}};
        // The cover is 4 + 200 * 1024 = 204,804 bytes, mostly filler, so the tag step has a
        // sizeable block to carry as well as the text fields.
        tags.cover = CoverArt{
            QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200 * 1024, 'c'), "image/jpeg", {}};
        for (int i = 0; i < s.files; ++i) {
            const QString base = QString("track%1").arg(i + 1, 2, 10, QChar('0'));
            const QString wav = wavFolder + base + ".wav";
            writeBenchFile(wav, musicWav(s.seconds, 16, static_cast<quint32>(i + 1)));
            // An empty result means the tags were written. The WAVs need tags of their own because
            // the tagged WAV → MP3 case reads them directly.
            if (!WriteTags(wav, CodecKind::Wav, tags, 3).isEmpty()) return;
            if (!runCoder(flacFolder, "flac", {"-s", "-f", "-o", flacFolder + base + ".flac", wav}))
                return;
            if (!WriteTags(flacFolder + base + ".flac", CodecKind::Flac, tags, 3).isEmpty()) return;
            // Bare names are kept because the runner gets the folder separately and xargs runs
            // inside it.
            flacs << base + ".flac";
            wavs << base + ".wav";
        }
        std::printf("%d files of %d s, %d parallel jobs\n", s.files, s.seconds, jobs);
        ready = true;
    }
    // Deletes only MP3s, so the sources survive for the next case. `folder` must end in a slash,
    // since the name is simply appended.
    void removeOutputs(const QString& folder) const {
        for (const QString& name : QDir(folder).entryList({"*.mp3"}, QDir::Files))
            QFile::remove(folder + name);
    }
};

// Wall seconds of one batch; `tagSeconds` gets the time its last steps took in all.
double runRunner(const Workload& w, const QString& folder, const QStringList& names,
                 double* tagSeconds = nullptr) {
    QtPlatform platform;
    NullHost host;
    BatchRunner runner(platform, host);
    // Atomic, so that no addition is lost if jobs finish at the same moment on different threads.
    std::atomic<qint64> finishNs{0};
    // Wraps FinishOutput with a clock and passes its result on unchanged, so the batch runs as it
    // would without the measurement.
    runner.setFinisher([&finishNs](const FinishRequest& request) {
        QElapsedTimer clock;
        clock.start();
        const StepResult result = FinishOutput(request);
        finishNs += clock.nsecsElapsed();
        return result;
    });
    BatchSource source;
    for (const QString& name : names) source.rows.append({name, "44100", true});
    source.cmbCbrText = "192 kbps";
    source.listedFolder = folder;
    source.processorCount = w.jobs;
    source.toolFolder = w.codec;
    EncoderOptions options;
    options.cmbPreset = kLameOptions;
    QEventLoop loop;
    QObject::connect(&runner, &BatchRunner::batchEnded, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    // Started before PrepareBatch, so the preparation counts in the wall time, just as process
    // start-up does in runXargs.
    clock.start();
    if (!runner.PrepareBatch(*EncodeSetup(CodecKind::Mp3, options, false), source)) return -1;
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    // A job that is done but carries a note also fails the case, so only batches without remarks
    // give a time.
    for (const ConversionJob& job : runner.model().jobs()) {
        if (job.status != JobStatus::Done || !job.noteText.isEmpty()) return -1;
    }
    // This sums over parallel jobs, so it can exceed the batch's wall time.
    if (tagSeconds) *tagSeconds = finishNs / 1e9;
    return seconds;
}

// The shell pipe every peer's scripts use, with as many jobs at once.
double runXargs(const Workload& w) {
    // The full paths are looked up before the clock starts, which keeps the search out of the
    // timing.
    const QString lame = QStandardPaths::findExecutable("lame");
    const QString flac = QStandardPaths::findExecutable("flac");
    QProcess xargs;
    xargs.setWorkingDirectory(w.flacFolder);
    xargs.setStandardOutputFile(QProcess::nullDevice());
    xargs.setStandardErrorFile(QProcess::nullDevice());
    // For $1 = track01.flac the suffix is cut and lame writes track01.mp3 beside it. The three
    // values go in with one arg call, so a percent sign in a path is not taken for a placeholder.
    const QString script = QString("'%1' -s -dc \"$1\" | '%2' --silent %3 - \"${1%.flac}.mp3\"")
                               .arg(flac, lame, kLameOptions);
    QElapsedTimer clock;
    clock.start();
    // The last "sh" becomes $0, so the file name that xargs appends arrives as $1; without it the
    // script would see no name.
    xargs.start("/usr/bin/xargs",
                {"-P", QString::number(w.jobs), "-n", "1", "/bin/sh", "-c", script, "sh"});
    xargs.write(w.flacs.join('\n').toUtf8() + '\n');
    // Closing the channel tells xargs that the list has ended; otherwise it would wait for more
    // names and never exit.
    xargs.closeWriteChannel();
    if (!xargs.waitForFinished(-1) || xargs.exitCode() != 0) return -1;
    return clock.nsecsElapsed() / 1e9;
}

// Shared by the cases that fill it and the final report. Running a case again under the same name
// replaces its share.
std::map<std::string, double>& tagShares() {
    static std::map<std::string, double> shares;
    return shares;
}

// `kind` 0 is the runner on FLACs, 1 is xargs on the same FLACs, 2 is the runner on tagged WAVs.
// `name` is captured by copy because the caller's string is a temporary that is gone when the case
// runs.
void registerCase(const std::string& name, Workload& w, int kind) {
    const auto run = [&w, kind, name] {
        double tags = 0;
        const double seconds = kind == 0   ? runRunner(w, w.flacFolder, w.flacs)
                               : kind == 1 ? runXargs(w)
                                           : runRunner(w, w.wavFolder, w.wavs, &tags);
        // The batch offers seconds * jobs of slot time: 4 s of tag steps in a 10 s batch with 8
        // slots give 4 / 80 = 0.05. A failed batch returns -1 and records no share.
        if (kind == 2 && seconds > 0) tagShares()[name] = tags / (seconds * w.jobs);
        return seconds;
    };
    RegisterTimedCase(name, run, [&w] {
        w.removeOutputs(w.flacFolder);
        w.removeOutputs(w.wavFolder);
    });
}

int RunTranscodeSuite(int argc, char** argv) {
    Settings s;
    // Must come before the Workload, whose constructor already creates the files from these
    // settings.
    TakeWorkloadOptions(argc, argv, s);
    Workload w(s);
    if (!w.ready) {
        std::fprintf(stderr,
                     "transcode: cannot prepare the files or the codec folder "
                     "(KW_SOURCE_DIR, flac and lame needed)\n");
        return 1;
    }
    // Runner and xargs take turns, so a change in the machine's load weighs on both alike.
    for (int i = 1; i <= s.runs; ++i) {
        const std::string run = "/run" + std::to_string(i);
        // Odd runs register the runner first and even runs xargs, so with three runs the runner
        // leads twice.
        if (i % 2 == 1) {
            registerCase("transcode/runner" + run, w, 0);
            registerCase("transcode/xargs" + run, w, 1);
        } else {
            registerCase("transcode/xargs" + run, w, 1);
            registerCase("transcode/runner" + run, w, 0);
        }
        registerCase("transcode/tagged-wav-to-mp3" + run, w, 2);
    }
    const auto times = RunBenchmarks(argc, argv);
    const double runner = median(runsOf(times, "transcode/runner"));
    const double xargs = median(runsOf(times, "transcode/xargs"));
    std::printf("median runner: %.2f s, xargs: %.2f s\n", runner, xargs);
    std::vector<double> shares;
    for (const auto& [name, share] : tagShares()) shares.push_back(share);
    // A median of zero or less prints 0 rather than being divided by.
    PrintRatio("runner/xargs flac-to-mp3", xargs > 0 ? runner / xargs : 0);
    PrintRatio("tags/batch", median(shares));
    return 0;
}

KW_BENCH_SUITE("transcode", RunTranscodeSuite);

}  // namespace
}  // namespace kw::bench
