// One real batch of one file in a process of its own, so that its peak memory is the batch's:
//
//   tag_memory_child CODEC_FOLDER MUSIC_FOLDER FILE TARGET
//
// converts MUSIC_FOLDER/FILE to TARGET (flac or mp3) with the coders of CODEC_FOLDER, tags
// copied, and prints "status S" (the row's JobStatus), "note N" (its note, one line) and
// "peak-rss-kb K" (getrusage: the largest resident size this process had).
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "FakeConversionHost.h"
#include "conversion/BatchRunner.h"
#include "conversion/CoderSetup.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: tag_memory_child CODEC_FOLDER MUSIC_FOLDER FILE TARGET\n");
        return 2;
    }
    kw::QtPlatform platform;
    kw::test::FakeConversionHost host;
    kw::BatchRunner runner(platform, host);
    kw::BatchSource source;
    source.rows.append({args[3], "44100", true});
    source.cmbCbrText = "192 kbps";
    source.listedFolder = args[2];
    source.processorCount = 1;
    source.toolFolder = args[1];
    const auto setup = kw::EncodeSetup(args[4] == "mp3" ? kw::CodecKind::Mp3 : kw::CodecKind::Flac,
                                       kw::EncoderOptions{}, false);
    if (!setup || !runner.PrepareBatch(*setup, source)) return 3;
    if (runner.isRunning()) {
        QEventLoop loop;
        QObject::connect(&runner, &kw::BatchRunner::batchEnded, &loop, &QEventLoop::quit);
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (runner.isRunning() || runner.model().jobs().size() != 1) return 4;
    const kw::ConversionJob& job = runner.model().jobs().front();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("status %d\nnote %s\npeak-rss-kb %ld\n", static_cast<int>(job.status),
                qPrintable(QString(job.noteText).replace('\n', " | ")), usage.ru_maxrss);
    return 0;
}
