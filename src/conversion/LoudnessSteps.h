#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "conversion/JobPlan.h"
#include "formats/CodecKind.h"
#include "loudness/Loudness.h"
#include "loudness/ReplayGain.h"

namespace kw {

enum class ReplayGainMode { Off, Track, TrackAndAlbum };
// Which outputs make an album: those of one folder, or those whose sources share the album
// artist, album and disc tags.
enum class AlbumGrouping { Folder, Tags };

struct LoudnessChoice {
    ReplayGainMode mode = ReplayGainMode::Off;
    PeakKind peak = PeakKind::Sample;
    AlbumGrouping grouping = AlbumGrouping::Folder;
    bool isOn() const { return mode != ReplayGainMode::Off; }
    bool operator==(const LoudnessChoice&) const = default;
};

// What a job's measurement found. Its measure step writes it; the job's finish step and its
// album's step read it, and the runner starts those only after the measure step ended.
struct JobLoudness {
    LoudnessResult result;
};
using SharedLoudness = std::shared_ptr<JobLoudness>;

// The measure step of a job: the loudness of the WAV it already has (its source, or the
// decoded work WAV). A measurement that fails leaves its reason for the finish step and
// never fails the audio.
std::function<StepResult()> MeasureStep(const QString& wav, PeakKind peak, SharedLoudness into);

// The album of a source: its folder, or "album artist / album / disc" from its tags (the
// artist when it has no album artist). Empty when the tags name no album: such a file
// gets its track gain only.
QString AlbumKeyOf(const QString& source, CodecKind kind, AlbumGrouping grouping);

struct GainCopyTexts {
    QString notMeasuredForm;  // %1 the reason
    QString silentText;
    QString tagsFailedForm;  // %1 the reason
};

// The last step of measuring a file in place: a copy of `file` under `work`, whose tag keeps
// all it had but the loudness fields, which get the measured values. The job fails, leaving
// the file as it was, when there is no gain to write or the copy cannot take it.
StepResult WriteGainCopy(const QString& file, const QString& work, CodecKind kind,
                         const JobLoudness& loudness, const GainCopyTexts& texts);

// One output of an album as the album step sees it once every job of the album has ended.
struct AlbumMember {
    QString output;  // its final name
    QString work;    // a free work name in the same folder, for the copy
    CodecKind kind = CodecKind::Wav;
    int id3v2Version = 3;
    SharedLoudness loudness;
    bool done = false;  // the job ended Done
};

struct AlbumTexts {
    QString writtenForm;     // %1 files
    QString trackOnlyForm;   // %1 the album's first file
    QString notWrittenForm;  // %1 file, %2 why
};

// Album gain and peak over every member, written into each done output. The outputs already
// carry their final names, so each is copied to its work name, the copy takes the fields,
// and the copy replaces the output in one rename: a reader never sees a half-tagged file. An
// album with a job that did not end Done gets no album fields (its loudness is not whole);
// the note says so.
StepResult WriteAlbumGain(const QList<AlbumMember>& members, const AlbumTexts& texts);

}  // namespace kw
