#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "FakeFolderTreeHost.h"
#include "FakePlatform.h"
#include "browser/FolderTree.h"
#include "browser/widgets/DriveListView.h"
#include "browser/widgets/FolderTreeView.h"

namespace kw {
namespace {

using test::FakeFolderTreeHost;
using test::FakePlatform;

class FolderTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.addFolder(R"(C:\Music\Rock)");
        platform.addFolder(R"(C:\Music\Pop)");
        platform.addFolder(R"(C:\Empty)");
        // The one file on the disk lies in Rock, the folder that is later expected to carry the
        // AudioFolder picture.
        platform.addFile(R"(C:\Music\Rock\song.mp3)");
        platform.addDrive("D:", DriveType::Removable);
        platform.addFolder(R"(D:\Photos)");
        tree = std::make_unique<FolderTree>(platform, host);
        view = std::make_unique<FolderTreeView>(*tree);
        drives = std::make_unique<DriveListView>(tree->drvMain());
        // Clicks are aimed with visualRect, so the view gets a fixed size and is shown before
        // anything is opened.
        view->resize(300, 400);
        view->show();
        tree->openStartFolder(R"(C:\)");
    }
    // Runs after each test of the fixture: a depth other than 0 means that a busy state was
    // entered and not left again.
    void TearDown() override { EXPECT_EQ(platform.busyDepth, 0); }

    FolderTreeModel& model() { return tree->tvMain(); }
    QModelIndex child(const QModelIndex& parent, const QString& text) {
        return model().folderChild(parent, text);
    }
    // Clicks the expander in front of a node, as the user does.
    void clickExpander(const QModelIndex& node) {
        // The rectangle is invalid for a node inside a folded folder. The assertion then leaves
        // only this helper, and the calling test runs on without the click.
        const QRect rect = view->visualRect(node);
        ASSERT_TRUE(rect.isValid());
        // The expander lies in the indentation strip left of the item's own rectangle, so half an
        // indentation to the left hits its middle: with an indentation of 20, 10 pixels before the
        // item.
        const QPoint expander(rect.left() - view->indentation() / 2, rect.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, expander);
    }
    void clickNode(const QModelIndex& node) {
        const QRect rect = view->visualRect(node);
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    FakePlatform platform{PathFlavour::Windows};
    FakeFolderTreeHost host{platform};
    // The order of these members matters: they are destroyed from the last to the first, so both
    // widgets go before the tree whose models they show, and the tree goes before the host and
    // platform it was built on.
    std::unique_ptr<FolderTree> tree;
    std::unique_ptr<FolderTreeView> view;
    std::unique_ptr<DriveListView> drives;
};

TEST_F(FolderTreeViewTest, ExpandingAndClickingARealTreeViewReachesTheLogic) {
    EXPECT_EQ(view->objectName(), "tvMain");
    EXPECT_EQ(drives->objectName(), "drvMain");
    const QModelIndex root = model().rootNode();
    EXPECT_TRUE(view->isExpanded(root));
    EXPECT_EQ(view->currentIndex(), root);
    const QModelIndex music = child(root, "Music");
    EXPECT_FALSE(view->isExpanded(music));

    clickExpander(music);
    // Model and view each answer for the expanded state, so both are asked to show that they
    // agree.
    EXPECT_TRUE(model().isNodeExpanded(music));
    EXPECT_TRUE(view->isExpanded(music));
    const QModelIndex rock = child(music, "Rock");
    ASSERT_TRUE(rock.isValid()) << "the placeholders were replaced by folder nodes";
    // A key is the parent's path plus the child's number in the listing. Pop has 0 and Rock 1,
    // although Rock was added to the disk first.
    EXPECT_EQ(model().nodeKey(rock), R"(C:\Music\1)");
    EXPECT_EQ(model().nodePicture(rock), TreePicture::AudioFolder);
    // The single fill is the one from openStartFolder in SetUp.
    EXPECT_EQ(host.fills.size(), 1) << "expanding does not fill";

    clickNode(rock);
    EXPECT_EQ(host.fills.last(), R"(C:\Music\Rock\)");
    EXPECT_EQ(model().selectedNode(), rock);
    EXPECT_EQ(view->currentIndex(), rock);

    // Moving up with the keyboard counts as a click on Pop.
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(host.fills.last(), R"(C:\Music\Pop\)");

    // The expander folds the folder away; Pop is selected, not Music, so nothing is listed.
    const int fills = host.fills.size();
    clickExpander(music);
    EXPECT_FALSE(model().isNodeExpanded(music));
    EXPECT_EQ(host.fills.size(), fills);
}

// QTreeView by itself expands the whole subtree of the current item on this key. Live and 1999
// give Rock levels of its own, so a recursive expansion would show up as an expanded Rock.
TEST_F(FolderTreeViewTest, TheStarKeyOpensOnlyTheCurrentFolder) {
    platform.addFolder(R"(C:\Music\Rock\Live\1999)");
    const QModelIndex music = child(model().rootNode(), "Music");
    clickNode(music);
    QTest::keyClick(view.get(), Qt::Key_Asterisk);
    EXPECT_TRUE(model().isNodeExpanded(music));
    EXPECT_TRUE(view->isExpanded(music));
    EXPECT_FALSE(model().isNodeExpanded(child(music, "Rock")));
    EXPECT_FALSE(view->isExpanded(child(music, "Rock")));
}

TEST_F(FolderTreeViewTest, TheViewFollowsARebuildAfterAFolderVanished) {
    const QModelIndex music = child(model().rootNode(), "Music");
    clickExpander(music);
    clickExpander(music);  // folded again
    platform.removeFolder(R"(C:\Music)");
    // The node is still in the tree, since nothing has read the disk since the removal. Expanding
    // it finds the folder gone and rebuilds the tree.
    clickExpander(child(model().rootNode(), "Music"));
    // The root is fetched again because the rebuild replaces the nodes; the index in music must
    // not be used from here on.
    const QModelIndex root = model().rootNode();
    EXPECT_FALSE(child(root, "Music").isValid());
    EXPECT_TRUE(view->isExpanded(root));
    EXPECT_EQ(view->currentIndex(), root);
    // Of Music and Empty only Empty is left.
    EXPECT_EQ(model().rowCount(root), 1);
}

TEST_F(FolderTreeViewTest, ChoosingADriveInTheListRebuildsTheTree) {
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->currentText(), "C:");
    EXPECT_FALSE(drives->itemIcon(1).isNull()) << "drives carry their pictures";
    drives->setFocus();
    // Down on the closed box picks the next entry at once, and that choice alone rebuilds the
    // tree, with no call to openStartFolder.
    QTest::keyClick(drives.get(), Qt::Key_Down);
    EXPECT_EQ(tree->drvMain().drive(), "D:");
    EXPECT_EQ(model().nodeText(model().rootNode()), "D:");
    EXPECT_TRUE(view->isExpanded(model().rootNode()));
    EXPECT_EQ(host.browse, R"(D:\)");

