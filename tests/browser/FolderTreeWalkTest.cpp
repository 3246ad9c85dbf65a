/*
 * Checks where the walk to a stored path ends: which node is selected, which folder is listed and
 * which nodes are left expanded. Most cases are table rows run through CheckWalks, which opens
 * every path in a fresh tree with a fresh host over a shared platform. Other tests step in between
 * building and walking, to take a folder away or to make the fill throw. The same rules are
 * checked for Windows paths, for POSIX paths on real folders and for a POSIX volume mounted inside
 * another.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <new>

#include "FakeFolderTreeHost.h"
#include "FakePlatform.h"
#include "TempFolder.h"
#include "browser/FolderTree.h"

namespace kw {
namespace {

using test::FakeFolderTreeHost;
using test::FakePlatform;

// One row of a walk table. The two results are written differently: selected has no separator at
// its end, while listed has one, so the Windows root appears as "C:" and as "C:\". On the POSIX
// root both are "/".
struct WalkCase {
    QString path;      // given to GoToFolder
    QString selected;  // full path of the node selected at the end
    QString listed;    // the one folder listed
};

// Builds the tree for the drive list's drive, walks to the path and checks where it ended.
void CheckWalks(FakePlatform& platform, const std::vector<WalkCase>& cases) {
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Host and tree are new for each row, so the fills recorded by one walk cannot be counted
        // for the next.
        FakeFolderTreeHost host(platform);
        FolderTree tree(platform, host);
        tree.openStartFolder(c.path);
        const FolderTreeModel& model = tree.tvMain();
        EXPECT_EQ(model.fullPath(model.selectedNode()), c.selected);
        EXPECT_EQ(host.fills, QStringList{c.listed}) << "the walk always ends with one fill";
        EXPECT_EQ(host.browse, c.listed);
        EXPECT_TRUE(model.isNodeExpanded(model.selectedNode()));
        EXPECT_TRUE(host.fatalMessages.isEmpty());
        EXPECT_EQ(platform.busyDepth, 0);
    }
}

// Rock exists below C:\, below C:\Music and below D:\Music. A walk that matched by the bare name,
// or overlooked the drive, would find a Rock in the wrong place, and the cases would show it.
class WindowsWalk : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* path : {R"(C:\Music\Rock\Live)", R"(C:\Music\A)", R"(C:\Music\Jazz)",
                                 R"(C:\Other)", R"(C:\Rock)"}) {
            platform.addFolder(path);
        }
        platform.addDrive("D:");
        platform.addFolder(R"(D:\Music\Rock)");
    }
    FakePlatform platform{PathFlavour::Windows};
};

// The row C:\music\Rock shows both rules at work. The name music does not match Music, so the walk
// is still at the root when it comes to Rock. C:\Rock does exist there, but its full path differs
// from the path asked for, so the root stays selected.
TEST_F(WindowsWalk, OpensTheDeepestFolderOfTheStoredPathThatStillExists) {
    CheckWalks(
        platform,
        {
            {R"(C:\)", "C:", R"(C:\)"},
            {R"(C:\Music\Rock)", R"(C:\Music\Rock)", R"(C:\Music\Rock\)"},
            {R"(C:\Music\Rock\)", R"(C:\Music\Rock)", R"(C:\Music\Rock\)"},
            {R"(C:\Music\A)", R"(C:\Music\A)", R"(C:\Music\A\)"},
            {R"(C:\Music\Rock\Live)", R"(C:\Music\Rock\Live)", R"(C:\Music\Rock\Live\)"},
            // Gone is skipped; Rock is looked for under C:\Music, but the last name must match
            // the whole path, so C:\Music\Rock does not stand in for C:\Music\Gone\Rock.
            {R"(C:\Music\Gone\Rock)", R"(C:\Music)", R"(C:\Music\)"},
            // Another drive than the tree's matches nothing.
            {R"(D:\Music\Rock)", "C:", R"(C:\)"},
            // Names are compared exactly.
            {R"(C:\music)", "C:", R"(C:\)"},
            {R"(C:\music\Rock)", "C:", R"(C:\)"},
            {R"(c:\Music)", "C:", R"(C:\)"},
            // No drive part, or an empty stored folder: the root.
            {"Music", "C:", R"(C:\)"},
            {"", "C:", R"(C:\)"},
        });
}

TEST_F(WindowsWalk, ExpandsOnlyAlongThePath) {
    FakeFolderTreeHost host(platform);
    FolderTree tree(platform, host);
    tree.openStartFolder(R"(C:\)");
    const FolderTreeModel& model = tree.tvMain();
    EXPECT_FALSE(model.isNodeExpanded(model.folderChild(model.rootNode(), "Music")));

    // This second walk runs on a tree that is already built and open, unlike the walks of
    // CheckWalks.
    tree.GoToFolder(R"(C:\Music\Rock)");
    const QModelIndex music = model.folderChild(model.rootNode(), "Music");
    EXPECT_TRUE(model.isNodeExpanded(music));
    EXPECT_FALSE(model.isNodeExpanded(model.folderChild(model.rootNode(), "Other")));
    EXPECT_FALSE(model.isNodeExpanded(model.folderChild(music, "Jazz")));
    // Rock was expanded, so its child is a real folder node with its key.
    EXPECT_EQ(model.nodeKey(model.folderChild(model.folderChild(music, "Rock"), "Live")),
              R"(C:\Music\Rock\0)");
}

TEST_F(WindowsWalk, AMiddleFolderThatVanishedBeforeItWasOpenedListsTheRoot) {
    FakeFolderTreeHost host(platform);
    FolderTree tree(platform, host);
    QString root = R"(C:\)";
    // Building and walking are called separately here, so that the folder can vanish between them.
    tree.BuildDriveTree(root);
    platform.removeFolder(R"(C:\Music)");
    // The walk still finds a node for Music and learns that the folder is gone only on expanding
    // it. After the rebuild it stays at the root and does not settle for C:\Rock, which exists.
    tree.GoToFolder(R"(C:\Music\Rock)");
    const FolderTreeModel& model = tree.tvMain();
    EXPECT_FALSE(model.folderChild(model.rootNode(), "Music").isValid()) << "the tree was rebuilt";
    EXPECT_EQ(model.selectedNode(), model.rootNode());
    EXPECT_EQ(host.fills, QStringList{R"(C:\)"});
    EXPECT_TRUE(host.fatalMessages.isEmpty());
}

// The exception is thrown inside the fill and must not leave openStartFolder, or the test itself
// would fail. The first number of the message depends on the kind of exception, 5 for the runtime
// error and 7 for failed memory, while 09 is the same for both.
TEST_F(WindowsWalk, AFailureInsideEndsTheProgramWithCode09) {
    struct Case {
        std::function<void()> failure;
        QString message;
    };
    const std::vector<Case> cases = {
        {[] { throw std::runtime_error("disk"); }, QString::fromUtf8("Код ошибки: 5 09")},
        {[] { throw std::bad_alloc(); }, QString::fromUtf8("Код ошибки: 7 09")},
    };
    for (const Case& c : cases) {
        FakeFolderTreeHost host(platform);
        FolderTree tree(platform, host);
        // Set before the folder is opened, because the walk's closing fill is what runs the
        // function.
        host.failFill = c.failure;
        tree.openStartFolder(R"(C:\Music)");
        EXPECT_EQ(host.fatalMessages, QStringList{c.message});
    }
}

// The same walk in the POSIX style on real folders under a temporary folder.
TEST(PosixWalk, OpensTheDeepestExistingFolderOnTheRealFileSystem) {
    test::TempFolder temp;
    for (const char* path : {"Music/Rock/Live", "Music/A", "Music/Jazz", "Rock", "Demo /Take"}) {
        // mkpath also creates the folders in between, so Music and Music/Rock need no entries of
        // their own.
        ASSERT_TRUE(QDir(temp.path()).mkpath(path));
    }
    FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    // The temporary folder may lie on any volume of the machine, so the drive and its root are
    // worked out at run time and not written into the table.
    const QString drive = platform.pathStyle().driveOf(temp.path());
    platform.addDrive(drive);
    platform.setProgramFolder(temp.path());
    const QString base = temp.path();  // ends with "/"
    // The form a node's full path has, without the last separator: "/tmp/x/" becomes "/tmp/x". The
    // rows with a wrong name stop at this folder, because the part of the path above it does
    // exist.
    const QString top = base.chopped(1);
    const QString root = platform.pathStyle().rootOf(drive);
    CheckWalks(platform, {
                             {root, drive, root},
                             {base + "Music/Rock", base + "Music/Rock", base + "Music/Rock/"},
                             {base + "Music/Rock/", base + "Music/Rock", base + "Music/Rock/"},
                             {base + "Music/A", base + "Music/A", base + "Music/A/"},
                             {base + "Music/Gone/Rock", base + "Music", base + "Music/"},
                             {base + "music", top, base},
                             {base + "music/Rock", top, base},
                             {"Music/Rock", drive, root},
                             // A POSIX name may end with a blank; the folder path keeps it.
                             {base + "Demo /Take", base + "Demo /Take", base + "Demo /Take/"},
                         });
}

// The second drive is mounted below the first, so /media/usb/Music/Rock is also a path that begins
// with the root "/".
class PosixDrives : public ::testing::Test {
protected:
    void SetUp() override {
        platform.addDrive("/media/usb", DriveType::Removable);
        platform.addFolder("/Music/Rock");
        platform.addFolder("/media/usb/Music/Rock");
    }
    FakePlatform platform{PathFlavour::Posix};
};

// In the third row the tree stands on "/". The path belongs to the other volume, so nothing of it
// is matched, not even the part that could be reached from "/".
TEST_F(PosixDrives, PathsJoinWithOneSeparatorAndOtherVolumesMatchNothing) {
    CheckWalks(platform, {
                             {"/", "/", "/"},
                             {"/Music/Rock", "/Music/Rock", "/Music/Rock/"},
                             {"/media/usb/Music/Rock", "/", "/"},
                         });
    FakeFolderTreeHost host(platform);
    FolderTree tree(platform, host);
    // Choosing the drive builds its tree and sets the browse folder but lists nothing: the fills
    // checked further down hold only the folder of the later walk.
    ASSERT_TRUE(tree.drvMain().setDrive("/media/usb"));
    const FolderTreeModel& model = tree.tvMain();
    EXPECT_EQ(model.nodeText(model.rootNode()), "/media/usb");
    EXPECT_EQ(model.nodePicture(model.rootNode()), TreePicture::Removable);
    EXPECT_EQ(host.browse, "/media/usb/");
    const QModelIndex music = model.folderChild(model.rootNode(), "Music");
    // The drive name has no separator at its end, so one is put in before the number. For the
    // drive "/" below, none is added and the key is "/1", not "//1".
    EXPECT_EQ(model.nodeKey(music), "/media/usb/0");
    EXPECT_EQ(model.fullPath(music), "/media/usb/Music");
    tree.GoToFolder("/media/usb/Music/Rock/");
    EXPECT_EQ(model.fullPath(model.selectedNode()), "/media/usb/Music/Rock");
    EXPECT_EQ(host.fills, QStringList{"/media/usb/Music/Rock/"});

    FolderTree onRoot(platform, host);
    onRoot.openStartFolder("/");
    // Number 0 belongs to media, the other folder at the top. In plain character code order the
    // capital M of Music would have come first.
    EXPECT_EQ(
        onRoot.tvMain().nodeKey(onRoot.tvMain().folderChild(onRoot.tvMain().rootNode(), "Music")),
        "/1");
}

}  // namespace
}  // namespace kw
