/*
 * Follows the output options through three stages: settings text read into an OutputChoices record
 * and written back, the tab state of the option panels, and the window logic that applies the
 * choices to a batch. The OutputLogic fixture puts a program folder, two WAV files and a separate
 * output folder on the real file system. Only b.wav gets tags, so the two files give different
 * example names. The logic is driven without a window and in a fixed order: start it, list the
 * folder, then change options and read the example or the batch plan.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "FakePlatform.h"
#include "TempFolder.h"
#include "app/MainWindowLogic.h"
#include "tags/TagCopy.h"

namespace kw {
namespace {

// The [Output] section: what it cannot use keeps its default, the rest comes back as written.
TEST(OutputSection, ReadsWhatItCanAndKeepsTheDefaultsForTheRest) {
    const OutputChoices defaults;
    OutputChoices chosen;
    chosen.naming = {false, "/media/phone/Music", "%artist%/%album%/%track% %title%"};
    chosen.copyTags = false;
    chosen.id3v2Version = 4;
    // The third case gives a record equal to that of an empty file: a blank pattern and version 5
    // do not get through. The fourth has a Pattern key under another section, which must not be
    // picked up.
    const struct {
        const char* file;
        OutputChoices choices;
    } cases[] = {
        {"", defaults},
        {"[Output]\nNextToSources=false\nFolder=/media/phone/Music\n"
         "Pattern=%artist%/%album%/%track% %title%\nCopyTags=false\nId3v2Version=4\n",
         chosen},
        {"[Output]\nNextToSources=no\nPattern=  \nCopyTags=1\nId3v2Version=5\n", defaults},
        {"[Toolbar]\nPattern=%title%\n", defaults},
    };
    // The folder is made anew for each case, so no case can read what an earlier one wrote.
    for (const auto& c : cases) {
        test::TempFolder folder;
        const QString path = folder.writeFile("kestrelwave.ini", c.file);
        EXPECT_EQ(ReadOutputChoices(ProgramSettings::Read(path)), c.choices) << c.file;
    }
    // The same round trip in memory, with no file between writing and reading.
    ProgramSettings settings;
    WriteOutputChoices(settings, chosen);
    EXPECT_EQ(ReadOutputChoices(settings), chosen);
}

// The Output tab is a third tab over the panels; the record keeps the codec tab before it,
// and a codec menu brings its panel back.
TEST(OutputTabState, ShowsOverThePanelsAndLeavesTheCodecTabSelected) {
    OptionPanels panels([](int button) { return button == 1 ? "Mp3" : "Flac"; }, [] {});
    panels.selectTab(2);
    panels.tabClicked(OptionPanels::kOutputTab);
    EXPECT_TRUE(panels.outputTabShown());
    EXPECT_EQ(panels.shownTab(), 3);
    // The shown tab and the selected tab are separate values: 3 is on top while 2 stays on record.
    EXPECT_EQ(panels.selectedTab(), 2);
    EXPECT_TRUE(panels.captionAndSelectTab(1, "Mp3"));
    EXPECT_FALSE(panels.outputTabShown());
    EXPECT_EQ(panels.shownTab(), 1);
}

// Folders are declared before the platform because the constructor body hands their paths to it.
// The coders are stub scripts, there only so that files of those names exist under codec.
class OutputLogic : public ::testing::Test {
protected:
    OutputLogic() {
        platform.useRealFileSystem();
        platform.setProgramFolder(folder.path());
        for (const char* coder : {"codec/flac", "codec/lame"})
            folder.writeFile(coder, "#!/bin/sh\n");
        const QString wav = folder.writeFile("Music/b.wav", test::MakeWav(2, 44100, 16, 17640));
        folder.writeFile("Music/a.wav", test::MakeWav(2, 44100, 16, 17640));
        TagSet tags;
        tags.fields = {{"ARTIST", {"Кино"}}, {"TITLE", {"Группа крови"}}, {"TRACKNUMBER", {"1"}}};
        // An empty string means the tags were written. EXPECT is used because ASSERT returns from
        // its function, which a constructor does not allow.
        EXPECT_EQ(WriteTags(wav, CodecKind::Wav, tags, 3), QString());
    }
    void listMusic(MainWindowLogic& logic) {
        logic.fileList().setBrowseFolder(folder.filePath("Music/"));
        logic.fileList().FillFileList();
    }
    test::TempFolder folder;
    test::TempFolder output;
    test::FakePlatform platform{PathFlavour::Posix};
};

// The example follows the pattern, the folder and the first chosen file, in the window's
// language.
TEST_F(OutputLogic, TheExampleNamesTheFirstChosenFile) {
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    listMusic(logic);
    OutputOptions& options = logic.output();
    EXPECT_EQ(options.example(), "Example: a.mp3") << "the first listed file while none is chosen";
    // With none of the three fields filled, the name falls back to that of the source file, a.
    options.setPattern("%track% %artist% - %title%");
    EXPECT_EQ(options.example(), "Example: a.mp3") << "a has no tags";
    // Row 1 is b.wav: the list runs in name order although b was written first. Track number 1
    // then appears as 01 in the example.
    logic.fileList().model().setCheckState(1, Qt::Checked);
    logic.UpdateSelectionStats();
    EXPECT_EQ(options.example(), "Example: 01 Кино - Группа крови.mp3");
    // Choosing a folder also switches off nextToSources. The example shows just the part made by
    // the pattern, so it stays the same.
    options.chooseFolder(output.path() + "Phone");
    EXPECT_FALSE(options.choices().naming.nextToSources);
    EXPECT_EQ(options.example(), "Example: 01 Кино - Группа крови.mp3");
    options.setPattern("%artist%/%title%");
    EXPECT_EQ(options.example(), "Example: Кино/Группа крови.mp3");
    // A relative folder replaces the example with an error text, and that text follows the
    // language as well.
    options.setFolder("Phone");
    EXPECT_EQ(options.example(), "The output folder must be a full path");
    logic.stbMain_PanelClick(StatusBarState::kLanguagePanel);
    EXPECT_EQ(options.example(), "Папка для результатов должна быть задана полным путём");
    EXPECT_EQ(options.text(TextId::OutputTab), "Вывод");
}

// What the tab chose reaches the batch, and comes back at the next start.
TEST_F(OutputLogic, TheChoicesReachTheBatchAndComeBack) {
    {
        MainWindowLogic logic(platform, ProgramPathsOf(platform));
        logic.start();
        listMusic(logic);
        logic.output().chooseFolder(output.path());
        logic.output().setPattern("%artist%/%title%");
        logic.output().setId3v2Version(4);
        logic.output().setCopyTags(false);
        logic.fileList().model().setCheckState(1, Qt::Checked);
        // Button 1 starts the batch. The check after it is an ASSERT because plan(0) needs a batch
        // to look into.
        logic.tbMain_ButtonClick(1);
        ASSERT_TRUE(logic.runner().isRunning());
        EXPECT_EQ(logic.runner().plan(0).paths.output, output.path() + "Кино/Группа крови.mp3");
        logic.runner().stop();
        // Writes the settings that the second logic, built over the same platform, reads at its
        // start. The block ends the first logic before that.
        logic.saveForSessionEnd();
    }
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    const OutputChoices& choices = logic.output().choices();
    EXPECT_EQ(choices.naming, (OutputNaming{false, output.path(), "%artist%/%title%"}));
    EXPECT_EQ(choices.id3v2Version, 4);
    EXPECT_FALSE(choices.copyTags);
}

}  // namespace
}  // namespace kw
