// kwbench batch-window: the real main window (on the offscreen platform unless a display is
// set) running many short jobs, as a user starts them (All files, the Flac button, until the
// batch ends), against `xargs -P` running the very command lines the window's batch ran, with
// as many parallel jobs. 400 and 4,000 two-second WAVs (hard links of one file, in memory);
// pairs alternate which side runs first. --large adds a batch of 20,000 (one pair: its
// window run also gives xargs its command lines).
//
//   kwbench batch-window [--runs=3] [--large] [--paints [--shot=PNG]]
//
// It ends with "ratio window/xargs flac-short-400", "... flac-short-4000" (median wall times),
// "ratio window-cpu-per-job 4000/400" (flat when a job costs the window the same in any
// batch) and prints the program's own processor time per job (all its threads, no coder) and
// the longest time the event loop was away during a batch (how late a 10 ms timer fired at
// worst): a list of 20,000 rows must not block the window. --paints runs batches of 400 only
// and counts the paint events each widget of the window got per redraw and the share of the
// widget they covered (a widget painted more than once in a redraw, or whole where only a row
// changed, costs the window at every job); it also checks at each batch's end that the screen
// shows what a full paint of the window draws, and --shot saves the screen there; it prints
// the GUI thread's processor time in redraws per job.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BatchBench.h"
#include "BenchSuite.h"
#include "Paired.h"
#include "app/MainWindowLogic.h"
#include "app/widgets/MainWindow.h"
#include "platform/widgets/DesktopPlatform.h"

namespace kw::bench {
namespace {

QByteArray le(quint32 v, int bytes) {
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

// Two seconds of quiet noise, 16-bit stereo 44100 Hz.
bool writeShortWav(const QString& path) {
    constexpr quint32 frames = 2 * 44100;
    QByteArray bytes = "RIFF" + le(36 + frames * 4, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
                       le(2, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) + le(16, 2) + "data" +
                       le(frames * 4, 4);
    quint64 state = 0x9E3779B97F4A7C15ull;
    for (quint32 i = 0; i < frames * 2; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes += le(static_cast<quint16>(static_cast<qint16>(state >> 48) / 256), 2);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool fillCodecFolder(const QString& codec) {
    QDir().mkpath(codec);
    const QString script =
        qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder";
    if (!QFile::exists(script)) {
        std::fprintf(stderr, "batch-window: set KW_SOURCE_DIR to the source tree\n");
        return false;
    }
    QProcess fill;
    fill.setStandardOutputFile(QProcess::nullDevice());
    fill.start("/bin/bash", {script, codec});
    return fill.waitForFinished(60000) && fill.exitCode() == 0;
}

// One batch size: its folder of WAVs, and the command lines the window ran last.
struct Case {
    std::string label;
    QString music;
    int files = 0;
    QList<ProcessRequest> commands;
    std::vector<double> windowSeconds, xargsSeconds, cpuPerJob, longestGapMs;
};

void removeOutputs(const Case& c) {
    for (const QString& name :
         QDir(c.music).entryList({"*.flac", ".kw-*"}, QDir::Files | QDir::Hidden))
        QFile::remove(c.music + name);
}

// Counts the GUI thread's processor time spent in redraws of windows (their update requests,
// which paint what is dirty and flush it) while a batch is shown in `area`.
class RedrawTimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || inRedraw_ || !area || !area->isVisible())
            return QApplication::notify(receiver, event);
        inRedraw_ = true;
        const double before = ThreadCpuSeconds();
        const bool handled = QApplication::notify(receiver, event);
        redrawSeconds += ThreadCpuSeconds() - before;
        inRedraw_ = false;
        return handled;
    }
    static double ThreadCpuSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec / 1e9;
    }
    double redrawSeconds = 0;
    QWidget* area = nullptr;

private:
    bool inRedraw_ = false;
};

// Paint events per widget of one window while its conversion area is shown, grouped into its
// redraws (each update request of the window is one; a paint outside them is a synchronous
// repaint).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window)
        : window_(window), area_(window->findChild<QWidget*>(QStringLiteral("frEncode_0"))) {}

