/*
 * Runs DecideProgramLayout on a table of program folders and checks the mode it picks together
 * with the tool, help and settings paths that follow from it. The folder lookup, the XDG value and
 * the home folder are handed in through LayoutEnvironment, so the answers come from the case row
 * and not from the machine running the test. Each LayoutCase becomes one test of
 * ProgramLayoutRule. The rows set installed layouts beside near misses that have to stay portable.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "platform/ProgramLayout.h"

namespace kw {
namespace {

// One row of the table: the fields up to xdgConfigHome are input, those from mode on are the
// expected result. Expected folders end in a separator, the help file does not.
struct LayoutCase {
    const char* name;
    PathFlavour flavour;
    const char* programFolder;
    // Looked up as exact strings, so the same folder spelled with other separators counts as
    // missing.
    QSet<QString> folders;  // the folders that exist
    const char* xdgConfigHome;
    InstallMode mode;
    const char* toolFolder;
    const char* helpFile;
    const char* settingsFolder;
};

class ProgramLayoutRule : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ProgramLayoutRule, DecidesTheModeAndItsFolders) {
    const LayoutCase& c = GetParam();
    LayoutEnvironment environment;
    // Captured by reference, which is fine because the parameter lives as long as the test that
    // reads it.
    environment.folderExists = [&c](const QString& folder) { return c.folders.contains(folder); };
    environment.xdgConfigHome = QString::fromUtf8(c.xdgConfigHome);
    // The same for each row, so a settings folder below /home/ann/.config shows that the XDG value
    // was empty or rejected.
    environment.home = QStringLiteral("/home/ann");
    const ProgramLayout layout =
        DecideProgramLayout(PathStyle(c.flavour), QString::fromUtf8(c.programFolder), environment);
    EXPECT_EQ(layout.mode, c.mode);
    EXPECT_EQ(layout.toolFolder, QString::fromUtf8(c.toolFolder));
    EXPECT_EQ(layout.helpFile, QString::fromUtf8(c.helpFile));
    EXPECT_EQ(layout.settingsFolder, QString::fromUtf8(c.settingsFolder));
}

// An installed row has a program folder called bin and the help folder beside it: /usr/bin with
// /usr/share/kestrelwave/help gives tools in /usr/lib/kestrelwave/codec/. The /opt/kw/bin/ row
// adds a trailing slash, and RootBin has the root as its parent, where the joined path must not
// start with two slashes. The Windows row lists its help folder in two spellings, so that a lookup
// with either kind of separator would find it and the mode must still be portable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramLayoutRule,
    ::testing::Values(LayoutCase{"PortableFolder",
                                 PathFlavour::Posix,
                                 "/home/ann/kestrelwave",
                                 {},
                                 "",
                                 InstallMode::Portable,
                                 "/home/ann/kestrelwave/codec/",
                                 "/home/ann/kestrelwave/help/rus/index.htm",
                                 "/home/ann/kestrelwave/"},
                      LayoutCase{"InstalledUnderUsr",
                                 PathFlavour::Posix,
                                 "/usr/bin",
                                 {"/usr/share/kestrelwave/help"},
                                 "",
                                 InstallMode::Installed,
                                 "/usr/lib/kestrelwave/codec/",
                                 "/usr/share/kestrelwave/help/rus/index.htm",
                                 "/home/ann/.config/kestrelwave/"},
                      LayoutCase{"InstalledHonoursXdgConfigHome",
                                 PathFlavour::Posix,
                                 "/opt/kw/bin/",
                                 {"/opt/kw/share/kestrelwave/help"},
                                 "/tmp/cfg",
                                 InstallMode::Installed,
                                 "/opt/kw/lib/kestrelwave/codec/",
                                 "/opt/kw/share/kestrelwave/help/rus/index.htm",
                                 "/tmp/cfg/kestrelwave/"},
                      // The XDG rule ignores a relative value.
                      LayoutCase{"RelativeXdgConfigHomeIsIgnored",
                                 PathFlavour::Posix,
                                 "/usr/bin",
                                 {"/usr/share/kestrelwave/help"},
                                 "cfg",
                                 InstallMode::Installed,
                                 "/usr/lib/kestrelwave/codec/",
                                 "/usr/share/kestrelwave/help/rus/index.htm",
                                 "/home/ann/.config/kestrelwave/"},
                      // A portable folder that happens to be called bin stays portable.
                      LayoutCase{"BinWithoutInstalledData",
                                 PathFlavour::Posix,
                                 "/home/ann/bin",
                                 {"/home/ann/share"},
                                 "",
                                 InstallMode::Portable,
                                 "/home/ann/bin/codec/",
                                 "/home/ann/bin/help/rus/index.htm",
                                 "/home/ann/bin/"},
                      LayoutCase{"RootBin",
                                 PathFlavour::Posix,
                                 "/bin",
                                 {"/share/kestrelwave/help"},
                                 "",
                                 InstallMode::Installed,
                                 "/lib/kestrelwave/codec/",
                                 "/share/kestrelwave/help/rus/index.htm",
                                 "/home/ann/.config/kestrelwave/"},
                      LayoutCase{"WindowsIsAlwaysPortable",
                                 PathFlavour::Windows,
                                 "C:\\Tools\\bin",
                                 {"C:\\Tools\\share\\kestrelwave\\help",
                                  "C:\\Tools\\share/kestrelwave/help"},
                                 "",
                                 InstallMode::Portable,
                                 "C:\\Tools\\bin\\codec\\",
                                 "C:\\Tools\\bin\\help\\rus\\index.htm",
                                 "C:\\Tools\\bin\\"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kw
