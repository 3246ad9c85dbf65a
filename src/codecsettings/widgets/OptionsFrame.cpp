/*
 * Builds the option area's widgets and keeps them in step with an OptionPanels object, which holds
 * the state. A user's action is passed to OptionPanels; its changed signal then runs mirror(),
 * which copies the whole state back into the widgets with signals blocked where an echo could
 * arise. The make functions create each control, file it under its enum value and note its place
 * in twips, and placeAll() turns those places into pixels. Building must therefore be finished
 * before placeAll() or mirror() first runs, since both use the filed pointers unchecked.
 */
#include "OptionsFrame.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolTip>

#include "platform/widgets/FontTwipScale.h"

namespace kw {

namespace {

// Positions in twips inside frOptions; the panels all share one rectangle.
constexpr int kFrameWidth = 3285, kFrameHeight = 2400;
constexpr int kTabLeft = 120, kTabTop = 300, kTabWidth = 3015, kTabHeight = 1635;
// The panel rectangle lies inside the tab area: its right edge is 240 + 2775 = 3015 against 120 +
// 3015 = 3135, its bottom 720 + 1095 = 1815 against 300 + 1635 = 1935.
constexpr int kPanelLeft = 240, kPanelTop = 720, kPanelWidth = 2775, kPanelHeight = 1095;
// The button's right edge, 2160 + 975 = 3135, lines up with that of the tab area.
constexpr int kDefaultLeft = 2160, kDefaultTop = 2010, kDefaultWidth = 975, kDefaultHeight = 255;
// Rows inside a panel: the mode list on top, the value control below it; under a slider
// its value label, and under that the end captions, so long captions never run into it.
constexpr int kComboHeight = 330, kSliderHeight = 300, kLabelHeight = 225;
// A slider at 375 ends at 675, where its value label starts, and the end captions finish at 870 +
// 225 = 1095, exactly the panel's height. A taller row has to take its room from another.
constexpr int kModeTop = 0, kValueTop = 405, kSliderTop = 375, kSliderLabelTop = 675,
              kEndCaptionTop = 870;
// Level panels have no mode list, so their rows start higher: the slider ends at 450, the label
// runs from 465 to 690, and the captions follow at once.
constexpr int kLevelSliderTop = 150, kLevelLabelTop = 465, kLevelCaptionTop = 690;
constexpr int kCaptionTop = 90, kLevelComboTop = 390;
// Integer division gives 1387; right-hand captions take kPanelWidth - kHalf, 1388, so that the two
// halves fill the whole width.
constexpr int kHalf = kPanelWidth / 2;

void MirrorCombo(QComboBox* box, const ComboState& state) {
    const QSignalBlocker blocker(box);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown.append(box->itemText(i));
    // The list is rebuilt only when its entries differ, for example after a change of language.
    // Clearing loses the current index, so the index is set afterwards in either case.
    if (shown != state.entries) {
        box->clear();
        box->addItems(state.entries);
    }
    box->setCurrentIndex(state.index);
    box->setVisible(state.visible);
}

void MirrorSlider(QSlider* slider, const SliderState& state) {
    const QSignalBlocker blocker(slider);
    // The range comes first because setValue clamps to the range in force. With 0..9 still set, a
    // new value of 128 would end up as 9.
    slider->setRange(state.minimum, state.maximum);
    slider->setValue(state.value);
    slider->setVisible(state.visible);
    slider->setAccessibleName(state.name);
}

// A dragged slider shows its value label's text over its handle, where the eye is (the label
// under the slider may be under the pointer's hand).
void ShowValueAtHandle(QSlider* slider, const QString& text) {
    // The option is filled by hand because QSlider's own initStyleOption is protected; the style
    // needs range and position to work out where the handle is.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    // A tip appears below and right of its point, by about a line: one line up and more puts
    // it above the handle.
    const int up = 2 * slider->fontMetrics().height() + handle.height() / 2;
    // With a font height of 16 and a handle 20 pixels high, the tip's point lies 2 * 16 + 10 = 42
    // pixels above the handle's top.
    QToolTip::showText(slider->mapToGlobal(handle.topLeft() - QPoint(0, up)), text, slider);
}

}  // namespace

// Keeps a reference to `panels`, which must outlive the frame. The widgets are children of the
// frame or of its panels and are deleted with them.
OptionsFrame::OptionsFrame(OptionPanels& panels, QWidget* parent)
    : QGroupBox(parent), panels_(panels) {
    setObjectName(QStringLiteral("frOptions"));

    tabArea_ = new QFrame(this);
    tabArea_->setObjectName(QStringLiteral("TabOptArea"));
    tabArea_->setFrameShape(QFrame::StyledPanel);
    tabOpt_ = new QTabBar(this);
    tabOpt_->setObjectName(QStringLiteral("TabOpt"));
    tabOpt_->setExpanding(false);
    tabOpt_->addTab(panels.tabCaption(1));
    tabOpt_->addTab(panels.tabCaption(2));
    // Connected after the tabs are added, because the first addTab makes that tab current and
    // would be reported as a click. Tabs count from 0 in the bar and from 1 in OptionPanels.
    connect(tabOpt_, &QTabBar::currentChanged, this,
            [this](int index) { panels_.tabClicked(index + 1); });

    // The lossy panels are made last so that they lie in front of the lossless ones.
    buildFlacPanels();
    buildMp3Panels();

    cmdDefault_ = new QPushButton(this);
    cmdDefault_->setObjectName(QStringLiteral("cmdDefault"));
    place(cmdDefault_, {kDefaultLeft, kDefaultTop, kDefaultWidth, kDefaultHeight});
    connect(cmdDefault_, &QPushButton::clicked, this, &OptionsFrame::cmdDefaultClicked);

    // Needs every panel and label to exist. The mirror() below fills in the first state, as
    // changed reports only later ones.
    placeAll();
    connect(&panels_, &OptionPanels::changed, this, &OptionsFrame::mirror);
    mirror();
}

// Only notes the place, relative to the widget's parent; the geometry is set when placeAll() runs,
// so a widget added later needs another placeAll().
void OptionsFrame::place(QWidget* widget, const QRect& twips) {
    places_.emplace_back(widget, twips);
}

// Everything goes to its twips through the font's scale, again when the font changes.
void OptionsFrame::placeAll() {
    const TwipScale scale = ScaleOf(this);
    resize(scale.px(kFrameWidth), scale.px(kFrameHeight));
    const QRect strip = scale.px(kTabLeft, kTabTop, kTabWidth, kTabHeight);
    // The bar takes its natural height from the style, not from twips. The area below starts one
    // pixel higher than the bar ends, so their borders meet without a gap.
    const int barHeight = tabOpt_->sizeHint().height();
    tabOpt_->setGeometry(strip.left(), strip.top(), strip.width(), barHeight);
    tabArea_->setGeometry(strip.adjusted(0, barHeight - 1, 0, 0));
    // The Output page has no Default button under it and takes its place too.
    if (outputArea_) {
        const QRect area = tabArea_->geometry();
        // Reaches from the tab area's top down to the Default button's bottom edge, 2010 + 255 =
        // 2265 twips.
        outputArea_->setGeometry(area.left(), area.top(), area.width(),
                                 scale.px(kDefaultTop + kDefaultHeight) - area.top());
    }
    for (const auto& [widget, twips] : places_) widget->setGeometry(scale.px(twips));
    // The label fills its whole panel. This must follow the loop, which has just given the panel
    // its new size and the label its one-row place from the list.
    QWidget* tta = flacPanels_.at(PanelIndexOf(CodecKind::Tta));
    labels_[static_cast<int>(OptLabel::lblTta)]->setGeometry(0, 0, tta->width(), tta->height());
}

void OptionsFrame::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    // cmdDefault_ is made after all panels, so while it is null there is nothing complete to
    // place, and the constructor calls placeAll() itself.
    if (event->type() == QEvent::FontChange && cmdDefault_) placeAll();
}

