#pragma once

#include <gtest/gtest.h>

#include "FakeConversionHost.h"
#include "FakePlatform.h"
#include "conversion/BatchRunner.h"

namespace kw::test {

// A runner on a fake Windows machine whose listed folder is C:\Music\.
class RunnerFixture : public ::testing::Test {
protected:
    // Its files exist only in the fake file system, which the output check cannot read.
    RunnerFixture() {
        host.runner = &runner;
        runner.setFinisher({});
    }

    static inline const QString kFolder = QStringLiteral("C:\\Music\\");
    static inline const QString kTools = QStringLiteral("C:\\Kestrelwave\\codec\\");

    BatchSource sourceOf(const QStringList& names, int processors = 4,
                         const QString& rate = "44100") {
        BatchSource source;
        for (const QString& name : names) source.rows.append({name, rate, true});
        source.cmbCbrText = QStringLiteral("192 kbps");
        source.listedFolder = kFolder;
        source.processorCount = processors;
        source.toolFolder = kTools;
        source.windowsToolNames = true;
        return source;
    }
    // Adds the files and starts a batch of all of them.
    bool startBatch(const QStringList& names, const CoderSetup& setup, int processors = 4,
                    quint64 sourceBytes = 1024000) {
        for (const QString& name : names) platform.addFile(kFolder + name, sourceBytes);
        return runner.PrepareBatch(setup, sourceOf(names, processors));
    }
    static CoderSetup flacSetup() { return {"flac.exe", "-f -5", ".wav", ".flac"}; }
    static CoderSetup mp3Setup() {
        return {"lame.exe", "--preset cbr 192 --silent --priority", ".wav", ".mp3"};
    }
    static QStringList names(int count) {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list << QStringLiteral("track%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        return list;
    }

    void tick(double seconds = 0.1) {
        platform.advance(seconds);
        runner.tick();
    }
    // Ends the coder of slot s, leaving `bytes` in its output (nothing when 0 and !write).
    void finishSlot(int s, quint64 bytes, bool write = true) {
        const ConversionSlot& slot = runner.slot(s);
        const QString output = runner.model().job(slot.job - 1).outputPath;
        platform.finishProcess(slot.handle, write ? output : QString(), bytes);
    }
    const ConversionJob& job(int row) const { return runner.model().job(row - 1); }
    QList<JobStatus> statuses() const {
        QList<JobStatus> list;
        for (const ConversionJob& j : runner.model().jobs()) list << j.status;
        return list;
    }

    FakePlatform platform{PathFlavour::Windows};
    FakeConversionHost host;
    BatchRunner runner{platform, host};
};

}  // namespace kw::test
