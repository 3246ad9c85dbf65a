#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace kw {

// Something in a sheet that the program could not take as it stands. The sheet is still
// used as far as it goes; the note says what was skipped.
struct CueNote {
    enum class Kind {
        LineNotUnderstood,  // line: a line whose keyword or arguments make no sense
        TrackBeforeFile,    // line: a TRACK before any FILE
        NotAudio,           // track: a data track, not listed
        NoIndex01,          // track: no INDEX 01; it starts at its INDEX 00
        NoIndex,            // track: neither INDEX 01 nor 00; not listed
        StartsPastEnd,      // track, text = the image: it starts at or after the image's end
        StartsTooEarly,     // track: it starts before the track ahead of it ends; not listed
        NoTracks,           // the sheet lists no track
        ImageMissing,       // text = the FILE name: no such audio file beside the sheet
        ImageTaken,         // text = the image, text2 = the other sheet: one sheet per image
        Unreadable,         // the sheet cannot be read (or is too large to be one)
    };
    Kind kind;
    int line = 0;   // 1-based, 0 when the note is about no line
    int track = 0;  // the TRACK number, 0 when about none
    QString text;
    QString text2;

    bool operator==(const CueNote&) const = default;
};

// A REM line: its first word and the rest ("REM DATE 1999" is {"DATE", "1999"}).
struct CueRem {
    QString name;
    QString value;

    bool operator==(const CueRem&) const = default;
};

// A time of a sheet: CD frames of 1/75 s, or samples where the sheet counts in them (the
// CUESHEET block of a FLAC file). `file` is the FILE in force where the index stands.
struct CueIndex {
    int file = 0;
    qint64 frames = 0;
    std::optional<qint64> samples;

    // The position in samples at `rate` Hz: frames × rate / 75, exact for every rate that is
    // a multiple of 75 (all the usual ones), to the nearest sample for any other.
    qint64 sampleAt(quint32 rate) const;
    bool operator==(const CueIndex&) const = default;
};

struct CueTrack {
    int number = 0;
    int line = 0;  // of its TRACK line
    QString type;  // "AUDIO", "MODE1/2352", ...
    int file = 0;  // the FILE in force at its TRACK line
    QString title;
    QString performer;
    QString songwriter;
    QString isrc;
    QList<CueRem> rems;
    std::optional<CueIndex> index00;
    std::optional<CueIndex> index01;  // INDEX 02 and later are not kept

    bool isAudio() const { return type.compare(QLatin1String("AUDIO"), Qt::CaseInsensitive) == 0; }
    // Where the track starts: its INDEX 01, or its INDEX 00 when it has no INDEX 01.
    const std::optional<CueIndex>& start() const { return index01 ? index01 : index00; }
    QString rem(QStringView name) const;
};

struct CueFileLine {
    QString name;  // as the sheet writes it, quotes taken off
    QString type;  // "WAVE", "BINARY", ...; empty when the line has none
    int line = 0;
};

// A CUE sheet as written: the disc's fields, its FILE lines and its tracks in sheet order,
// and the notes on what was skipped. Reading never fails; a sheet of garbage is a sheet
// without tracks and with notes.
struct CueSheet {
    QString title;
    QString performer;
    QString songwriter;
    QString catalog;
    QList<CueRem> rems;
    QList<CueFileLine> files;
    QList<CueTrack> tracks;
    QList<CueNote> notes;

    // The value of the disc's REM field of that name (GENRE, DATE, COMMENT, DISCNUMBER,
    // TOTALDISCS, or any other), compared without regard to case; empty when absent.
    QString rem(QStringView name) const;
};

// Reads the text of a sheet (already decoded). Keywords are taken in any case; lines end
// with LF, CR LF or CR; a quoted value runs from its first to its last quote, so quotes
// inside a title stay in it. A sheet of `oneImage` (one embedded in its image) describes
// that image whatever its FILE lines say: it has one file, named `oneImage`.
CueSheet ParseCueSheet(QStringView text, const QString& oneImage = {});

}  // namespace kw
