/*
 * Measures loudness and writes the resulting gain fields into copies of files. The measure step
 * fills a result shared through a pointer, which the track and album writers read later; nothing
 * here locks it, so the measurement must have ended by then. Both writers tag a copy under a work
 * name. The track writer leaves it there, while the album writer renames it over the output
 * itself.
 */
#include "LoudnessSteps.h"

#include <QFile>
#include <algorithm>

#include "platform/FileReplace.h"
#include "tags/TagCopy.h"

namespace kw {

std::function<StepResult()> MeasureStep(const QString& wav, PeakKind peak, SharedLoudness into) {
    // Everything is captured by value because the step runs after this call has returned; its copy
    // of the pointer keeps the result alive. A failed measurement still returns success, and its
    // reason stays in the result.
    return [wav, peak, into] {
        into->result = MeasureWavLoudness(wav, peak);
        return StepResult{};
    };
}

QString AlbumKeyOf(const QString& source, CodecKind kind, AlbumGrouping grouping) {
    if (grouping == AlbumGrouping::Folder) {
        // The later of the two separators wins, and the key keeps it: "/m/a.wav" gives "/m/". A
        // bare name gives -1 + 1 = 0 characters, an empty key.
        const qsizetype cut =
            std::max(source.lastIndexOf(QLatin1Char('/')), source.lastIndexOf(QLatin1Char('\\')));
        return source.left(cut + 1);
    }
    const std::optional<TagSet> tags = ReadTags(source, kind);
    if (!tags) return {};
    const auto first = [&](const char* name) { return tags->fields.value(name).value(0); };
    const QString album = first("ALBUM");
    if (album.isEmpty()) return {};
    const QString artist = first("ALBUMARTIST").isEmpty() ? first("ARTIST") : first("ALBUMARTIST");
    // The line breaks keep the parts apart, so artist "AB" with album "C" does not meet artist "A"
    // with album "BC".
    return artist + QLatin1Char('\n') + album + QLatin1Char('\n') + first("DISCNUMBER");
}

StepResult WriteGainCopy(const QString& file, const QString& work, CodecKind kind,
                         const JobLoudness& loudness, const GainCopyTexts& texts) {
    const LoudnessResult& measured = loudness.result;
    // No track means the measurement failed; a track without a loudness means silence. Both are
    // settled before any copy is made.
    if (!measured.track) return {false, texts.notMeasuredForm.arg(measured.error)};
    if (!measured.track->loudness) return {false, texts.silentText};
    // QFile::copy refuses to overwrite, so a leftover under the work name has to go first.
    QFile::remove(work);
    if (!QFile::copy(file, work))
        return {false, texts.tagsFailedForm.arg(QStringLiteral("the file could not be copied"))};
    const GainValues values{measured.track->loudness, measured.track->peak, {}, {}};
    const QString failure =
        UpdateFields(work, kind, GainFields(GainTagStyleOf(kind), values), IsGainField);
    if (!failure.isEmpty()) return {false, texts.tagsFailedForm.arg(failure)};
    return {true, {}, {}, GainText(ReplayGainOf(*values.trackLoudness))};
}

namespace {

// Why not, or empty when the output took the album's fields.
QString writeAlbumFields(const AlbumMember& member, const GainValues& values) {
    QFile::remove(member.work);
    if (!QFile::copy(member.output, member.work))
        return QStringLiteral("the output could not be copied");
    QString failure = UpdateFields(member.work, member.kind,
                                   GainFields(GainTagStyleOf(member.kind), values), IsGainField);
    // The rename is tried only when the tagging worked; after either failure the work copy is
    // removed.
    if (failure.isEmpty() && !RenameReplacing(member.work, member.output))
        failure = QStringLiteral("the tagged copy could not take the output's name");
    if (!failure.isEmpty()) QFile::remove(member.work);
    return failure;
}

}  // namespace

StepResult WriteAlbumGain(const QList<AlbumMember>& members, const AlbumTexts& texts) {
    if (members.isEmpty()) return {};
    // The order of the tests matters: the pointer is checked before it is followed. A silent but
    // measured track still counts, so it does not spoil the album.
    const bool whole = std::all_of(members.begin(), members.end(), [](const AlbumMember& m) {
        return m.done && m.loudness && m.loudness->result.track;
    });
    if (!whole) {
        const qsizetype cut = std::max(members.front().output.lastIndexOf(QLatin1Char('/')),
                                       members.front().output.lastIndexOf(QLatin1Char('\\')));
        return {true, {}, texts.trackOnlyForm.arg(members.front().output.mid(cut + 1))};
    }
    QList<TrackLoudness> tracks;
    double albumPeak = 0;
    for (const AlbumMember& m : members) {
        tracks << *m.loudness->result.track;
        // The album's peak is the highest of its tracks': 0.5 and 0.9 give 0.9.
        albumPeak = std::max(albumPeak, m.loudness->result.track->peak);
    }
    const std::optional<double> album = AlbumLoudness(tracks);
    if (!album) return {};  // silence throughout: no gain to give
    QStringList notes;
    int written = 0;
    for (const AlbumMember& m : members) {
        // Such a member takes no fields, but its audio has already counted towards the album's
        // loudness and peak above.
        if (!CanWriteTags(m.kind)) continue;
        const TrackLoudness& track = *m.loudness->result.track;
        // The track's own values are passed again beside the album's, so the gain fields are
        // written as one full set.
        const QString failure = writeAlbumFields(m, {track.loudness, track.peak, album, albumPeak});
        const qsizetype cut = std::max(m.output.lastIndexOf(QLatin1Char('/')),
                                       m.output.lastIndexOf(QLatin1Char('\\')));
        if (failure.isEmpty())
            ++written;
        else
            notes << texts.notWrittenForm.arg(m.output.mid(cut + 1), failure);
    }
    // The count leads and the failures follow. Even when no file was written the step succeeds,
    // and the note carries the reasons.
    if (written > 0) notes.prepend(texts.writtenForm.arg(written));
    return {true, {}, notes.join(QStringLiteral("; "))};
}

}  // namespace kw
