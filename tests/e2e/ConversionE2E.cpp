/*
 * Gives the end-to-end tests their files, tools and waiting loops. A PortableFolder holds a codec
 * folder, filled either with copies of the testcoder or by the packaging script, and a music
 * folder for generated WAVs and files coded from them. SourceFor describes such a folder to a
 * BatchRunner, and the RunUntil functions keep Qt's events going while the runner works. After a
 * batch with testcoders, recordedCalls reads back what each call left in codec/calls.
 */
#include "ConversionE2E.h"

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

namespace kw::test {

PortableFolder::PortableFolder() {
    temp_.makeFolder("codec");
    temp_.makeFolder("music");
}

QString TestCoderPath() {
    // With KW_BUILD_DIR unset the path becomes /bin/testcoder, which gives an empty result unless
    // such a program exists.
    const QString path = qEnvironmentVariable("KW_BUILD_DIR") + "/bin/testcoder";
    return QFileInfo(path).isExecutable() ? path : QString();
}

bool PortableFolder::addTestCoders(const QStringList& toolNames) const {
    const QString coder = TestCoderPath();
    if (coder.isEmpty()) return false;
    for (const QString& name : toolNames) {
        const QString target = codecFolder() + name;
        // QFile::copy does not overwrite, so a tool left from an earlier call has to go first.
        QFile::remove(target);
        if (!QFile::copy(coder, target)) return false;
        QFile::setPermissions(target, QFile::permissions(coder));
    }
    return true;
}

void PortableFolder::writeCoderConfig(const QString& text, const QString& toolName) const {
    QFile file(codecFolder() + toolName + ".cfg");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
}

// Joins two files per call, `<stem>.args` and `<stem>.env`, and orders the calls by the start time
// that is the first field of the args file.
QList<PortableFolder::Call> PortableFolder::recordedCalls() const {
    struct Timed {
        qint64 start;
        Call call;
    };
    QList<Timed> timed;
    const QDir calls(codecFolder() + "calls");
    // Each field ends with a NUL, so "a\0b\0" splits into "a", "b" and an empty rest that is
    // dropped. An empty argument in the middle is kept. A file that cannot be opened gives an
    // empty list.
    const auto fields = [](const QString& path) {
        QFile file(path);
        QStringList list;
        if (!file.open(QIODevice::ReadOnly)) return list;
        for (const QByteArray& field : file.readAll().split('\0')) list << QString::fromUtf8(field);
        if (!list.isEmpty()) list.removeLast();  // after the last NUL
        return list;
    };
    for (const QString& name : calls.entryList({"*.args"}, QDir::Files)) {
        QStringList args = fields(calls.filePath(name));
        // Without a first field there is no start time to sort by, and takeFirst needs a list that
        // is not empty.
        if (args.isEmpty()) continue;
        const qint64 start = args.takeFirst().toLongLong();
        // Cuts off ".args", five characters. The tool is the stem up to its last dash, so
        // "my-tool-17" belongs to "my-tool".
        const QString stem = name.chopped(5);
        timed.append(
            {start, {stem.section('-', 0, -2), args, fields(calls.filePath(stem + ".env"))}});
    }
    // The folder lists the files by name, which says nothing about time. Calls with equal start
    // times come in no fixed order.
    std::sort(timed.begin(), timed.end(),
              [](const Timed& a, const Timed& b) { return a.start < b.start; });
    QList<Call> result;
    for (const Timed& t : timed) result.append(t.call);
    return result;
}

QString PortableFolder::writeNoiseWav(const QString& name, double seconds) const {
    // The cast comes before the multiplication, so the data ends on a whole frame of 4 bytes: 1.5
    // s gives 66150 frames and 264600 bytes.
    const quint32 dataBytes = static_cast<quint32>(seconds * 44100) * 4;
    QByteArray bytes = MakeWavHeader(2, 44100, 16, 36 + dataBytes);
    QByteArray data(dataBytes, Qt::Uninitialized);
    // The fixed seed makes the same length give the same bytes on each run.
    QRandomGenerator random(42);
    // The upper bound is exclusive, so bytes run from -40 to 39. As the high byte of a sample that
    // keeps the noise within -10240..10239, about a third of full scale.
    for (quint32 i = 0; i < dataBytes; ++i) data[i] = static_cast<char>(random.bounded(-40, 40));
    return temp_.writeFile("music/" + name, bytes + data);
}

bool RunUntilEnded(BatchRunner& runner, int deadlineMs) {
    // A batch that has already ended sends no further batchEnded, and the loop would then wait for
    // the whole deadline.
    if (!runner.isRunning()) return true;
    QEventLoop loop;
    QObject::connect(&runner, &BatchRunner::batchEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Either the signal or the timer may have ended the loop; the runner's state tells which.
    return !runner.isRunning();
}

bool RunUntilPlanned(BatchRunner& runner, int deadlineMs) {
    QElapsedTimer clock;
    clock.start();
    // Planning needs the event loop to go on, so events are handled in slices of at most 50 ms
    // with the deadline checked between them.
    while (runner.isPlanning() && clock.elapsed() < deadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !runner.isPlanning();
}

BatchSource SourceFor(const PortableFolder& folder, const QStringList& names, int processors) {
    BatchSource source;
    // No file is looked at: each row gets the same "44100" text, whatever the file holds.
    for (const QString& name : names) source.rows.append({name, "44100", true});
    source.cmbCbrText = "192 kbps";
    source.listedFolder = folder.musicFolder();
    source.processorCount = processors;
    source.toolFolder = folder.codecFolder();
    return source;
}

QString RealCodersMissing(const QStringList& tools) {
    if (!QFile::exists(qEnvironmentVariable("KW_SOURCE_DIR") +
                       "/packaging/linux/fill-codec-folder"))
        return "packaging/linux/fill-codec-folder is not in this source tree";
    // Reports the first missing tool only.
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) return tool + " is not installed";
    }
    return {};
}

::testing::AssertionResult FillCodecFolder(const PortableFolder& folder) {
    QProcess fill;
    // Run through bash, so the script needs no executable bit of its own.
    fill.start("/bin/bash",
               {qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder",
                folder.codecFolder()});
    if (!fill.waitForFinished(60000)) return ::testing::AssertionFailure() << "fill hangs";
    // The exit code means something only after a normal exit, so the status is tested first.
    if (fill.exitStatus() != QProcess::NormalExit || fill.exitCode() != 0)
        return ::testing::AssertionFailure() << fill.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EncodeWithSystemCoder(const QString& wav, const QString& output,
                                                 const QStringList& options) {
    // Lower case, so "A.MP3" picks the same coder as "a.mp3". An extension that matches no branch
    // leaves the command empty and is reported as a failure.
    const QString ext = QFileInfo(output).suffix().toLower();
    QStringList command;
    if (ext == "flac")
        command = QStringList{"flac", "-s", "-f"} + options + QStringList{"-o", output, wav};
    if (ext == "mp3")
        command = QStringList{"lame", "--silent", "-b", "128"} + options + QStringList{wav, output};
    if (ext == "ogg")
        command = QStringList{"oggenc", "-Q"} + options + QStringList{"-o", output, wav};
    if (ext == "opus")
        command = QStringList{"opusenc", "--quiet"} + options + QStringList{wav, output};
    if (ext == "mpc")
        command =
            QStringList{"mpcenc", "--silent", "--overwrite"} + options + QStringList{wav, output};
    if (ext == "wv")
        command = QStringList{"wavpack", "-q", "-y"} + options + QStringList{wav, "-o", output};
    // ffmpeg applies options to the file named after them, so these stand behind the input and act
    // on the output.
    if (ext == "tta")
        command = QStringList{"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav} +
                  options + QStringList{"-c:a", "tta", output};
    // A plain copy; the options are not used.
    if (ext == "wav") command = {"cp", wav, output};
    if (command.isEmpty())
        return ::testing::AssertionFailure() << "no coder for " << ext.toStdString();
    QProcess coder;
    // QProcess::start takes the argument list by reference, so it sees the list without the
    // program name whichever argument is evaluated first.
    coder.start(command.takeFirst(), command);
    if (!coder.waitForFinished(120000))
        return ::testing::AssertionFailure() << output.toStdString() << ": the coder hangs";
    if (coder.exitStatus() != QProcess::NormalExit || coder.exitCode() != 0)
        return ::testing::AssertionFailure()
               << output.toStdString() << ": " << coder.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MakeCodedFile(const PortableFolder& folder, const QString& output,
                                         double seconds) {
    if (!QDir().mkpath(QFileInfo(output).path()))
        return ::testing::AssertionFailure()
               << "cannot make the folder of " << output.toStdString();
    // The WAV lies directly in the music folder under the output's file name without its folders:
    // "Disc 1/01 Intro.flac" gives ".made-01 Intro.flac.wav".
    const QString wav =
        folder.writeNoiseWav(".made-" + QFileInfo(output).fileName() + ".wav", seconds);
    // The result is kept so that the WAV is removed after a failure too, and a later listing of
    // the music folder does not meet it.
    auto made = EncodeWithSystemCoder(wav, output);
    QFile::remove(wav);
    return made;
}

::testing::AssertionResult WriteTagLibFields(const QString& path,
                                             const QList<std::pair<QString, QString>>& fields) {
    const QByteArray name = QFile::encodeName(path);
    // The second argument skips reading the audio properties, which writing tags does not need.
    TagLib::FileRef ref(name.constData(), false);
    if (ref.isNull())
        return ::testing::AssertionFailure() << "TagLib cannot open " << path.toStdString();
    TagLib::PropertyMap map;
    for (const auto& [key, value] : fields) {
        // A key given twice keeps its last value.
        map.replace(TagLib::String(key.toStdString(), TagLib::String::UTF8),
                    TagLib::StringList(TagLib::String(value.toStdString(), TagLib::String::UTF8)));
    }
    // This changes the tags in memory only; the file on disk changes with save().
    ref.file()->setProperties(map);
    if (!ref.file()->save())
        return ::testing::AssertionFailure() << "cannot save " << path.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace kw::test
