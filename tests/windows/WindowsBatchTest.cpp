// Coders started through CreateProcess, under Windows or Wine: testcoder.exe copies stand
// in for the coders and record the arguments the C runtime split from their command line,
// the command line itself and their environment.
#include <gtest/gtest.h>
#include <qt_windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <functional>

#include "FakeConversionHost.h"
#include "TempFolder.h"
#include "conversion/BatchRunner.h"
#include "conversion/CoderSetup.h"
#include "platform/QtPlatform.h"

namespace kw {
namespace {

// Names a shell would read as quotes, variables, escapes and command separators, blanks
// at odd places, and letters beyond any one code page.
const QStringList kNames = {
    "it's 100% ^& more.wav",
    "%PATH% ^^ && !x! (y) ; , = `z`.wav",
    " two  blanks .wav",
    "Grüße Жук 東京.wav",
};

struct Call {
    QStringList arguments;
    QStringList environment;
    QString commandLine;
};

class WindowsBatch : public ::testing::Test {
protected:
    void SetUp() override {
        coder = QCoreApplication::applicationDirPath() + "/../bin/testcoder.exe";
        ASSERT_TRUE(QFileInfo::exists(coder)) << coder.toStdString();
        temp.makeFolder("codec");
        temp.makeFolder("music");
        codec = QDir::toNativeSeparators(temp.path()) + "codec\\";
        music = QDir::toNativeSeparators(temp.path()) + "music\\";
        QFile config(codec + "testcoder.cfg");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("record=1\nbytes=3000\ndelay_ms=20\n");
        config.close();
        for (const QString& name : kNames) temp.writeFile("music/" + name, QByteArray(4000, 'w'));
        // Set here so a leak into the coders would show.
        qputenv("KW_MUST_NOT_REACH_CODERS", "1");
        // The stand-in's outputs are no audio: the output check runs with the real coders.
        runner.setFinisher({});
    }

    void addCoder(const QString& toolName) const {
        ASSERT_TRUE(QFile::copy(coder, codec + toolName));
    }

    // What the system gives a process started with an environment block that holds no
    // variable: nothing on Windows; Wine adds a few of its own to every process.
    QStringList EmptyBlockEnvironment() {
        addCoder("baseline.exe");
        std::wstring commandLine =
            ("\"" + codec + "baseline.exe\" -p \"" + music + kNames[0] + "\"").toStdWString();
        static wchar_t noVariables[2] = {0, 0};
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                            CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, noVariables, nullptr,
                            &startup, &process)) {
            ADD_FAILURE() << "cannot start the baseline process";
            return {};
        }
        WaitForSingleObject(process.hProcess, 60000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        const QList<Call> found = calls("baseline");
        return found.isEmpty() ? QStringList{"no record"} : found.first().environment;
    }

    QList<Call> calls(const QString& tool) const {
        QList<Call> result;
        const QDir folder(codec + "calls");
        const auto fields = [](const QString& path) {
            QFile file(path);
            QStringList list;
            if (!file.open(QIODevice::ReadOnly)) return list;
            for (const QByteArray& field : file.readAll().split('\0'))
                list << QString::fromUtf8(field);
            list.removeLast();  // after the last NUL
            return list;
        };
        for (const QString& name : folder.entryList({tool + "-*.args"}, QDir::Files)) {
            const QString stem = folder.filePath(name.chopped(5));
            Call call;
            call.arguments = fields(stem + ".args").mid(1);  // the start time dropped
            call.environment = fields(stem + ".env");
            QFile commandLine(stem + ".cmdline");
            if (commandLine.open(QIODevice::ReadOnly))
                call.commandLine = QString::fromUtf8(commandLine.readAll());
            result << call;
        }
        return result;
    }

