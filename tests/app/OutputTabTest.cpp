/*
 * Works the output page inside a real MainWindow and checks both directions: edits in the controls
 * must arrive in the choices held by the logic, and language or tab changes made in the logic must
 * show in the controls. The fixture builds the logic, then the window over it, and starts the
 * logic last. The page and its frame are found by type among the window's children.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>

#include "FakePlatform.h"
#include "app/MainWindowLogic.h"
#include "app/widgets/MainWindow.h"
#include "app/widgets/OutputTab.h"
#include "codecsettings/widgets/OptionsFrame.h"

namespace kw {
namespace {

// Members are built in the order platform, logic, window, as each is an argument of the next.
// Destruction runs backwards, so the window goes before the logic it was built on.
class OutputTabView : public ::testing::Test {
protected:
    OutputTabView() : logic(platform, ProgramPathsOf(platform)), window(logic) { logic.start(); }
    OutputTab* tab() const { return window.findChild<OutputTab*>(); }
    OptionsFrame* frame() const { return window.findChild<OptionsFrame*>(); }

    test::FakePlatform platform{PathFlavour::Posix};
    MainWindowLogic logic;
    MainWindow window;
};

// Each control is found by its label, which is its buddy and carries the same name, in
// either language; a check box carries its own.
TEST_F(OutputTabView, EveryControlHasABuddyLabelOfItsName) {
    // Both languages pass through the same window, so the second round shows that texts are
    // replaced and not just set once.
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        logic.ApplyUiTexts(language);
        const struct {
            QWidget* control;
            TextId name;
        } controls[] = {
            {tab()->folderField(), TextId::OutputFolder},
            {tab()->patternField(), TextId::OutputPattern},
            {tab()->id3v2Version(), TextId::OutputId3v2},
        };
        for (const auto& c : controls) {
            const QString name = UiText(language, c.name);
            EXPECT_EQ(c.control->accessibleName(), name);
            // The form knows the folder field by the widget around it, so the label is looked up
            // through that parent. The buddy must still be the field itself.
            auto* label = qobject_cast<QLabel*>(tab()->form()->labelForField(
                c.control == tab()->folderField() ? c.control->parentWidget() : c.control));
            ASSERT_NE(label, nullptr) << name.toStdString();
            EXPECT_EQ(label->text(), name);
            EXPECT_EQ(label->buddy(), c.control);
        }
        for (QCheckBox* box : {tab()->nextToSources(), tab()->copyTags()}) {
            EXPECT_FALSE(box->text().isEmpty());
            EXPECT_EQ(box->accessibleName(), box->text());
        }
        EXPECT_FALSE(tab()->browseButton()->accessibleName().isEmpty());
        EXPECT_EQ(frame()->tabBar()->tabText(2), UiText(language, TextId::OutputTab));
    }
}

// The third tab shows the page in the panels' place; edits reach the options and the
// example follows.
TEST_F(OutputTabView, TheThirdTabShowsThePageAndForwardsEdits) {
    // Needed for the visibility checks: isVisible() is false for every child of a hidden window.
    window.show();
    frame()->tabBar()->setCurrentIndex(2);
    EXPECT_TRUE(frame()->outputArea()->isVisible());
    EXPECT_FALSE(frame()->frMp3Opt(0)->isVisible());
    EXPECT_FALSE(frame()->cmdDefault()->isVisible());
    // The record counts tabs from 1 and the tab bar from 0, so the bar's index 2 is the third tab
    // while the codec tab on record is still 1.
    EXPECT_EQ(logic.options().selectedTab(), 1);

    EXPECT_FALSE(tab()->folderField()->isEnabled()) << "next to the sources by default";
    tab()->nextToSources()->click();
    EXPECT_TRUE(tab()->folderField()->isEnabled());
    tab()->folderField()->setText("/media/phone");
    tab()->patternField()->setText("%artist%/%title%");
    tab()->copyTags()->click();
    tab()->id3v2Version()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // test emits it.
    emit tab()->id3v2Version()->activated(1);
    const OutputChoices& choices = logic.output().choices();
    EXPECT_EQ(choices.naming, (OutputNaming{false, "/media/phone", "%artist%/%title%"}));
    EXPECT_FALSE(choices.copyTags);
    EXPECT_EQ(choices.id3v2Version, 4);

    logic.options().captionAndSelectTab(2, "Flac");  // as the codec menu does
    EXPECT_FALSE(frame()->outputArea()->isVisible());
    EXPECT_TRUE(frame()->frFlacOpt(0)->isVisible());
    EXPECT_TRUE(frame()->cmdDefault()->isVisible());
    EXPECT_EQ(frame()->tabBar()->currentIndex(), 1);
}

}  // namespace
}  // namespace kw
