/*
 * Pins down how a job's folder, listed name and extensions become source and output paths, and how
 * those paths join a tool and its option text in a process request. The tests compare whole
 * results, so argument order and quoting are part of the contract. Windows requests carry one
 * quoted command line, POSIX requests a program with an argument list, whose option text is split
 * by the rules tested through SplitOptions.
 */
#include <gtest/gtest.h>

#include "formats/CommandLine.h"

namespace kw {
namespace {

// On a case-sensitive file system "/music/A.wav" would be a different file from the listed
// "A.WAV", so the POSIX source must keep its spelling. Windows ignores that case, so stem plus
// given extension still finds the file.
TEST(JobPaths, PosixKeepsTheListedNameWindowsRebuildsIt) {
    const JobPaths posix = JobPathsFor(PathFlavour::Posix, "/music/", "A.WAV", ".wav", ".mp3");
    EXPECT_EQ(posix.source, "/music/A.WAV");
    EXPECT_EQ(posix.output, "/music/A.mp3");
    const JobPaths windows =
        JobPathsFor(PathFlavour::Windows, "C:\\Music\\", "A.WAV", ".wav", ".mp3");
    EXPECT_EQ(windows.source, "C:\\Music\\A.wav");
    EXPECT_EQ(windows.output, "C:\\Music\\A.mp3");
}

TEST(BuildCommandLine, WindowsFormsAreExactStrings) {
    // Both paths contain a space, so a missing quote would split them. Forms B and P must leave
    // the output path out.
    const JobPaths p{"C:\\M\\a b.wav", "C:\\M\\a b.mp3"};
    const QString t = "C:\\K\\codec\\x.exe";
    const struct {
        CommandForm form;
        const char* options;
        const char* expected;
    } cases[] = {
        {CommandForm::A, "--preset cbr 192 --silent --priority",
         R"("C:\K\codec\x.exe" --preset cbr 192 --silent --priority "C:\M\a b.wav" "C:\M\a b.mp3")"},
        {CommandForm::B, "-f -5", R"("C:\K\codec\x.exe" -f -5 "C:\M\a b.wav")"},
        {CommandForm::C, "-e", R"("C:\K\codec\x.exe" -e -o "C:\M\a b.mp3" "C:\M\a b.wav")"},
        {CommandForm::D, "-c2000", R"("C:\K\codec\x.exe" "C:\M\a b.wav" "C:\M\a b.mp3" -c2000)"},
        {CommandForm::P, "-Q", R"("C:\K\codec\x.exe" -Q "C:\M\a b.wav")"},
    };
    for (const auto& c : cases) {
        const ProcessRequest r = BuildCommandLine(PathFlavour::Windows, t, c.options, c.form, p);
        EXPECT_EQ(r.commandLine, QString(c.expected));
        // The program field stays unquoted even though the command line quotes it.
        EXPECT_EQ(r.program, t);
    }
}

TEST(BuildCommandLine, PosixFormsAreArgumentVectors) {
    const JobPaths p{"/m/a b.wav", "/m/a b.out"};
    using L = QStringList;
    // Runs of blanks and empty option text must add no empty arguments, which a coder could take
    // for a file name.
    const struct {
        CommandForm form;
        const char* options;
        QStringList expected;
    } cases[] = {
        {CommandForm::A, " --preset  cbr 192 ",
         L{"--preset", "cbr", "192", "/m/a b.wav", "/m/a b.out"}},
        {CommandForm::A, "", L{"/m/a b.wav", "/m/a b.out"}},
        {CommandForm::B, "-d -f", L{"-d", "-f", "/m/a b.wav"}},
        {CommandForm::C, "-e", L{"-e", "-o", "/m/a b.out", "/m/a b.wav"}},
        {CommandForm::D, "-d", L{"/m/a b.wav", "/m/a b.out", "-d"}},
        {CommandForm::P, "--silent", L{"--silent", "/m/a b.wav"}},
    };
    for (const auto& c : cases) {
        const ProcessRequest r =
            BuildCommandLine(PathFlavour::Posix, "/k/codec/x", c.options, c.form, p);
        EXPECT_EQ(r.program, "/k/codec/x");
        EXPECT_EQ(r.arguments, c.expected) << c.options;
        // The argument list alone carries a POSIX request.
        EXPECT_TRUE(r.commandLine.isEmpty());
    }
}

// Free command-line text reaches the coder as the coder itself would read it, never a shell.
TEST(SplitOptions, QuotesGroupBackslashesEscapeQuotesAndNothingElseIsSpecial) {
    using L = QStringList;
    // Backslashes count only before a quote: in \\\"x the first two give one backslash and the
    // third makes the quote literal, yielding \"x, while AC\DC stays whole. A doubled quote inside
    // quotes is one literal quote, but "" standing alone is an empty argument.
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {R"(--tt "A B" --ta Artist)", L{"--tt", "A B", "--ta", "Artist"}},
        {R"(--tt "say \"hi\"")", L{"--tt", R"(say "hi")"}},
        {R"(--tt "a ""quoted"" word")", L{"--tt", R"(a "quoted" word)"}},
        {R"(--tt AC\DC "C:\dir\\" x)", L{"--tt", R"(AC\DC)", R"(C:\dir\)", "x"}},
        {R"(--tt \\\"x)", L{"--tt", R"(\"x)"}},
        {R"(--tt "" -V 2)", L{"--tt", "", "-V", "2"}},
        {"--tt a;rm -rf ~ $(reboot) `id` 'x y' *",
         L{"--tt", "a;rm", "-rf", "~", "$(reboot)", "`id`", "'x", "y'", "*"}},
        {R"(--tt "one; $(two) `three`")", L{"--tt", "one; $(two) `three`"}},
        {"  -V\t2  ", L{"-V", "2"}},
        {R"(--tt "open end)", L{"--tt", "open end"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitOptions(c.text), c.expected) << c.text;
    // Only the option text is split; the paths are added afterwards as whole arguments.
    const ProcessRequest r =
        BuildCommandLine(PathFlavour::Posix, "/k/codec/lame", R"(--tt "A B" --silent)",
                         CommandForm::A, {"/m/a.wav", "/m/a.mp3"});
    EXPECT_EQ(r.arguments, (L{"--tt", "A B", "--silent", "/m/a.wav", "/m/a.mp3"}));
}

TEST(BuildCommandLine, AHostileFileNameIsOneArgument) {
    // Blanks, quotes, $( ) and a semicolon would all be split or altered if the name went through
    // SplitOptions.
    const QString name = R"(a "b" $(x) ;c.wav)";
    const JobPaths p = JobPathsFor(PathFlavour::Posix, "/m/", name, ".wav", ".flac");
    const ProcessRequest r =
        BuildCommandLine(PathFlavour::Posix, "/k/codec/flac", "-f -5", CommandForm::B, p);
    EXPECT_EQ(r.arguments, (QStringList{"-f", "-5", "/m/" + name}));
}

}  // namespace
}  // namespace kw
