/*
 * Checks the quoting of command lines for the two shells. The POSIX side is tested by a round trip
 * through the real sh and printf, plus a few fixed words; the cmd side compares text only and so
 * runs on any system. Both build a ProcessRequest and pass it to ShellCommandLine, the POSIX one
 * from a program and its arguments, the Windows one from a finished command line.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "platform/NativeName.h"
#include "platform/ShellQuoting.h"

namespace kw {
namespace {

// What sh hands a program for each word: printf prints every argument between brackets.
TEST(PosixShellWord, ShHandsTheProgramEveryArgumentAsItWas) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "no POSIX shell on Windows";
#endif
    if (!QFile::exists("/bin/sh") || !QFile::exists("/usr/bin/printf"))
        GTEST_SKIP() << "no POSIX shell here";
    const QStringList arguments = {
        "plain-name_1.5,x=y:z@%+",
        "",
        "two  blanks\tand a tab",
        "it's \"quoted\"",
        "$HOME `id` $(id) \\ ; & | < > * ? [a] ~ # !",
        "line\nbreak",
        "Северное сияние — концерт.flac",
        "'",
        "-",
        DecodeNativeName(QByteArray("bad\xff\xfe name'.wav")),
        DecodeNativeName(QByteArray("\x80")),
    };
    ProcessRequest request;
    request.program = "/usr/bin/printf";
    // Builds one [%s] per argument, eleven here, so printf uses its format once and an empty
    // argument still shows as [].
    request.arguments << QString(arguments.size(), QChar('x')).replace("x", "[%s]");
    request.arguments << arguments;
    const QString line = ShellCommandLine(PathFlavour::Posix, request);
    QProcess sh;
    // The line goes to sh as a single argument after -c, so sh alone splits it into words.
    sh.start("/bin/sh", {"-c", line});
    ASSERT_TRUE(sh.waitForFinished(60000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    QByteArray expected;
    // Compared as bytes, because the last two names are not valid UTF-8 and must come back
    // unchanged.
    for (const QString& argument : arguments) expected += "[" + EncodeNativeName(argument) + "]";
    EXPECT_EQ(sh.readAllStandardOutput(), expected) << line.toStdString();
}

TEST(PosixShellWord, OnlyWordsThatNeedQuotesGetThem) {
    EXPECT_EQ(PosixShellWord("/usr/bin/lame"), "/usr/bin/lame");
    EXPECT_EQ(PosixShellWord("--preset"), "--preset");
    EXPECT_EQ(PosixShellWord("My Music"), "'My Music'");
    // Nothing can be escaped inside single quotes, so the quote closes, \' stands outside, and a
    // new quoted part opens.
    EXPECT_EQ(PosixShellWord("a'b"), "'a'\\''b'");
    EXPECT_EQ(PosixShellWord(""), "''");
}

TEST(CmdCommandLine, CmdsOwnCharactersAreEscapedOutsideQuotesOnly) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        // The paths are quoted: cmd leaves everything inside alone.
        {R"("C:\codec\lame.exe" --preset standard "C:\Music\Rock & Roll (Live).wav" "D:\A|B>C.mp3")",
         R"("C:\codec\lame.exe" --preset standard "C:\Music\Rock & Roll (Live).wav" "D:\A|B>C.mp3")"},
        // Options the user typed stand outside the quotes.
        {R"("C:\oggenc.exe" -c TITLE=a&b -c X=(1)<2>^3|4 "C:\a.wav")",
         R"("C:\oggenc.exe" -c TITLE=a^&b -c X=^(1^)^<2^>^^3^|4 "C:\a.wav")"},
        // A quote inside the options opens a part cmd does not touch.
        {R"("C:\lame.exe" --tt "A & B" --ta C&D "C:\a.wav")",
         R"("C:\lame.exe" --tt "A & B" --ta C^&D "C:\a.wav")"},
    };
    for (const Case& c : cases) {
        // Only commandLine is filled: the user's options are already part of the text and cannot
        // be split off again.
        ProcessRequest request;
        request.commandLine = QString::fromUtf8(c.line);
        EXPECT_EQ(ShellCommandLine(PathFlavour::Windows, request), QString::fromUtf8(c.expected))
            << c.line;
    }
}

}  // namespace
}  // namespace kw
