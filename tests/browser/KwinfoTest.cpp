/*
 * Runs the built kwinfo program as a separate process and compares its output with exact texts.
 * The files are small generated WAVs whose sizes, durations and bitrates can be worked out by
 * hand. One test covers the rows and the totals below them, the other an empty list and the exit
 * codes for a bad folder or command line.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "TempFolder.h"

namespace kw {
namespace {

using test::MakeWav;

// An exit code of -1 stands for a run that did not start, did not finish in time or crashed; err
// then holds the reason only in the first two cases.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun kwinfo(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"),
                       QStringLiteral("C"));  // "." as the decimal separator
    process.setProcessEnvironment(environment);
    // KW_BUILD_DIR must be set for the test run; without it the path shrinks to /bin/kwinfo.
    process.start(qEnvironmentVariable("KW_BUILD_DIR") + QStringLiteral("/bin/kwinfo"), arguments);
    ToolRun run;
    if (!process.waitForStarted(60000) || !process.waitForFinished(300000)) {
        run.err = process.errorString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(Kwinfo, PrintsRowsInListOrderThenThePanels) {
    test::TempFolder folder;
    // Arguments are channels, sample rate, bits and bytes of sound. Here 8000 * 2 bytes a second
    // make 16000 bytes last one second at 128 kbit/s.
    folder.writeFile("b.wav", MakeWav(1, 8000, 16, 16000));
    folder.writeFile("A.WAV", MakeWav(2, 44100, 16, 176400));
    // With a sample rate of 0 no duration can be worked out, which makes this the incomplete row.
    folder.writeFile("rate0.wav", MakeWav(2, 0, 16, 100));
    // Neither this file nor c.mp3, which holds WAV data, appears in the output: the name alone
    // does not earn a row.
    folder.writeFile("noise.wav", QByteArray(100, 'x'));
    folder.writeFile("c.mp3", MakeWav(2, 44100, 16, 100));

    // An incomplete row ends the fill before the totals: the panels keep their start texts.
    const ToolRun incomplete = kwinfo({folder.path()});
    ASSERT_EQ(incomplete.exitCode, 0) << incomplete.err.toStdString();
    EXPECT_EQ(incomplete.out,
              QStringLiteral("A.WAV\t172\t0:00:01\t1411\t44100\tStereo\n"
                             "b.wav\t16\t0:00:01\t128\t8000\tMono\n"
                             "rate0.wav\t0\t\t0\t\tStereo\n"
                             "\n"
                             "Files: \nSize:  MB  \nDuration: \nAverage bitrate:  kbps  \n"));

    QFile::remove(folder.filePath("rate0.wav"));
    const ToolRun complete = kwinfo({"--filter", "wav", folder.path()});
    ASSERT_EQ(complete.exitCode, 0) << complete.err.toStdString();
    // The average is (1411 + 128) / 2 = 769.5, shown as 770. The size is 172 + 16 = 188 KB, or
    // 0.18 MB, shown as 0.2.
    EXPECT_EQ(complete.out, QStringLiteral("A.WAV\t172\t0:00:01\t1411\t44100\tStereo\n"
                                           "b.wav\t16\t0:00:01\t128\t8000\tMono\n"
                                           "\n"
                                           "Files: 2  \nSize: 0.2 MB  \nDuration: 0:00:02  \n"
                                           "Average bitrate: 770 kbps  \n"));
}

TEST(Kwinfo, EmptyListAndErrors) {
    test::TempFolder folder;
    folder.writeFile("a.wav", MakeWav(1, 8000, 16, 16000));
    // Also covers the form with an equals sign. The WAV does not pass this filter, and an empty
    // list gives totals of zero, not the blank panels of an incomplete one.
    const ToolRun lossless = kwinfo({"--filter=lossless", folder.path()});
    EXPECT_EQ(lossless.exitCode, 0);
    EXPECT_EQ(lossless.out,
              QStringLiteral(
                  "\nFiles: 0  \nSize: 0 MB  \nDuration: 0:00:00  \nAverage bitrate: 0 kbps  \n"));

    const ToolRun missing = kwinfo({folder.path() + "missing"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_EQ(missing.err.count(QLatin1Char('\n')), 1);

    // In turn: an unknown filter, an unknown option, no folder, two folders, and an option without
    // its value. These print the usage, while a folder that does not exist gets a single line; the
    // exit code is 2 for both.
    for (const QStringList& bad :
         {QStringList{"--filter", "flac", folder.path()}, QStringList{"--verbose", folder.path()},
          QStringList{}, QStringList{folder.path(), folder.path()}, QStringList{"--filter"}}) {
        const ToolRun run = kwinfo(bad);
        EXPECT_EQ(run.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("usage: kwinfo")) << bad.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace kw
