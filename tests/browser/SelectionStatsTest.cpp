/*
 * Feeds rows of list cells, as text, to UpdateSelectionStats and reads the results back as label
 * text, so parsing, summing and formatting are checked together. Label 3 holds the count, 4 the
 * size, 5 the WAV forecast, and 9 to 11 one forecast for each bitrate handed in. Such a forecast
 * is the size divided by a ratio: the average bitrate of the counted rows over the estimate, or 1
 * without an estimate. Labels keep their text between updates, so the tests of what stays run two
 * updates on one object.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "audioinfo/NumberText.h"
#include "browser/SelectionStats.h"

namespace kw {
namespace {

const TextEntries kEnglish = TextEntries::of(UiLanguage::English);
const ForecastKbps kNoForecast{};

StatsRow Row(const char* sizeKb, const char* kbps, bool checked = true) {
    return StatsRow{sizeKb, "0:00:10", kbps, "44100", "Stereo", checked};
}

std::array<QString, 6> Values(const SelectionStats& stats) {
    return {stats.lblInfo(3), stats.lblInfo(4),  stats.lblInfo(5),
            stats.lblInfo(9), stats.lblInfo(10), stats.lblInfo(11)};
}

TEST(SelectionStats, ValueLabelsStartAtZero) {
    SelectionStats stats;
    EXPECT_EQ(Values(stats), (std::array<QString, 6>{"0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(stats.lblInfo(0), "");
}

TEST(SelectionStats, TwoWavFilesForecastAsMp3At192) {
    SelectionStats stats;
    // 4096 + 6144 KB make 10 MB. The average of 1411 over 192 is a ratio of about 7.35, and 10 /
    // 7.35 is shown as 1.4.
    stats.UpdateSelectionStats({Row("4096", "1411"), Row("6144", "1411")}, false,
                               {192, std::nullopt, std::nullopt}, kEnglish);
    EXPECT_EQ(stats.lblInfo(3), "2");
    EXPECT_EQ(stats.lblInfo(4), "10 MB");
    EXPECT_EQ(stats.lblInfo(9), "1.4 MB");
    // No estimate: ratio 1, the forecast is the size itself.
    EXPECT_EQ(stats.lblInfo(10), "10 MB");
    EXPECT_EQ(stats.lblInfo(11), "10 MB");
}

TEST(SelectionStats, CheckedRowsCountUnlessAllFilesIsPressed) {
    const QList<StatsRow> rows = {Row("1024", "128", false), Row("2048", "~192", true),
                                  Row("1024", "320", false)};
    SelectionStats stats;
    stats.UpdateSelectionStats(rows, false, {96, 96, 96}, kEnglish);
    EXPECT_EQ(stats.lblInfo(3), "1");
    EXPECT_EQ(stats.lblInfo(4), "2 MB");
    EXPECT_EQ(stats.lblInfo(9), "1 MB");  // ~192 counts as 192: ratio 2
    stats.UpdateSelectionStats(rows, true, {160, 160, 160}, kEnglish);
    EXPECT_EQ(stats.lblInfo(3), "3");
    EXPECT_EQ(stats.lblInfo(4), "4 MB");
    EXPECT_EQ(stats.lblInfo(10), "3 MB");  // 4 / (640 / 3 / 160)

    SelectionStats none;
    // The list has a row but none counts, so this is an update to zero with units, unlike the bare
    // 0 of a new object.
    none.UpdateSelectionStats({Row("1024", "128", false)}, false, {192, 192, 192}, kEnglish);
    EXPECT_EQ(Values(none), (std::array<QString, 6>{"0", "0 MB", "0 MB", "0 MB", "0 MB", "0 MB"}));
}

TEST(SelectionStats, AnEmptyListLeavesEveryLabel) {
    SelectionStats stats;
    stats.UpdateSelectionStats({Row("4096", "1411")}, false, {192, 192, 192}, kEnglish);
    const auto before = Values(stats);
    stats.UpdateSelectionStats(QList<StatsRow>{}, true, {100, 100, 100}, kEnglish);
    EXPECT_EQ(Values(stats), before);
}

TEST(SelectionStats, UnreadableCellsSkipTheRestOfTheirRow) {
    SelectionStats stats;
    // Counted without size or bitrate; counted with size but without bitrate; complete.
    stats.UpdateSelectionStats({Row("", "1411"), Row("1024", "n/a"), Row("1024", "256")}, false,
                               {128, 128, 128}, kEnglish);
    // The average divides by all three counted rows, though only one gave a bitrate: 256 / 3 / 128
    // is 2/3, and 2 MB / (2/3) is 3 MB. The 1411 is not added, since the size cell before it was
    // unreadable.
    EXPECT_EQ(stats.lblInfo(3), "3");
    EXPECT_EQ(stats.lblInfo(4), "2 MB");
    EXPECT_EQ(stats.lblInfo(9), "3 MB");  // ratio 256 / 3 / 128
}

TEST(SelectionStats, AZeroBitrateSumEndsTheForecastAtTheFirstPanelThatNeedsIt) {
    SelectionStats stats;
    // Leaves 4 MB / (1411 / 192), about 0.54, in all three forecasts.
    stats.UpdateSelectionStats({Row("4096", "1411")}, false, {192, 192, 192}, kEnglish);
    stats.UpdateSelectionStats({Row("2048", ""), Row("1024", "")}, false, {std::nullopt, 128, 0},
                               kEnglish);
    EXPECT_EQ(stats.lblInfo(3), "2");
    EXPECT_EQ(stats.lblInfo(4), "3 MB");
    EXPECT_EQ(stats.lblInfo(9), "3 MB");     // no estimate, ratio 1
    EXPECT_EQ(stats.lblInfo(10), "0.5 MB");  // from before
    EXPECT_EQ(stats.lblInfo(11), "0.5 MB");
}

TEST(SelectionStats, AtMost32767RowsAreCounted) {
    QList<StatsRow> rows(40000, Row("1024", "128"));
    SelectionStats stats;
    // Each row is 1 MB, so the size shows the same cap as the count; 128 / 64 then halves it.
    stats.UpdateSelectionStats(rows, true, {64, std::nullopt, std::nullopt}, kEnglish);
    EXPECT_EQ(stats.lblInfo(3), "32767");
    EXPECT_EQ(stats.lblInfo(4), "32767 MB");
    EXPECT_EQ(stats.lblInfo(9), "16383.5 MB");
}

TEST(SelectionStats, NumbersAndUnitFollowTheLocaleAndLanguage) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SelectionStats stats;
    // The unit comes from the text entries and the decimal sign from the default locale, so a
    // Russian unit stands beside a German comma.
    stats.UpdateSelectionStats({Row("4096", "1411"), Row("6144", "1411")}, false, {192, 192, 192},
                               TextEntries::of(UiLanguage::Russian));
    EXPECT_EQ(stats.lblInfo(4), "10 МБ");
    EXPECT_EQ(stats.lblInfo(9), "1,4 МБ");
    EXPECT_EQ(LocaleNumberText(12345.6, 1), "12345,6");  // never grouped
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(LocaleNumberText(12345.6, 1), "12345.6");
    EXPECT_EQ(LocaleNumberText(-0.0, 1), "0");
    // The default locale belongs to the whole process; left changed, it would reach the tests that
    // run after this one.
    QLocale::setDefault(saved);
}

TEST(SelectionStats, TheWavForecastIsTheSelectionAs16BitPcm) {
    SelectionStats stats;
    // One minute of 44.1 kHz stereo: 10 584 000 bytes of samples and a 44-byte header.
    stats.UpdateSelectionStats({StatsRow{"1000", "0:01:00", "192", "44100", "Joint Stereo", true}},
                               false, kNoForecast, kEnglish);
    EXPECT_EQ(stats.lblInfo(5), "10.1 MB");
    // An hour of 48 kHz six-channel audio beside a row whose facts are missing.
    stats.UpdateSelectionStats(
        {StatsRow{"1", "1:00:00", "", "48000", "6", true}, StatsRow{"1", "", "", "", "", true}},
        false, kNoForecast, kEnglish);
    // 3600 s × 48000 × 6 channels × 2 bytes is 2 073 600 000 bytes, or 1977.5 MB. The row without
    // facts adds nothing visible and does not spoil the sum.
    EXPECT_EQ(stats.lblInfo(5), "1977.5 MB");
}

TEST(SelectionStats, ChannelCellsTellTheChannelCount) {
    const std::vector<std::pair<QString, std::optional<int>>> cases = {
        {"Mono", 1},
        {"Mono ", 1},
        {"Stereo", 2},
        {"Joint Stereo", 2},
        {"Dual", 2},
        {"1", 1},
        {"2", 2},
        {"6", 6},
        {"n/a", 2},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"Quad", std::nullopt},
    };
    // A cell of n/a counts as stereo, while an empty cell, a zero or an unknown word gives no
    // count at all.
    for (const auto& [text, channels] : cases)
        EXPECT_EQ(ChannelCount(text), channels) << text.toStdString();
}

TEST(SelectionStats, CaptionsComeFromTheirTextRows) {
    SelectionStats stats;
    for (int row = 1; row <= kUiRowCount; ++row) {
        const auto uiRow = static_cast<UiRow>(row);
        // The return value tells whether the row has a label here, and must agree with ownsUiRow
        // for every row.
        EXPECT_EQ(stats.writeUiText(uiRow, UiText(UiLanguage::Russian, uiRow)),
                  SelectionStats::ownsUiRow(uiRow));
    }
    EXPECT_EQ(stats.lblInfo(0), "Выделено файлов:");
    EXPECT_EQ(stats.lblInfo(2), "Прогноз - Размер Wav:");
    EXPECT_EQ(stats.lblInfo(8), "Прогноз - Размер Mpc:");
    EXPECT_EQ(stats.lblInfo(3), "0");
}

}  // namespace
}  // namespace kw