    bool runBatch(const CoderSetup& setup) {
        BatchSource source;
        for (const QString& name : kNames) source.rows.append({name, "44100", true});
        source.cmbCbrText = "192 kbps";
        source.listedFolder = music;
        source.processorCount = 4;
        source.toolFolder = codec;
        source.windowsToolNames = true;
        if (!runner.PrepareBatch(setup, source)) return false;
        if (runner.isRunning()) {
            QEventLoop loop;
            QObject::connect(&runner, &BatchRunner::batchEnded, &loop, &QEventLoop::quit);
            QTimer::singleShot(300000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return !runner.isRunning();
    }

    QString coder;
    QString codec;
    QString music;
    test::TempFolder temp;
    QtPlatform platform;
    test::FakeConversionHost host;
    BatchRunner runner{platform, host};
};

QString Base(const QString& name) { return name.chopped(4); }

struct FormCase {
    const char* tool;
    CoderSetup setup;
    // The arguments the coder must receive for a file, from the music folder, its name and
    // the job's work output.
    std::function<QStringList(const QString&, const QString&, const QString&)> arguments;
    const char* output;
};

TEST_F(WindowsBatch, EveryFormReachesTheCoderArgumentByArgumentWithAnEmptyEnvironment) {
    const QStringList emptyBlock = EmptyBlockEnvironment();
    for (const QString& variable : emptyBlock) {
        EXPECT_FALSE(variable.startsWith("KW_MUST_NOT_REACH_CODERS=")) << "the baseline inherited";
    }
    const QList<FormCase> forms = {
        {"lame",
         {"lame.exe", "--preset cbr 192 --silent --priority", ".wav", ".mp3"},
         [](const QString& m, const QString& n, const QString& w) {
             return QStringList{"--preset", "cbr", "192", "--silent", "--priority", m + n, w};
         },
         ".mp3"},
        {"flac",
         {"flac.exe", "-f -5", ".wav", ".flac"},
         [](const QString& m, const QString& n, const QString& w) {
             return QStringList{"-f", "-5", "-o", w, m + n};
         },
         ".flac"},
        {"ttaenc",
         {"ttaenc.exe", "-e", ".wav", ".tta"},
         [](const QString& m, const QString& n, const QString& w) {
             return QStringList{"-e", "-o", w, m + n};
         },
         ".tta"},
        {"mac",
         {"mac.exe", "-c2000", ".wav", ".ape"},
         [](const QString& m, const QString& n, const QString& w) {
             return QStringList{m + n, w, "-c2000"};
         },
         ".ape"},
        // The Opus panel's defaults, as the window hands them to opusenc.exe.
        {"opusenc", *EncodeSetup(CodecKind::Opus, EncoderOptions{}, true),
         [](const QString& m, const QString& n, const QString& w) {
             return QStringList{"--quiet", "--vbr", "--bitrate", "128", "--comp", "10", m + n, w};
         },
         ".opus"},
    };
    for (const FormCase& form : forms) {
        SCOPED_TRACE(form.tool);
        addCoder(form.setup.ToolName);
        ASSERT_TRUE(runBatch(form.setup));
        for (const ConversionJob& job : runner.model().jobs()) {
            EXPECT_EQ(job.status, JobStatus::Done) << job.fileName.toStdString();
        }
        for (const QString& name : kNames) {
            EXPECT_EQ(QFileInfo(music + Base(name) + form.output).size(), 3000)
                << name.toStdString();
        }
        QList<QStringList> expected;
        for (int row = 0; row < kNames.size(); ++row)
            expected << form.arguments(music, kNames[row], runner.plan(row).workOutput);
        const QList<Call> made = calls(form.tool);
        ASSERT_EQ(made.size(), kNames.size());
        for (const Call& call : made) {
            EXPECT_TRUE(expected.contains(call.arguments)) << call.commandLine.toStdString();
            EXPECT_EQ(call.environment, emptyBlock) << call.environment.join(' ').toStdString();
            EXPECT_TRUE(call.commandLine.startsWith("\"" + codec + form.setup.ToolName + "\" "))
                << call.commandLine.toStdString();
        }
        runner.close();
    }
}

TEST_F(WindowsBatch, AnExistingOutputIsReplacedAndAMissingCoderEndsInError) {
    addCoder("lame.exe");
    temp.writeFile("music/" + Base(kNames[3]) + ".mp3", "old");
    ASSERT_TRUE(runBatch({"lame.exe", "-V 2 --silent --priority", ".wav", ".mp3"}));
    // Once the new output is complete the old one goes to the recycle bin and the new one
    // takes its name; where the bin refuses it (Wine has none for this drive) the old file
    // stays and the row is ReadOnly.
    const QString replaced = music + Base(kNames[3]) + ".mp3";
    const ConversionJob* job = nullptr;
    for (const ConversionJob& row : runner.model().jobs()) {
        if (row.fileName == kNames[3]) job = &row;
    }
    ASSERT_NE(job, nullptr);
    if (QFileInfo(replaced).size() == 3)
        EXPECT_EQ(job->status, JobStatus::ReadOnly);
    else
        EXPECT_EQ(QFileInfo(replaced).size(), 3000);

    runner.close();
    ASSERT_TRUE(runBatch({"oggenc2.exe", "--quiet --quality 6", ".wav", ".ogg"}));
    for (const ConversionJob& job : runner.model().jobs()) EXPECT_NE(job.status, JobStatus::Done);
    EXPECT_FALSE(QFileInfo::exists(music + Base(kNames[0]) + ".ogg"));
}

}  // namespace
}  // namespace kw
