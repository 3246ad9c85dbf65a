#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "texts/UiTexts.h"

namespace kw {

// The cells of one file-list row that the statistics read back.
struct StatsRow {
    QString sizeText;        // "File Size, KB"
    QString durationText;    // H:MM:SS
    QString bitrateText;     // "1411", "~192"
    QString sampleRateText;  // Hz
    QString channelText;     // "Stereo", "2", "Joint Stereo", "n/a", ...
    bool checked = false;
    // An image whose tracks have rows: "All files" counts the tracks instead.
    bool coveredImage = false;
};

// Expected bitrates in kbit/s for MP3, Ogg Vorbis and Musepack, each possibly none.
using ForecastKbps = std::array<std::optional<qint32>, 3>;

// Sums of one computation, in the widths the statistics have always used.
struct StatsSums {
    qint16 countedRows = 0;
    float totalMb = 0;
    qint32 bitrateSum = 0;
    double wavBytes = 0;  // as 16-bit PCM WAV, for the rows whose facts allow it
};

// Counts one row: its size and bitrate cells (a cell that cannot be read skips the rest
// of the row's additions, the row stays counted), and its WAV size. A row beyond the
// 32 767th is not added at all.
void AddRowToStats(StatsSums& sums, const StatsRow& row);

// Channels of a channel cell; nothing when the cell does not say.
std::optional<int> ChannelCount(const QString& channelText);

// The information frame frInfo: lblInfo(0..11). Captions 0, 1, 2, 6, 7, 8 come from the
// interface texts; values 3, 4, 5, 9, 10, 11 start as "0".
class SelectionStats : public QObject {
    Q_OBJECT
public:
    static constexpr int kLabelCount = 12;
    explicit SelectionStats(QObject* parent = nullptr);

    const QString& lblInfo(int index) const { return labels_.at(index); }
    static bool isValueLabel(int index);

    // Rows 50 to 55 of the interface texts; false for any other row.
    static bool ownsUiRow(UiRow row);
    bool writeUiText(UiRow row, const QString& text);

    // Recomputes the labels from the file list's rows: with allFiles every row but a covered
    // image, else the checked rows. An empty list leaves every label
    // as it was; a zero bitrate sum ends the forecast at the first panel that needs it,
    // leaving the later labels as they were.
    using RowAt = std::function<StatsRow(int row)>;
    void UpdateSelectionStats(int rowCount, const RowAt& rowAt, bool allFiles,
                              const ForecastKbps& forecast, const TextEntries& texts);
    void UpdateSelectionStats(const QList<StatsRow>& rows, bool allFiles,
                              const ForecastKbps& forecast, const TextEntries& texts);

signals:
    void changed();

private:
    std::array<QString, kLabelCount> labels_;
};

}  // namespace kw
