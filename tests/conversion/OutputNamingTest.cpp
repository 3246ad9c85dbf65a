/*
 * Checks how a pattern and a file's tags become an output path, first as plain text and then
 * within planned batches. NameFromPattern fills and cleans the name, OutputPathFor joins it to the
 * chosen folder in the system's path style, and BatchRunner::planFor uses the result for
 * numbering, leaving rows out and adding folder steps. The plan tests use real temporary folders,
 * because tags are read from disk and folders are really made. Planning itself creates nothing; a
 * folder appears once its task is called.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "FakeConversionHost.h"
#include "FakePlatform.h"
#include "TempFolder.h"
#include "conversion/BatchRunner.h"
#include "conversion/OutputNaming.h"
#include "tags/TagCopy.h"

namespace kw::test {
namespace {

using Tags = QMap<QString, QStringList>;

NamingSource sourceNamed(const QString& fileName, Tags tags = {}) { return {fileName, tags}; }

// Some values are stored in a form that must change on the way into a name: track 3 becomes 03,
// disc 02 becomes 2 and the full date is cut to 2004.
Tags albumTags() {
    return {{"ARTIST", {"Artist"}},   {"ALBUM", {"Album"}},   {"TITLE", {"Title"}},
            {"TRACKNUMBER", {"3"}},   {"TRACKTOTAL", {"12"}}, {"DISCNUMBER", {"02"}},
            {"DATE", {"2004-05-01"}}, {"GENRE", {"Rock"}},    {"ALBUMARTIST", {"Various"}}};
}

TEST(NameFromPattern, FillsEachFieldFromTheTags) {
    // The text after the last slash is the file name and the parts before it are folders.
    // "%artst%//%title%/" therefore ends in an empty file name, which becomes the source's own,
    // giving %artst%/Title/song.
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"%artist%/%album%/%track% %title%", "Artist/Album/03 Title"},
        {"%albumartist% - %year% - %genre%", "Various - 2004 - Rock"},
        {"%disc%-%track% %filename%", "2-03 song"},
        {"%filename%", "song"},
        // An unknown field stays as it is written; empty levels go.
        {"%artst%//%title%/", "%artst%/Title/song"},
        {"", "song"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameFromPattern(c.pattern, sourceNamed("song", albumTags()), PathFlavour::Posix),
                  QString::fromUtf8(c.expected))
            << c.pattern;
    }
}

// A folder level that names a missing tag is left out; a file name that does becomes the
// source's own name. The album artist of a one-artist album is its artist.
TEST(NameFromPattern, MissingTagsFallBackToTheFileName) {
    // Each copy of the tags lacks one thing, so each case tests a single fallback. An artist of
    // nothing but spaces counts as missing and its folder level goes, giving Album/Title.
    Tags noTrack = albumTags();
    noTrack.remove("TRACKNUMBER");
    Tags noAlbumArtist = albumTags();
    noAlbumArtist.remove("ALBUMARTIST");
    Tags blankArtist = albumTags();
    blankArtist["ARTIST"] = QStringList{"  "};
    const struct {
        Tags tags;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {{}, "%artist%/%album%/%track% %title%", "01 song"},
        {noTrack, "%artist%/%album%/%track% %title%", "Artist/Album/01 song"},
        {blankArtist, "%artist%/%album%/%title%", "Album/Title"},
        {noAlbumArtist, "%albumartist%/%title%", "Artist/Title"},
    };
    // With no tags at all both folder levels drop out and %track% %title% cannot be filled, so the
    // result is just "01 song".
    for (const auto& c : cases) {
        EXPECT_EQ(NameFromPattern(c.pattern, sourceNamed("01 song", c.tags), PathFlavour::Posix),
                  QString::fromUtf8(c.expected))
            << c.pattern;
    }
}

// No tag value can name a folder outside the output folder or a name the system refuses.
TEST(NameFromPattern, TagValuesStayOneNameInsideTheFolder) {
    // Separators inside a value become underscores, so ../../etc is the one name .._.._etc. Posix
    // also rewrites a value that is exactly . or .. but leaves other dots and signs alone. Windows
    // replaces its forbidden signs and control characters, strips dots and spaces from the end,
    // and adds an underscore to a device name such as con. A value of three dots has nothing left
    // there, so its level is dropped.
    const struct {
        const char* artist;
        PathFlavour flavour;
        const char* expected;  // the pattern is %artist%/%title%
    } cases[] = {
        {"../../etc", PathFlavour::Posix, ".._.._etc/T"},
        {"/tmp/x", PathFlavour::Posix, "_tmp_x/T"},
        {"..", PathFlavour::Posix, "__/T"},
        {".", PathFlavour::Posix, "_/T"},
        {"a\\b", PathFlavour::Posix, "a_b/T"},
        {"AC/DC", PathFlavour::Posix, "AC_DC/T"},
        {"Vol. 2...", PathFlavour::Posix, "Vol. 2.../T"},
        {"What?: \"Live\" <1|2> *", PathFlavour::Posix, "What?: \"Live\" <1|2> */T"},
        {"../../etc", PathFlavour::Windows, ".._.._etc\\T"},
        {"C:\\Windows", PathFlavour::Windows, "C__Windows\\T"},
        {"\\\\server\\share", PathFlavour::Windows, "__server_share\\T"},
        {"What?: \"Live\" <1|2> *", PathFlavour::Windows, "What__ _Live_ _1_2_ _\\T"},
        {"Vol. 2. . ", PathFlavour::Windows, "Vol. 2\\T"},
        {"...", PathFlavour::Windows, "T"},
        {"con", PathFlavour::Windows, "con_\\T"},
        {"Line\none", PathFlavour::Windows, "Line_one\\T"},
        {"Северное сияние", PathFlavour::Windows, "Северное сияние\\T"},
    };
    for (const auto& c : cases) {
        const Tags tags{{"ARTIST", {QString::fromUtf8(c.artist)}}, {"TITLE", {"T"}}};
        const QString name = NameFromPattern("%artist%/%title%", sourceNamed("s", tags), c.flavour);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.artist;
        const QString folder = c.flavour == PathFlavour::Posix ? "/out/" : "D:\\out\\";
        // cleanPath resolves .. levels, so a Posix name that climbed out of the folder would lose
        // the prefix checked below.
        const QString joined = QDir::cleanPath(QDir::fromNativeSeparators(folder + name));
        EXPECT_TRUE(joined.startsWith(QDir::fromNativeSeparators(folder))) << c.artist;
    }
}