// Call it once, as each call adds a tab and a scroll area. The scroll area takes ownership of the
// page, and being made after the panels it lies in front of them.
void OptionsFrame::setOutputPage(QWidget* page) {
    outputArea_ = new QScrollArea(this);
    outputArea_->setObjectName(QStringLiteral("OutputArea"));
    outputArea_->setFrameShape(QFrame::StyledPanel);
    outputArea_->setWidgetResizable(true);
    outputArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outputArea_->setWidget(page);
    page->installEventFilter(this);
    {
        // Adding the tab is no click of the user, so tabClicked must not hear of it.
        const QSignalBlocker blocker(tabOpt_);
        tabOpt_->addTab(page->windowTitle());
    }
    placeAll();
    mirror();
}

bool OptionsFrame::eventFilter(QObject* watched, QEvent* event) {
    // The tab copies the page's window title when it is added; later changes, such as a new
    // language, arrive here. The event is not swallowed and still reaches the page.
    if (outputArea_ && watched == outputArea_->widget() &&
        event->type() == QEvent::WindowTitleChange)
        tabOpt_->setTabText(OptionPanels::kOutputTab - 1, outputArea_->widget()->windowTitle());
    return QGroupBox::eventFilter(watched, event);
}

QWidget* OptionsFrame::makePanel(const QString& name) {
    auto* panel = new QWidget(this);
    panel->setObjectName(name);
    place(panel, {kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight});
    // Opaque, so that the panel in front hides the one behind it in the same place.
    panel->setAutoFillBackground(true);
    return panel;
}