    platform.setDriveReady("D:", false);
    // D: is still the current drive, so the box first has to go up to C: before Down can choose D:
    // afresh and meet the drive that is not ready. The two keys together give one message.
    QTest::keyClick(drives.get(), Qt::Key_Up);
    QTest::keyClick(drives.get(), Qt::Key_Down);
    EXPECT_EQ(platform.messages.size(), 1);
    EXPECT_EQ(drives->currentText(), "C:") << "the box follows the switch to the program drive";
}

TEST_F(FolderTreeViewTest, AnExpandedNodeLowInTheViewScrollsItsFirstChildrenIntoView) {
    // The number is padded to two digits, Z00 to Z39, so order by name equals order by number and
    // Z39 comes last.
    for (int i = 0; i < 40; ++i)
        platform.addFolder(QStringLiteral(R"(C:\Z%1)").arg(i, 2, 10, QChar('0')));
    for (int i = 0; i < 6; ++i) platform.addFolder(QStringLiteral(R"(C:\Z39\Part %1)").arg(i));
    // The tree was built in SetUp, before these folders existed, so it is opened again.
    tree->openStartFolder(R"(C:\)");
    const QModelIndex last = child(model().rootNode(), "Z39");
    // With Z39 on the bottom edge there is no room below it, so its children can be seen only if
    // the expansion scrolls.
    view->scrollTo(last, QAbstractItemView::PositionAtBottom);
    clickExpander(last);
    ASSERT_EQ(model().rowCount(last), 6);
    // Z39 and its six children, seven rows, must fit into the viewport together. A smaller view or
    // more children would break the test without any change in the scrolling.
    const QRect shown = view->viewport()->rect();
    EXPECT_TRUE(shown.contains(view->visualRect(last)));
    for (int row = 0; row < 6; ++row)
        EXPECT_TRUE(shown.contains(view->visualRect(model().index(row, 0, last)))) << row;
}

TEST_F(FolderTreeViewTest, ANameCutByTheTreeWidthShowsWholeAsATip) {
    const QString name = QStringLiteral("A folder whose name is far longer than the tree is wide");
    platform.addFolder(R"(C:\)" + name);
    tree->openStartFolder(R"(C:\)");
    view->resize(160, 400);
    // Lets the pending resize and layout work finish, so that the rectangles below belong to the
    // narrow view.
    QApplication::processEvents();
    // Sends the help event that Qt makes when the mouse rests, straight to the viewport and
    // without the waiting time. It carries the position twice, in viewport and in screen
    // coordinates, and an empty result stands for no visible tip.
    const auto tipOver = [&](const QModelIndex& node) {
        const QRect rect = view->visualRect(node);
        QHelpEvent event(QEvent::ToolTip, rect.center(),
                         view->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(view->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The fitting name is asked first, while no tip from another node can still be on the screen.
    EXPECT_EQ(tipOver(child(model().rootNode(), "Music")), QString())
        << "a name that fits has no tip";
    EXPECT_EQ(tipOver(child(model().rootNode(), name)), name);
}

TEST(FolderTreePictures, SevenDistinctPictures) {
    FolderTreePictures pictures;
    // Picture numbers start at 1; 0 and 8 are the nearest numbers outside the range and give a
    // null icon.
    EXPECT_TRUE(pictures.picture(0).isNull());
    EXPECT_TRUE(pictures.picture(8).isNull());
    QList<QImage> images;
    for (int i = 1; i <= FolderTreePictures::kCount; ++i) {
        const QIcon icon = pictures.picture(i);
        ASSERT_FALSE(icon.isNull()) << i;
        // Icons cannot be compared by content, so each is drawn at 16 by 16 and kept as an image,
        // whose comparison looks at the pixels.
        images << icon.pixmap(16, 16).toImage();
    }
    // Compares each pair once, 21 pairs for seven pictures. The failure text adds 1 to the list
    // positions to give picture numbers.
    for (int i = 0; i < images.size(); ++i) {
        for (int j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << i + 1 << j + 1;
    }
}

}  // namespace
}  // namespace kw