// A long title is cut to a name the file system takes, with room for the work name.
TEST(NameFromPattern, CutsLongValuesWithinACharacter) {
    // One copy of the text takes 21 bytes in UTF-8: eight letters of two, a space and an emoji of
    // four. Within 200 bytes fit nine copies, 189 bytes, and five more letters, 199 in all; a
    // sixth letter would pass the limit. The lower bound of 180 catches a cut that gives away too
    // much.
    const QString title = QString::fromUtf8("Симфония 😀").repeated(30);
    const Tags tags{{"TITLE", {title}}};
    const QString name = NameFromPattern("%title%", sourceNamed("s", tags), PathFlavour::Posix);
    EXPECT_LE(name.toUtf8().size(), 200);
    EXPECT_GT(name.toUtf8().size(), 180);
    EXPECT_TRUE(title.startsWith(name));
    // The emoji takes two UTF-16 units, and a name ending in the first of them would hold half a
    // character.
    EXPECT_FALSE(name.back().isHighSurrogate());
    // A tag of a megabyte (nothing stops a file from carrying one).
    const Tags huge{{"TITLE", {QString(1 << 20, QLatin1Char('a'))}}};
    // With one byte per letter the limit is met exactly, so the cut falls at 200 and not one
    // before.
    EXPECT_EQ(NameFromPattern("%title%", sourceNamed("s", huge), PathFlavour::Posix),
              QString(200, QLatin1Char('a')));
}

TEST(NameFromPattern, ReadsTagsOnlyWhenAFieldNeedsThem) {
    EXPECT_FALSE(PatternReadsTags("%filename%"));
    // A misspelt field such as %titl% stays in the name as text, so it is no reason to read tags.
    EXPECT_FALSE(PatternReadsTags("Out/%filename% %titl%"));
    EXPECT_TRUE(PatternReadsTags("%filename% %title%"));
}