QComboBox* OptionsFrame::makeCombo(QWidget* panel, OptCombo id, int top) {
    auto* box = new QComboBox(panel);
    box->setObjectName(ObjectName(id));
    place(box, {0, top, kPanelWidth, kComboHeight});
    // activated is sent only when the user chooses an entry, so setting the index in MirrorCombo
    // cannot come back as a click.
    connect(box, &QComboBox::activated, this,
            [this, id](int index) { panels_.comboClicked(id, index); });
    combos_[static_cast<int>(id)] = box;
    return box;
}

QSlider* OptionsFrame::makeSlider(QWidget* panel, OptSlider id, int top, bool ticks) {
    auto* slider = new QSlider(Qt::Horizontal, panel);
    slider->setObjectName(ObjectName(id));
    place(slider, {0, top, kPanelWidth, kSliderHeight});
    slider->setPageStep(5);
    if (ticks) slider->setTickPosition(QSlider::TicksBelow);
    // Values set in code are mirrored with signals blocked, so this sees the user only.
    connect(slider, &QSlider::valueChanged, this, [this, id, slider](int value) {
        // OptionPanels takes the value first, so the label text read next already belongs to it.
        // Keys and the wheel also change the value but show no tip, as the handle is not held
        // down.
        panels_.sliderScrolled(id, value);
        if (slider->isSliderDown()) ShowValueAtHandle(slider, panels_.valueLabel(id).text);
    });
    // Shows the present value as soon as the handle is gripped, before any movement.
    connect(slider, &QSlider::sliderPressed, this,
            [this, id, slider] { ShowValueAtHandle(slider, panels_.valueLabel(id).text); });
    connect(slider, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });
    sliders_[static_cast<int>(id)] = slider;
    return slider;
}

QLabel* OptionsFrame::makeLabel(QWidget* panel, OptLabel id, int left, int top, int width,
                                Qt::Alignment alignment) {
    auto* label = new QLabel(panel);
    label->setObjectName(ObjectName(id));
    place(label, {left, top, width, kLabelHeight});
    label->setAlignment(alignment | Qt::AlignVCenter);
    labels_[static_cast<int>(id)] = label;
    return label;
}

