#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <utility>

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

// The desktop trash in a folder of the test's own (XDG_DATA_HOME), cleared afterwards.
class PrivateTrash {
public:
    PrivateTrash()
        : saved_(qgetenv("XDG_DATA_HOME")), hadValue_(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    }
    ~PrivateTrash() {
        if (hadValue_)
            qputenv("XDG_DATA_HOME", saved_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // The trashed file of that name and the original path its record gives.
    QByteArray contents(const QString& name) const {
        QFile file(data_.path() + "Trash/files/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The names in the trash, the oldest first.
    QStringList names() const {
        return QDir(data_.path() + "Trash/files")
            .entryList(QDir::Files, QDir::Time | QDir::Reversed);
    }
    QString originalPath(const QString& name) const {
        QFile info(data_.path() + "Trash/info/" + name + ".trashinfo");
        if (!info.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("Path=")) return QUrl::fromPercentEncoding(line.mid(5));
        }
        return {};
    }

private:
    TempFolder data_;
    QByteArray saved_;
    bool hadValue_;
};

// The built testcoder, or empty when it cannot be found.
QString TestCoderPath();

// Runs the runner's own 100 ms timer until the batch ends or the deadline passes.
bool RunUntilEnded(BatchRunner& runner, int deadlineMs = 120000);
// Runs the event loop until every row of a batch planned in pieces is in its list.
bool RunUntilPlanned(BatchRunner& runner, int deadlineMs = 120000);

BatchSource SourceFor(const PortableFolder& folder, const QStringList& names, int processors);

// Why Debian's coders cannot serve a test here (no packaging/linux/fill-codec-folder in the
// source tree, or one of `tools` not installed), or an empty string when they can.
QString RealCodersMissing(const QStringList& tools);
// Fills the folder's codec/ with this system's coders as the packaging script does.
::testing::AssertionResult FillCodecFolder(const PortableFolder& folder);
// `output` written from `wav` by the system's own coder for its extension (flac, lame at
// 128 kbps, oggenc, opusenc, mpcenc, wavpack, ffmpeg for TTA, a copy for WAV), quietly, with
// `options` before the files.
::testing::AssertionResult EncodeWithSystemCoder(const QString& wav, const QString& output,
                                                 const QStringList& options = {});
// `output` coded as above from `seconds` of the folder's noise; its folders are made.
::testing::AssertionResult MakeCodedFile(const PortableFolder& folder, const QString& output,
                                         double seconds);
// Tags written into `path` by TagLib's own classes, name → value, as a tagger would.
::testing::AssertionResult WriteTagLibFields(const QString& path,
                                             const QList<std::pair<QString, QString>>& fields);

}  // namespace kw::test
