/*
 * Checks the caption lookup in English and Russian, then the status panels built from those texts.
 * The panel tests run in two steps: TakePanelValues strips the old language's prefixes and units,
 * and RebuildPanels puts the new language's around what remains. Exact blanks therefore matter
 * throughout.
 */
#include <gtest/gtest.h>

#include "texts/UiTexts.h"

namespace kw {
namespace {

TEST(UiTexts, BothLanguagesHaveEveryRow) {
    // UiRow values start at 1, so the last row equals kUiRowCount and the bound is inclusive.
    for (int row = 1; row <= kUiRowCount; ++row) {
        EXPECT_FALSE(UiText(UiLanguage::English, static_cast<UiRow>(row)).isEmpty()) << row;
        EXPECT_FALSE(UiText(UiLanguage::Russian, static_cast<UiRow>(row)).isEmpty()) << row;
    }
    EXPECT_EQ(UiText(UiLanguage::English, UiRow::lblInfo8), "Average Mpc File Size:");
    EXPECT_EQ(UiText(UiLanguage::Russian, UiRow::stbMainPanel7), "Русский");
}

TEST(UiTexts, RussianSpeedCaptionsStartWithLatinC) {
    // 0x43 is Latin "C"; the look-alike Cyrillic letter is U+0421 and would not compare equal.
    EXPECT_EQ(UiText(UiLanguage::Russian, UiRow::lblFlac0).at(0), QChar(0x43));
    EXPECT_EQ(UiText(UiLanguage::Russian, UiRow::lblTak0).at(0), QChar(0x43));
    EXPECT_EQ(UiText(UiLanguage::Russian, UiRow::lblTak0).mid(1), QString::fromUtf8("корость"));
}

TEST(UiTexts, UnitsKeepTheirBlanks) {
    for (auto language : {UiLanguage::English, UiLanguage::Russian}) {
        const TextEntries t = TextEntries::of(language);
        // One leading blank, four characters and two trailing blanks make 7, in " kbps  " as in "
        // Кб/с  ".
        EXPECT_EQ(t.TxtUnitKbps.size(), 7);
        EXPECT_TRUE(t.TxtUnitKbps.endsWith("  "));
        EXPECT_EQ(t.TxtUnitMb.size(), 3);
    }
}

TEST(PanelPrefixes, SwitchingLanguageKeepsValuesAndExchangesPrefixesAndUnits) {
    const TextEntries en = TextEntries::of(UiLanguage::English);
    const TextEntries ru = TextEntries::of(UiLanguage::Russian);
    const StatusPanelTexts english = {
        "CPU: 4  ",       "Free Disk Space: 1234 MB  ", "Files: 3  ",
        "Size: 1.5 MB  ", "Duration: 1:03:05  ",        "Average bitrate: 192 kbps  "};
    const StatusPanelTexts russian = RebuildPanels(TakePanelValues(english, en), ru);
    EXPECT_EQ(russian[0], "Процессоров: 4  ");
    EXPECT_EQ(russian[1], "Свободно: 1234 МБ  ");
    EXPECT_EQ(russian[2], "Файлов: 3  ");
    EXPECT_EQ(russian[3], "Размер: 1.5 МБ  ");
    EXPECT_EQ(russian[4], "Время: 1:03:05  ");
    EXPECT_EQ(russian[5], "Поток: 192 Кб/с  ");
    // The way back must restore every blank, not just the numbers.
    EXPECT_EQ(RebuildPanels(TakePanelValues(russian, ru), en), english);
}

TEST(PanelPrefixes, FirstApplyOnEmptyPanelsLeavesPrefixesAndUnits) {
    const StatusPanelTexts empty{};
    const StatusPanelTexts first =
        RebuildPanels(TakePanelValues(empty, TextEntries{}), TextEntries::of(UiLanguage::English));
    EXPECT_EQ(first[0], "CPU: ");
    // With no value, the prefix's trailing blank meets the unit's leading one, hence two blanks
    // before "MB".
    EXPECT_EQ(first[1], "Free Disk Space:  MB  ");
    EXPECT_EQ(first[5], "Average bitrate:  kbps  ");
}

}  // namespace
}  // namespace kw
