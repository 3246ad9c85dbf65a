/*
 * Checks the binary settings file, a record of fixed size, on its way from option panels and host
 * to disk and back. Saving collects a SettingsRecord, turns it into bytes and replaces the file;
 * loading reads the record and applies it in numbered steps, returning 0 on success or the number
 * of the step that ended it. Steps before a failure stay applied and later ones do not run, so
 * their order is part of the behaviour. The record passed to a save is also an input, since some
 * of its fields are kept from the earlier read. FakeSettingsHost stands in for window, drives and
 * language.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "FakePlatform.h"
#include "FakeSettingsHost.h"
#include "PanelsFixture.h"
#include "TempFolder.h"

namespace kw {
namespace {

using test::FakeSettingsHost;
using test::StartedPanels;
using enum OptCombo;
using enum OptSlider;
using enum OptLabel;
using enum OptText;

// A file that cannot be opened gives an empty array, so tests that expect content or a size fail
// instead of crashing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a record without touching the disk. A failed collection is recorded as a test failure,
// but the record is still returned.
SettingsRecord Collected(const OptionPanels& panels, const FakeSettingsHost& host = {}) {
    SettingsRecord record;
    EXPECT_TRUE(CollectSettings(record, panels, host));
    return record;
}

// Gives a record whose option fields differ from the defaults, so that a field skipped by a load
// can be told from one that was applied. Its ABR of 64 is stored as code 0 with 64 in the low
// byte.
SettingsRecord ChangedRecord() {
    StartedPanels s;
    test::ChangeEveryOption(s.panels);
    return Collected(s.panels);
}

// Compares the label texts as well as the stored values, since a load has to rebuild the labels
// from the values. The casts rely on each enumeration running from 0 without gaps; a failure
// prints the index.
void ExpectSameOptions(const OptionPanels& a, const OptionPanels& b) {
    for (int i = 0; i < kOptComboCount; ++i) {
        EXPECT_EQ(a.combo(static_cast<OptCombo>(i)).index, b.combo(static_cast<OptCombo>(i)).index)
            << i;
    }
    for (int i = 0; i < kOptSliderCount; ++i) {
        EXPECT_EQ(a.slider(static_cast<OptSlider>(i)).value,
                  b.slider(static_cast<OptSlider>(i)).value)
            << i;
    }
    for (int i = 0; i < kOptLabelCount; ++i) {
        EXPECT_EQ(a.label(static_cast<OptLabel>(i)).text, b.label(static_cast<OptLabel>(i)).text)
            << i;
    }
    for (int i = 0; i < kOptTextCount; ++i) {
        EXPECT_EQ(a.textBox(static_cast<OptText>(i)).text, b.textBox(static_cast<OptText>(i)).text)
            << i;
    }
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder. folder is
// declared first because path is computed from it, and the file itself does not exist until a test
// writes it.
class SettingsFile : public ::testing::Test {
protected:
    test::TempFolder folder;
    QString path = folder.filePath("kstrlwav.cfg");
};

TEST_F(SettingsFile, AProgramStartedWithoutAFileWritesTheDefaultImage) {
    StartedPanels s;
    SettingsRecord record;
    ASSERT_TRUE(SaveSettings(record, path, s.panels, FakeSettingsHost{}));
    const QByteArray image = ReadAll(path);
    // An assertion that stops the test, because the slices below make sense only at the full size.
    // They cover the record without gaps: 18 + 32 + 8 + 12 + 1024 + 2048 + 3 * 1024 + 4096 = 10310
    // bytes.
    ASSERT_EQ(image.size(), SettingsRecord::kSize);
    // The byte at offset 4 is the ABR code: 0x40 is 64, which stands for 128 + 64 = 192 kbps.
    // Offset 12 holds the low ABR byte, here 0.
    EXPECT_EQ(image.left(18), QByteArray::fromHex("01000001400300464000013c000303010502"));
    EXPECT_EQ(image.mid(18, 32), QByteArray(32, '\0'));
    // Four 16-bit numbers with the low byte first: 83 03 is 0x0383, or 899.
    EXPECT_EQ(image.mid(50, 8), QByteArray::fromHex("6400c8008303bb02"));  // 100, 200, 899, 699
    EXPECT_EQ(image.mid(58, 12), QByteArray(12, '\0'));
    // Text fields that are filled in are padded with blanks to 1024 bytes, while the areas not
    // written here stay zero.
    EXPECT_EQ(image.mid(70, 1024), QByteArray("C:\\Music\\").leftJustified(1024, ' '));
    EXPECT_EQ(image.mid(1094, 2048), QByteArray(2048, '\0'));
    EXPECT_EQ(image.mid(3142, 1024), QByteArray("--preset extreme -q 0").leftJustified(1024, ' '));
    EXPECT_EQ(image.mid(4166, 1024), QByteArray("--quality 6").leftJustified(1024, ' '));
    EXPECT_EQ(image.mid(5190, 1024), QByteArray("--quality 6").leftJustified(1024, ' '));
    EXPECT_EQ(image.mid(6214), QByteArray(4096, '\0'));
}

TEST_F(SettingsFile, EverySettingSurvivesARestart) {
    StartedPanels before;
    test::ChangeEveryOption(before.panels);
    // Selects tab 2 as well, so the stored tab also differs from the one after start-up.
    before.chooseCodec(2, "Tak");
    FakeSettingsHost closing;
    closing.shownLanguage = UiLanguage::Russian;
    // The blanks around the folder must be gone after the restart; the start folder below is
    // expected without them.
    closing.browse = "  D:\\Rock\\  ";
    SettingsRecord written;
    ASSERT_TRUE(SaveSettings(written, path, before.panels, closing));
    EXPECT_EQ(written.UiLanguageCode, 1);

    StartedPanels after;
    FakeSettingsHost starting;
    SettingsRecord read;
    EXPECT_EQ(LoadSettings(read, path, after.panels, starting), 0);
    // Both records have to agree too, so the fields that no control shows are also covered.
    EXPECT_EQ(read, written);
    ExpectSameOptions(after.panels, before.panels);
    EXPECT_EQ(starting.russianCalls, 1);
    EXPECT_EQ(starting.selectedDrives, QStringList{"D:"});
    EXPECT_EQ(starting.startFolder, "D:\\Rock\\");
    ASSERT_TRUE(starting.placed);
    EXPECT_EQ(starting.placed->left, 100);
    EXPECT_EQ(starting.placed->height, 699);
    // Tab 2 is selected again; the toolbar codecs are not stored, so button 2 says "Flac".
    EXPECT_EQ(after.panels.selectedTab(), 2);
    EXPECT_TRUE(after.panels.frFlacOptVisible(0));
    EXPECT_FALSE(after.panels.frMp3OptVisible(0));
    // Only the mode lists recompute the statistics during a load.
    EXPECT_EQ(after.statsCalls, 6);
}

TEST_F(SettingsFile, StoredCodesBecomeSliderValuesAndLabels) {
    SettingsRecord record = Collected(StartedPanels().panels);
    // The codes are offsets from the lowest stored value: ABR 128 + 64 = 192, Ogg quality -10 + 0
    // = -10, Ogg ABR 128 + 172 = 300.
    record.Mp3AbrCode = 64;
    record.OggQualityCode = 0;
    record.OggAbrCode = 172;
    StartedPanels s;
    FakeSettingsHost host;
    EXPECT_EQ(ApplySettingsRecord(record, s.panels, host), 0);
    EXPECT_EQ(s.panels.slider(sliAbr).value, 192);
    EXPECT_EQ(s.panels.slider(sliPresetOgg).value, -10);
    EXPECT_EQ(s.panels.label(lblPresetOgg).text, "--quality -1");
    EXPECT_EQ(s.panels.slider(sliAbrOgg).value, 300);
    EXPECT_EQ(s.panels.label(lblAbrOgg).text, "300 kbps");
}

TEST_F(SettingsFile, AnyNonZeroLanguageCodeMeansRussian) {
    for (const auto& [code, calls] :
         std::vector<std::pair<quint8, int>>{{0, 0}, {1, 1}, {2, 1}, {255, 1}}) {
        SettingsRecord record = Collected(StartedPanels().panels);
        record.UiLanguageCode = code;
        StartedPanels s;
        FakeSettingsHost host;
        ApplySettingsRecord(record, s.panels, host);
        EXPECT_EQ(host.russianCalls, calls) << int(code);
    }
}

// Three outcomes: 1 and 2 select a tab, 3 to 5 end the load at step 3, and 0 or anything from 6 up
// leaves tab 1 and lets the load go on. The changed record holds mode 4, so mode 0 afterwards
// proves that the later steps did not run.
TEST_F(SettingsFile, TabsThreeToFiveEndTheLoadOtherValuesAreIgnored) {
    struct Case {
        quint8 stored;
        int endedAt;
        int selectedTab;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {3, 3, 1}, {5, 3, 1}, {6, 0, 1}, {255, 0, 1}}) {
        SettingsRecord record = ChangedRecord();
        record.SelectedTab = c.stored;
        StartedPanels s;
        FakeSettingsHost host;
        EXPECT_EQ(ApplySettingsRecord(record, s.panels, host), c.endedAt) << int(c.stored);
        EXPECT_EQ(s.panels.selectedTab(), c.selectedTab) << int(c.stored);
        // A load that ended keeps the defaults of every later field and no start folder.
        EXPECT_EQ(s.panels.combo(cmbMode).index, c.endedAt ? 0 : 4) << int(c.stored);
        EXPECT_EQ(host.startFolder.has_value(), c.endedAt == 0) << int(c.stored);
    }
}

// Each row spoils one field of an otherwise good record, mostly by going one past the highest
// value: ABR code 193 would mean 321 and Ogg quality code 111 would mean 101. The step number
// shows where the load stopped, so adding or moving a step changes this table.
TEST_F(SettingsFile, AValueOutsideItsControlEndsTheLoadAtItsStep) {
    struct Case {
        const char* what;
        std::function<void(SettingsRecord&)> spoil;
        int step;
    };
    const std::vector<Case> cases = {
        {"Mp3Mode", [](SettingsRecord& r) { r.Mp3Mode = 5; }, 5},
        {"Mp3Preset", [](SettingsRecord& r) { r.Mp3Preset = 7; }, 6},
        {"Mp3VbrQuality", [](SettingsRecord& r) { r.Mp3VbrQuality = 10; }, 7},
        {"Mp3AbrCode", [](SettingsRecord& r) { r.Mp3AbrCode = 193; }, 8},
        {"Mp3CbrIndex", [](SettingsRecord& r) { r.Mp3CbrIndex = 17; }, 9},
        {"OggMode", [](SettingsRecord& r) { r.OggMode = 3; }, 11},
        {"OggQualityCode", [](SettingsRecord& r) { r.OggQualityCode = 111; }, 12},
        {"OggAbrCode", [](SettingsRecord& r) { r.OggAbrCode = 173; }, 13},
        {"MpcMode", [](SettingsRecord& r) { r.MpcMode = 3; }, 15},
        {"MpcPreset", [](SettingsRecord& r) { r.MpcPreset = 255; }, 16},
        {"MpcQuality", [](SettingsRecord& r) { r.MpcQuality = 101; }, 17},
        {"FlacLevel", [](SettingsRecord& r) { r.FlacLevel = 9; }, 19},
        {"ApeLevel", [](SettingsRecord& r) { r.ApeLevel = 5; }, 20},
        {"WavpackLevel", [](SettingsRecord& r) { r.WavpackLevel = 3; }, 21},
        {"TakLevel", [](SettingsRecord& r) { r.TakLevel = 6; }, 22},
    };
    for (const Case& c : cases) {
        SettingsRecord record = ChangedRecord();
        c.spoil(record);
        StartedPanels s;
        FakeSettingsHost host;
        EXPECT_EQ(ApplySettingsRecord(record, s.panels, host), c.step) << c.what;
        // Step 5 stays applied (unless it failed), the last option step never ran.
        EXPECT_EQ(s.panels.combo(cmbMode).index, c.step == 5 ? 0 : 4) << c.what;
        // The record holds 5 here and the default is 2. This is the last option step, so 2 must
        // remain wherever the load ended, including in the step itself.
        EXPECT_EQ(s.panels.slider(sliTak).value, 2) << c.what;
        EXPECT_TRUE(host.selectedDrives.isEmpty()) << c.what;
        EXPECT_FALSE(host.startFolder) << c.what;
    }
}

// The load returns 23 although a fallback was found, so a result other than 0 does not mean that
// nothing was applied: the options are already in place, and the start folder is the root of the
// program's drive. The list of selected drives shows the order, first the stored drive and then
// the program's.
TEST_F(SettingsFile, AMissingDriveFallsBackToTheProgramDrive) {
    SettingsRecord record = ChangedRecord();
    record.LastFolder = MakeTextField("E:\\Old\\");
    StartedPanels s;
    FakeSettingsHost host;
    host.unavailableDrives = {"E:"};
    EXPECT_EQ(ApplySettingsRecord(record, s.panels, host), 23);
    EXPECT_EQ(host.selectedDrives, QStringList({"E:", "C:"}));
    EXPECT_EQ(host.startFolder, "C:\\");
    EXPECT_EQ(s.panels.slider(sliTak).value, 5);

    FakeSettingsHost posix;
    // The stored folder lies under both roots, "/" and "/media/usb"; the longer one has to be
    // taken as its drive.
    posix.style = PathStyle(PathFlavour::Posix, {"/", "/media/usb"});
    posix.program = "/opt/kestrelwave/";
    posix.unavailableDrives = {"/media/usb"};
    record.LastFolder = MakeTextField("/media/usb/Music/");
    EXPECT_EQ(ApplySettingsRecord(record, s.panels, posix), 23);
    EXPECT_EQ(posix.selectedDrives, QStringList({"/media/usb", "/"}));
    EXPECT_EQ(posix.startFolder, "/");
}

TEST_F(SettingsFile, AMinimisedOrMaximisedWindowKeepsThePlacementReadAtStart) {
    SettingsRecord record;
    record.WindowLeft = 10;
    record.WindowTop = -20;
    record.WindowWidth = 800;
    record.WindowHeight = 600;
    StartedPanels s;
    FakeSettingsHost host;
    host.normal = false;
    ASSERT_TRUE(SaveSettings(record, path, s.panels, host));
    // The fields are signed 16-bit numbers with the low byte first, so -20 is 0xFFEC and appears
    // as ec ff.
    EXPECT_EQ(ReadAll(path).mid(50, 8), QByteArray::fromHex("0a00ecff20035802"));

    // With a blank record there is no earlier placement to keep, and the four fields are written
    // as zeros, which a later load has to accept.
    SettingsRecord none;
    ASSERT_TRUE(SaveSettings(none, path, s.panels, host));
    EXPECT_EQ(ReadAll(path).mid(50, 8), QByteArray(8, '\0'));
}

TEST_F(SettingsFile, WindowTwipsAreRoundedToTheNearestPixel) {
    StartedPanels s;
    FakeSettingsHost host;
    // At 15 twips to the pixel, 1507 is 100.47 and gives 100, 1508 is 100.53 and gives 101, and
    // -22 is -1.47 and gives -1.
    host.twips = {1507, 1508, -22, 180000};
    const SettingsRecord record = Collected(s.panels, host);
    EXPECT_EQ(record.WindowLeft, 100);
    EXPECT_EQ(record.WindowTop, 101);
    EXPECT_EQ(record.WindowWidth, -1);
    EXPECT_EQ(record.WindowHeight, 12000);
    // This is 40000 pixels, more than the 32767 a signed 16-bit field can hold. The collection
    // fails as a whole and leaves the caller's record unchanged, without a half-filled state.
    host.twips.height = 15 * 40000;
    SettingsRecord unchanged;
    EXPECT_FALSE(CollectSettings(unchanged, s.panels, host));
    EXPECT_EQ(unchanged, SettingsRecord{});
}

TEST_F(SettingsFile, AValueThatDoesNotFitEndsTheSaveBeforeAnythingIsWritten) {
    StartedPanels s;
    // An index of -1, meaning no selection, has no place in the unsigned byte of the record.
    s.panels.setComboIndex(cmbCbr, -1);
    SettingsRecord record;
    EXPECT_FALSE(SaveSettings(record, path, s.panels, FakeSettingsHost{}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(record, SettingsRecord{});

    // Once more with a file present: the failure has to come before the old content is touched.
    folder.writeFile("kstrlwav.cfg", "old");
    EXPECT_FALSE(SaveSettings(record, path, s.panels, FakeSettingsHost{}));
    EXPECT_EQ(ReadAll(path), "old");
}

// The old content comes from changed options while the save uses the defaults, so an overwrite
// would show up. On POSIX systems a rename over a file needs write access to the folder, not to
// the file, so the file's own read-only state has to be respected separately.
TEST_F(SettingsFile, AReadOnlyFileIsLeftByteForByte) {
    const QByteArray old = WriteSettingsRecord(ChangedRecord());
    folder.writeFile("kstrlwav.cfg", old);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    StartedPanels s;
    SettingsRecord record;
    EXPECT_FALSE(SaveSettings(record, path, s.panels, FakeSettingsHost{}));
    EXPECT_EQ(ReadAll(path), old);
    // Makes the file writable again so that it can be deleted afterwards; Windows refuses to
    // delete a read-only file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(SettingsFile, TheSaveReplacesTheFileWholeAndCutsItToTheRecord) {
    // The old file is 90 bytes longer than a record, so writing over it without cutting it would
    // leave a tail, and the size check on loading would then reject the file.
    folder.writeFile("kstrlwav.cfg", QByteArray(SettingsRecord::kSize + 90, 'x'));
    // A reader that still has the old file open keeps seeing it: the new record went into
    // a new file that was renamed over the old one, not into the old file.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    StartedPanels s;
    SettingsRecord record;
    ASSERT_TRUE(SaveSettings(record, path, s.panels, FakeSettingsHost{}));
    EXPECT_EQ(old.readAll(), QByteArray(SettingsRecord::kSize + 90, 'x'));
    const QByteArray image = ReadAll(path);
    EXPECT_EQ(image.size(), SettingsRecord::kSize);
    EXPECT_EQ(ReadSettingsRecord(image), record);
}

// Three edge cases of a 1024-byte field padded with blanks: outer blanks are lost, a text of 1500
// characters is cut to 1024, and one made only of blanks comes back empty.
TEST_F(SettingsFile, CommandLinesComeBackTrimmedAndCutToTheField) {
    StartedPanels before;
    before.panels.setText(txtCmd, "  --abr 128  ");
    before.panels.setText(txtCmdOgg, QString(1500, 'q'));
    before.panels.setText(txtCmdMpc, "   ");
    SettingsRecord record;
    ASSERT_TRUE(SaveSettings(record, path, before.panels, FakeSettingsHost{}));
    StartedPanels after;
    FakeSettingsHost host;
    SettingsRecord read;
    ASSERT_EQ(LoadSettings(read, path, after.panels, host), 0);
    EXPECT_EQ(after.panels.textBox(txtCmd).text, "--abr 128");
    EXPECT_EQ(after.panels.textBox(txtCmdOgg).text, QString(1024, 'q'));
    EXPECT_EQ(after.panels.textBox(txtCmdMpc).text, "");
}

// ABR values below 128 go to byte 12 with a code of 0, which the unextended layout reads
// as 128; values from 128 up keep the layout's code and a zero byte 12.
TEST_F(SettingsFile, EveryAbrValueOfTheSliderRoundTrips) {
    // From 128 up the code is the value less 128, so 320 gives 192. Below that the value itself
    // goes to the low byte: 127 gives code 0 and low 127. At 128 both bytes are zero.
    struct Case {
        int value;
        quint8 code;
        quint8 low;
    };
    for (const Case& c : std::vector<Case>{
             {8, 0, 8}, {64, 0, 64}, {127, 0, 127}, {128, 0, 0}, {192, 64, 0}, {320, 192, 0}}) {
        StartedPanels before;
        before.panels.sliderScrolled(sliAbr, c.value);
        SettingsRecord record;
        ASSERT_TRUE(SaveSettings(record, path, before.panels, FakeSettingsHost{})) << c.value;
        const QByteArray image = ReadAll(path);
        EXPECT_EQ(static_cast<quint8>(image.at(4)), c.code) << c.value;
        EXPECT_EQ(static_cast<quint8>(image.at(12)), c.low) << c.value;
        StartedPanels after;
        FakeSettingsHost host;
        SettingsRecord read;
        ASSERT_EQ(LoadSettings(read, path, after.panels, host), 0);
        EXPECT_EQ(after.panels.slider(sliAbr).value, c.value);
        EXPECT_EQ(after.panels.label(lblAbr).text, FormatKbpsLabel(c.value));
    }
}

TEST_F(SettingsFile, Byte12CountsOnlyWithACodeOfZeroAndAValueBelow128) {
    // The low byte counts only if the code is 0 and the byte lies from 8 to 127. 5 is under the
    // slider's range and 128 is too high, so both give 128; with code 10 the low byte is ignored
    // and the result is 128 + 10 = 138.
    struct Case {
        quint8 code;
        quint8 low;
        int value;
    };
    for (const Case& c :
         std::vector<Case>{{0, 5, 128}, {0, 128, 128}, {0, 200, 128}, {10, 64, 138}, {0, 64, 64}}) {
        SettingsRecord record = Collected(StartedPanels().panels);
        record.Mp3AbrCode = c.code;
        record.Mp3AbrLow = c.low;
        StartedPanels s;
        FakeSettingsHost host;
        EXPECT_EQ(ApplySettingsRecord(record, s.panels, host), 0);
        EXPECT_EQ(s.panels.slider(sliAbr).value, c.value) << int(c.code) << " " << int(c.low);
    }
}

// Byte 12 is written back as read while the ABR is 128 or more; at exactly 128 a value that
// would count (8..127) is cleared so the slider comes back at 128.
TEST_F(SettingsFile, Byte12IsWrittenBackAsReadUnlessTheAbrNeedsIt) {
    // Start with the fourth row: at 128 the code is 0, so a kept 64 would load as 64 kbps and has
    // to be cleared. In the third row 5 is too small to count and may stay. In the first the code
    // is 200 - 128 = 72, which already makes a load ignore the byte. In the last the byte is
    // needed for the value 100 and replaces the 200.
    struct Case {
        quint8 read;
        int abr;
        quint8 code;
        quint8 written;
    };
    for (const Case& c : std::vector<Case>{{64, 200, 72, 64},
                                           {200, 192, 64, 200},
                                           {5, 128, 0, 5},
                                           {64, 128, 0, 0},
                                           {200, 100, 0, 100}}) {
        SettingsRecord record = Collected(StartedPanels().panels);
        // Stands for a byte left from an earlier read; the save takes it from the record passed
        // in, not from the panels.
        record.Mp3AbrLow = c.read;
        StartedPanels s;
        s.panels.sliderScrolled(sliAbr, c.abr);
        ASSERT_TRUE(SaveSettings(record, path, s.panels, FakeSettingsHost{}));
        const QByteArray image = ReadAll(path);
        EXPECT_EQ(static_cast<quint8>(image.at(4)), c.code) << int(c.read) << " " << c.abr;
        EXPECT_EQ(static_cast<quint8>(image.at(12)), c.written) << int(c.read) << " " << c.abr;
        StartedPanels after;
        FakeSettingsHost host;
        SettingsRecord read;
        ASSERT_EQ(LoadSettings(read, path, after.panels, host), 0);
        EXPECT_EQ(after.panels.slider(sliAbr).value, c.abr) << int(c.read) << " " << c.abr;
    }
}

// A maximised exit leaves zero window fields: the window keeps its default placement and
// everything after it is still loaded.
TEST_F(SettingsFile, ZeroWindowFieldsDoNotStopTheLoad) {
    StartedPanels before;
    before.panels.sliderScrolled(sliFlacOpt, 8);
    SettingsRecord record = Collected(before.panels);
    record.WindowLeft = record.WindowTop = record.WindowWidth = record.WindowHeight = 0;
    record.UiLanguageCode = 1;
    StartedPanels s;
    FakeSettingsHost host;
    EXPECT_EQ(ApplySettingsRecord(record, s.panels, host), 0);
    EXPECT_EQ(host.russianCalls, 1);
    EXPECT_EQ(s.panels.slider(sliFlacOpt).value, 8);
    // The start folder is set at the end of the load, so its presence shows that the zero fields
    // stopped nothing.
    EXPECT_EQ(host.startFolder, "C:\\Music\\");
}

// The check goes by existence and size alone: the fake platform is given a size and no content.
// One byte less or more than 10310 is refused, and so is a missing file.
TEST_F(SettingsFile, OnlyAFileOfExactlyTheRecordSizeIsValid) {
    test::FakePlatform platform;
    const QString file = SettingsFilePath(platform.pathStyle(), "C:\\Audio\\");
    EXPECT_EQ(file, "C:\\Audio\\kstrlwav.cfg");
    EXPECT_FALSE(IsSettingsFileValid(platform, file));
    for (const auto& [size, valid] :
         std::vector<std::pair<quint64, bool>>{{10309, false}, {10310, true}, {10311, false}}) {
        platform.addFile(file, size);
        EXPECT_EQ(IsSettingsFileValid(platform, file), valid) << size;
    }
}

TEST_F(SettingsFile, AFileThatCannotBeReadAppliesNothing) {
    StartedPanels s;
    FakeSettingsHost host;
    SettingsRecord record;
    EXPECT_EQ(LoadSettings(record, path, s.panels, host), 1);
    // One byte short of a record. It gives the same result as the missing file above, 1, and
    // neither the caller's record nor the window placement is touched.
    folder.writeFile("kstrlwav.cfg", QByteArray(SettingsRecord::kSize - 1, '\x01'));
    EXPECT_EQ(LoadSettings(record, path, s.panels, host), 1);
    EXPECT_FALSE(host.placed);
    EXPECT_EQ(record, SettingsRecord{});
}

}  // namespace
}  // namespace kw