TEST(OutputPathFor, PutsTheNameIntoTheChosenFolder) {
    const PathStyle posix(PathFlavour::Posix);
    const PathStyle windows(PathFlavour::Windows);
    const NamingSource source = sourceNamed("song", albumTags());
    // A default OutputNaming writes next to the source: the name is the source's own, and the tags
    // passed along have no effect.
    const OutputNaming beside;
    EXPECT_EQ(OutputPathFor(beside, "/music/", source, ".mp3", posix), "/music/song.mp3");
    // The folder must be a full path once outer spaces are trimmed. A bare drive such as D: has no
    // root and is refused like the relative "out", while a network share is accepted. A slash at
    // the end is not doubled, and the Windows style turns D:/Phone into backslashes.
    const struct {
        const char* folder;
        const PathStyle& style;
        std::optional<QString> expected;
    } cases[] = {
        {"/out", posix, "/out/Artist/Title.mp3"},
        {" /out/ ", posix, "/out/Artist/Title.mp3"},
        {"out", posix, std::nullopt},
        {"", posix, std::nullopt},
        {"D:/Phone", windows, "D:\\Phone\\Artist\\Title.mp3"},
        {"\\\\nas\\music", windows, "\\\\nas\\music\\Artist\\Title.mp3"},
        {"Phone", windows, std::nullopt},
        {"D:", windows, std::nullopt},
    };
    for (const auto& c : cases) {
        const OutputNaming chosen{false, c.folder, "%artist%/%title%"};
        EXPECT_EQ(OutputPathFor(chosen, "/music/", source, ".mp3", c.style), c.expected)
            << c.folder;
    }
}

// Batches planned on the real file system, with tags written by TagLib.
class NamedBatch : public ::testing::Test {
protected:
    NamedBatch() {
        platform.useRealFileSystem();
        runner.setFinisher({});
    }
    // A WAV whose INFO chunk holds the tags.
    QString taggedWav(const QString& name, const Tags& fields) {
        const QString path = folder.writeFile(name, MakeWav(2, 44100, 16, 44100 * 4));
        TagSet tags;
        tags.fields = fields;
        // WriteTags answers with an error text, and an empty one means that the tags were written.
        EXPECT_EQ(WriteTags(path, CodecKind::Wav, tags, 4), QString());
        return path;
    }
    // Rows hold bare names that are looked up in listedFolder, while the results go to the
    // separate output folder. Tests change single fields of the returned source to reach other
    // cases.
    BatchSource sourceOf(const QStringList& names, const QString& pattern) {
        BatchSource source;
        for (const QString& name : names) source.rows.append({name, "44100", true});
        source.cmbCbrText = QStringLiteral("192 kbps");
        source.listedFolder = folder.path();
        source.toolFolder = "/codec/";
        source.naming = {false, output.path(), pattern};
        return source;
    }
    static int leftOutBy(const BatchPlan& plan, LeftOutRule rule) {
        for (const LeftOutCount& count : plan.leftOut) {
            if (count.rule == rule) return count.count;
        }
        // A rule that left nothing out has no entry, so the answer is zero and the caller's check
        // fails with a clear number.
        return 0;
    }
    static CoderSetup mp3Setup() { return {"lame", "--preset standard", ".wav", ".mp3"}; }

    // The path of a TempFolder ends with a slash, so the tests append names to it directly. The
    // runner comes last because its constructor takes the platform and the host.
    TempFolder folder;
    TempFolder output;
    FakePlatform platform{PathFlavour::Posix};
    FakeConversionHost host;
    BatchRunner runner{platform, host};
};

// Two sources that name the same output get " (2)"; an output in a folder of its own makes
// that folder first.
TEST_F(NamedBatch, SameNamesGetANumberAndFoldersAreMadeFirst) {
    // The first two files have equal tags and so the same output, .._.._etc/Same.mp3. The earlier
    // row keeps the plain name and the later one gets the number and a note on its row.
    taggedWav("a.wav", {{"ARTIST", {"../../etc"}}, {"TITLE", {"Same"}}});
    taggedWav("b.wav", {{"ARTIST", {"../../etc"}}, {"TITLE", {"Same"}}});
    taggedWav("c.wav", {{"ARTIST", {"/tmp/x"}}, {"TITLE", {"Other"}}});
    const BatchPlan plan =
        runner.planFor(mp3Setup(), sourceOf({"a.wav", "b.wav", "c.wav"}, "%artist%/%title%"));
    ASSERT_EQ(plan.jobs.size(), 3);
    const QString out = output.path();
    EXPECT_EQ(plan.jobs[0].paths.output, out + ".._.._etc/Same.mp3");
    EXPECT_EQ(plan.jobs[1].paths.output, out + ".._.._etc/Same (2).mp3");
    EXPECT_EQ(plan.jobs[2].paths.output, out + "_tmp_x/Other.mp3");
    EXPECT_EQ(plan.rows[1].noteText,
              "Another file of this batch has the same output name, so this one is written as "
              "Same (2).mp3");
    // The work file lies in the same folder as the final output, so that folder must exist before
    // the coder starts. path() leaves out the last slash, which is added back for the comparison.
    EXPECT_EQ(QFileInfo(plan.jobs[0].workOutput).path() + "/", out + ".._.._etc/");
    // The folder step comes before the coder, which writes into it.
    ASSERT_EQ(plan.jobs[2].steps.size(), 2);
    ASSERT_TRUE(plan.jobs[2].steps[0].isTask());
    // The plan has already named this folder but not made it; the call of the task below does
    // that.
    EXPECT_FALSE(QFileInfo::exists(out + "_tmp_x"));
    EXPECT_TRUE(plan.jobs[2].steps[0].task().ok);
    EXPECT_TRUE(QFileInfo(out + "_tmp_x").isDir());
}

