#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "FakeConversionHost.h"
#include "TempFolder.h"
#include "conversion/BatchRunner.h"
#include "platform/QtPlatform.h"

namespace kw::test {

// The window as a real batch needs it; it only counts what it is asked.
// A portable folder in a temporary place: `codec/` for the tools, `music/` for the files.
class PortableFolder {
public:
    PortableFolder();
    QString codecFolder() const { return temp_.path() + "codec/"; }
    QString musicFolder() const { return temp_.path() + "music/"; }
    // Copies the built testcoder into codec/ under each name; false when it is not built.
    bool addTestCoders(const QStringList& toolNames) const;
    void writeCoderConfig(const QString& text, const QString& toolName = "testcoder") const;
    // Each recorded call of a testcoder: its arguments (the start time dropped) and its
    // environment, in the order the calls started.
    struct Call {
        QString tool;
        QStringList arguments;
        QStringList environment;
    };
    QList<Call> recordedCalls() const;
    // A 16-bit stereo 44100 Hz WAV of noise.
    QString writeNoiseWav(const QString& name, double seconds) const;

private:
    TempFolder temp_;
};

// The built testcoder, or empty when it cannot be found.
QString TestCoderPath();

// Runs the runner's own 100 ms timer until the batch ends or the deadline passes.
bool RunUntilEnded(BatchRunner& runner, int deadlineMs = 120000);

BatchSource SourceFor(const PortableFolder& folder, const QStringList& names, int processors);

}  // namespace kw::test
