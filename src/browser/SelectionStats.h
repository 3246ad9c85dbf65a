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

// Expected bitrates in kbit/s of the lossy targets in menu order (MP3, Ogg Vorbis, Musepack,
// Opus), each possibly none.
using ForecastKbps = QList<std::optional<qint32>>;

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

// The information frame frInfo: lblInfo(0..11) in three rows. Captions 0, 1, 2, 6, 7, 8 come
// from the interface texts; values 3, 4, 5, 9, 10, 11 start as "0". Labels 9 to 11 forecast
// the first three lossy targets; each target after them has a row of its own below, its
// caption and value at 12 and 13, 14 and 15, and so on.
class SelectionStats : public QObject {
    Q_OBJECT
public:
    static constexpr int kLabelCount = 12;  // the three rows of the first three forecasts
    explicit SelectionStats(QObject* parent = nullptr);

    // From the format table: one forecast per lossy target.
    static int forecastCount();
    static int labelCount();
    static int rowCount();
    // The label of a forecast's value; its caption for the fourth and later.
    static int forecastLabel(int forecast);
    static int forecastCaptionLabel(int forecast);
    // Where a label stands: its column (0..3) and row.
    static int columnOf(int index);
    static int rowOf(int index);

    const QString& lblInfo(int index) const { return labels_.at(index); }
    static bool isValueLabel(int index);

    // Rows 50 to 55 of the interface texts; false for any other row.
    static bool ownsUiRow(UiRow row);
    bool writeUiText(UiRow row, const QString& text);
    // The captions of the fourth and later forecasts, named after their targets.
    void writeForecastCaptions(UiLanguage language);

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
    QList<QString> labels_;
};

}  // namespace kw