    // At a batch's end, once what is pending is drawn, the screen must show what a full paint
    // of the window draws (during a batch the list's rows change before the views hear of
    // them, at the next flush).
    void checkScreen() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(window_, QEvent::UpdateRequest);
        ++checks_;
        checking_ = true;  // the full paint's own paint events are not the window's
        const QImage full = window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        checking_ = false;
        if (shown() != full) ++differing_;
    }

    // What the window's redraws left on the screen.
    QImage shown() const {
        return window_->screen()
            ->grabWindow(window_->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Only while a batch is shown: the fill of the list between batches is not a job's cost.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!area_->isVisible() || checking_) return false;
        if (event->type() == QEvent::UpdateRequest &&
            (watched == window_ || watched == static_cast<QObject*>(window_->windowHandle()))) {
            ++redraws_;
            paintedThisRedraw_.clear();
        } else if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == window_)
                count(widget, *static_cast<QPaintEvent*>(event));
        }
        return false;
    }

    void print() const {
        std::printf("the screen differed from a full paint at %lld of %lld batch ends\n",
                    differing_, checks_);
        std::printf(
            "paints over %lld redraws (widget: paints per redraw, repeats within one "
            "redraw, mean share painted)\n",
            redraws_);
        QList<QString> names = entries_.keys();
        std::sort(names.begin(), names.end(), [this](const QString& a, const QString& b) {
            return entries_[a].paints > entries_[b].paints;
        });
        for (const QString& name : names) {
            const Entry& e = entries_[name];
            std::printf("  %s: %.2f, %lld, %.2f\n", qPrintable(name),
                        redraws_ > 0 ? double(e.paints) / redraws_ : 0.0, e.repeats,
                        e.paints > 0 ? e.share / e.paints : 0.0);
        }
    }

private:
    struct Entry {
        qint64 paints = 0, repeats = 0;
        double share = 0;
    };

    static QString nameOf(const QWidget* widget) {
        QString name;
        for (const QObject* o = widget; o && o != widget->window(); o = o->parent()) {
            const QString part = o->objectName().isEmpty()
                                     ? QString::fromLatin1(o->metaObject()->className())
                                     : o->objectName();
            name = name.isEmpty() ? part : part + '/' + name;
        }
        return name;
    }

    void count(QWidget* widget, const QPaintEvent& paint) {
        Entry& e = entries_[nameOf(widget)];
        ++e.paints;
        if (paintedThisRedraw_.contains(widget)) ++e.repeats;
        paintedThisRedraw_.insert(widget, true);
        qint64 area = 0;
        for (const QRect& r : paint.region()) area += qint64(r.width()) * r.height();
        const qint64 whole = qint64(widget->width()) * widget->height();
        e.share += whole > 0 ? double(area) / whole : 0;
    }

    QWidget* window_;
    QWidget* area_;
    qint64 checks_ = 0, differing_ = 0;
    bool checking_ = false;
    qint64 redraws_ = 0;
    QHash<QWidget*, bool> paintedThisRedraw_;
    QHash<QString, Entry> entries_;
};

class WindowRun {
public:
    WindowRun(const QString& program, const QString& codec) {
        paths_.ProgramFolder = program;
        paths_.ToolFolder = codec;
        paths_.HelpFile = program + "help/rus/index.htm";
        paths_.SettingsFolder = program;
        logic_ = std::make_unique<MainWindowLogic>(platform_, paths_);
        window_ = std::make_unique<MainWindow>(*logic_);
        platform_.setDialogParent(window_.get());
        logic_->start();
        window_->show();
        QCoreApplication::processEvents();
    }

    QWidget* window() const { return window_.get(); }

    // Called at a batch's end, before the area closes.
    std::function<void()> atEnd;

