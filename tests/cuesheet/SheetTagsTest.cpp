/*
 * Parses small cue sheets with ParseCueSheet and checks the tag fields SheetTrackTags makes of one
 * track. Each test compares the whole map, so an extra field fails it just as a missing one does.
 * The track is chosen by its index from 0, and the last argument shows up as TRACKTOTAL when it is
 * 2 and leaves no such field when it is 0.
 */
#include <gtest/gtest.h>

#include "cuesheet/SheetTags.h"

namespace kw {
namespace {

using Fields = QMap<QString, QStringList>;

const QString kSheet = QStringLiteral(
    "REM GENRE Rock\n"
    "REM DATE 1999\n"
    "REM COMMENT \"disc comment\"\n"
    "REM DISCNUMBER 2\n"
    "REM TOTALDISCS 3\n"
    "PERFORMER \"Band\"\n"
    "SONGWRITER \"Disc Writer\"\n"
    "TITLE \"Album\"\n"
    "FILE \"a.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    TITLE \"One\"\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    TITLE \"Two\"\n"
    "    PERFORMER \"Guest\"\n"
    "    SONGWRITER \"Writer\"\n"
    "    ISRC USABC9900001\n"
    "    REM GENRE Jazz\n"
    "    REM COMMENT \"\"\n"
    "    INDEX 01 00:01:00\n");

// The disc's fields stand for every track; a track's own PERFORMER, SONGWRITER and REM lines
// come first where it has them, and an empty one does not hide the disc's.
TEST(SheetTrackTags, MapTheSheetsFieldsOntoTagNames) {
    const CueSheet sheet = ParseCueSheet(kSheet);
    ASSERT_EQ(sheet.tracks.size(), 2);
    // Only fields that come out the same for both tracks belong here; ARTIST, COMPOSER and GENRE
    // differ because the second track has its own.
    const Fields disc = {{"ALBUM", {"Album"}},  {"ALBUMARTIST", {"Band"}}, {"DATE", {"1999"}},
                         {"DISCNUMBER", {"2"}}, {"DISCTOTAL", {"3"}},      {"TRACKTOTAL", {"2"}}};
    Fields first = disc;
    first.insert({{"TITLE", {"One"}},
                  {"ARTIST", {"Band"}},
                  {"COMPOSER", {"Disc Writer"}},
                  {"GENRE", {"Rock"}},
                  {"COMMENT", {"disc comment"}},
                  {"TRACKNUMBER", {"1"}}});
    Fields second = disc;
    second.insert({{"TITLE", {"Two"}},
                   {"ARTIST", {"Guest"}},
                   {"COMPOSER", {"Writer"}},
                   {"ISRC", {"USABC9900001"}},
                   {"GENRE", {"Jazz"}},
                   {"COMMENT", {"disc comment"}},
                   {"TRACKNUMBER", {"2"}}});
    EXPECT_EQ(SheetTrackTags(sheet, 0, 2), first);
    EXPECT_EQ(SheetTrackTags(sheet, 1, 2), second);
}

// TRACKNUMBER follows the sheet's TRACK line and not the index: 07 at index 0 gives "7". Absent
// titles and performers give no empty entries.
TEST(SheetTrackTags, ABareSheetGivesTheNumberOnly) {
    const CueSheet sheet =
        ParseCueSheet(u"FILE \"a.wav\" WAVE\nTRACK 07 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_EQ(SheetTrackTags(sheet, 0, 0), (Fields{{"TRACKNUMBER", {"7"}}}));
}

}  // namespace
}  // namespace kw
