/*
 * Tests the folder tree by calling its handlers and then reading back three things: the model's
 * nodes, the calls a fake host recorded, and the folders a fake platform was asked to list. The
 * first fixture works on invented Windows drives and folders, so a test can make a drive unready
 * or remove a folder between two listings. The last fixture and the wide-folder test run the same
 * tree over real folders in a temporary directory, where outside changes can reach it through the
 * event loop. A tree must first be built, by BuildDriveTree, a drive selection or openStartFolder,
 * before its nodes can be looked up. The recorded lists keep growing within a test, so several
 * tests clear them or note their size before the step they measure.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "FakeFolderTreeHost.h"
#include "FakePlatform.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "browser/FolderTree.h"

namespace kw {
namespace {

using test::FakeFolderTreeHost;
using test::FakePlatform;

// A Windows-style machine with drive C: (the program's) and the folders of each test.
class WindowsTree : public ::testing::Test {
protected:
    // Runs after every test body of this fixture, so a handler that leaves early, by a rebuild or
    // an exception, and forgets to undo its busy pointer fails here even if the test never looks
    // at it.
    void TearDown() override {
        EXPECT_EQ(platform.busyDepth, 0) << "the busy pointer was not restored";
    }

    FolderTree& make() {
        tree = std::make_unique<FolderTree>(platform, host);
        // The tester is attached before the first build, so that build is checked too. In Fatal
        // mode a broken model rule ends the whole test program instead of failing one expectation.
        tester = std::make_unique<QAbstractItemModelTester>(
            &tree->tvMain(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *tree;
    }
    FolderTree& start(const QString& root = R"(C:\)") {
        make();
        // BuildDriveTree takes its path by reference and may change it, so it needs a variable of
        // its own. The changed value is dropped here; a test that wants it calls make() and passes
        // its own string.
        QString path = root;
        tree->BuildDriveTree(path);
        return *tree;
    }
    FolderTreeModel& model() { return tree->tvMain(); }
    QModelIndex at(const QString& key) { return model().findKey(key); }
    // The child of the root's first level, second level... by texts.
    QModelIndex folder(const QStringList& names) {
        QModelIndex node = model().rootNode();
        // Descends one level per name, so {"Music", "Rock"} ends at Rock below Music, and an empty
        // list gives the root. Tests call this again after each change rather than keep an index,
        // because a QModelIndex is not meant to outlive changes to its model.
        for (const QString& name : names) node = model().folderChild(node, name);
        return node;
    }
    QStringList texts(const QModelIndex& parent) {
        QStringList list;
        for (int row = 0; row < model().rowCount(parent); ++row) {
            list << model().nodeText(model().index(row, 0, parent));
        }
        return list;
    }
    QStringList keys(const QModelIndex& parent) {
        QStringList list;
        for (int row = 0; row < model().rowCount(parent); ++row) {
            list << model().nodeKey(model().index(row, 0, parent));
        }
        return list;
    }

    // Members are destroyed in reverse order: the tester goes before the tree whose model it
    // watches, and the tree before the host and platform it was given. Keep this order when adding
    // members.
    FakePlatform platform{PathFlavour::Windows};
    FakeFolderTreeHost host{platform};
    std::unique_ptr<FolderTree> tree;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(WindowsTree, RootWithoutSubfoldersIsSelectedAndBecomesTheBrowseFolder) {
    start();
    const QModelIndex root = model().rootNode();
    EXPECT_EQ(model().nodeKey(root), "root");
    EXPECT_EQ(model().nodeText(root), "C:");
    // The two path forms differ in the final separator: fullPath gives C: and folderPath gives
    // C:\. Fills, the browse folder and the listing of an opened folder use the second form.
    EXPECT_EQ(model().fullPath(root), "C:");
    EXPECT_EQ(model().folderPath(root), R"(C:\)");
    EXPECT_EQ(model().nodePicture(root), TreePicture::FixedDisk);
    EXPECT_EQ(model().selectedPicture(root), TreePicture::None);
    EXPECT_EQ(model().rowCount(root), 0);
    EXPECT_TRUE(model().isNodeExpanded(root));
    EXPECT_EQ(model().selectedNode(), root);
    EXPECT_EQ(host.browse, R"(C:\)");
    EXPECT_TRUE(host.fills.isEmpty()) << "building the tree does not fill the list";
    // The exact comparison also shows that nothing else was listed: with no subfolders there are
    // no children to probe for an expander.
    EXPECT_EQ(platform.listedFolders, QStringList{R"(C:\)"}) << "the root is read once";
}

TEST_F(WindowsTree, FoldersShowExpandersBeforeTheirFirstOpeningAndReadEachChildOnce) {
    platform.addFolder(R"(C:\Music\Rock)");
    platform.addFolder(R"(C:\Music\A)");
    platform.addFolder(R"(C:\Empty)");
    start();
    const QModelIndex root = model().rootNode();
    EXPECT_EQ(texts(root), QStringList({"Empty", "Music"}));
    // A key is the parent's folder path followed by the child's position counted from zero, so
    // Empty gets C:\0 and Music, second in sorted order, gets C:\1. It holds no folder name.
    EXPECT_EQ(keys(root), QStringList({R"(C:\0)", R"(C:\1)"}));
    EXPECT_FALSE(model().hasChildren(folder({"Empty"})));
    const QModelIndex music = folder({"Music"});
    ASSERT_TRUE(model().hasChildren(music));
    EXPECT_EQ(texts(music), QStringList({"A", "Rock"})) << "placeholders carry the real names";
    // Music's own subfolders were already read to decide on its expander, so they stand below it
    // as placeholders until the first expansion turns them into folder nodes.
    EXPECT_EQ(model().nodeKind(model().index(0, 0, music)), TreeNodeKind::ChildPlaceholder);
    EXPECT_EQ(keys(music), QStringList({"", ""}));
    EXPECT_FALSE(model().isNodeExpanded(music));

    // Drops what the initial build recorded, so that the lists below hold the work of the
    // expansion alone.
    platform.listedFolders.clear();
    host.audioChecks.clear();
    tree->tvMain_Expand(music);
    EXPECT_EQ(keys(music), QStringList({R"(C:\Music\0)", R"(C:\Music\1)"}));
    EXPECT_EQ(model().nodeKind(model().index(0, 0, music)), TreeNodeKind::Folder);
    EXPECT_EQ(model().fullPath(folder({"Music", "Rock"})), R"(C:\Music\Rock)");
    // One expansion costs one listing of the folder itself and one of each child, the latter to
    // learn whether that child needs an expander. With two children that makes three. The opened
    // folder is listed with its final separator, the probed children without it.
    EXPECT_EQ(platform.listedFolders,
              QStringList({R"(C:\Music\)", R"(C:\Music\A)", R"(C:\Music\Rock)"}));
    EXPECT_EQ(host.audioChecks, QStringList({R"(C:\Music\A)", R"(C:\Music\Rock)"}));
    // The selection is still where the initial build put it, so expansion and selection are
    // independent steps.
    EXPECT_EQ(model().selectedNode(), model().rootNode())
        << "expanding a folder does not select it";
    EXPECT_TRUE(host.fills.isEmpty());
    EXPECT_GT(platform.busyCalls, 0);
}

TEST_F(WindowsTree, ReExpansionListsAfreshWithKeysCountedFromZero) {
    platform.addFolder(R"(C:\Music\Rock\Live)");
    platform.addFolder(R"(C:\Music\Pop)");
    start();
    tree->tvMain_Expand(folder({"Music"}));
    tree->tvMain_Expand(folder({"Music", "Rock"}));
    ASSERT_TRUE(at(R"(C:\Music\Rock\0)").isValid());

    // Blues appears on the platform while the tree still holds the old listing. The collapse must
    // not show it, and the next expansion must, which tells apart the handler that reads the disk
    // from the one that does not.
    platform.addFolder(R"(C:\Music\Blues)");
    tree->tvMain_Collapse(folder({"Music"}));
    EXPECT_EQ(texts(folder({"Music"})), QStringList({"Pop", "Rock"}))
        << "a collapse keeps children";
    tree->tvMain_Expand(folder({"Music"}));
    EXPECT_EQ(texts(folder({"Music"})), QStringList({"Blues", "Pop", "Rock"}));
    EXPECT_EQ(keys(folder({"Music"})),
              QStringList({R"(C:\Music\0)", R"(C:\Music\1)", R"(C:\Music\2)"}));
    // The second expansion replaces the children of Music with new nodes. Rock therefore starts
    // out collapsed although it was open before, and Live is back as a mere name below it, without
    // the key it had.
    EXPECT_FALSE(model().isNodeExpanded(folder({"Music", "Rock"})));
    EXPECT_FALSE(at(R"(C:\Music\Rock\0)").isValid()) << "what the earlier expansion added is gone";
    EXPECT_EQ(texts(folder({"Music", "Rock"})), QStringList{"Live"});
}

// Every listed type counts, the lossless ones too (FLAC libraries get the audio picture).
TEST_F(WindowsTree, FolderPicturesTellWhetherTheFolderHoldsListedAudio) {
    struct Case {
        const char* folder;
        QStringList files;
        int picture, selectedPicture;
    };
    // The two numbers are the normal and the selected picture: 5 and 7 with listed audio, 4 and 6
    // without. One matching file is enough and letter case does not matter, so cover.jpg beside
    // d.TTA gives 5 and 7, while a folder whose sole audio file has a dot name counts as having
    // none.
    const std::vector<Case> cases = {
        {"Mp3", {"song.mp3"}, 5, 7},
        {"Flac", {"song.flac"}, 5, 7},
        {"Upper", {"TAKE.WAV"}, 5, 7},
        {"OggMpc", {"a.ogg", "b.mpc"}, 5, 7},
        {"Lossless", {"a.wv", "b.ape", "c.tak", "d.tta", "e.flac"}, 5, 7},
        {"Wv", {"a.wv"}, 5, 7},
        {"Tta", {"cover.jpg", "d.TTA"}, 5, 7},
        {"Other", {"cover.jpg", "a.cue"}, 4, 6},
        {"Nothing", {}, 4, 6},
        {"Hidden", {".secret.mp3"}, 4, 6},
    };
    for (const Case& c : cases) {
        const QString path = QStringLiteral(R"(C:\)") + c.folder;
        platform.addFolder(path);
        // Files have to exist before start(), because the pictures are chosen while the children
        // of the root are read.
        for (const QString& file : c.files) platform.addFile(path + '\\' + file);
    }
    start();
    for (const Case& c : cases) {
        const QModelIndex node = folder({c.folder});
        EXPECT_EQ(model().nodePicture(node), c.picture) << c.folder;
        EXPECT_EQ(model().selectedPicture(node), c.selectedPicture) << c.folder;
    }
}

TEST_F(WindowsTree, TheRootPictureFollowsTheDriveType) {
    struct Case {
        const char* drive;
        DriveType type;
        int picture;
    };
    const std::vector<Case> cases = {
        {"D:", DriveType::Fixed, 1}, {"E:", DriveType::Removable, 2}, {"F:", DriveType::CdRom, 3}};
    for (const Case& c : cases) platform.addDrive(c.drive, c.type);
    start();
    for (const Case& c : cases) {
        // The change of drive is handled inside this call, so the new root, its picture and the
        // browse folder can be checked at once, without running an event loop.
        ASSERT_TRUE(tree->drvMain().setDrive(c.drive));
        EXPECT_EQ(model().nodeText(model().rootNode()), c.drive);
        EXPECT_EQ(model().nodePicture(model().rootNode()), c.picture) << c.drive;
        EXPECT_EQ(host.browse, QString(c.drive) + '\\');
    }
    EXPECT_TRUE(host.fills.isEmpty()) << "a drive change does not fill the list";
}

// The running count of fills is the thread through this test: GoToFolder makes 1, the click on
// Rock 2, the click back on Music 3, collapsing the selected Music 4, and the click after the
// listed path changed case 5. The steps in between must add none.
TEST_F(WindowsTree, ClickRefillsOnlyForAnotherFolderWhileCollapsingTheSelectedOneAlwaysDoes) {
    platform.addFolder(R"(C:\Music\Rock)");
    platform.addFolder(R"(C:\Music\Pop)");
    start();
    tree->GoToFolder(R"(C:\Music)");
    ASSERT_EQ(host.fills, QStringList{R"(C:\Music\)"});

    tree->tvMain_NodeClick(folder({"Music"}));
    EXPECT_EQ(host.fills.size(), 1) << "the listed folder is not read again";
    tree->tvMain_NodeClick(folder({"Music", "Rock"}));
    EXPECT_EQ(host.fills.last(), R"(C:\Music\Rock\)");
    EXPECT_EQ(model().selectedNode(), folder({"Music", "Rock"}));

    // Collapsing a folder that is not selected changes nothing.
    tree->tvMain_Collapse(folder({"Music"}));
    EXPECT_EQ(host.fills.size(), 2);
    EXPECT_EQ(model().rowCount(folder({"Music"})), 2);
    EXPECT_FALSE(model().isNodeExpanded(folder({"Music"})));

    tree->tvMain_Expand(folder({"Music"}));
    tree->tvMain_NodeClick(folder({"Music"}));
    ASSERT_EQ(host.fills.last(), R"(C:\Music\)");
    // The counter only tells how often the pointer was set so far, so the collapse is measured
    // against its value just before.
    const int busyBefore = platform.busyCalls;
    tree->tvMain_Collapse(folder({"Music"}));
    EXPECT_EQ(host.fills.size(), 4) << "collapsing the selected folder refills it";
    EXPECT_EQ(host.fills.last(), R"(C:\Music\)");
    EXPECT_GT(platform.busyCalls, busyBefore);

    // The comparison with the listed folder is exact.
    host.listed = R"(C:\MUSIC\)";
    tree->tvMain_NodeClick(folder({"Music"}));
    EXPECT_EQ(host.fills.size(), 5);
}

TEST_F(WindowsTree, ANotReadyDriveIsReportedOnceAndTheProgramDriveTakesOver) {
    platform.addFolder(R"(C:\Music)");
    platform.addDrive("D:", DriveType::CdRom, false);
    start();
    // The result is true although the tree ends up on C:, so a caller has to ask drive() to learn
    // which drive is really shown.
    EXPECT_TRUE(tree->drvMain().setDrive("D:"));
    // The list never stays on the drive that failed.
    EXPECT_EQ(tree->drvMain().drive(), "C:");
    ASSERT_EQ(platform.messages.size(), 1);
    const auto& message = platform.messages.first();
    EXPECT_EQ(message.text, "Drive is not ready, change another drive");
    EXPECT_EQ(message.caption, "Kestrelwave");
    EXPECT_EQ(message.icon, MessageIcon::Information);
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_EQ(model().nodeText(model().rootNode()), "C:");
    EXPECT_EQ(texts(model().rootNode()), QStringList{"Music"});
    EXPECT_EQ(host.browse, R"(C:\)");
    EXPECT_TRUE(host.fills.isEmpty());
}

TEST_F(WindowsTree, BuildDriveTreeHandsBackTheProgramDriveRoot) {
    platform.addDrive("D:", DriveType::Removable, false);
    platform.addFolder(R"(C:\Music)");
    make();
    QString root = R"(D:\)";
    tree->BuildDriveTree(root);
    EXPECT_EQ(root, R"(C:\)");
    EXPECT_EQ(platform.messages.size(), 1);
    EXPECT_EQ(model().nodeText(model().rootNode()), "C:");
    EXPECT_EQ(tree->drvMain().drive(), "C:");
}

TEST_F(WindowsTree, AProgramDriveThatIsNotReadyEndsAfterOneMessage) {
    // With the fallback drive itself unready there is nothing left to turn to. The build has to
    // stop after its one message and leave the model without a root, rather than fall back to C:
    // again and again.
    platform.setDriveReady("C:", false);
    make();
    QString root = R"(C:\)";
    tree->BuildDriveTree(root);
    EXPECT_EQ(platform.messages.size(), 1);
    EXPECT_EQ(root, R"(C:\)");
    EXPECT_FALSE(model().rootNode().isValid());
}

TEST_F(WindowsTree, AFolderRemovedWhileShownRebuildsTheTree) {
    platform.addFolder(R"(C:\Music\Rock\Live)");
    platform.addFolder(R"(C:\Other)");
    start();
    tree->GoToFolder(R"(C:\Music\Rock)");
    ASSERT_EQ(model().fullPath(model().selectedNode()), R"(C:\Music\Rock)");
    const int fills = host.fills.size();

    // Collapsing the selected folder after it vanished.
    platform.removeFolder(R"(C:\Music\Rock)");
    // Collapsing the selected folder reads it again, and that is how its loss is noticed. The
    // rebuild replaces the refill, so the selection returns to the root and the number of fills
    // stays the same.
    tree->tvMain_Collapse(folder({"Music", "Rock"}));
    EXPECT_EQ(texts(model().rootNode()), QStringList({"Music", "Other"}));
    EXPECT_EQ(model().selectedNode(), model().rootNode());
    EXPECT_EQ(host.browse, R"(C:\)");
    EXPECT_EQ(host.fills.size(), fills) << "the collapse is abandoned";

    // Expanding a folder that vanished.
    platform.removeFolder(R"(C:\Music)");
    tree->tvMain_Expand(folder({"Music"}));
    EXPECT_EQ(texts(model().rootNode()), QStringList{"Other"});
    // Other was second, with the key C:\1, while Music existed. The rebuild counts from zero again
    // and gives it C:\0.
    EXPECT_EQ(keys(model().rootNode()), QStringList{R"(C:\0)"});
    EXPECT_EQ(model().selectedNode(), model().rootNode());
    // A missing folder on a ready drive is handled silently; the message in the tests above
    // belongs to a drive that is not ready.
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(WindowsTree, ASubfolderVanishingDuringTheExpansionRebuildsTheTree) {
    platform.addFolder(R"(C:\Music\Rock\Live)");
    platform.addFolder(R"(C:\Music\Jazz)");
    platform.addFolder(R"(C:\Other)");
    start();
    // Selects Music first, so that finding the root selected afterwards proves that a rebuild took
    // place.
    tree->GoToFolder(R"(C:\Music)");
    // Rock goes between the listing of Music and the listing of Rock's own subfolders.
    platform.beforeListing = [this](const QString& folder) {
        if (folder == R"(C:\Music\Rock)") platform.removeFolder(R"(C:\Music\Rock)");
    };
    tree->tvMain_Expand(folder({"Music"}));
    platform.beforeListing = nullptr;
    EXPECT_EQ(model().selectedNode(), model().rootNode());
    EXPECT_FALSE(model().isNodeExpanded(folder({"Music"})));
    EXPECT_EQ(texts(model().rootNode()), QStringList({"Music", "Other"}));
    // The rebuild left Music collapsed. Expanding it again, now with the hook removed, must work
    // normally and show what is left.
    tree->tvMain_Expand(folder({"Music"}));
    EXPECT_EQ(texts(folder({"Music"})), QStringList{"Jazz"});
    EXPECT_EQ(platform.busyDepth, 0);
}

TEST_F(WindowsTree, AStoredFolderOpensThoughAFolderBesideItsPathVanishes) {
    platform.addFolder(R"(C:\Music\Rock\Live)");
    platform.addFolder(R"(C:\Music\Temp)");
    // No start() here: openStartFolder does the first build itself, and the disturbance has to
    // fall into that walk.
    make();
    // Temp goes between the listing of Music and its own listing, during the walk.
    platform.beforeListing = [this](const QString& folder) {
        if (folder == R"(C:\Music\Temp)") platform.removeFolder(folder);
    };
    tree->openStartFolder(R"(C:\Music\Rock)");
    platform.beforeListing = nullptr;
    EXPECT_EQ(model().fullPath(model().selectedNode()), R"(C:\Music\Rock)");
    // The walk was begun twice, but the list is filled just once, for the folder finally reached.
    EXPECT_EQ(host.fills, QStringList{R"(C:\Music\Rock\)"});
    EXPECT_EQ(texts(folder({"Music"})), QStringList{"Rock"}) << "the tree was rebuilt";
    EXPECT_GE(platform.listedFolders.count(R"(C:\)"), 2);
}

TEST_F(WindowsTree, AFolderThatAlwaysListsAsMissingRebuildsOnlyOnce) {
    // Odd is in the listing of C:\ but never found itself.
    platform.beforeListing = [this](const QString& folder) {
        if (folder == R"(C:\Odd)")
            platform.removeFolder(folder);
        else
            platform.addFolder(R"(C:\Odd)");
    };
    start();
    platform.beforeListing = nullptr;
    // One listing for the build and one for the single rebuild. When Odd is missing a second time
    // it is kept as a folder without children.
    EXPECT_EQ(platform.listedFolders.count(R"(C:\)"), 2);
    EXPECT_EQ(texts(model().rootNode()), QStringList{"Odd"});
    EXPECT_EQ(model().rowCount(folder({"Odd"})), 0);
}

TEST_F(WindowsTree, AVanishedFolderOnAnUnpluggedDriveFallsBackToTheProgramDrive) {
    platform.addFolder(R"(E:\Photos)");
    platform.addDrive("E:", DriveType::Removable);
    platform.addFolder(R"(E:\Photos\2020)");
    platform.addFolder(R"(C:\Music)");
    start();
    ASSERT_TRUE(tree->drvMain().setDrive("E:"));
    ASSERT_EQ(texts(model().rootNode()), QStringList{"Photos"});
    platform.removeFolder(R"(E:\Photos)");
    // The folder is gone and the drive is unready at once, and the unready drive decides the
    // outcome: the node stays, with no children, and no rebuild follows.
    platform.setDriveReady("E:", false);
    tree->tvMain_Expand(folder({"Photos"}));
    // The listing failed as "not ready", which retries once and leaves the folder empty.
    EXPECT_EQ(platform.listedFolders.count(R"(E:\Photos\)"), 2);
    EXPECT_EQ(model().rowCount(folder({"Photos"})), 0);
    EXPECT_TRUE(platform.messages.isEmpty());

    platform.setDriveReady("E:", true);
    tree->tvMain_Expand(folder({"Photos"}));  // now: folder not found, rebuild on E:
    // With the drive ready again the missing folder is recognised as such. The rebuild stays on
    // E:, whose root now has no subfolders.
    EXPECT_EQ(model().nodeText(model().rootNode()), "E:");
    EXPECT_EQ(model().rowCount(model().rootNode()), 0);
}

TEST_F(WindowsTree, HandlersSurviveAFailingFillAndRestoreThePointer) {
    platform.addFolder(R"(C:\Music)");
    start();
    // The exception comes from the host in the middle of a handler. It must not leave the handler,
    // or the test would end here, and the selection made by the click must stand in spite of it.
    host.failFill = [] { throw std::runtime_error("list failed"); };
    tree->tvMain_NodeClick(folder({"Music"}));
    EXPECT_EQ(model().selectedNode(), folder({"Music"}));
    EXPECT_EQ(platform.busyDepth, 0);
    // Music is selected, so this collapse also asks for a fill and meets the same exception by the
    // second route.
    tree->tvMain_Collapse(folder({"Music"}));
    EXPECT_EQ(platform.busyDepth, 0);
}

TEST_F(WindowsTree, TheStoredFolderSelectsItsDriveOrFallsBackToTheProgramDrive) {
    platform.addDrive("D:");
    platform.addFolder(R"(D:\Music)");
    make();
    EXPECT_EQ(tree->drvMain().drive(), "C:") << "the list starts on the program's drive";
    // The stored path is matched leniently: the spaces around it are ignored and the small d still
    // finds D:.
    EXPECT_TRUE(tree->selectDriveOfFolder(R"(  d:\Music\ )"));
    EXPECT_EQ(tree->drvMain().drive(), "D:");
    EXPECT_EQ(model().nodeText(model().rootNode()), "D:") << "the change handling ran";
    // A drive that is not in the list gives false and also moves the list back to the program's
    // drive, even though D: was selected a moment ago.
    EXPECT_FALSE(tree->selectDriveOfFolder(R"(Q:\Gone)"));
    EXPECT_EQ(tree->drvMain().drive(), "C:");
    EXPECT_EQ(tree->programDriveRoot(), R"(C:\)");
    EXPECT_FALSE(tree->selectDriveOfFolder(""));
}

// The tree relies on this: an unreadable folder shows as empty instead of "not found",
// which would rebuild the tree on every expansion of its parent.
TEST(FolderTreeRealFolders, AnUnreadableFolderListsAsEmpty) {
    KW_SKIP_ON_WINDOWS("POSIX folder permissions");
    // Root may read a folder whatever its permission bits say, so the listing would succeed and
    // find Inside.
    if (test::runsAsRoot()) GTEST_SKIP() << "permissions do not apply to root";
    test::TempFolder temp;
    ASSERT_TRUE(QDir(temp.path()).mkpath("Locked/Inside"));
    const QString locked = temp.path() + "Locked";
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    QtPlatform platform;
    const SubfolderListing listing = platform.listSubfolders(locked);
    // The permissions come back right after the listing and before any check, so the temporary
    // folder can be removed again whatever the checks say.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(listing.status, FolderListStatus::Ok);
    EXPECT_TRUE(listing.fullPaths.isEmpty());
    EXPECT_EQ(platform.listSubfolders(temp.path() + "Missing").status,
              FolderListStatus::FolderNotFound);
}

// One insertion for a wide folder, each child read once; on the real file system.
TEST(FolderTreeWide, TenThousandSubfoldersExpandInOneInsertion) {
    test::TempFolder temp;
    constexpr int kCount = 10000;
    QDir dir(temp.path());
    ASSERT_TRUE(dir.mkdir("Wide"));
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(dir.mkdir(QStringLiteral("Wide/%1").arg(i)));
    // Folder 7 is the one child with a subfolder, so the expanders of 7 and 8 can be compared at
    // the end.
    ASSERT_TRUE(dir.mkpath("Wide/7/Inner"));

    FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    platform.addDrive(platform.pathStyle().driveOf(temp.path()));
    platform.setProgramFolder(temp.path());
    FakeFolderTreeHost host(platform);
    FolderTree tree(platform, host);
    tree.openStartFolder(temp.path());
    const QModelIndex base = tree.tvMain().selectedNode();
    ASSERT_EQ(tree.tvMain().folderPath(base), temp.path());
    // This index is used across the expansion. That works because the rows change below Wide and
    // not beside it, so its own place stays the same.
    const QModelIndex wide = tree.tvMain().folderChild(base, "Wide");
    ASSERT_TRUE(wide.isValid());

    int insertions = 0;
    // Connected after the tree was opened and limited to the parent Wide, so neither the earlier
    // build nor rows elsewhere are counted. Inserting child by child would give 10000 here instead
    // of 1.
    QObject::connect(&tree.tvMain(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent) { insertions += parent == wide ? 1 : 0; });
    platform.listedFolders.clear();
    tree.tvMain_Expand(wide);
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(tree.tvMain().rowCount(wide), kCount);
    EXPECT_EQ(platform.listedFolders.size(), kCount + 1);
    // removeDuplicates() returns how many entries it took out. Zero, together with the 10001
    // listings above, means Wide and each of its children were read exactly once.
    EXPECT_EQ(platform.listedFolders.removeDuplicates(), 0);
    EXPECT_TRUE(tree.tvMain().hasChildren(tree.tvMain().folderChild(wide, "7")));
    EXPECT_FALSE(tree.tvMain().hasChildren(tree.tvMain().folderChild(wide, "8")));
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A tree over the real file system, opened at a temporary folder; its paths are in the
// system's own form (at()).
class RealTree : public ::testing::Test {
protected:
    // The platform is switched to the real file system and given its drive and program folder
    // before the tree is created with it.
    RealTree() {
        platform.useRealFileSystem();
        platform.addDrive(platform.pathStyle().driveOf(at("")));
        platform.setProgramFolder(at(""));
        tree = std::make_unique<FolderTree>(platform, host);
        // Every in-place change keeps the model's rules.
        tester = std::make_unique<QAbstractItemModelTester>(
            &tree->tvMain(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Selects the drive first and then walks to the folder. The path needs its final separator,
    // because it is compared with folderPath as a string. A failed ASSERT leaves only this helper,
    // so the calling test carries on.
    void open(const QString& folder) {
        tree->selectDriveOfFolder(folder);
        tree->openStartFolder(folder);
        ASSERT_EQ(model().folderPath(model().selectedNode()), folder);
    }
    FolderTreeModel& model() { return tree->tvMain(); }
    QString at(const QString& name) const { return QDir::toNativeSeparators(temp.filePath(name)); }
    QStringList texts(const QString& folder) {
        // The node is looked up by path on every call, so this can be polled while the tree
        // changes underneath.
        const QModelIndex node = model().nodeOfFolder(folder);
        QStringList list;
        for (int row = 0; row < model().rowCount(node); ++row)
            list << model().nodeText(model().index(row, 0, node));
        return list;
    }
    // Runs the event loop until `done` holds, for at most a minute.
    template <typename Done>
    static bool waitFor(Done done) {
        QElapsedTimer waited;
        waited.start();
        // Changes seen by the watch arrive through the event loop, so it has to be run here;
        // sleeping alone would never show them. The condition is asked once more at the end, so a
        // change that comes in the last round still counts.
        while (!done() && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        return done();
    }

    // Declared first, so it exists before the constructor asks for paths and is destroyed last,
    // after the tree that watches folders inside it.
    test::TempFolder temp;
    test::FakePlatform platform{PathFlavour::Posix};
    test::FakeFolderTreeHost host{platform};
    std::unique_ptr<FolderTree> tree;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// F5 lists every opened folder again in place: a new folder appears, a removed one goes,
// an opened subfolder stays open, and the selected folder is listed again.
TEST_F(RealTree, RefreshShowsNewAndRemovedFoldersAndKeepsOpenedOnes) {
    temp.makeFolder("Music/Rock/Live");
    temp.makeFolder("Music/Jazz");
    const QString music = at("Music/");
    open(at("Music/Rock/"));
    ASSERT_EQ(texts(music), QStringList({"Jazz", "Rock"}));
    temp.makeFolder("Music/Blues/Old");
    QDir(at("Music/Jazz")).removeRecursively();
    temp.makeFolder("Music/Rock/Studio");
    host.fills.clear();
    // The test runs no event loop between the changes on disk and this call, so what follows is
    // the work of refresh() and not of the watch.
    tree->refresh();
    EXPECT_EQ(texts(music), QStringList({"Blues", "Rock"}));
    // Blues was never opened, but it holds Old, so a folder that comes in by a refresh is probed
    // for its expander as well.
    EXPECT_TRUE(model().hasChildren(model().nodeOfFolder(at("Music/Blues"))));
    EXPECT_TRUE(model().isNodeExpanded(model().nodeOfFolder(at("Music/Rock"))));
    EXPECT_EQ(texts(at("Music/Rock/")), QStringList({"Live", "Studio"}));
    EXPECT_EQ(host.fills, QStringList({at("Music/Rock/")}));

    // The selected folder went: the nearest folder above it is selected and listed.
    QDir(at("Music/Rock")).removeRecursively();
    tree->refresh();
    EXPECT_EQ(model().folderPath(model().selectedNode()), music);
    EXPECT_EQ(host.fills.last(), music);
}

// An opened folder notices subfolders made or removed outside the program by itself.
TEST_F(RealTree, AnOpenedFolderNoticesNewAndRemovedSubfolders) {
    temp.makeFolder("Music/Rock");
    const QString music = at("Music/");
    open(music);
    EXPECT_TRUE(tree->watchedFolders().contains(music));
    temp.makeFolder("Music/New Album");
    // Nothing calls refresh() here; the new folder can reach the tree only while waitFor runs the
    // event loop.
    EXPECT_TRUE(waitFor([&] { return texts(music).contains("New Album"); }));
    QDir(at("Music/Rock")).removeRecursively();
    EXPECT_TRUE(waitFor([&] { return !texts(music).contains("Rock"); }));
    EXPECT_EQ(texts(music), QStringList({"New Album"}));
}

// The watch holds no opened folder: the user can rename and remove one and the folders
// above it meanwhile (a watch by handles on Windows stops both), and the tree follows.
TEST_F(RealTree, WatchedFoldersCanBeRenamedAndRemoved) {
    temp.makeFolder("Music/Rock/Live");
    open(at("Music/Rock/Live/"));
    ASSERT_TRUE(tree->watchedFolders().contains(at("Music/Rock/Live/")));
    // Both Rock and Live below it are open and watched at this moment. The tree sees the rename as
    // one folder gone and another arrived, so waiting for the exact list covers both halves.
    ASSERT_TRUE(QDir(at("Music")).rename("Rock", "Rock 2"));
    EXPECT_TRUE(waitFor([&] { return texts(at("Music/")) == QStringList({"Rock 2"}); }));
    ASSERT_TRUE(QDir(at("Music/Rock 2")).removeRecursively());
    EXPECT_FALSE(QFileInfo::exists(at("Music/Rock 2")));
    EXPECT_TRUE(waitFor([&] { return texts(at("Music/")).isEmpty(); }));
    // The selection was on Live, which went with the rename. It has moved up to the nearest folder
    // that still exists.
    EXPECT_EQ(model().folderPath(model().selectedNode()), at("Music/"));
}

// However deep the walk, at most 64 opened folders are watched, those nearest the root.
TEST_F(RealTree, TheWatchIsBoundedToTheOpenedFoldersNearestTheRoot) {
    QString deep;
    // Goes ten levels beyond the limit, so with a limit of 64 the path is 74 folders deep and the
    // deepest ones have to go unwatched.
    for (int i = 0; i < FolderTree::kMaxWatchedFolders + 10; ++i) deep += "d/";
    temp.makeFolder(deep);
    open(at(deep));
    const QStringList watched = tree->watchedFolders();
    EXPECT_EQ(watched.size(), FolderTree::kMaxWatchedFolders);
    EXPECT_TRUE(watched.contains(at("")));
    EXPECT_FALSE(watched.contains(at(deep)));
}

// Hidden folders (a dot name, the hidden attribute on Windows) stay out of the tree unless
// shown; one on the way to the folder opened by path is there anyway.
TEST_F(RealTree, HiddenFoldersShowOnlyWhenAskedOrOnTheWayToTheOpenedFolder) {
    for (const char* hidden : {".config/app", ".cache", "Music/.hidden"}) temp.makeFolder(hidden);
    // On Windows a dot name alone does not hide a folder, so the attribute is set as well. Only
    // .config itself is marked, not app inside it.
    for (const char* hidden : {".config", ".cache", "Music/.hidden"})
        ASSERT_TRUE(test::markHidden(at(hidden))) << hidden;
    open(at(""));
    EXPECT_EQ(texts(at("")), QStringList({"Music"}));
    EXPECT_FALSE(model().hasChildren(model().nodeOfFolder(at("Music"))))
        << "a folder holding only a hidden one shows no expander";
    // The switch takes effect at once in the tree that is already open, in both directions,
    // without a call to refresh().
    tree->setShowHidden(true);
    EXPECT_EQ(texts(at("")), QStringList({".cache", ".config", "Music"}));
    EXPECT_TRUE(model().hasChildren(model().nodeOfFolder(at("Music"))));
    tree->setShowHidden(false);
    EXPECT_EQ(texts(at("")), QStringList({"Music"}));

    open(at(".config/app/"));
    // Hidden folders are switched off again, so .config is present purely because the opened path
    // leads through it. Its neighbour .cache stays out.
    EXPECT_EQ(texts(at("")), QStringList({".config", "Music"}));
    EXPECT_EQ(host.listed, at(".config/app/"));
}

}  // namespace
}  // namespace kw