    // Wall seconds from the click to the batch's end; negative when a job failed.
    double run(Case& c) {
        removeOutputs(c);
        logic_->fileList().setBrowseFolder(c.music);
        logic_->fileList().FillFileList();
        logic_->tbMain_ButtonMenuClick(2, InfoOf(CodecKind::Flac).name);
        if (!logic_->toolbar().allFilesPressed()) button(ToolbarState::kAllFiles)->click();
        QCoreApplication::processEvents();
        BatchRunner& runner = logic_->runner();
        QEventLoop loop;
        QObject::connect(&runner, &BatchRunner::batchEnded, &loop, &QEventLoop::quit);
        // The event loop's longest absence: the largest lateness of a 10 ms timer.
        QElapsedTimer sinceBeat;
        qint64 longestGap = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(10);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceBeat.nsecsElapsed() - 10'000'000);
            sinceBeat.start();
        });
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        sinceBeat.start();
        beat.start();
        button(2)->click();  // the lossless encoder button
        if (!runner.isRunning()) {
            std::fprintf(stderr, "batch-window: no batch started: %d files listed, note \"%s\"\n",
                         logic_->fileList().model().count(), qPrintable(logic_->note()));
            return -1;
        }
        loop.exec();
        if (atEnd) atEnd();
        const double seconds = clock.nsecsElapsed() / 1e9;
        c.cpuPerJob.push_back((ProcessCpuSeconds() - cpuBefore) / c.files);
        beat.stop();
        c.longestGapMs.push_back(std::max<qint64>(0, longestGap) / 1e6);
        c.commands.clear();
        bool allDone = runner.model().jobCount() == c.files;
        for (int row = 0; row < runner.model().jobCount(); ++row) {
            allDone = allDone && runner.model().job(row).status == JobStatus::Done;
            for (const JobStep& step : runner.plan(row).steps) {
                if (!step.isTask()) c.commands.append(step.request);
            }
        }
        if (!allDone) {
            std::fprintf(stderr, "batch-window: %d rows of %d files\n", runner.model().jobCount(),
                         c.files);
            for (const ConversionJob& job : runner.model().jobs()) {
                if (job.status == JobStatus::Done) continue;
                std::fprintf(stderr, "batch-window: %s: %s %s\n", qPrintable(job.fileName),
                             qPrintable(job.statusText), qPrintable(job.errorText));
                break;
            }
        }
        runner.close();
        QCoreApplication::processEvents();
        return allDone ? seconds : -1;
    }

private:
    QToolButton* button(int index) const {
        return window_->findChild<QToolButton*>(QStringLiteral("tbMain_%1").arg(index));
    }

    DesktopPlatform platform_;
    ProgramPaths paths_;
    std::unique_ptr<MainWindowLogic> logic_;
    std::unique_ptr<MainWindow> window_;
};

// The window's command lines through xargs, as the window starts its coders.
double runXargs(const Case& c, int jobs) {
    removeOutputs(c);
    return RunThroughXargs(c.commands, jobs, c.music + "../xargs.list");
}

void printSpread(const char* what, const std::string& label, const std::vector<double>& v,
                 double scale, const char* unit) {
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    std::printf("%s %s: %.3f %s (%.3f-%.3f)\n", what, label.c_str(), median(v) * scale, unit,
                *low * scale, *high * scale);
}

