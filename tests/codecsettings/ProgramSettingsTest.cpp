/*
 * Checks the INI-style store behind ProgramSettings and the Opus panel settings kept in it. Most
 * tests write a file into a temporary folder, read it with ProgramSettings::Read and query typed
 * values, where the caller passes the default and, for numbers, the allowed range. Bad content is
 * not reported as an error: it shows up as the default of the one key concerned. Writing does
 * report failure, through its result. The Opus test sends panel state through the same file and
 * into a second set of panels.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "PanelsFixture.h"
#include "TempFolder.h"
#include "codecsettings/OpusSettings.h"
#include "codecsettings/ProgramSettings.h"

namespace kw {
namespace {

const QString kSection = QStringLiteral("Feature");
// choice returns a position in this list, so "Mp3" is 1 and "Ogg" is 2.
const QStringList kNames = {"Wav", "Mp3", "Ogg"};

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ProgramSettings, AMissingFileGivesEveryDefault) {
    test::TempFolder folder;
    // One path lacks just the file, the other its folder as well; reading treats both alike.
    for (const QString& path :
         {folder.filePath("kestrelwave.ini"), folder.filePath("no/such.ini")}) {
        const ProgramSettings settings = ProgramSettings::Read(path);
        EXPECT_EQ(settings.text(kSection, "Folder", "~"), "~");
        EXPECT_EQ(settings.number(kSection, "Level", 5, 0, 8), 5);
        EXPECT_TRUE(settings.flag(kSection, "Tags", true));
        EXPECT_EQ(settings.choice(kSection, "Filter", kNames, 2), 2);
    }
}

TEST(ProgramSettings, ValuesComeBackAsWrittenOneSectionEach) {
    test::TempFolder folder;
    const QString path = ProgramSettings::FilePath(PathStyle(PathFlavour::Posix), folder.path());
    EXPECT_EQ(path, folder.path() + "kestrelwave.ini");
    ProgramSettings settings;
    // A line break in a value stays in the value: it cannot make a key of its own.
    const QString folderText = QString::fromUtf8("C:\\Музыка\\日本\nLevel=0\r");
    settings.setText(kSection, "Folder", folderText);
    settings.setNumber(kSection, "Level", -3);
    settings.setFlag(kSection, "Tags", false);
    settings.setText("Other", "Filter", "Ogg");
    ASSERT_TRUE(settings.write(path));
    // The exact bytes matter: each backslash is doubled, and the line feed and carriage return
    // become \n and \r escapes, so the folder stays on one line and its "Level=0" part cannot
    // compete with the real Level key.
    EXPECT_EQ(FileText(path),
              QString::fromUtf8("[Feature]\nFolder=C:\\\\Музыка\\\\日本\\nLevel=0\\r\n"
                                "Level=-3\nTags=false\n\n[Other]\nFilter=Ogg\n")
                  .toUtf8());

    const ProgramSettings read = ProgramSettings::Read(path);
    EXPECT_EQ(read, settings);
    EXPECT_EQ(read.text(kSection, "Folder"), folderText);
    EXPECT_EQ(read.number(kSection, "Level", 0, -10, 10), -3);
    EXPECT_FALSE(read.flag(kSection, "Tags", true));
    EXPECT_EQ(read.choice("Other", "Filter", kNames, 0), 2);
    EXPECT_EQ(read.choice(kSection, "Filter", kNames, 0), 0) << "a key of another section";
}

// A file and what its three keys must yield. 5, true and 0 are the defaults passed to the queries,
// so those values in a row mean that the key fell back.
struct BrokenCase {
    const char* what;
    QByteArray file;
    int level;   // number(Level, 5, 0, 8)
    bool tags;   // flag(Tags, true)
    int filter;  // choice(Filter, kNames, 0)
};

// Holds zero bytes, so it has to be passed on with its size; as a plain C string it would end at
// the first one. The size less one leaves out the terminator.
constexpr char kGarbage[] = "\x00\xff\xfe[\x01]=\x80\n\x00Level=2";

// Each key falls back on its own; what can be read is kept.
TEST(ProgramSettings, ABrokenFileOrAValueOfTheWrongFormGivesTheDefaultKeyByKey) {
    // Blanks around section names, keys and values are dropped, so " Level = 3 " gives 3. A number
    // out of range is not clamped: 9 with the range 0 to 8 gives the default 5, not 8. A value
    // must match as a whole, so "3x" gives 5 and not 3, and names are compared with their case, so
    // "ogg" is not "Ogg". A key ahead of the first header does not belong to Feature.
    const std::vector<BrokenCase> cases = {
        {"well formed", "[Feature]\nLevel=8\nTags=false\nFilter=Ogg\n", 8, false, 2},
        {"CR LF lines, blanks and comments",
         "; comment\r\n# comment\r\n [ Feature ] \r\n Level = 3 \r\nFilter =Mp3\r\n", 3, true, 1},
        {"out of range, not a number, not a flag, another case",
         "[Feature]\nLevel=9\nTags=yes\nFilter=ogg\n", 5, true, 0},
        {"trailing text", "[Feature]\nLevel=3x\nTags=true1\n", 5, true, 0},
        {"keys before any section, lines without =", "Level=3\n[Feature]\nTags\n=false\n", 5, true,
         0},
        {"a later value wins", "[Feature]\nLevel=1\nLevel=2\n", 2, true, 0},
        {"a cut-off file", "[Feature]\nLevel=7\n[Feat", 7, true, 0},
        {"binary garbage", QByteArray(kGarbage, sizeof kGarbage - 1), 5, true, 0},
    };
    for (const BrokenCase& c : cases) {
        // A new folder for each row, so no row can read the file of an earlier one.
        test::TempFolder folder;
        const QString path = folder.writeFile("kestrelwave.ini", c.file);
        const ProgramSettings settings = ProgramSettings::Read(path);
        EXPECT_EQ(settings.number(kSection, "Level", 5, 0, 8), c.level) << c.what;
        EXPECT_EQ(settings.flag(kSection, "Tags", true), c.tags) << c.what;
        EXPECT_EQ(settings.choice(kSection, "Filter", kNames, 0), c.filter) << c.what;
    }
}

// What another version wrote stays, so going back and forth between versions loses nothing.
TEST(ProgramSettings, KeysItDoesNotKnowAreWrittenBack) {
    test::TempFolder folder;
    const QString path = folder.writeFile("kestrelwave.ini",
                                          "Loose=1\n[Opus]\nBitrate=96\n[Feature]\nLevel=3\n"
                                          "Pattern=%artist% - %title%\n");
    // The settings are read before the change because write puts out what the object holds;
    // starting from an empty object would lose the other keys.
    ProgramSettings settings = ProgramSettings::Read(path);
    settings.setNumber(kSection, "Level", 4);
    ASSERT_TRUE(settings.write(path));
    const ProgramSettings read = ProgramSettings::Read(path);
    EXPECT_EQ(read.number(kSection, "Level", 0, 0, 8), 4);
    EXPECT_EQ(read.text(kSection, "Pattern"), "%artist% - %title%");
    EXPECT_EQ(read.number("Opus", "Bitrate", 0, 0, 512), 96);
    // A key ahead of the first header belongs to the section with the empty name and survives the
    // rewrite there.
    EXPECT_EQ(read.text("", "Loose"), "1");
}

TEST(ProgramSettings, AReadOnlyFileAndAMissingFolderAreLeftAsTheyWere) {
    test::TempFolder folder;
    const QString path = folder.writeFile("kestrelwave.ini", "[Feature]\nLevel=3\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    ProgramSettings settings;
    settings.setNumber(kSection, "Level", 4);
    EXPECT_FALSE(settings.write(path));
    // The refused write must not have emptied or cut the file on its way to failing.
    EXPECT_EQ(FileText(path), "[Feature]\nLevel=3\n");
    EXPECT_FALSE(settings.write(folder.filePath("missing/kestrelwave.ini")));
    // write does not create a missing folder; it fails and leaves nothing behind.
    EXPECT_FALSE(QFile::exists(folder.filePath("missing")));
}

// The Opus panel has no field in the settings record: kestrelwave.ini keeps it.
TEST(OpusSettings, ThePanelComesBackFromTheFileAndABadValueKeepsTheDefault) {
    test::TempFolder folder;
    const QString path = folder.filePath("kestrelwave.ini");
    test::StartedPanels before;
    before.panels.setComboIndex(OptCombo::cmbModeOpus, 2);
    before.panels.sliderScrolled(OptSlider::sliOpus, 6);
    before.panels.setText(OptText::txtCmdOpus, "--bitrate 96 --framesize 60");
    ProgramSettings written;
    WriteOpusSettings(written, before.panels);
    ASSERT_TRUE(written.write(path));
    // The mode is stored by name and not by list position: index 2 becomes HardCbr.
    EXPECT_TRUE(
        FileText(path).contains("[Opus]\nBitrate=6\nCommandLine=--bitrate 96 --framesize "
                                "60\nMode=HardCbr\n"))
        << FileText(path).toStdString();

    test::StartedPanels after;
    ReadOpusSettings(ProgramSettings::Read(path), after.panels);
    EXPECT_EQ(after.panels.combo(OptCombo::cmbModeOpus).index, 2);
    EXPECT_EQ(after.panels.slider(OptSlider::sliOpus).value, 6);
    // The file has no entry for the label; its text follows from the slider value that was read.
    EXPECT_EQ(after.panels.label(OptLabel::lblOpus).text, "6 kbps");
    EXPECT_EQ(after.panels.textBox(OptText::txtCmdOpus).text, "--bitrate 96 --framesize 60");

    // An unusable mode, a bitrate beyond the range and no command line at all. The bitrate goes
    // back to 128 and is not clamped, and the missing text leaves the default command line in
    // place.
    ProgramSettings broken;
    broken.setText("Opus", "Mode", "vbr");
    broken.setNumber("Opus", "Bitrate", 257);
    test::StartedPanels defaults;
    ReadOpusSettings(broken, defaults.panels);
    EXPECT_EQ(defaults.panels.combo(OptCombo::cmbModeOpus).index, 0);
    EXPECT_EQ(defaults.panels.slider(OptSlider::sliOpus).value, 128);
    EXPECT_EQ(defaults.panels.textBox(OptText::txtCmdOpus).text, "--vbr --bitrate 128 --comp 10");
}

}  // namespace
}  // namespace kw
