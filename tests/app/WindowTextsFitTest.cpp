/*
 * Measures whether the texts of a real MainWindow fit their boxes at the smallest window size, in
 * two languages and two font sizes. A Walk goes through the shown widgets, stores their boxes in
 * window coordinates and notes texts that are too wide, cut or overlapping as readable strings;
 * the tests expect that list to be empty. Further tests check the toolbar pictures, the contrast
 * of colours and the rescaling after a font change. Font and palette belong to the whole
 * application, so the code that changes them also puts them back.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cmath>
#include <memory>

#include "FakePlatform.h"
#include "app/MainWindowLogic.h"
#include "app/WindowLayout.h"
#include "app/widgets/MainWindow.h"
#include "conversion/widgets/ConversionArea.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {
namespace {

using test::FakePlatform;

// A piece of the window that shows text, in window coordinates.
struct TextBox {
    QString what;
    QRect rect;
    // Lets the overlap check tell a parent and its child from two neighbours.
    const QWidget* widget = nullptr;
};

// Use it in this order: collect one or more areas, call checkOverlaps once, then read faults and
// count. Boxes of all collected areas share one list, so an overlap between two areas is found
// too. It keeps plain pointers to widgets, so the window must outlive it.
class Walk {
public:
    explicit Walk(const QWidget* window) : window_(window) {}

    // Collects the shown texts inside `root` and records every text wider than its box.
    void collect(const QWidget* root) {
        // The search goes down through all levels but leaves out the root itself.
        for (const QWidget* w : root->findChildren<const QWidget*>()) {
            if (!w->isVisibleTo(window_) || covered(w)) continue;
            // Sliders and line edits have no caption to measure, but their boxes are stored so
            // that a label running into them is noticed.
            if (const auto* label = qobject_cast<const QLabel*>(w))
                checkLabel(label);
            else if (const auto* push = qobject_cast<const QPushButton*>(w))
                checkPushButton(push);
            else if (const auto* tool = qobject_cast<const QToolButton*>(w))
                checkToolButton(tool);
            else if (const auto* combo = qobject_cast<const QComboBox*>(w))
                checkCombo(combo);
            else if (const auto* tabs = qobject_cast<const QTabBar*>(w))
                checkTabs(tabs);
            else if (const auto* header = qobject_cast<const QHeaderView*>(w))
                checkHeader(header);
            else if (qobject_cast<const QSlider*>(w) || qobject_cast<const QLineEdit*>(w))
                add(w, w->objectName(), w->rect());
            if (const auto* group = qobject_cast<const QGroupBox*>(w)) checkGroupCaption(group);
        }
    }

    // Two boxes overlap when they share pixels and neither holds the other as a child.
    void checkOverlaps() {
        for (size_t i = 0; i < boxes_.size(); ++i) {
            for (size_t j = i + 1; j < boxes_.size(); ++j) {
                const TextBox& a = boxes_[i];
                const TextBox& b = boxes_[j];
                // The tabs of one bar are stored with the same widget, so they are not compared
                // with each other.
                if (a.widget == b.widget || a.widget->isAncestorOf(b.widget) ||
                    b.widget->isAncestorOf(a.widget))
                    continue;
                if (a.rect.intersects(b.rect))
                    faults_ << QStringLiteral("%1 overlaps %2").arg(a.what, b.what);
            }
        }
    }

    const QStringList& faults() const { return faults_; }
    size_t count() const { return boxes_.size(); }

private:
    // Behind an opaque sibling that lies in front of it over its whole rectangle, as the
    // option panels of the group not chosen lie behind the chosen one.
    bool covered(const QWidget* w) const {
        // Climbs from the widget through its ancestors, because a label is hidden as well when the
        // panel that holds it lies behind another.
        for (const QWidget* a = w; a && a != window_; a = a->parentWidget()) {
            const QWidget* parent = a->parentWidget();
            if (!parent) break;
            const QObjectList& siblings = parent->children();
            // Qt keeps children in stacking order, so the siblings after this one are those in
            // front of it.
            for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i < siblings.size();
                 ++i) {
                const auto* front = qobject_cast<const QWidget*>(siblings[i]);
                // Both geometries are in the parent's coordinates and can be compared directly. A
                // sibling that is a window of its own is passed over, since its position does not
                // refer to this parent.
                if (front && !front->isWindow() && front->isVisibleTo(window_) &&
                    front->autoFillBackground() && front->geometry().contains(a->geometry()))
                    return true;
            }
        }
        return false;
    }

    QRect inWindow(const QWidget* w, const QRect& r) const {
        return QRect(w->mapTo(window_, r.topLeft()), r.size());
    }

    // A box must also lie inside every container up to the window, or it is cut.
    void add(const QWidget* w, const QString& what, const QRect& local) {
        const QRect rect = inWindow(w, local);
        // Starts with the widget's parent, so a box is not compared with its own widget here. The
        // first container that cuts it ends the loop, which gives one fault for one cut, and the
        // box is stored either way.
        for (const QWidget* p = w; p && p != window_; p = p->parentWidget()) {
            const QWidget* parent = p->parentWidget();
            if (!parent) break;
            if (!inWindow(parent, parent->rect()).contains(rect)) {
                faults_ << QStringLiteral("%1 is cut by %2").arg(what, parent->objectName());
                break;
            }
        }
        boxes_.push_back({what, rect, w});
    }

    void fits(const QString& what, int needed, int room) {
        // An exact fit is good: 60 px in 60 px passes, 61 px is a fault.
        if (needed > room)
            faults_ << QStringLiteral("%1 needs %2 px, has %3").arg(what).arg(needed).arg(room);
    }

    static QString name(const QWidget* w, const QString& text) {
        return QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
    }

    void checkLabel(const QLabel* label) {
        const QString what = name(label, label->text());
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        // Where the text itself is drawn: a centred caption across a wide box may have
        // other texts left and right of it.
        add(label, what,
            label->style()->itemTextRect(label->fontMetrics(), room, label->alignment(), true,
                                         label->text()));
        // The box is already stored at this point, so such labels still count for overlaps. A
        // wrapped text may take several lines, so its width on one line says nothing.
        if (label->text().isEmpty() || label->wordWrap()) return;
        fits(what, label->fontMetrics().horizontalAdvance(label->text()), room.width());
        fits(what + " (height)", label->fontMetrics().height(), room.height());
    }

    void checkPushButton(const QPushButton* button) {
        const QString what = name(button, button->text());
        add(button, what, button->rect());
        // initFrom() copies just the general widget state, so the text has to be set by hand
        // before the style is asked for the contents.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        fits(what, button->fontMetrics().horizontalAdvance(button->text()), room.width());
        // The letters themselves: a Windows theme pads the contents of a short button so far
        // that the font's leading reaches into the padding, which draws nothing.
        fits(what + " (height)", button->fontMetrics().tightBoundingRect(button->text()).height(),
             room.height());
    }

    void checkToolButton(const QToolButton* button) {
        // Buttons without a text, or outside a toolbar, are left out altogether: they are neither
        // measured nor stored as boxes.
        if (button->text().isEmpty() || !qobject_cast<const QToolBar*>(button->parentWidget()))
            return;
        const QString what = name(button, button->text());
        add(button, what, button->rect());
        // The size hint already includes the icon and the style's padding, so it is compared with
        // the full width of the button.
        fits(what, button->sizeHint().width(), button->width());
    }

    void checkCombo(const QComboBox* combo) {
        add(combo, combo->objectName(), combo->rect());
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        // The first entry decides for all whether room for an icon is added to the text width.
        const int iconRoom = combo->itemIcon(0).isNull() ? 0 : combo->iconSize().width() + 4;
        // Every entry is measured, not just the current one, since the user may choose any of
        // them.
        for (int i = 0; i < combo->count(); ++i) {
            fits(name(combo, combo->itemText(i)),
                 combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + iconRoom,
                 field.width());
        }
    }

    void checkTabs(const QTabBar* tabs) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QString what = name(tabs, tabs->tabText(i));
            add(tabs, what, tabs->tabRect(i));
            // The style's space around a tab's text is part of the tab's width, so it is added to
            // what the text needs.
            const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            fits(what, tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) + space,
                 tabs->tabRect(i).width());
        }
    }

    // Measures the sections but stores no boxes, so headers take no part in the overlap check. The
    // margin counts twice, once for each side of the text.
    void checkHeader(const QHeaderView* header) {
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            const QString text =
                header->model()->headerData(section, header->orientation()).toString();
            fits(name(header, text), header->fontMetrics().horizontalAdvance(text) + 2 * margin,
                 header->sectionSize(section));
        }
        // The sections end inside the view: none is cut at its right edge.
        const int right = header->sectionViewportPosition(header->count() - 1) +
                          header->sectionSize(header->count() - 1);
        // The end of the last section is measured from the view's left edge, so a sum of columns
        // wider than the view becomes a fault even if each text fits its own column.
        fits(header->parentWidget()->objectName() + " columns", right, header->viewport()->width());
    }

    void checkGroupCaption(const QGroupBox* group) {
        if (group->title().isEmpty()) return;
        // The style option is filled in by hand because QGroupBox offers its own filling function
        // to subclasses only.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect caption = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, group);
        const QString what = name(group, group->title());
        add(group, what, caption);
        fits(what, group->fontMetrics().horizontalAdvance(group->title()), caption.width());
        // add() begins with the parent, so the caption is held against its own group box here.
        if (!group->rect().contains(caption)) faults_ << what + " is cut by its frame";
    }

    const QWidget* window_;
    std::vector<TextBox> boxes_;
    QStringList faults_;
};

// The factor multiplies the point size of the application's default font: 1.2 is a font a fifth
// larger.
struct Case {
    UiLanguage language;
    double fontFactor;
};

// Logic and window are held by pointer because they must be built after the font is set and
// destroyed before it is put back, which plain members would not allow.
class WindowTextsFit : public ::testing::TestWithParam<Case> {
protected:
    // The order matters: the font comes first so that the window is built with it, the logic
    // exists before the window that takes it, and Russian is applied after start() as a change of
    // texts in a finished window.
    void SetUp() override {
        previousFont = QApplication::font();
        QFont font = previousFont;
        font.setPointSizeF(previousFont.pointSizeF() * GetParam().fontFactor);
        QApplication::setFont(font);
        platform.setProcessorCount(8);
        platform.setFreeSpace({8, 4096, 300'000'000});  // a large disk: a long free-space panel
        logic = std::make_unique<MainWindowLogic>(platform, ProgramPathsOf(platform));
        window = std::make_unique<MainWindow>(*logic);
        logic->start();
        if (GetParam().language == UiLanguage::Russian) logic->ApplyUiTexts(UiLanguage::Russian);
        window->show();
        // The window at its smallest: every text must fit even there.
        const TwipScale scale = ScaleOf(window.get());
        // The minimum is defined in twips, so its size in pixels follows the scale of the font in
        // use.
        window->resize(scale.px(kMinimumOuterWidth), scale.px(kMinimumOuterHeight));
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window goes first because it was built on the logic. Both are gone before the font
        // changes back, so neither has to react to it.
        window.reset();
        logic.reset();
        QApplication::setFont(previousFont);
    }

    template <typename W>
    W* find(const char* name) const {
        // A missing widget is reported by name. EXPECT is used since ASSERT cannot stand in a
        // function that returns a value.
        W* widget = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Relays the window out after texts were written behind the layout's back.
    void relayout() {
        // Resizing to the present size would change nothing and cause no new layout, so the width
        // goes up by one pixel and back.
        const QSize size = window->size();
        window->resize(size + QSize(1, 0));
        window->resize(size);
        QApplication::processEvents();
    }

    static QString describe(const QStringList& faults) { return faults.join(QStringLiteral("\n")); }

    QFont previousFont;
    FakePlatform platform{PathFlavour::Windows};
    std::unique_ptr<MainWindowLogic> logic;
    std::unique_ptr<MainWindow> window;
};

TEST_P(WindowTextsFit, BrowsingAreaShowsEveryTextWholeAndApart) {
    // Long values in the information frame and the totals.
    const TextEntries& t = logic->texts();
    for (int i : {3, 9})
        find<QLabel>(QStringLiteral("lblInfo_%1").arg(i).toLatin1())->setText("32767");
    for (int i : {4, 5, 10, 11})
        find<QLabel>(QStringLiteral("lblInfo_%1").arg(i).toLatin1())
            ->setText("12345.6" + t.TxtUnitMb);
    for (QWidget* info : {find<QWidget>("frInfo")}) {
        // Setting a text does not resize a label that no layout manages, so each label is brought
        // to the size of its new text before measuring.
        for (QLabel* label : info->findChildren<QLabel*>()) label->adjustSize();
    }
    Walk walk(window.get());
    // Both areas go into one walk, so a status bar text that overlaps the client area is found as
    // well.
    for (const char* area : {"client", "stbMain"}) walk.collect(find<QWidget>(area));
    walk.checkOverlaps();
    // Guards against a walk that finds nothing and so reports no faults.
    EXPECT_GT(walk.count(), 30u);
    EXPECT_TRUE(walk.faults().isEmpty()) << describe(walk.faults()).toStdString();
}

TEST_P(WindowTextsFit, ConversionAreaShowsEveryTextWholeAndApart) {
    // No conversion runs here: the panel is shown by hand and its labels are filled with long
    // values.
    auto* area = find<QWidget>("frEncode_0");
    area->show();
    const TextEntries& t = logic->texts();
    find<QLabel>("lblEncodeTime_0")->setText("12:34:56");
    find<QLabel>("lblEncodeTime_1")->setText("12:34:56");
    find<QLabel>("lblEncodeTime_1")->show();
    find<QLabel>("lblEncodeTime_2")->setText(t.TxtFinished + "9999" + t.TxtOf + "9999");
    // The labels were written directly, so the layout has to run again before their boxes mean
    // anything.
    relayout();
    Walk walk(window.get());
    walk.collect(area);
    walk.collect(find<QWidget>("stbMain"));
    walk.checkOverlaps();
    EXPECT_GT(walk.count(), 8u);
    EXPECT_TRUE(walk.faults().isEmpty()) << describe(walk.faults()).toStdString();
}

// Every option panel in turn, with the value controls of every mode.
TEST_P(WindowTextsFit, EveryOptionPanelShowsItsTextsWhole) {
    OptionPanels& options = logic->options();
    // Each state gets a new walk. Boxes kept from an earlier mode would be reported as overlapping
    // the controls that take their place. Events are processed first so that the panel has
    // settled.
    const auto check = [&](const QString& codec, int mode) {
        QApplication::processEvents();
        Walk walk(window.get());
        walk.collect(find<QWidget>("frOptions"));
        walk.checkOverlaps();
        EXPECT_GT(walk.count(), 3u) << codec.toStdString();
        EXPECT_TRUE(walk.faults().isEmpty()) << codec.toStdString() << " mode " << mode << ":\n"
                                             << describe(walk.faults()).toStdString();
    };
    // Runs parallel to the list of codecs below: the mode combo at index i belongs to the codec at
    // index i.
    const OptCombo modes[] = {OptCombo::cmbMode, OptCombo::cmbModeOgg, OptCombo::cmbModeMpc};
    const QStringList lossy{"Mp3", "Ogg", "Mpc"};
    for (int i = 0; i < lossy.size(); ++i) {
        logic->tbMain_ButtonMenuClick(1, lossy[i]);
        for (int mode = 0; mode < options.combo(modes[i]).entries.size(); ++mode) {
            options.comboClicked(modes[i], mode);
            check(lossy[i], mode);
        }
    }
    // The lossless codecs come from the menu of button 2 and are checked once each; the 0 merely
    // fills the mode in the message.
    for (const QString codec : {"Flac", "Wavpack", "Ape", "Tak", "Tta"}) {
        logic->tbMain_ButtonMenuClick(2, codec);
        check(codec, 0);
    }
}

// How far apart two colours are in lightness, as a reader sees it (WCAG contrast ratio).
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    // The lighter colour is divided by the darker, so the order of arguments does not matter.
    // Equal colours give 1, black and white give 1.05 / 0.05 = 21.
    const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return dark;
}

// The mean colour of a picture's opaque pixels.
QColor InkOf(const QImage& image) {
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Leaves out the background and the softened edges, which would pull the mean away
            // from the drawn colour.
            if (c.alpha() < 200) continue;
            r += c.redF(), g += c.greenF(), b += c.blueF(), n += 1;
        }
    }
    // A picture with no opaque pixel gives an invalid colour. This avoids a division by zero and
    // is how a blank picture is recognised.
    return n > 0 ? QColor::fromRgbF(r / n, g / n, b / n) : QColor();
}

// Unlike WindowTextsFit, this uses the font and palette in force when the test begins, so plain
// members will do.
class ToolbarPictures : public ::testing::Test {
protected:
    ToolbarPictures() {
        logic.start();
        window.show();
    }
    // Renders the icon the button has now, so a test that wants the earlier look must take the
    // picture before it changes anything.
    QImage picture(int button, int side = 32) const {
        return window.toolbarButton(button)->icon().pixmap(QSize(side, side)).toImage();
    }
    static QList<int> buttons() { return {1, 2, 3, 5, 7, 8, 9, 10, 11, 13}; }

    FakePlatform platform{PathFlavour::Windows};
    MainWindowLogic logic{platform, ProgramPathsOf(platform)};
    MainWindow window{logic};
};

TEST_F(ToolbarPictures, EveryButtonHasAPictureOfItsOwnAndTheFirstFollowsItsFormat) {
    QList<QImage> seen;
    for (int button : buttons()) {
        const QImage image = picture(button);
        ASSERT_FALSE(image.isNull()) << button;
        EXPECT_TRUE(InkOf(image).isValid()) << button << " is blank";
        // Comparing QImages compares their pixels, so two buttons with the same drawing fail even
        // if their icons are separate objects.
        for (int other = 0; other < seen.size(); ++other) EXPECT_NE(image, seen[other]) << button;
        seen << image;
    }
    // Button 1 changes its picture with the format chosen from its menu. The list still holds its
    // earlier picture, so the new one must differ from that too.
    logic.tbMain_ButtonMenuClick(1, "Ogg");
    const QImage ogg = picture(1);
    EXPECT_FALSE(seen.contains(ogg)) << "encoding to Ogg looks like neither Mp3 nor a filter";
    // Drawn, not stretched: a large picture is as sharp as a small one.
    EXPECT_EQ(window.toolbarButton(13)->icon().pixmap(QSize(96, 96)).size(), QSize(96, 96));
}

TEST_F(ToolbarPictures, PicturesAndRedRowsFollowADarkPalette) {
    const QPalette previous = QApplication::palette();
    // Taken before the palette changes, as the icon is drawn anew for the dark one.
    const QColor lightInk = InkOf(picture(13));
    QApplication::setPalette(DarkPalette());
    const QColor darkInk = InkOf(picture(13));
    EXPECT_GT(Contrast(darkInk, DarkPalette().color(QPalette::Window)), 3.0);
    EXPECT_GT(Contrast(lightInk, previous.color(QPalette::Window)), 3.0);
    // RedOnBase works from the colour it is given, so both palettes can be checked without
    // switching the application again.
    for (const QPalette& palette : {previous, DarkPalette()}) {
        const QColor base = palette.color(QPalette::Base);
        EXPECT_GT(Contrast(RedOnBase(base), base), 3.0) << base.name().toStdString();
    }
    // Later tests in the same process would otherwise run with the dark palette.
    QApplication::setPalette(previous);
}

// A font changed while the program runs brings the whole window to the new scale.
TEST_F(ToolbarPictures, AFontChangedWhileRunningRescalesTheWholeWindow) {
    const QFont previous = QApplication::font();
    QFont larger = previous;
    larger.setPointSizeF(previous.pointSizeF() * 1.5);
    QApplication::setFont(larger);
    QApplication::processEvents();
    const TwipScale scale = ScaleOf(&window);
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips. A font 1.5 times as large should give
    // about 1.5 / 15 pixels for a twip, and the bound of 1.3 leaves room for rounding.
    EXPECT_GT(scale.pixelsPerTwip(), 1.3 / 15);
    // The expected sizes are computed from the new scale, so the checks hold for whatever font the
    // machine has. They take samples of different kinds: icon size, column widths, a label's
    // position and a button's geometry.
    EXPECT_EQ(window.findChild<QToolBar*>("tbMain")->iconSize(),
              QSize(scale.px(480), scale.px(480)));
    EXPECT_EQ(window.findChild<QTreeView*>("lstMain")->header()->sectionSize(2), scale.px(900));
    EXPECT_EQ(window.findChild<QTreeView*>("lstCode")->header()->sectionSize(5), scale.px(1400));
    // Just the position is compared, so the width and height passed here are zeros.
    EXPECT_EQ(window.findChild<QLabel*>("lblInfo_11")->pos(), scale.px(4980, 660, 0, 0).topLeft());
    EXPECT_EQ(window.findChild<QWidget*>("cmdDefault")->geometry(), scale.px(2160, 2010, 975, 255));
    QApplication::setFont(previous);
}

// Four runs, two languages by two font sizes. The function builds names such as RussianLargerFont,
// as GoogleTest wants them unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    LanguagesAndFonts, WindowTextsFit,
    ::testing::Values(Case{UiLanguage::English, 1.0}, Case{UiLanguage::Russian, 1.0},
                      Case{UiLanguage::English, 1.2}, Case{UiLanguage::Russian, 1.2}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.language == UiLanguage::English ? "English" : "Russian") +
               (info.param.fontFactor > 1.0 ? "LargerFont" : "DefaultFont");
    });

}  // namespace
}  // namespace kw
