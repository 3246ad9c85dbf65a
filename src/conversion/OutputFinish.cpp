/*
 * Finishes a job's output: checks its length, gathers the tags to carry over, puts the measured
 * gain in and writes them. The length check comes first and is the only one that can fail the job;
 * trouble with tags or loudness ends up in the note. For a track cut from an image, the track's
 * own length replaces the source's, and the sheet's fields are merged with the image's before
 * writing.
 */
#include "OutputFinish.h"

#include <algorithm>

#include "audioinfo/Probes.h"
#include "tags/TagCopy.h"

namespace kw {

namespace {

std::optional<AudioFileInfo> probe(const QString& path, CodecKind kind) {
    // The folder part keeps its separator; a bare name gives a cut of 0 and so an empty folder.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    return InfoOf(kind).probe(path.left(cut), path.mid(cut));
}

// The MPEG probe times a stream without a frame count from its first frames.
bool estimated(const AudioFileInfo& info, CodecKind kind) {
    return kind == CodecKind::Mp3 && info.bitrateApproximate;
}

}  // namespace

LengthVerdict CompareLengths(const QString& source, CodecKind sourceKind, const QString& output,
                             CodecKind targetKind, std::optional<double> sourceSeconds) {
    const auto out = probe(output, targetKind);
    if (!out || !out->durationSeconds) return LengthVerdict::Unreadable;
    // This test comes before the durations are compared, so an incomplete stream is Shorter
    // whatever length the probe reports.
    if (targetKind == CodecKind::Mpc && !MpcStreamComplete(output)) return LengthVerdict::Shorter;
    bool sourceEstimated = false;
    // A length handed in is taken as exact: the source is not probed and brings no wider
    // tolerance.
    if (!sourceSeconds) {
        const auto in = probe(source, sourceKind);
        if (!in || !in->durationSeconds) return LengthVerdict::Fits;  // nothing to hold it to
        sourceSeconds = *in->durationSeconds;
        sourceEstimated = estimated(*in, sourceKind);
    }
    // With an estimate on either side, a 200 s source allows 4 s: 196 s still fits, 195 s is
    // Shorter. For 30 s the 2 % would be 0.6 s, so the floor of 1 s applies.
    const double tolerance =
        sourceEstimated || estimated(*out, targetKind) ? std::max(1.0, *sourceSeconds * 0.02) : 1.0;
    return *out->durationSeconds + tolerance < *sourceSeconds ? LengthVerdict::Shorter
                                                              : LengthVerdict::Fits;
}

TagSet TrackTags(const QMap<QString, QStringList>& sheetFields,
                 const std::optional<TagSet>& image) {
    static const QStringList wholeImage = {"TITLE",
                                           "CUESHEET",
                                           "REPLAYGAIN_TRACK_GAIN",
                                           "REPLAYGAIN_TRACK_PEAK",
                                           "TRACKNUMBER",
                                           "TRACKTOTAL",
                                           "LENGTH",
                                           "ISRC"};
    TagSet tags;
    tags.fields = sheetFields;
    if (!image) return tags;
    for (auto it = image->fields.begin(); it != image->fields.end(); ++it) {
        // The sheet wins where both name a field; an image ARTIST is dropped when the sheet has
        // one. A TITLE the sheet lacks stays missing, as the image's would name the whole disc.
        // Both lookups are case-sensitive, so they rely on field names in capitals.
        if (!wholeImage.contains(it.key()) && !tags.fields.contains(it.key()))
            tags.fields.insert(it.key(), it.value());
    }
    tags.cover = image->cover;
    tags.skipped = image->skipped;
    return tags;
}

TagSkipTexts TagSkipTextsOf(const TextEntries& texts) {
    return {texts.TxtJobTagSkippedSize,
            texts.TxtJobTagSkippedFields,
            {texts.TxtTagBlockId3v2, texts.TxtTagBlockApe, texts.TxtTagBlockVorbisComment,
             texts.TxtTagBlockPicture, texts.TxtTagBlockInfoChunk, texts.TxtTagBlockId3Chunk}};
}

QString SkippedTagsText(const QList<SkippedTag>& skipped, const TagSkipTexts& texts) {
    const auto megabytes = [](qint64 bytes) {
        // Adding one byte less than a MB before the shift rounds up: 1048576 bytes show as 1,
        // 1048577 as 2.
        return QString::number((bytes + (1 << 20) - 1) >> 20);
    };
    QStringList lines;
    for (const SkippedTag& tag : skipped) {
        // The block's enum number is the index into the names, so their order must follow the
        // enum; a number past the list gives an empty name.
        const QString block = texts.blockNames.value(static_cast<int>(tag.block));
        lines << (tag.tooManyFields()
                      ? texts.fieldsForm.arg(block, QString::number(tag.fields),
                                             QString::number(kMaxTagFields))
                      : texts.sizeForm.arg(block, megabytes(tag.bytes), megabytes(kMaxTagBytes)));
    }
    return lines.join(QLatin1Char('\n'));
}

// The coders get no tag options: tags are written here, to the work file, so that a file that
// carries the final name is always tagged whole. A tag that cannot be written never fails
// the audio.
StepResult FinishOutput(const FinishRequest& request) {
    // Shorter and Unreadable both fail the job with the same text, before any tag is touched.
    if (CompareLengths(request.source, request.sourceKind, request.output, request.targetKind,
                       request.trackSeconds) != LengthVerdict::Fits)
        return {false, request.shorterText, {}};
    if (!CanWriteTags(request.targetKind)) return {};
    QString note;
    // Stays empty when the measurement failed or found silence; the note then says why, and
    // copying the tags goes on.
    std::optional<GainValues> gain;
    if (request.loudness) {
        const LoudnessResult& measured = request.loudness->result;
        if (!measured.track)
            note = request.gainNotMeasuredForm.arg(measured.error);
        else if (!measured.track->loudness)
            note = request.gainSilentText;
        else
            gain = GainValues{measured.track->loudness, measured.track->peak, {}, {}};
    }
    TagSet tags;
    if (request.copyTags) {
        std::optional<TagSet> read = ReadTags(request.source, request.sourceKind);
        // A track length marks a track cut from an image. Its sheet's fields are used even when
        // the image's own tags could not be read.
        if (request.trackSeconds) read = TrackTags(request.trackTags, read);
        if (read) tags = std::move(*read);
    }
    const QString skipped = SkippedTagsText(tags.skipped, request.skipTexts);
    if (!skipped.isEmpty()) note = note.isEmpty() ? skipped : note + QLatin1Char('\n') + skipped;
    // This must follow the copying, so that the measured values replace those the source brought
    // along. Without a gain the fields stay as read.
    if (gain) ReplaceGainFields(tags.fields, GainTagStyleOf(request.targetKind), *gain);
    // With nothing to write the output is left alone, but the note still reaches the row.
    if (tags.isEmpty()) return {true, {}, note};
    const QString failure =
        WriteTags(request.output, request.targetKind, tags, request.id3v2Version);
    // The job still succeeds. No gain text is returned, so the row shows no gain that the file
    // does not carry.
    if (!failure.isEmpty())
        return {true,
                {},
                skipped.isEmpty() ? request.tagsFailedForm.arg(failure)
                                  : request.tagsFailedForm.arg(failure) + '\n' + skipped};
    return {true, {}, note, gain ? GainText(ReplayGainOf(*gain->trackLoudness)) : QString()};
}

}  // namespace kw
