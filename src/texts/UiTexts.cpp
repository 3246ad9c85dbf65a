/*
 * Turns the constant tables into QStrings for a given language and moves the status panels from
 * one language to another. The lookups end in textIn, which picks the column, and none of them
 * checks its index. For a switch, TakePanelValues must run with the entries the panels were built
 * from, and its result goes to RebuildPanels with the new ones.
 */
#include "UiTexts.h"

#include "TextTables.h"

namespace kw {

QString textIn(UiLanguage language, const LanguageTexts& texts) {
    return QString::fromUtf8(texts[static_cast<std::size_t>(language)]);
}

QString UiText(UiLanguage language, UiRow row) {
    // UiRow starts at 1, the array at 0: cmbMode0 is 3 and reads element 2, "Preset".
    return textIn(language, kUiRowTexts[static_cast<int>(row) - 1]);
}

QStringList UiTextRange(UiLanguage language, UiRow first, UiRow last) {
    QStringList texts;
    for (int row = static_cast<int>(first); row <= static_cast<int>(last); ++row) {
        texts << UiText(language, static_cast<UiRow>(row));
    }
    return texts;
}

QString UiText(UiLanguage language, TextId id) {
    return textIn(language, kIdTexts[static_cast<int>(id)]);
}

// Each entry has its row: an entry left out of the table would be empty in every language.
static_assert(std::size(kEntryTexts) * sizeof(QString) == sizeof(TextEntries));

TextEntries TextEntries::of(UiLanguage language) {
    TextEntries e;
    for (const EntryTexts& row : kEntryTexts) e.*row.entry = textIn(language, row.texts);
    return e;
}

namespace {
std::array<const QString*, 6> prefixesOf(const TextEntries& t) {
    return {&t.TxtPanelCpu,  &t.TxtPanelFreeDisk, &t.TxtPanelFiles,
            &t.TxtPanelSize, &t.TxtPanelDuration, &t.TxtPanelAvgBitrate};
}
// Characters of unit and blanks that follow the value, by panel (panels 2, 4 and 6).
constexpr std::array<int, 6> kSuffixLength = {0, 5, 0, 5, 0, 7};
}  // namespace

StatusPanelTexts TakePanelValues(const StatusPanelTexts& panels, const TextEntries& current) {
    StatusPanelTexts values;
    const auto prefixes = prefixesOf(current);
    for (int i = 0; i < 6; ++i) {
        // Cut by length alone: in English "Size: 700 MB  " loses 6 characters here and 5 below,
        // which leaves "700".
        QString rest = panels[i].mid(prefixes[i]->size());
        // A rest too short to hold the unit, such as that of an empty panel, is kept as it is.
        if (rest.size() >= kSuffixLength[i]) rest.chop(kSuffixLength[i]);
        values[i] = rest;
    }
    return values;
}

StatusPanelTexts RebuildPanels(const StatusPanelTexts& values, const TextEntries& next) {
    // TxtUnitKbps brings its own two blanks, TxtUnitMb does not.
    const QString twoBlanks = QStringLiteral("  ");
    return {next.TxtPanelCpu + values[0],
            next.TxtPanelFreeDisk + values[1] + next.TxtUnitMb + twoBlanks,
            next.TxtPanelFiles + values[2],
            next.TxtPanelSize + values[3] + next.TxtUnitMb + twoBlanks,
            next.TxtPanelDuration + values[4],
            next.TxtPanelAvgBitrate + values[5] + next.TxtUnitKbps};
}

}  // namespace kw
