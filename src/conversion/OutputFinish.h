#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "conversion/JobPlan.h"
#include "conversion/LoudnessSteps.h"
#include "formats/CodecKind.h"
#include "tags/TagCopy.h"
#include "texts/UiTexts.h"

namespace kw {

// How a row names the tag blocks its source had over the limits, in the batch's language.
struct TagSkipTexts {
    QString sizeForm;        // %1 the block, %2 its size in MB, %3 the limit in MB
    QString fieldsForm;      // %1 the block, %2 its fields, %3 the limit
    QStringList blockNames;  // in TagBlock order
};
TagSkipTexts TagSkipTextsOf(const TextEntries& texts);
// One line per block, sizes in whole MB rounded up.
QString SkippedTagsText(const QList<SkippedTag>& skipped, const TagSkipTexts& texts);

// What a job's last step is told: its source, the coders' output under its work name, and
// what to carry over.
struct FinishRequest {
    QString source;
    CodecKind sourceKind = CodecKind::Wav;
    QString output;
    CodecKind targetKind = CodecKind::Wav;
    bool copyTags = true;
    int id3v2Version = 3;  // of an MP3 output and a WAV's id3 chunk: 3 or 4
    // The row's texts, in the language the batch started in.
    QString shorterText;
    QString tagsFailedForm;  // "%1" stands for the reason
    // Set when the batch measures loudness: what the job's measure step found.
    SharedLoudness loudness;
    QString gainNotMeasuredForm;  // "%1" stands for the reason
    QString gainSilentText;
    // A track cut from an image (`source`): the track's own length in seconds, and the tags
    // its sheet gives it.
    std::optional<double> trackSeconds{};
    QMap<QString, QStringList> trackTags{};
    TagSkipTexts skipTexts{};
};
using OutputFinisher = std::function<StepResult(const FinishRequest&)>;

// How an output's playing time compares with its source's, both read by the program's own
// probes: it may be longer (encoder padding), not shorter by more than a second, or 2 % of
// the source where an MP3 probe estimates.
enum class LengthVerdict { Fits, Shorter, Unreadable };
// `sourceSeconds`, when given, stands for the source's length (a track of an image).
LengthVerdict CompareLengths(const QString& source, CodecKind sourceKind, const QString& output,
                             CodecKind targetKind,
                             std::optional<double> sourceSeconds = std::nullopt);

// The tags of a track cut from an image: the sheet's fields, then the image's own fields and
// cover for what the sheet lacks, but none that describe the image as a whole (its title,
// its embedded sheet, its track gain, its number). The image's skipped blocks stay named.
TagSet TrackTags(const QMap<QString, QStringList>& sheetFields, const std::optional<TagSet>& image);

// The last step of every job: the output is checked against its source (coders such as
// mpcenc and `lame --decode` exit 0 on a full disk), then the source's tags are copied (a
// track's: TrackTags), with the measured track gain in place of any loudness fields the source
// had. A source's tag block over the limits is named in the note; the rest is copied.
StepResult FinishOutput(const FinishRequest& request);

}  // namespace kw