// With an output folder an MP3 can be made from an MP3; into its own folder it still cannot.
TEST_F(NamedBatch, AnOutputFolderLetsASourceKeepItsFormat) {
    // The pattern used here reads no tags, so zero bytes are enough for the source file.
    folder.writeFile("x.mp3", QByteArray(4096, '\0'));
    BatchSource source = sourceOf({"x.mp3"}, "%filename%");
    EXPECT_EQ(runner.planFor(mp3Setup(), source).jobs.size(), 1);
    // With the source's folder as the output folder, x.mp3 would be written over itself, so the
    // row is left out and counted under its rule.
    source.naming.folder = folder.path();
    const BatchPlan own = runner.planFor(mp3Setup(), source);
    EXPECT_TRUE(own.jobs.isEmpty());
    EXPECT_EQ(leftOutBy(own, LeftOutRule::OutputIsSource), 1);
    // Next to the source, no folder is made and the name is the plain one.
    source.naming = {};
    // The source is now a WAV, because next to itself an MP3 would again be its own output.
    source.rows = {{"x.wav", "44100", true}};
    folder.writeFile("x.wav", MakeWav(1, 44100, 16, 4096));
    const BatchPlan beside = runner.planFor(mp3Setup(), source);
    ASSERT_EQ(beside.jobs.size(), 1);
    // An x.mp3 already lies in this folder, yet the name gets no number: numbers are for two
    // outputs of the same batch, not for files that exist already.
    EXPECT_EQ(beside.jobs[0].paths.output, folder.path() + "x.mp3");
    EXPECT_EQ(beside.jobs[0].steps.size(), 1);
}

TEST_F(NamedBatch, AFolderThatIsNoFullPathStartsNothingAndSaysWhy) {
    folder.writeFile("x.wav", MakeWav(1, 44100, 16, 4096));
    BatchSource source = sourceOf({"x.wav"}, "%title%");
    source.naming.folder = "phone";
    EXPECT_FALSE(runner.PrepareBatch(mp3Setup(), source));
    EXPECT_FALSE(runner.isRunning());
    // PrepareBatch reports just that nothing starts; the reason is found in the plan's counts of
    // rows left out.
    const BatchPlan plan = runner.planFor(mp3Setup(), source);
    EXPECT_EQ(leftOutBy(plan, LeftOutRule::NoOutputFolder), 1);
}

// A folder that cannot be made ends the job as an Error saying so, before any coder runs.
TEST_F(NamedBatch, AFolderThatCannotBeMadeFailsItsJob) {
    folder.writeFile("x.wav", MakeWav(1, 44100, 16, 4096));
    // A plain file takes the name that the pattern needs as a folder, so making that folder has to
    // fail.
    output.writeFile("file", "not a folder");
    BatchSource source = sourceOf({"x.wav"}, "file/%filename%");
    const BatchPlan plan = runner.planFor(mp3Setup(), source);
    // Planning does not notice the obstacle and still yields the job; the failure shows when the
    // first step, the folder task, is called.
    ASSERT_EQ(plan.jobs.size(), 1);
    const StepResult made = plan.jobs[0].steps[0].task();
    EXPECT_FALSE(made.ok);
    EXPECT_EQ(made.errorText, "The output folder " + output.path() + "file/ could not be created");
}

}  // namespace
}  // namespace kw::test
