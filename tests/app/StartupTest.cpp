/*
 * Covers what is settled before the window opens: the paths derived from the program folder, the
 * presence of the coders, the limit on the processor count and the drive the program lies on. The
 * fixture is a Windows platform with the six required coders in place, and tests remove files or
 * change the platform to make a check fail. PassStartupChecks returns a bool and explains a
 * failure through message boxes, which the fake platform records in order.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "app/Startup.h"

namespace kw {
namespace {

using test::FakePlatform;

// The tools get a length of 1000 because a file of zero length counts as missing.
class StartupChecks : public ::testing::Test {
protected:
    StartupChecks() {
        platform.setProgramFolder("C:\\Audio");
        for (const char* tool : {"lame", "madplay", "mppenc", "mppdec", "oggenc2", "oggdec"}) {
            platform.addFile(QString("C:\\Audio\\codec\\%1.exe").arg(tool), 1000);
        }
    }
    QStringList messageTexts() const {
        QStringList texts;
        for (const auto& m : platform.messages) texts << m.text;
        return texts;
    }
    FakePlatform platform{PathFlavour::Windows};
};

TEST_F(StartupChecks, FoldersEndWithTheSeparatorAlsoInADriveRoot) {
    EXPECT_EQ(ProgramPathsOf(platform).ProgramFolder, "C:\\Audio\\");
    EXPECT_EQ(ProgramPathsOf(platform).ToolFolder, "C:\\Audio\\codec\\");
    platform.setProgramFolder("E:\\");
    EXPECT_EQ(ProgramPathsOf(platform).ProgramFolder, "E:\\");
    EXPECT_EQ(ProgramPathsOf(platform).ToolFolder, "E:\\codec\\");
}

TEST_F(StartupChecks, PortableProgramKeepsHelpAndSettingsInItsFolder) {
    const ProgramPaths paths = ProgramPathsOf(platform);
    EXPECT_EQ(paths.HelpFile, "C:\\Audio\\help\\rus\\index.htm");
    EXPECT_EQ(paths.SettingsFolder, "C:\\Audio\\");
}

// The fixture adds no lossless coder, so this passes just because those are not required.
TEST_F(StartupChecks, AllToolsPresentPassesWithoutMessageEvenWithoutLosslessCoders) {
    EXPECT_TRUE(PassStartupChecks(platform, ProgramPathsOf(platform)));
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Removal starts with oggdec, yet lame is reported first: the order comes from the table. The
// check also goes on after the first missing tool, giving three messages in one run.
TEST_F(StartupChecks, EveryMissingToolGetsItsMessageInTableOrder) {
    platform.removeFile("C:\\Audio\\codec\\oggdec.exe");
    platform.removeFile("C:\\Audio\\codec\\mppdec.exe");
    platform.addFile("C:\\Audio\\codec\\lame.exe", 0);  // zero length counts as missing
    EXPECT_FALSE(PassStartupChecks(platform, ProgramPathsOf(platform)));
    EXPECT_EQ(messageTexts(), QStringList({"C:\\Audio\\codec\\lame.exe not found",
                                           "C:\\Audio\\codec\\mppdec.exe not found",
                                           "C:\\Audio\\codec\\oggdec.exe not found"}));
    for (const auto& m : platform.messages) {
        EXPECT_EQ(m.caption, "Kestrelwave");
        EXPECT_EQ(m.icon, MessageIcon::Error);
    }
}

// This platform has no files at all, so the six required tools are reported, and index 3 is the
// fourth in table order.
TEST_F(StartupChecks, PosixToolNamesHaveNoExtension) {
    FakePlatform posix(PathFlavour::Posix);
    posix.setProgramFolder("/opt/kw");
    EXPECT_FALSE(PassStartupChecks(posix, ProgramPathsOf(posix)));
    ASSERT_EQ(posix.messages.size(), 6);
    EXPECT_EQ(posix.messages[3].text, "/opt/kw/codec/mppdec not found");
}

// lame is missing too, but the instance check comes first and ends the run with a single message.
TEST_F(StartupChecks, SecondInstanceShowsOneMessageAndChecksNothingElse) {
    platform.setAnotherInstanceRunning(true);
    platform.removeFile("C:\\Audio\\codec\\lame.exe");
    EXPECT_FALSE(PassStartupChecks(platform, ProgramPathsOf(platform)));
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_EQ(platform.messages[0].text, "Kestrelwave is already started");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
}

TEST(ProcessorCount, IsClampedToOneToEight) {
    EXPECT_EQ(ClampProcessorCount(16), 8);
    EXPECT_EQ(ClampProcessorCount(0), 1);
    EXPECT_EQ(ClampProcessorCount(-3), 1);
    EXPECT_EQ(ClampProcessorCount(4), 4);
}

// On Windows the root comes from the drive letter. On Posix it is the added drive that holds the
// program folder, with a separator at its end.
TEST(ProgramDrive, RootIsTheDriveOfTheProgramFolder) {
    FakePlatform windows(PathFlavour::Windows);
    windows.setProgramFolder("D:\\Tools\\Kw");
    EXPECT_EQ(programDriveRoot(windows, ProgramPathsOf(windows)), "D:\\");
    FakePlatform posix(PathFlavour::Posix);
    posix.addDrive("/media/usb", DriveType::Removable);
    posix.setProgramFolder("/media/usb/kw");
    EXPECT_EQ(programDriveRoot(posix, ProgramPathsOf(posix)), "/media/usb/");
}

}  // namespace
}  // namespace kw
