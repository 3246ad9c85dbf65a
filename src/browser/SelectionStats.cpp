/*
 * Turns the text cells of file-list rows into the texts of numbered labels: row count, total size,
 * size as WAV and a forecast size for each lossy target. UpdateSelectionStats asks for each row
 * once, AddRowToStats folds the chosen ones into a StatsSums, and the value labels are then
 * written from those sums. Captions reach the same label list separately, through writeUiText and
 * writeForecastCaptions. How many labels exist depends on the list of lossy targets, so the index
 * functions must agree with one another.
 */
#include "SelectionStats.h"

#include <QLocale>
#include <algorithm>
#include <limits>

#include "audioinfo/AudioFileInfo.h"
#include "audioinfo/Duration.h"
#include "audioinfo/NumberText.h"
#include "audioinfo/Rounding.h"
#include "formats/CodecKind.h"

namespace kw {

namespace {

constexpr qint16 kMaxCountedRows = std::numeric_limits<qint16>::max();
constexpr double kWavHeaderBytes = 44;
constexpr double kBytesPerMb = 1024.0 * 1024.0;
constexpr int kForecastLabels[3] = {9, 10, 11};
constexpr int kRowsBefore = 3;  // forecasts in the first three rows

// All three cells must be readable, or the row adds nothing to the WAV sum. The factor 2.0 is the
// bytes of one 16-bit sample: 180 seconds at 44100 Hz in stereo give 44 + 180 * 44100 * 2 * 2 =
// 31,752,044 bytes.
std::optional<double> WavBytes(const StatsRow& row) {
    const std::optional<qint64> seconds = ParseDuration(row.durationText);
    const std::optional<double> rate = ReadNumberCell(row.sampleRateText);
    const std::optional<int> channels = ChannelCount(row.channelText);
    if (!seconds || !rate || !channels || *rate <= 0) return std::nullopt;
    return kWavHeaderBytes + static_cast<double>(*seconds) * *rate * 2.0 * *channels;
}

QString MbText(double value, const TextEntries& texts) {
    return LocaleNumberText(value, 1) + texts.TxtUnitMb;
}

}  // namespace

std::optional<int> ChannelCount(const QString& channelText) {
    bool ok = false;
    const int number = channelText.toInt(&ok);
    if (ok) return number > 0 ? std::optional<int>(number) : std::nullopt;
    // MPEG single-channel files carry a trailing blank in their cell.
    if (channelText == QLatin1String("Mono") || channelText == QLatin1String("Mono ")) return 1;
    if (channelText == QLatin1String("Stereo") || channelText == QLatin1String("Joint Stereo") ||
        channelText == QLatin1String("Dual")) {
        return 2;
    }
    // Musepack version 7 streams are always two-channel; their cell does not say so.
    if (channelText == QLatin1String("n/a")) return 2;
    return std::nullopt;
}

void AddRowToStats(StatsSums& sums, const StatsRow& row) {
    if (sums.countedRows == kMaxCountedRows) return;
    ++sums.countedRows;
    // The WAV size does not depend on the two cells below, so it is added first.
    if (const std::optional<double> wav = WavBytes(row)) sums.wavBytes += *wav;
    // The order matters: an unreadable size returns before the bitrate is looked at, while an
    // unreadable bitrate leaves the size added. The row is counted in both cases, so it lowers the
    // average bitrate.
    const std::optional<double> sizeKb = ReadNumberCell(row.sizeText);
    if (!sizeKb) return;
    sums.totalMb += static_cast<float>(*sizeKb / 1024.0);
    const std::optional<qint32> kbps = ReadBitrateCell(row.bitrateText);
    if (!kbps) return;
    qint32 sum = 0;
    // A bitrate that would overflow the sum is dropped and the previous sum kept.
    if (qAddOverflow(sums.bitrateSum, *kbps, &sum)) return;
    sums.bitrateSum = sum;
}

SelectionStats::SelectionStats(QObject* parent) : QObject(parent) {
    labels_.resize(labelCount());
    for (int i = 0; i < labelCount(); ++i) {
        if (isValueLabel(i)) labels_[i] = QStringLiteral("0");
    }
}

int SelectionStats::forecastCount() {
    return static_cast<int>(TargetsOf(EncoderButton::Lossy).size());
}

int SelectionStats::labelCount() {
    return kLabelCount + 2 * std::max(0, forecastCount() - kRowsBefore);
}

int SelectionStats::rowCount() { return 3 + std::max(0, forecastCount() - kRowsBefore); }

int SelectionStats::forecastLabel(int forecast) {
    return forecast < kRowsBefore ? kForecastLabels[forecast]
                                  : kLabelCount + 2 * (forecast - kRowsBefore) + 1;
}

// Meaningful only from forecast 3 on, where caption and value are neighbours (12 and 13); the
// first three have their captions at 6 to 8 and their values at 9 to 11.
int SelectionStats::forecastCaptionLabel(int forecast) { return forecastLabel(forecast) - 1; }

// The first 12 labels run down the columns, three to each, and the later ones across in pairs:
// label 4 stands in column 1, row 1, and label 13 in column 3, row 3.
int SelectionStats::columnOf(int index) {
    return index < kLabelCount ? index / 3 : 2 + (index - kLabelCount) % 2;
}

int SelectionStats::rowOf(int index) {
    return index < kLabelCount ? index % 3 : 3 + (index - kLabelCount) / 2;
}

bool SelectionStats::isValueLabel(int index) {
    return index == 3 || index == 4 || index == 5 || (index >= 9 && index < kLabelCount) ||
           (index >= kLabelCount && (index - kLabelCount) % 2 == 1);
}

void SelectionStats::writeForecastCaptions(UiLanguage language) {
    const QList<CodecKind> targets = TargetsOf(EncoderButton::Lossy);
    for (int forecast = kRowsBefore; forecast < targets.size(); ++forecast) {
        labels_[forecastCaptionLabel(forecast)] =
            UiText(language, TextId::ForecastCaption).arg(InfoOf(targets.at(forecast)).name);
    }
    emit changed();
}

bool SelectionStats::ownsUiRow(UiRow row) {
    return row >= UiRow::lblInfo0 && row <= UiRow::lblInfo8;
}

bool SelectionStats::writeUiText(UiRow row, const QString& text) {
    if (!ownsUiRow(row)) return false;
    static constexpr int kCaptionLabels[] = {0, 1, 2, 6, 7, 8};
    // The interface rows are consecutive but their labels are not, so the offset from lblInfo0
    // picks the label: offset 3 gives label 6.
    labels_[kCaptionLabels[static_cast<int>(row) - static_cast<int>(UiRow::lblInfo0)]] = text;
    emit changed();
    return true;
}

void SelectionStats::UpdateSelectionStats(int rowCount, const RowAt& rowAt, bool allFiles,
                                          const ForecastKbps& forecast, const TextEntries& texts) {
    if (rowCount <= 0) return;
    StatsSums sums;
    for (int i = 0; i < rowCount; ++i) {
        const StatsRow row = rowAt(i);
        if (allFiles ? !row.coveredImage : row.checked) AddRowToStats(sums, row);
    }
    labels_[3] = QString::number(sums.countedRows);
    labels_[4] = MbText(sums.totalMb, texts);
    labels_[5] = MbText(sums.wavBytes / kBytesPerMb, texts);
    const int forecasts = std::min(static_cast<int>(forecast.size()), forecastCount());
    for (int panel = 0; panel < forecasts; ++panel) {
        const std::optional<qint32>& kbps = forecast[panel];
        // The ratio is the average bitrate divided by the target's. Bitrates of 1000 and 600 with
        // a target of 200 give 1600 / 2 / 200 = 4, so 100 MB become 25 MB. It stays 1, which shows
        // the total size unchanged, when no row was counted or the target has no bitrate of at
        // least 1.
        float ratio = 1;
        if (sums.countedRows > 0 && kbps && *kbps >= 1) {
            ratio =
                static_cast<float>(static_cast<double>(sums.bitrateSum) / sums.countedRows / *kbps);
        }
        // Counted rows without any bitrate give the ratio 0: the forecast cannot go on.
        if (ratio == 0) break;
        labels_[forecastLabel(panel)] = MbText(sums.totalMb / ratio, texts);
    }
    emit changed();
}

void SelectionStats::UpdateSelectionStats(const QList<StatsRow>& rows, bool allFiles,
                                          const ForecastKbps& forecast, const TextEntries& texts) {
    UpdateSelectionStats(
        static_cast<int>(rows.size()), [&rows](int i) { return rows.at(i); }, allFiles, forecast,
        texts);
}

}  // namespace kw
