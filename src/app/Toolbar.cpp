/*
 * Keeps the state of the toolbar buttons and moves the part that outlasts a run to and from the
 * settings. The constructor fills the buttons, the setters change them and emit changed(), and
 * choices() condenses the result into the value that WriteToolbarChoices stores and
 * ReadToolbarChoices returns. Buttons are addressed from 1, so array accesses subtract one. A
 * filter exists as an enum value, a button index and a saved name, and the conversions between
 * them rely on one common order.
 */
#include "Toolbar.h"

#include <iterator>

namespace kw {

namespace {
const QString kSection = QStringLiteral("Toolbar");

// The filters by their English captions, in TypeFilter order.
constexpr const char* kFilterNames[] = {"Wav", "Mp3", "Ogg", "Mpc", "Lossless"};
// WriteToolbarChoices indexes the names by the enum value, so a filter without a name would read
// past the end of the array.
static_assert(std::size(kFilterNames) == kTypeFilterCount, "a name for every filter");

QStringList FilterNames() {
    QStringList names;
    for (const char* name : kFilterNames) names << QString::fromLatin1(name);
    return names;
}

QStringList TargetNames(EncoderButton button) {
    QStringList names;
    for (CodecKind kind : TargetsOf(button)) names << InfoOf(kind).name;
    return names;
}

// The names offered to choice() and the targets come from the same TargetsOf list, so the index of
// the name found is also the index of its target. The fallback 0 picks the button's first target.
CodecKind ReadTarget(const ProgramSettings& settings, const QString& key, EncoderButton button) {
    const QList<CodecKind> targets = TargetsOf(button);
    return targets.at(settings.choice(kSection, key, TargetNames(button), 0));
}
}  // namespace

ToolbarChoices ReadToolbarChoices(const ProgramSettings& settings) {
    ToolbarChoices choices;
    choices.filter = static_cast<TypeFilter>(
        settings.choice(kSection, QStringLiteral("Filter"), FilterNames(), 0));
    choices.lossyTarget = ReadTarget(settings, QStringLiteral("LossyTarget"), EncoderButton::Lossy);
    choices.losslessTarget =
        ReadTarget(settings, QStringLiteral("LosslessTarget"), EncoderButton::Lossless);
    return choices;
}

bool ReadIncludeSubfolders(const ProgramSettings& settings) {
    return settings.flag(QStringLiteral("FileList"), QStringLiteral("IncludeSubfolders"), false);
}

void WriteIncludeSubfolders(ProgramSettings& settings, bool on) {
    settings.setFlag(QStringLiteral("FileList"), QStringLiteral("IncludeSubfolders"), on);
}

// Names are stored rather than numbers, taken from the same sources as the lists the reading side
// matches against; changing a name makes values saved under the old one unknown.
void WriteToolbarChoices(ProgramSettings& settings, const ToolbarChoices& choices) {
    settings.setText(kSection, QStringLiteral("Filter"),
                     QString::fromLatin1(kFilterNames[static_cast<int>(choices.filter)]));
    settings.setText(kSection, QStringLiteral("LossyTarget"), InfoOf(choices.lossyTarget).name);
    settings.setText(kSection, QStringLiteral("LosslessTarget"),
                     InfoOf(choices.losslessTarget).name);
}

// Starts from the defaults of ToolbarChoices, so with no filter pressed the filter stays Wav.
ToolbarChoices ToolbarState::choices() const {
    ToolbarChoices choices;
    if (pressedFilter() != 0) choices.filter = filterOfButton(pressedFilter());
    if (button(1).target) choices.lossyTarget = *button(1).target;
    if (button(2).target) choices.losslessTarget = *button(2).target;
    return choices;
}

// The position in this list is the button's index: "All files" must stay fifth, the filters
// seventh to eleventh in TypeFilter order, and "Help" thirteenth, or the constants in the header
// point at the wrong buttons. No filter is pressed yet, and the tips stay empty until writeTips or
// chooseTarget fills them.
ToolbarState::ToolbarState() {
    const auto make = [](ButtonKind kind, const char* caption, QStringList menu = {}) {
        return ToolbarButton{
            .kind = kind, .caption = QString::fromLatin1(caption), .menu = std::move(menu)};
    };
    // An encoder button lists its targets and starts with the first.
    const auto encoder = [](EncoderButton button) {
        const QList<CodecKind> targets = TargetsOf(button);
        return ToolbarButton{.kind = ButtonKind::DropDown,
                             .caption = InfoOf(targets.front()).name,
                             .menu = TargetNamesOf(button),
                             .target = targets.front()};
    };
    buttons_ = {
        encoder(EncoderButton::Lossy),        encoder(EncoderButton::Lossless),
        make(ButtonKind::Plain, "Wav"),       make(ButtonKind::Gap, ""),
        make(ButtonKind::Check, "All files"), make(ButtonKind::Gap, ""),
        make(ButtonKind::Group, "Wav"),       make(ButtonKind::Group, "Mp3"),
        make(ButtonKind::Group, "Ogg"),       make(ButtonKind::Group, "Mpc"),
        make(ButtonKind::Group, "Lossless"),  make(ButtonKind::Gap, ""),
        make(ButtonKind::Plain, "Help"),
    };
}

void ToolbarState::setCaption(int index, const QString& caption) {
    buttons_.at(index - 1).caption = caption;
    Q_EMIT changed();
}

// The target is set before the tip because tipOf reads it from the button. setCaption comes last
// and sends the single changed() for all three edits.
void ToolbarState::chooseTarget(int index, CodecKind target) {
    buttons_.at(index - 1).target = target;
    buttons_.at(index - 1).tip = tipOf(index);
    setCaption(index, InfoOf(target).name);
}

// The language is kept because chooseTarget later rewrites a single tip without being given one;
// it must be set before the loop, as tipOf reads it.
void ToolbarState::writeTips(UiLanguage language) {
    language_ = language;
    for (int index = 1; index <= kButtonCount; ++index) buttons_.at(index - 1).tip = tipOf(index);
    Q_EMIT changed();
}

QString ToolbarState::tipOf(int index) const {
    const ToolbarButton& state = button(index);
    const auto text = [this](TextId id) { return UiText(language_, id); };
    // Testing the target first covers both encoder buttons, so the index tests below only need to
    // tell the remaining buttons apart.
    if (state.target) return text(TextId::TipEncode).arg(InfoOf(*state.target).title);
    if (index == 3) return text(TextId::TipDecode);
    if (index == kAllFiles) return text(TextId::TipAllFiles);
    if (index == kHelp) return text(TextId::TipHelp);
    // Gaps end here with an empty tip; only filter buttons go on.
    if (state.kind != ButtonKind::Group) return {};
    QStringList titles;
    const TypeFilter filter = filterOfButton(index);
    for (CodecKind kind : KindsOf(filter)) titles << InfoOf(kind).title;
    // The Ogg filter lists Ogg Vorbis and Opus: "Show Ogg Vorbis, Opus files".
    return filter != TypeFilter::Lossless
               ? text(TextId::TipShowFiles).arg(titles.join(QStringLiteral(", ")))
               : text(TextId::TipShowLossless).arg(titles.join(QStringLiteral(", ")));
}

void ToolbarState::setEnabled(int index, bool enabled) {
    buttons_.at(index - 1).enabled = enabled;
    Q_EMIT changed();
}

void ToolbarState::setPressed(int index, bool pressed) {
    buttons_.at(index - 1).pressed = pressed;
    Q_EMIT changed();
}

void ToolbarState::setUnavailable(int index, QMap<QString, QString> entries) {
    buttons_.at(index - 1).unavailable = std::move(entries);
    Q_EMIT changed();
}

QString EncoderGapTip(UiLanguage language, const QString& target, EncoderGap gap) {
    return UiText(language,
                  gap == EncoderGap::Missing ? TextId::EncoderMissing : TextId::EncoderDecodeOnly)
        .arg(target);
}

// An index outside 7 to 11 releases all filters and, not being the Wav button, leaves button 3
// enabled.
void ToolbarState::pressFilter(int index) {
    for (int i = kFirstFilter; i <= kLastFilter; ++i) buttons_.at(i - 1).pressed = i == index;
    // Every listed type encodes to every target (decoded first where it is not WAV); the
    // decode button has nothing to do for WAV.
    const bool wav = index == kFirstFilter;
    buttons_.at(0).enabled = true;
    buttons_.at(1).enabled = true;
    buttons_.at(2).enabled = !wav;
    Q_EMIT changed();
}

// Returns 0 when no filter is pressed, as after construction; button indexes start at 1, so 0
// cannot be mistaken for one.
int ToolbarState::pressedFilter() const {
    for (int i = kFirstFilter; i <= kLastFilter; ++i) {
        if (button(i).pressed) return i;
    }
    return 0;
}

// Button 9 gives 9 - 7 = 2, the third filter, Ogg. The range test keeps the cast from producing a
// value outside the enum.
TypeFilter ToolbarState::filterOfButton(int index) {
    if (index < kFirstFilter || index > kLastFilter) return TypeFilter::Wav;
    return static_cast<TypeFilter>(index - kFirstFilter);
}

int ToolbarState::buttonOfFilter(TypeFilter filter) {
    return kFirstFilter + static_cast<int>(filter);
}

}  // namespace kw
