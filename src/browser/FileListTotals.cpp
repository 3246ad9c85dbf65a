/*
 * Adds up the list's cell texts and turns the sums into the status panel texts. ComputeTotals
 * parses the rows one by one and gives up at the first cell or sum it cannot use, so a caller gets
 * complete totals or none. MakeTotalPanels then needs only those totals and the current language's
 * texts.
 */
#include "FileListTotals.h"

#include <QLocale>
#include <limits>

#include "FileListModel.h"
#include "audioinfo/AudioFileInfo.h"
#include "audioinfo/Duration.h"
#include "audioinfo/NumberText.h"
#include "audioinfo/Rounding.h"

namespace kw {

namespace {
constexpr int kSizeColumn = 1;
constexpr int kDurationColumn = 2;
constexpr int kBitrateColumn = 3;

std::optional<qint32> addInt32(qint32 sum, qint64 value) {
    // Added in 64 bits so that the overflow can be seen: 2147483600 + 100 is 2147483700, above the
    // 32-bit maximum of 2147483647, and yields nothing.
    const qint64 result = static_cast<qint64>(sum) + value;
    if (result > std::numeric_limits<qint32>::max() ||
        result < std::numeric_limits<qint32>::min()) {
        return std::nullopt;
    }
    return static_cast<qint32>(result);
}

}  // namespace

std::optional<FileListTotals> ComputeTotals(const FileListModel& model) {
    // An empty list returns these zeros, not an empty result.
    FileListTotals totals;
    for (int row = 0; row < model.count(); ++row) {
        // Its tracks count instead: the same audio is not counted twice.
        if (model.isCoveredImage(row)) continue;
        ++totals.rowCount;
        const auto seconds = ParseDuration(model.cells(row).at(kDurationColumn));
        if (!seconds) return std::nullopt;
        const auto sum = addInt32(totals.totalSeconds, *seconds);
        if (!sum) return std::nullopt;
        totals.totalSeconds = *sum;

        const auto sizeKb = ReadNumberCell(model.cells(row).at(kSizeColumn));
        if (!sizeKb) return std::nullopt;
        // Each step rounds to single precision, as a single-precision running total does.
        totals.totalMib =
            static_cast<float>(static_cast<double>(totals.totalMib) + *sizeKb / 1024.0);

        const auto bitrate = ReadBitrateCell(model.cells(row).at(kBitrateColumn));
        if (!bitrate) return std::nullopt;
        const auto bitrateSum = addInt32(totals.bitrateSum, *bitrate);
        if (!bitrateSum) return std::nullopt;
        totals.bitrateSum = *bitrateSum;
    }
    return totals;
}

TotalPanelTexts MakeTotalPanels(const FileListTotals& totals, const TextEntries& texts) {
    const QString twoBlanks = QStringLiteral("  ");
    // The average is rounded to a whole number with halves going to the even one: 321 over 2 rows
    // is 160.5 and gives 160, 323 over 2 gives 162. Without rows it is 0, which avoids a division
    // by zero.
    const double averageBitrate =
        totals.rowCount > 0
            ? roundHalfEven(static_cast<double>(totals.bitrateSum) / totals.rowCount)
            : 0.0;
    // The texts fill panel3 to panel6 by position, so their order must follow the struct's fields.
    return {
        texts.TxtPanelFiles + LocaleNumberText(totals.rowCount, 0) + twoBlanks,
        texts.TxtPanelSize + LocaleNumberText(static_cast<double>(totals.totalMib), 1) +
            texts.TxtUnitMb + twoBlanks,
        texts.TxtPanelDuration + FormatDuration(totals.totalSeconds) + twoBlanks,
        texts.TxtPanelAvgBitrate + LocaleNumberText(averageBitrate, 0) + texts.TxtUnitKbps,
    };
}

}  // namespace kw
