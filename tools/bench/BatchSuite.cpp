// kwbench batch: the conversion runner against `xargs -P` running the same coder command
// lines with as many parallel jobs, on generated WAV files of noise, with the real coders
// (Flac level 5 and Mp3 "--preset extreme") through a filled codec folder.
//
//   kwbench batch [--files=32] [--seconds=180] [--runs=5] [benchmark options]
//
// It ends with "ratio runner/xargs flac: R" and "ratio runner/xargs mp3: R", the ratios of
// the median wall times.
//
//   kwbench batch-short [--runs=3] [benchmark options]
//
// Many short jobs: 400 and 4,000 two-second WAVs to Flac, the runner against xargs, and the
// runner's own processor time per job ("ratio per-job-cost 4000/400" is flat when a job costs
// the same in any batch size).
//
// The codec folder is filled by packaging/linux/fill-codec-folder when KW_SOURCE_DIR names
// a source tree that has it; otherwise by a minimal stand-in (a link to flac and a lame
// wrapper without the Windows-only --priority).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BatchBench.h"
#include "BenchSuite.h"
#include "Paired.h"
#include "conversion/BatchRunner.h"
#include "formats/CommandLine.h"
#include "platform/QtPlatform.h"

namespace kw::bench {
namespace {

struct Settings {
    int files = 32;
    double seconds = 180;
    int runs = 0;               // 0: the suite's own default
    bool linkedCopies = false;  // every source a hard link of the first
    // The many short jobs run in memory and on quiet noise, so that writing gigabytes to a
    // shared disk does not drown the runner's own cost.
    bool inMemory = false;
};

// The runner's own processor time (user and system, this process only) per job, by label.
std::map<std::string, std::vector<double>>& cpuPerJob() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

QByteArray littleEndian(quint32 v, int bytes) {
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}
QByteArray le32(quint32 v) { return littleEndian(v, 4); }
QByteArray le16(quint32 v) { return littleEndian(v, 2); }

// A 16-bit stereo 44100 Hz WAV of noise at 1/divisor of full scale.
bool writeNoiseWav(const QString& path, double seconds, quint64 seed, int divisor = 4) {
    const quint32 frames = static_cast<quint32>(seconds * 44100);
    const quint32 dataBytes = frames * 4;
    QByteArray header = "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16);
    header += le16(1) + le16(2) + le32(44100) + le32(44100 * 4) + le16(4) + le16(16);
    header += "data" + le32(dataBytes);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(header);
    std::vector<qint16> block(65536);
    quint64 state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (quint32 written = 0; written < frames * 2;) {
        const quint32 count =
            std::min<quint32>(static_cast<quint32>(block.size()), frames * 2 - written);
        for (quint32 i = 0; i < count; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            block[i] = static_cast<qint16>(static_cast<qint16>(state >> 48) / divisor);
        }
        file.write(reinterpret_cast<const char*>(block.data()), count * 2);
        written += count;
    }
    // On disk before any timing starts, so no run pays for the write-back of the files.
    return file.flush() && ::fsync(file.handle()) == 0 && file.error() == QFile::NoError;
}

bool fillCodecFolder(const QString& codec) {
    QDir().mkpath(codec);
    const QString script =
        qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder";
    if (!qEnvironmentVariable("KW_SOURCE_DIR").isEmpty() && QFile::exists(script)) {
        std::printf("codec folder: %s\n", qPrintable(script));
        QProcess fill;
        fill.setStandardOutputFile(QProcess::nullDevice());
        fill.start("/bin/bash", {script, codec});
        return fill.waitForFinished(60000) && fill.exitCode() == 0;
    }
    std::printf("codec folder: minimal stand-in (set KW_SOURCE_DIR for fill-codec-folder)\n");
    const QString flac = QStandardPaths::findExecutable("flac");
    const QString lame = QStandardPaths::findExecutable("lame");
    if (flac.isEmpty() || lame.isEmpty()) return false;
    QFile::link(flac, codec + "flac");
    QFile wrapper(codec + "lame");
    if (!wrapper.open(QIODevice::WriteOnly)) return false;
    wrapper.write(
        "#!/bin/sh\n"
        "n=$#; i=0\n"
        "for a in \"$@\"; do i=$((i + 1)); shift\n"
        "  if [ \"$i\" -gt $((n - 2)) ] || [ \"$a\" != --priority ]; then set -- \"$@\" \"$a\"; "
        "fi\n"
        "done\n"
        "exec '" +
        lame.toUtf8() + "' \"$@\"\n");
    wrapper.close();
    return wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The shared material of all cases: the files, the codec folder, the setups.
struct Workload {
    QTemporaryDir temp;
    static QString tempTemplate(const Settings& s) {
        const bool shm = s.inMemory && QFileInfo(QStringLiteral("/dev/shm")).isWritable();
        return shm ? QStringLiteral("/dev/shm/kwbench-XXXXXX")
                   : QDir::tempPath() + "/kwbench-XXXXXX";
    }
    QString music;
    QString codec;
    QStringList names;
    int jobs = 1;
    bool ready = false;

    explicit Workload(const Settings& s) : temp(tempTemplate(s)) {
        music = temp.path() + "/music/";
        codec = temp.path() + "/codec/";
        QDir().mkpath(music);
        jobs = std::clamp(QThread::idealThreadCount(), 1, BatchRunner::kMaxSlots);
        ready = fillCodecFolder(codec);
        for (int i = 0; ready && i < s.files; ++i) {
            names << QString("noise%1.wav").arg(i + 1, s.files >= 1000 ? 4 : 2, 10, QChar('0'));
            if (s.linkedCopies && i > 0) {
                ready = ::link(QFile::encodeName(music + names.first()).constData(),
                               QFile::encodeName(music + names.last()).constData()) == 0;
            } else {
                ready = writeNoiseWav(music + names.last(), s.seconds, static_cast<quint64>(i + 1),
                                      s.inMemory ? 256 : 4);
            }
        }
        std::printf("%d files of %.0f s, %d parallel jobs\n", s.files, s.seconds, jobs);
    }

    void removeOutputs(const QString& targetExt) const {
        for (const QString& name : names) QFile::remove(music + name.chopped(4) + targetExt);
    }
};

CoderSetup setupFor(CodecKind target) {
    EncoderOptions options;
    options.sliFlacOpt = 5;
    options.cmbPreset = "--preset extreme";
    return *EncodeSetup(target, options, false);
}

// Wall seconds of one batch through the runner, or a negative value when a job failed. Its
// processor time per job goes to cpuPerJob()[cpuLabel] when a label is given.
double runRunner(const Workload& w, const CoderSetup& setup, const std::string& cpuLabel) {
    QtPlatform platform;
    NullHost host;
    BatchRunner runner(platform, host);
    BatchSource source;
    for (const QString& name : w.names) source.rows.append({name, "44100", true});
    source.cmbCbrText = "192 kbps";
    source.listedFolder = w.music;
    source.processorCount = w.jobs;
    source.toolFolder = w.codec;
    QEventLoop loop;
    QObject::connect(&runner, &BatchRunner::batchEnded, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    const double cpuBefore = ProcessCpuSeconds();
    clock.start();
    if (!runner.PrepareBatch(setup, source)) return -1;
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!cpuLabel.empty())
        cpuPerJob()[cpuLabel].push_back((ProcessCpuSeconds() - cpuBefore) / w.names.size());
    for (const ConversionJob& job : runner.model().jobs()) {
        if (job.status != JobStatus::Done) return -1;
    }
    return seconds;
}

// The same command lines through xargs, started the way the runner starts coders.
double runXargs(const Workload& w, const CoderSetup& setup, const std::string&) {
    QList<ProcessRequest> commands;
    for (const QString& name : w.names) {
        const JobPaths paths =
            JobPathsFor(PathFlavour::Posix, w.music, name, setup.SourceExt, setup.TargetExt);
        commands.append(BuildCommandLine(PathFlavour::Posix, w.codec + setup.ToolName,
                                         setup.Options, FormForTarget(setup.TargetExt), paths));
    }
    return RunThroughXargs(commands, w.jobs, w.music + "../xargs.list");
}

using RunFunction = double (*)(const Workload&, const CoderSetup&, const std::string&);

void registerCase(const std::string& name, Workload& w, const CoderSetup& setup, RunFunction run,
                  const std::string& cpuLabel = {}) {
    RegisterTimedCase(
        name, [&w, setup, run, cpuLabel] { return run(w, setup, cpuLabel); },
        [&w, setup] { w.removeOutputs(setup.TargetExt); });
}

// Runner and xargs take turns (runner first, then xargs first, ...), so a change in the
// machine's load during the suite weighs on both alike.
void registerPairs(const char* codec, Workload& w, const CoderSetup& setup, int runs) {
    for (int i = 1; i <= runs; ++i) {
        const std::string suffix = std::string("/") + codec + "/run" + std::to_string(i);
        const bool runnerFirst = i % 2 == 1;
        registerCase((runnerFirst ? "batch/runner" : "batch/xargs") + suffix, w, setup,
                     runnerFirst ? runRunner : runXargs, codec);
        registerCase((runnerFirst ? "batch/xargs" : "batch/runner") + suffix, w, setup,
                     runnerFirst ? runXargs : runRunner, codec);
    }
}

// Median, lowest and highest of the runs whose names begin with prefix + "/run".
struct Spread {
    double median = 0, low = 0, high = 0;
};
Spread spreadOf(const std::map<std::string, double>& times, const std::string& prefix) {
    std::vector<double> runs;
    for (const auto& [name, seconds] : times) {
        if (name.rfind(prefix + "/run", 0) == 0) runs.push_back(seconds);
    }
    if (runs.empty()) return {};
    const auto [low, high] = std::minmax_element(runs.begin(), runs.end());
    return {median(runs), *low, *high};
}

// The runner/xargs ratio of each pair of runs, so the spread shows beside the median ratio.
Spread pairRatios(const std::map<std::string, double>& times, const std::string& codec) {
    std::vector<double> ratios;
    for (int i = 1;; ++i) {
        const std::string suffix = "/" + codec + "/run" + std::to_string(i);
        const auto a = std::find_if(times.begin(), times.end(), [&](const auto& t) {
            return t.first.rfind("batch/runner" + suffix, 0) == 0;
        });
        const auto b = std::find_if(times.begin(), times.end(), [&](const auto& t) {
            return t.first.rfind("batch/xargs" + suffix, 0) == 0;
        });
        if (a == times.end() || b == times.end() || b->second <= 0) break;
        ratios.push_back(a->second / b->second);
    }
    if (ratios.empty()) return {};
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {median(ratios), *low, *high};
}

// Takes this suite's own options out of argv before Google Benchmark sees them.
Settings takeSettings(int& argc, char** argv) {
    Settings s;
    TakeWorkloadOptions(argc, argv, s);
    return s;
}

int RunBatchSuite(int argc, char** argv) {
    Settings settings = takeSettings(argc, argv);
    if (settings.runs == 0) settings.runs = 5;
    Workload workload(settings);
    if (!workload.ready) {
        std::fprintf(
            stderr, "batch: cannot prepare the files or the codec folder (flac and lame needed)\n");
        return 1;
    }
    const CoderSetup flac = setupFor(CodecKind::Flac);
    const CoderSetup mp3 = setupFor(CodecKind::Mp3);
    registerPairs("flac", workload, flac, settings.runs);
    registerPairs("mp3", workload, mp3, settings.runs);
    const auto times = RunBenchmarks(argc, argv);
    // The median wall time of a kind's runs: the machine may be shared, and the median
    // is not pulled by one run that met a burst of other work. Google Benchmark appends
    // the run settings to the names.
    const auto medianOf = [&times](const std::string& prefix) {
        std::vector<double> runs;
        for (const auto& [name, seconds] : times) {
            if (name.rfind(prefix + "/run", 0) == 0) runs.push_back(seconds);
        }
        if (runs.empty()) return 0.0;
        std::sort(runs.begin(), runs.end());
        const size_t mid = runs.size() / 2;
        return runs.size() % 2 == 1 ? runs[mid] : (runs[mid - 1] + runs[mid]) / 2;
    };
    const auto ratio = [&medianOf](const char* a, const char* b) {
        const double y = medianOf(b);
        return y > 0 ? medianOf(a) / y : 0.0;
    };
    for (const char* kind :
         {"batch/runner/flac", "batch/xargs/flac", "batch/runner/mp3", "batch/xargs/mp3"}) {
        std::printf("median %s: %.2f s\n", kind, medianOf(kind));
    }
    PrintRatio("runner/xargs flac", ratio("batch/runner/flac", "batch/xargs/flac"));
    PrintRatio("runner/xargs mp3", ratio("batch/runner/mp3", "batch/xargs/mp3"));
    return 0;
}

KW_BENCH_SUITE("batch", RunBatchSuite);

// Mean seconds of one start call (not the child's run) over `count` starts of /bin/true.
double meanStartSeconds(std::unique_ptr<native::ChildProcess> (*start)(const ProcessRequest&,
                                                                       native::ExitNotice),
                        int count) {
    double total = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto child = start({"/bin/true", {"-x", "y"}, {}}, [] {});
        total += clock.nsecsElapsed() / 1e9;
        if (!child) return -1;
        while (child->running()) QThread::usleep(200);
    }
    return total / count;
}

// What a coder start costs this program: QProcess against the platform's own start, alternating.
void printStartCosts() {
    std::vector<double> qprocess, spawn;
    for (int round = 0; round < 5; ++round) {
        qprocess.push_back(meanStartSeconds(native::startQProcessChild, 100));
        spawn.push_back(meanStartSeconds(native::startChild, 100));
    }
    const auto show = [](const char* what, const std::vector<double>& v) {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        std::printf("start cost %s: %.3f ms (%.3f-%.3f)\n", what, median(v) * 1e3, *low * 1e3,
                    *high * 1e3);
    };
    show("QProcess::start", qprocess);
    show("platform start (a vfork-like clone on POSIX)", spawn);
}

int RunShortBatchSuite(int argc, char** argv) {
    Settings base = takeSettings(argc, argv);
    if (base.runs == 0) base.runs = 3;
    const CoderSetup flac = setupFor(CodecKind::Flac);
    std::vector<std::unique_ptr<Workload>> workloads;
    std::vector<std::string> labels;
    for (const int files : {400, 4000}) {
        Settings s = base;
        s.files = files;
        s.seconds = 2;
        s.linkedCopies = true;
        s.inMemory = true;
        workloads.push_back(std::make_unique<Workload>(s));
        if (!workloads.back()->ready) {
            std::fprintf(stderr, "batch-short: cannot prepare the files or the codec folder\n");
            return 1;
        }
        labels.push_back("flac-short-" + std::to_string(files));
        registerPairs(labels.back().c_str(), *workloads.back(), flac, s.runs);
    }
    printStartCosts();
    const auto times = RunBenchmarks(argc, argv);
    for (const std::string& label : labels) {
        for (const char* who : {"batch/runner/", "batch/xargs/"}) {
            const Spread t = spreadOf(times, who + label);
            std::printf("median %s%s: %.2f s (%.2f-%.2f)\n", who, label.c_str(), t.median, t.low,
                        t.high);
        }
        const auto& cpu = cpuPerJob()[label];
        if (!cpu.empty()) {
            const auto [low, high] = std::minmax_element(cpu.begin(), cpu.end());
            std::printf("runner CPU per job %s: %.3f ms (%.3f-%.3f)\n", label.c_str(),
                        median(cpu) * 1e3, *low * 1e3, *high * 1e3);
        }
        const Spread r = pairRatios(times, label);
        std::printf("pair ratios %s: %.3f-%.3f\n", label.c_str(), r.low, r.high);
    }
    for (const std::string& label : labels) {
        const double xargs = spreadOf(times, "batch/xargs/" + label).median;
        PrintRatio("runner/xargs " + label,
                   xargs > 0 ? spreadOf(times, "batch/runner/" + label).median / xargs : 0.0);
    }
    const double small = median(cpuPerJob()[labels[0]]);
    PrintRatio("per-job-cost 4000/400", small > 0 ? median(cpuPerJob()[labels[1]]) / small : 0.0);
    return 0;
}

KW_BENCH_SUITE("batch-short", RunShortBatchSuite);

}  // namespace
}  // namespace kw::bench