QLineEdit* OptionsFrame::makeTextBox(QWidget* panel, OptText id, int top) {
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(ObjectName(id));
    place(edit, {0, top, kPanelWidth, kComboHeight});
    // textEdited reports typing only, not the setText in mirror().
    connect(edit, &QLineEdit::textEdited, this,
            [this, id](const QString& text) { panels_.textEdited(id, text); });
    texts_[static_cast<int>(id)] = edit;
    return edit;
}

// A target's panel takes its place in its tab's list from the format table: frMp3Opt(i)
// under button 1, frFlacOpt(i) under button 2.
QWidget* OptionsFrame::makeCodecPanel(CodecKind kind) {
    const bool lossy = InfoOf(kind).button == EncoderButton::Lossy;
    const int index = PanelIndexOf(kind);
    QList<QWidget*>& panels = lossy ? mp3Panels_ : flacPanels_;
    QWidget* panel = makePanel(
        (lossy ? QStringLiteral("frMp3Opt_%1") : QStringLiteral("frFlacOpt_%1")).arg(index));
    // The lists start at full size with null entries, so panels may be built in any order, but
    // PanelIndexOf must stay below the tab's PanelCount.
    panels[index] = panel;
    return panel;
}

void OptionsFrame::buildMp3Panels() {
    using enum OptLabel;
    QWidget* mp3 = makeCodecPanel(CodecKind::Mp3);
    // The controls of the different modes share the same place below the mode list. All of them
    // exist from the start, and mirror() shows those that OptionPanels marks visible.
    makeCombo(mp3, OptCombo::cmbMode, kModeTop);
    makeCombo(mp3, OptCombo::cmbPreset, kValueTop);
    makeCombo(mp3, OptCombo::cmbCbr, kValueTop);
    makeTextBox(mp3, OptText::txtCmd, kValueTop);
    makeSlider(mp3, OptSlider::sliVbr, kSliderTop, true);
    makeLabel(mp3, lblVbr_0, 0, kSliderLabelTop, kPanelWidth, Qt::AlignHCenter);
    makeLabel(mp3, lblVbr_1, 0, kEndCaptionTop, kHalf, Qt::AlignLeft);
    makeLabel(mp3, lblVbr_2, kHalf, kEndCaptionTop, kPanelWidth - kHalf, Qt::AlignRight);
    makeSlider(mp3, OptSlider::sliAbr, kSliderTop, false);
    makeLabel(mp3, lblAbr, 0, kSliderLabelTop, kPanelWidth, Qt::AlignHCenter);

    QWidget* ogg = makeCodecPanel(CodecKind::Ogg);
    makeCombo(ogg, OptCombo::cmbModeOgg, kModeTop);
    makeSlider(ogg, OptSlider::sliPresetOgg, kSliderTop, false);
    makeLabel(ogg, lblPresetOgg, 0, kSliderLabelTop, kPanelWidth, Qt::AlignHCenter);
    makeSlider(ogg, OptSlider::sliAbrOgg, kSliderTop, false);
    makeLabel(ogg, lblAbrOgg, 0, kSliderLabelTop, kPanelWidth, Qt::AlignHCenter);
    makeTextBox(ogg, OptText::txtCmdOgg, kValueTop);

    QWidget* mpc = makeCodecPanel(CodecKind::Mpc);
    makeCombo(mpc, OptCombo::cmbModeMpc, kModeTop);
    makeCombo(mpc, OptCombo::cmbPresetMpc, kValueTop);
    makeSlider(mpc, OptSlider::sliMpc, kSliderTop, false);
    makeLabel(mpc, lblMpc, 0, kSliderLabelTop, kPanelWidth, Qt::AlignHCenter);
    makeTextBox(mpc, OptText::txtCmdMpc, kValueTop);
}

