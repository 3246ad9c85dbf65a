#include <gtest/gtest.h>

#include "texts/TextTables.h"

namespace kw {
namespace {

// A language column left short in some row would show an empty caption only in that
// language.
TEST(TextTables, EveryRowHasATextInEveryLanguage) {
    const auto expectFilled = [](const char* table, std::size_t row, const LanguageTexts& texts) {
        for (int language = 0; language < kUiLanguageCount; ++language) {
            const char* text = texts[language];
            EXPECT_TRUE(text && *text) << table << " row " << row << ", language " << language;
        }
    };
    for (std::size_t row = 0; row < std::size(kUiRowTexts); ++row)
        expectFilled("UiRow", row + 1, kUiRowTexts[row]);
    for (std::size_t row = 0; row < std::size(kEntryTexts); ++row)
        expectFilled("TextEntries", row, kEntryTexts[row].texts);
    for (std::size_t row = 0; row < std::size(kIdTexts); ++row)
        expectFilled("TextId", row, kIdTexts[row]);
}

// The table has a row per entry; a row copied over another would leave that one empty.
TEST(TextTables, EachEntryHasOneRow) {
    for (std::size_t row = 0; row < std::size(kEntryTexts); ++row) {
        for (std::size_t other = row + 1; other < std::size(kEntryTexts); ++other)
            EXPECT_NE(kEntryTexts[row].entry, kEntryTexts[other].entry) << row << ", " << other;
    }
}

}  // namespace
}  // namespace kw
