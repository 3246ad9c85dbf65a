/*
 * Turns cue sheet text into a CueSheet with ParseCueSheet, then into sample ranges with
 * TrackSpans, and compares both with expected values. The parser tests flatten a sheet to text
 * through summary() and noteText(), so one string comparison covers files, tracks, indexes and
 * notes at once. The span tests pass a parsed sheet on with the number of one of its files and
 * that image's rate and length. Positions in a sheet are frames, 75 to a second, and become
 * samples only once a rate is known.
 */
#include <gtest/gtest.h>

#include "cuesheet/CueSheet.h"
#include "cuesheet/TrackSpans.h"

namespace kw {
namespace {

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name. The expected strings below contain these words, so a changed word must change
// there too.
const char* kindName(CueNote::Kind kind) {
    using K = CueNote::Kind;
    switch (kind) {
        case K::LineNotUnderstood:
            return "not understood";
        case K::TrackBeforeFile:
            return "track before file";
        case K::NotAudio:
            return "not audio";
        case K::NoIndex01:
            return "no index 01";
        case K::NoIndex:
            return "no index";
        case K::StartsPastEnd:
            return "past end";
        case K::StartsTooEarly:
            return "too early";
        case K::NoTracks:
            return "no tracks";
        case K::ImageMissing:
            return "image missing";
        case K::ImageTaken:
            return "image taken";
        case K::Unreadable:
            return "unreadable";
    }
    return "?";
}

QString noteText(const CueNote& note) {
    return QStringLiteral("note %1 line %2 track %3")
        .arg(kindName(note.kind))
        .arg(note.line)
        .arg(note.track);
}

// One line per FILE and per track, then the notes: what a sheet says, in short.
QString summary(const CueSheet& sheet) {
    QStringList lines;
    // The files come in list order, so the number before the slash in an index counts these lines
    // from 0.
    for (const CueFileLine& file : sheet.files)
        lines << QStringLiteral("FILE [%1] %2").arg(file.name, file.type);
    for (const CueTrack& track : sheet.tracks) {
        // Type and title go in through one arg call, so a place marker such as %3 inside a type is
        // not filled with the title.
        QString line = QStringLiteral("%1 %2 [%3]").arg(track.number).arg(track.type, track.title);
        if (!track.performer.isEmpty()) line += QStringLiteral(" by [%1]").arg(track.performer);
        // An absent index prints nothing, which keeps it apart from one at the file's start: "
        // 00=0/0" is file 0, frame 0.
        if (track.index00)
            line += QStringLiteral(" 00=%1/%2").arg(track.index00->file).arg(track.index00->frames);
        if (track.index01)
            line += QStringLiteral(" 01=%1/%2").arg(track.index01->file).arg(track.index01->frames);
        lines << line;
    }
    for (const CueNote& note : sheet.notes) lines << noteText(note);
    return lines.join(QLatin1Char('\n'));
}

TEST(CueSheetParse, AwkwardSheets) {
    struct Case {
        const char* what;
        const char* sheet;
        const char* summary;
    };
    const Case cases[] = {
        {"quotes inside a title and a file name",
         "FILE \"Best \"Of\" 1999.wav\" WAVE\n"
         "TRACK 01 AUDIO\n TITLE \"He said \"Hello\" twice\"\n INDEX 01 00:00:00\n",
         "FILE [Best \"Of\" 1999.wav] WAVE\n1 AUDIO [He said \"Hello\" twice] 01=0/0"},
        {"lower-case keywords and tabs",
         "file \"a.wav\" wave\n\ttrack 01 audio\n\t\ttitle \"x\"\n\t\tindex 01 01:02:03\n",
         "FILE [a.wav] wave\n1 audio [x] 01=0/4653"},
        {"CR LF and lone CR line ends",
         "FILE a.wav WAVE\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:00\rTRACK 02 AUDIO\r\r\nINDEX 01 "
         "00:00:01\r\nBOGUS\r\n",
         "FILE [a.wav] WAVE\n1 AUDIO [] 01=0/0\n2 AUDIO [] 01=0/1\nnote not understood line 7 "
         "track 0"},
        {"INDEX 00 is kept, INDEX 02 and later are not",
         "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:30:00\nTRACK 02 AUDIO\n"
         "INDEX 00 03:58:10\nINDEX 01 04:00:00\n",
         "FILE [a.wav] WAVE\n1 AUDIO [] 01=0/0\n2 AUDIO [] 00=0/17860 01=0/18000"},
        {"missing INDEX 01",
         "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nTRACK 02 AUDIO\nTITLE two\n",
         "FILE [a.wav] WAVE\n1 AUDIO [] 00=0/0\n2 AUDIO [two]"},
        {"unquoted values keep their blanks; a missing closing quote is forgiven",
         "PERFORMER The Band\nFILE My Album.wav WAVE\nTRACK 01 AUDIO\nTITLE \"Open end\n"
         "PERFORMER Solo Artist\nINDEX 01 00:00:00\n",
         "FILE [My Album.wav] WAVE\n1 AUDIO [Open end] by [Solo Artist] 01=0/0"},
        {"bad times and numbers are notes; the track goes on",
         "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:60:00\nINDEX 01 00:00:75\nINDEX 01 "
         "0:0\nINDEX 01 -1:00:00\nINDEX x1 00:00:00\nINDEX 01 00:02:00\nINDEX 01 00:03:00\n",
         "FILE [a.wav] WAVE\n1 AUDIO [] 01=0/150\nnote not understood line 3 track 0\nnote not "
         "understood line 4 track 0\nnote not understood line 5 track 0\nnote not understood "
         "line 6 track 0\nnote not understood line 7 track 0\nnote not understood line 9 track 0"},
        {"a TRACK before any FILE takes no lines after it",
         "TRACK 01 AUDIO\nTITLE lost\nINDEX 01 00:00:00\nFILE a.wav WAVE\nTRACK 02 AUDIO\nINDEX "
         "01 00:00:00\n",
         "FILE [a.wav] WAVE\n2 AUDIO [] 01=0/0\nnote track before file line 1 track 1"},
        {"a track's start counts in the file its INDEX stands in (gaps appended to the track "
         "before)",
         "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 "
         "04:10:00\nFILE \"02.wav\" WAVE\nINDEX 01 00:00:00\n",
         "FILE [01.wav] WAVE\nFILE [02.wav] WAVE\n1 AUDIO [] 01=0/0\n2 AUDIO [] 00=0/18750 "
         "01=1/0"},
        {"a data track and known keywords without use",
         "CATALOG 0724384960650\nCDTEXTFILE \"x.cdt\"\nFILE a.bin BINARY\nTRACK 01 MODE1/2352\n"
         "FLAGS DCP\nPREGAP 00:02:00\nINDEX 01 00:00:00\n",
         "FILE [a.bin] BINARY\n1 MODE1/2352 [] 01=0/0"},
        {"garbage", "\x01\x02 binary\n\xff",
         "note not understood line 1 track 0\nnote not understood line 2 track 0\nnote no tracks "
         "line 0 track 0"},
        {"empty", "", "note no tracks line 0 track 0"},
    };
    for (const Case& c : cases) {
        // fromUtf8 replaces the invalid byte 0xFF of the garbage case with a replacement
        // character, so that line still reaches the parser as text and earns its note.
        EXPECT_EQ(summary(ParseCueSheet(QString::fromUtf8(c.sheet))).toStdString(), c.summary)
            << c.what;
    }
}

TEST(CueSheetParse, DiscAndTrackFields) {
    const CueSheet sheet = ParseCueSheet(QString::fromUtf8(
        "REM GENRE \"Progressive Rock\"\nREM DATE 1973\nREM DISCID 860B640B\n"
        "REM COMMENT \"ExactAudioCopy v1.6\"\nREM DISCNUMBER 2\nREM TOTALDISCS 3\n"
        "PERFORMER \"Disc Artist\"\nTITLE \"Disc Title\"\nSONGWRITER \"Disc Writer\"\n"
        "FILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"Guest\"\n"
        "    SONGWRITER \"Writer\"\n    ISRC GBAYE7300001\n    REM COMPOSER \"Someone\"\n"
        "    INDEX 01 00:00:00\n"));
    EXPECT_EQ(sheet.title, "Disc Title");
    EXPECT_EQ(sheet.performer, "Disc Artist");
    EXPECT_EQ(sheet.songwriter, "Disc Writer");
    // The sheet writes GENRE; the lookup ignores case.
    EXPECT_EQ(sheet.rem(u"genre"), "Progressive Rock");
    EXPECT_EQ(sheet.rem(u"DATE"), "1973");
    EXPECT_EQ(sheet.rem(u"COMMENT"), "ExactAudioCopy v1.6");
    EXPECT_EQ(sheet.rem(u"DISCNUMBER"), "2");
    EXPECT_EQ(sheet.rem(u"TOTALDISCS"), "3");
    EXPECT_EQ(sheet.rem(u"DISCID"), "860B640B");  // every REM field is kept
    // Stops the test here on a wrong count, since first() must not be called on an empty list.
    ASSERT_EQ(sheet.tracks.size(), 1);
    const CueTrack& track = sheet.tracks.first();
    EXPECT_EQ(track.title, "One");
    EXPECT_EQ(track.performer, "Guest");
    EXPECT_EQ(track.songwriter, "Writer");
    EXPECT_EQ(track.isrc, "GBAYE7300001");
    EXPECT_EQ(track.rem(u"COMPOSER"), "Someone");
    // A REM below a TRACK belongs to that track alone, and a field that is not there reads as
    // empty.
    EXPECT_TRUE(sheet.rem(u"COMPOSER").isEmpty());
    EXPECT_TRUE(sheet.notes.isEmpty());
}

TEST(CueSheetParse, AnEmbeddedSheetDescribesItsOwnImage) {
    // Sheets kept inside a FLAC file name the WAV they were ripped to, or nothing at all.
    for (const char* text :
         {"FILE \"rip.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE "
          "\"other.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n",
          "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n"}) {
        // The image name given here stands in for whatever FILE lines the text has. Both tracks
        // therefore land in file 0, even with a second FILE between them, and a TRACK without a
        // FILE is no longer a note. 00:10:00 is 10 * 75 = 750 frames.
        const CueSheet sheet = ParseCueSheet(QString::fromUtf8(text), QStringLiteral("Album.flac"));
        EXPECT_EQ(summary(sheet).toStdString(),
                  "FILE [Album.flac] WAVE\n1 AUDIO [] 01=0/0\n2 AUDIO [] 01=0/750")
            << text;
    }
}

TEST(TrackSpans, SamplesAreFramesTimesRateOver75) {
    struct Case {
        quint32 rate;
        qint64 frames;
        qint64 samples;
    };
    // At 44100 Hz a frame is 44100 / 75 = 588 samples. At 32000 Hz one frame is 426.67 samples,
    // taken as 427, and two are 853.33, taken as 853; rounding the single frame first would give
    // 854. As 75 is odd, no result lies halfway between two samples. The last case gives
    // 1,151,988,480,000 samples, far past 32 bits, so its constants are LL.
    const Case cases[] = {
        {44100, 1, 588},
        {44100, 17860, 10501680},
        {48000, 75, 48000},
        {96000, 1, 1280},
        {22050, 3, 882},
        {88200, 4500 * 75 + 74, 396987024},
        // Rates that are no multiple of 75 take the nearest sample.
        {32000, 1, 427},
        {32000, 2, 853},
        {11025, 1, 147},
        // An hour of minutes at 192 kHz stays exact.
        {192000, 99999LL * 60 * 75, 99999LL * 60 * 192000},
    };
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    for (const Case& c : cases)
        EXPECT_EQ((CueIndex{0, c.frames, std::nullopt}.sampleAt(c.rate)), c.samples)
            << c.rate << " " << c.frames;
    // A sample position, when set, wins over the frames: 75 frames alone would give 44100 here.
    EXPECT_EQ((CueIndex{0, 75, 12345}.sampleAt(44100)), 12345);  // counted in samples already
}

TEST(TrackSpans, APregapBelongsToTheTrackBeforeAndTheLastTrackRunsToTheEnd) {
    const CueSheet sheet = ParseCueSheet(QString::fromUtf8(
        "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:00:32\n"
        "TRACK 02 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:01:10\nINDEX 02 00:01:50\n"
        "TRACK 03 AUDIO\nINDEX 01 00:02:00\n"));
    const ImageLength image{44100, 44100 * 3};
    // Each span holds the track's place in sheet.tracks, its start and its end, where nullopt
    // means the image's end. Track 1 ends at track 2's INDEX 01, frame 75 + 10 = 85 or sample
    // 49980, not at its INDEX 00 at frame 75. INDEX 02 moves nothing.
    EXPECT_EQ(TrackSpans(sheet, 0, image, HiddenPart::LeaveOut),
              (QList<TrackSpan>{{0, 32 * 588, (75 + 10) * 588},
                                {1, (75 + 10) * 588, 150 * 588},
                                {2, 150 * 588, std::nullopt}}));
    // The hidden part before track 1's INDEX 01 may go to track 1 instead.
    EXPECT_EQ(TrackSpans(sheet, 0, image, HiddenPart::AddToFirstTrack).first(),
              (TrackSpan{0, 0, (75 + 10) * 588}));
    // An open span gets its length from the image: 132300 - 88200 = 44100 samples.
    EXPECT_EQ(TrackSpans(sheet, 0, image, HiddenPart::LeaveOut).last().length(image.samples),
              44100 * 3 - 150 * 588);
}

TEST(TrackSpans, TracksThatCannotBePlacedAreNotes) {
    const CueSheet sheet =
        ParseCueSheet(QString::fromUtf8("FILE a.wav WAVE\n"
                                        "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 02 MODE1/2352\nINDEX 01 00:01:00\n"
                                        "TRACK 03 AUDIO\nINDEX 00 00:02:00\n"
                                        "TRACK 04 AUDIO\nTITLE nothing\n"
                                        "TRACK 05 AUDIO\nINDEX 01 00:01:74\n"
                                        "TRACK 06 AUDIO\nINDEX 01 00:04:00\n"
                                        "TRACK 07 AUDIO\nINDEX 01 00:10:00\n"
                                        "TRACK 08 AUDIO\nINDEX 01 00:11:00\n"));
    QList<CueNote> notes;
    // Track 2 is data: it gets no span and does not end track 1, which runs on to track 3 at 2
    // seconds. Track 3 has only INDEX 00 and starts there, with a note. Track 5 at 00:01:74 is
    // frame 149, before track 3's 150, so it is too early. Track 7 starts exactly at the 10 second
    // end and already counts as past it, which leaves track 6 as the last, open span.
    const QList<TrackSpan> spans =
        TrackSpans(sheet, 0, {48000, 48000 * 10}, HiddenPart::LeaveOut, &notes);
    EXPECT_EQ(spans,
              (QList<TrackSpan>{
                  {0, 0, 48000 * 2}, {2, 48000 * 2, 48000 * 4}, {5, 48000 * 4, std::nullopt}}));
    QStringList texts;
    for (const CueNote& note : notes) texts << noteText(note);
    // The line in each of these notes is that of the TRACK, not of its INDEX.
    EXPECT_EQ(texts,
              QStringList({"note not audio line 4 track 2", "note no index 01 line 6 track 3",
                           "note no index line 8 track 4", "note too early line 10 track 5",
                           "note past end line 14 track 7", "note past end line 16 track 8"}));
}

TEST(TrackSpans, EachFileHasItsOwnTracks) {
    const CueSheet sheet = ParseCueSheet(QString::fromUtf8(
        "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 "
        "00:04:00\nFILE \"02.wav\" WAVE\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:03:00\n"));
    const ImageLength image{44100, 44100 * 6};
    // Track 1 keeps track 2's pregap: the rest of its file.
    EXPECT_EQ(TrackSpans(sheet, 0, image, HiddenPart::LeaveOut),
              (QList<TrackSpan>{{0, 0, std::nullopt}}));
    // Track 2 belongs to the file of its INDEX 01, though its INDEX 00 stands in the file before.
    // The first number of a span still counts through the whole sheet, so this file begins with 1.
    EXPECT_EQ(TrackSpans(sheet, 1, image, HiddenPart::LeaveOut),
              (QList<TrackSpan>{{1, 0, 44100 * 3}, {2, 44100 * 3, std::nullopt}}));
}

}  // namespace
}  // namespace kw
