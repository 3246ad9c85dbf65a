/*
 * Checks how the program's arguments become a folder, a file name and a filter button, and how the
 * window logic acts on them. StartRequestOf gives an empty result when no argument names an
 * existing path, so the tests check it before reading its fields. The request must be set before
 * start(), which lists the folder, presses the filter and selects the row.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "TempFolder.h"
#include "app/MainWindowLogic.h"
#include "app/StartArgument.h"

namespace kw {
namespace {

using test::FakePlatform;
using test::TempFolder;

// Twenty MPEG-1 layer III frames of 128 kbps at 44100 Hz.
QByteArray MakeMp3() {
    // A frame is 144 * 128000 / 44100 = 417 whole bytes: 4 of header and 413 of zeros. Twenty of
    // them make 8340 bytes.
    QByteArray bytes;
    for (int frame = 0; frame < 20; ++frame)
        bytes += QByteArray::fromHex("fffb9000") + QByteArray(413, '\0');
    return bytes;
}

TEST(StartArgument, NamesAFolderOrAFileOfAnExistingPath) {
    TempFolder dir;
    dir.makeFolder("Music");
    dir.writeFile("Music/b.MP3", MakeMp3());
    const PathStyle posix(PathFlavour::Posix);

    const auto folder = StartRequestOf({dir.filePath("Music")}, posix);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->folder, dir.filePath("Music/"));
    EXPECT_TRUE(folder->fileName.isEmpty());

    // The option before the path is passed over, the ".." is resolved, and the file name keeps its
    // upper-case extension while still finding filter 8.
    const auto file = StartRequestOf({"-style", dir.filePath("Music/../Music/b.MP3")}, posix);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->folder, dir.filePath("Music/"));
    EXPECT_EQ(file->fileName, "b.MP3");
    EXPECT_EQ(file->filterButton, 8);

    EXPECT_FALSE(StartRequestOf({dir.filePath("missing")}, posix));
    EXPECT_FALSE(StartRequestOf({}, posix));
}

// Case does not matter (a.TTA), the lossless types share button 11, and a name without a dot gives
// 0 even if it reads "wav".
TEST(StartArgument, EveryListedTypeHasItsFilterButton) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"a.wav", 7},  {"a.mp3", 8},  {"a.ogg", 9},  {"a.mpc", 10}, {"a.flac", 11}, {"a.wv", 11},
        {"a.ape", 11}, {"a.tak", 11}, {"a.TTA", 11}, {"a.opus", 9}, {"a.txt", 0},   {"wav", 0}};
    for (const auto& [name, button] : cases) EXPECT_EQ(FilterButtonOfFile(name), button) << name;
}

TEST(StartArgument, TheWindowStartsInTheFoldersListWithTheFileSelected) {
    TempFolder dir;
    dir.writeFile("a.mp3", MakeMp3());
    dir.writeFile("b.mp3", MakeMp3());
    dir.writeFile("c.wav", test::MakeWav(2, 44100, 16, 4000));
    FakePlatform platform{PathFlavour::Posix};
    platform.useRealFileSystem();
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.setStartRequest(StartRequestOf({dir.filePath("b.mp3")}, platform.pathStyle()));
    logic.start();
    EXPECT_EQ(logic.fileList().ListedFolder(), dir.path());
    EXPECT_EQ(logic.toolbar().pressedFilter(), 8);
    EXPECT_TRUE(logic.toolbar().button(3).enabled) << "the filter's own rules ran";
    // The row is found by selection and then checked by name, so the test does not depend on the
    // sort order.
    const int row = logic.fileList().model().selectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(logic.fileList().model().cellText(row, 0), "b.mp3");
}

}  // namespace
}  // namespace kw