int RunWindowBatchSuite(int argc, char** argv) {
    int runs = 3;
    bool large = false;
    bool paints = false;
    QString shot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--paints") == 0) paints = true;
        if (std::strncmp(argv[i], "--shot=", 7) == 0) shot = QString::fromLocal8Bit(argv[i] + 7);
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
        if (std::strcmp(argv[i], "--large") == 0) large = true;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    RedrawTimedApplication app(argc, argv);
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir temp(shm ? QStringLiteral("/dev/shm/kwbench-window-XXXXXX")
                           : QDir::tempPath() + "/kwbench-window-XXXXXX");
    const QString program = temp.path() + "/program/";
    const QString codec = program + "codec/";
    QDir().mkpath(program);
    if (!temp.isValid() || !fillCodecFolder(codec)) return 1;
    std::vector<Case> cases;
    std::vector<int> sizes{400, 4000};
    if (large) sizes.push_back(20000);
    for (const int files : sizes) {
        Case c;
        c.label = "flac-short-" + std::to_string(files);
        c.files = files;
        c.music = temp.path() + QString("/music%1/").arg(files);
        QDir().mkpath(c.music);
        const QString first = c.music + "short00000.wav";
        if (!writeShortWav(first)) return 1;
        for (int i = 1; i < files; ++i) {
            const QString name = c.music + QString("short%1.wav").arg(i, 5, 10, QChar('0'));
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) !=
                0)
                return 1;
        }
        cases.push_back(c);
    }
    const int jobs = std::clamp(QThread::idealThreadCount(), 1, BatchRunner::kMaxSlots);
    std::printf("%d parallel jobs, %d pairs per batch size, platform %s\n", jobs, runs,
                qPrintable(QGuiApplication::platformName()));
    WindowRun window(program, codec);
    if (paints) {
        // Batches of 400 after a warm-up: timed, then counted.
        Case& c = cases.front();
        app.area = window.window()->findChild<QWidget*>(QStringLiteral("frEncode_0"));
        if (window.run(c) < 0) return 1;
        // The redraws' time first, without the counter, whose own work would be in it.
        const double redrawBefore = app.redrawSeconds;
        for (int i = 0; i < runs; ++i) {
            if (window.run(c) < 0) return 1;
        }
        std::printf("redraws' processor time per job: %.3f ms\n",
                    (app.redrawSeconds - redrawBefore) / (runs * c.files) * 1e3);
        PaintCounter counter(window.window());
        qApp->installEventFilter(&counter);
        window.atEnd = [&] {
            counter.checkScreen();
            if (!shot.isEmpty()) counter.shown().save(shot);
        };
        for (int i = 0; i < runs; ++i) {
            if (window.run(c) < 0) return 1;
        }
        qApp->removeEventFilter(&counter);
        counter.print();
        removeOutputs(c);
        return 0;
    }
    for (Case& c : cases) {
        // A first batch warms the caches and gives xargs its command lines; the largest
        // batch is its own warm-up, the smaller ones warmed the program.
        const bool single = c.files > 4000;
        const double first = window.run(c);
        if (first < 0) {
            std::fprintf(stderr, "batch-window: a job of the warm-up batch failed\n");
            return 1;
        }
        if (single) {
            const double b = runXargs(c, jobs);
            if (b < 0) return 1;
            c.windowSeconds.push_back(first);
            c.xargsSeconds.push_back(b);
            std::printf("pair 1 %s: window %.2f s, xargs %.2f s\n", c.label.c_str(), first, b);
            std::fflush(stdout);
            removeOutputs(c);
            continue;
        }
        c.cpuPerJob.clear();
        c.longestGapMs.clear();
        for (int pair = 0; pair < runs; ++pair) {
            double a = 0, b = 0;
            if (pair % 2 == 0) {
                a = window.run(c);
                b = runXargs(c, jobs);
            } else {
                b = runXargs(c, jobs);
                a = window.run(c);
            }
            if (a < 0 || b < 0) {
                std::fprintf(stderr, "batch-window: a job failed\n");
                return 1;
            }
            c.windowSeconds.push_back(a);
            c.xargsSeconds.push_back(b);
            std::printf("pair %d %s: window %.2f s, xargs %.2f s\n", pair + 1, c.label.c_str(), a,
                        b);
            std::fflush(stdout);
        }
        removeOutputs(c);
    }
    for (const Case& c : cases) {
        printSpread("median window", c.label, c.windowSeconds, 1, "s");
        printSpread("median xargs", c.label, c.xargsSeconds, 1, "s");
        printSpread("program CPU per job", c.label, c.cpuPerJob, 1e3, "ms");
        printSpread("longest event-loop gap", c.label, c.longestGapMs, 1, "ms");
    }
    for (const Case& c : cases)
        PrintRatio("window/xargs " + c.label, median(c.windowSeconds) / median(c.xargsSeconds));
    for (std::size_t i = 1; i < cases.size(); ++i) {
        PrintRatio("window-cpu-per-job " + std::to_string(cases[i].files) + "/400",
                   median(cases[i].cpuPerJob) / median(cases[0].cpuPerJob));
    }
    return 0;
}

KW_BENCH_GUI_SUITE("batch-window", RunWindowBatchSuite);

}  // namespace
}  // namespace kw::bench