void OptionsFrame::buildFlacPanels() {
    using enum OptLabel;
    // The label order differs from the VBR slider's: here _0 and _2 are the end captions and _1
    // the value, while lblVbr_0 is the value and _1 and _2 are the ends.
    auto levelPanel = [this](CodecKind kind, OptSlider slider, OptLabel left, OptLabel value,
                             OptLabel right) {
        QWidget* panel = makeCodecPanel(kind);
        makeSlider(panel, slider, kLevelSliderTop, true);
        makeLabel(panel, value, 0, kLevelLabelTop, kPanelWidth, Qt::AlignHCenter);
        makeLabel(panel, left, 0, kLevelCaptionTop, kHalf, Qt::AlignLeft);
        makeLabel(panel, right, kHalf, kLevelCaptionTop, kPanelWidth - kHalf, Qt::AlignRight);
    };
    auto listPanel = [this](CodecKind kind, OptLabel caption, OptCombo list) {
        QWidget* panel = makeCodecPanel(kind);
        makeLabel(panel, caption, 0, kCaptionTop, kPanelWidth, Qt::AlignLeft);
        makeCombo(panel, list, kLevelComboTop);
    };
    levelPanel(CodecKind::Flac, OptSlider::sliFlacOpt, lblFlac_0, lblFlac_1, lblFlac_2);
    listPanel(CodecKind::Wavpack, lblWv, OptCombo::cmbWv);
    listPanel(CodecKind::Ape, lblApe, OptCombo::cmbApe);
    levelPanel(CodecKind::Tak, OptSlider::sliTak, lblTak_0, lblTak_1, lblTak_2);
    QWidget* tta = makeCodecPanel(CodecKind::Tta);
    // One row high only until placeAll() stretches it over the panel.
    makeLabel(tta, lblTta, 0, 0, kPanelWidth, Qt::AlignHCenter);
}

void OptionsFrame::mirror() {
    setTitle(panels_.frOptionsCaption());
    cmdDefault_->setText(panels_.cmdDefaultCaption());
    {
        const QSignalBlocker blocker(tabOpt_);
        for (int tab = 1; tab <= 2; ++tab) tabOpt_->setTabText(tab - 1, panels_.tabCaption(tab));
        // Before setOutputPage the bar has two tabs. If the third is asked for then, min(3, 2) - 1
        // = 1 selects the second instead of an index that does not exist.
        tabOpt_->setCurrentIndex(std::min(panels_.shownTab(), tabOpt_->count()) - 1);
    }
    // The Output page takes the place of the codec panels, so they are shown only while it is not,
    // whatever their own visibility says.
    const bool output = outputArea_ && panels_.outputTabShown();
    if (outputArea_) outputArea_->setVisible(output);
    cmdDefault_->setVisible(panels_.cmdDefaultVisible());
    for (int i = 0; i < mp3Panels_.size(); ++i)
        mp3Panels_[i]->setVisible(panels_.frMp3OptVisible(i) && !output);
    for (int i = 0; i < flacPanels_.size(); ++i)
        flacPanels_[i]->setVisible(panels_.frFlacOptVisible(i) && !output);
    // These loops run over every enum value without a null check, so a new combo, slider, label or
    // text box must also be made in one of the build functions.
    for (int i = 0; i < kOptComboCount; ++i)
        MirrorCombo(combos_[i], panels_.combo(static_cast<OptCombo>(i)));
    for (int i = 0; i < kOptSliderCount; ++i)
        MirrorSlider(sliders_[i], panels_.slider(static_cast<OptSlider>(i)));
    for (int i = 0; i < kOptLabelCount; ++i) {
        const LabelState& state = panels_.label(static_cast<OptLabel>(i));
        labels_[i]->setText(state.text);
        labels_[i]->setVisible(state.visible);
    }
    for (int i = 0; i < kOptTextCount; ++i) {
        const TextBoxState& state = panels_.textBox(static_cast<OptText>(i));
        const QSignalBlocker blocker(texts_[i]);
        // Rewriting an unchanged text would move the cursor while the user types.
        if (texts_[i]->text() != state.text) texts_[i]->setText(state.text);
        texts_[i]->setVisible(state.visible);
    }
}

}  // namespace kw
