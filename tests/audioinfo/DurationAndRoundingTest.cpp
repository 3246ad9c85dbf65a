/*
 * Pins down the arithmetic and text forms behind the cells of an audio file's row. The cases cover
 * durations in both directions, rounding of exact halves to the even neighbour, sizes in KiB and
 * bitrate cells with their tilde. Functions that can fail are checked for an empty optional rather
 * than for a substitute number.
 */
#include <gtest/gtest.h>

#include "audioinfo/AudioFileInfo.h"
#include "audioinfo/Duration.h"
#include "audioinfo/Rounding.h"

namespace kw {
namespace {

TEST(FormatDuration, WritesHoursUnpaddedAndMinutesSecondsWithTwoDigits) {
    const std::pair<qint64, const char*> cases[] = {{0, "0:00:00"},      {59, "0:00:59"},
                                                    {61, "0:01:01"},     {3600, "1:00:00"},
                                                    {45296, "12:34:56"}, {360000, "100:00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatDuration(seconds), QString(text)) << seconds;
}

TEST(ParseDuration, ReadsTheThreeParts) {
    EXPECT_EQ(ParseDuration("1:02:03"), 3723);
    EXPECT_EQ(ParseDuration("100:00:00"), 360000);
    EXPECT_EQ(ParseDuration("0:00:00"), 0);
}

TEST(ParseDuration, RefusesTextsWithoutTwoColonsOrWithBadParts) {
    // An empty part is refused just as a letter is, so "1::03" does not read as zero minutes.
    for (const char* text : {"", "1:02", "12", "a:00:00", "1::03", "1:02:", "1:02:x"}) {
        EXPECT_FALSE(ParseDuration(text).has_value()) << text;
    }
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(2.5), 2.0);
    EXPECT_EQ(roundHalfEven(3.5), 4.0);
    // Compared with ==, where 0.0 and -0.0 are equal, so the sign of the zero is not tested.
    EXPECT_EQ(roundHalfEven(-0.5), -0.0);
    EXPECT_EQ(roundHalfEven1(39.0625), 39.1);
    EXPECT_EQ(roundToInt32(2147483647.4), 2147483647);
    // One past the largest 32-bit value gives no result instead of wrapping or clamping.
    EXPECT_FALSE(roundToInt32(2147483648.0).has_value());
    EXPECT_FALSE(divide(1.0, 0.0).has_value());
}

TEST(SizeKb, RoundsTheLengthOverKibHalfToEven) {
    EXPECT_EQ(SizeKbFromLength(0), 0);
    // 1536 / 1024 is 1.5 and 2560 / 1024 is 2.5; both halves land on the even 2.
    EXPECT_EQ(SizeKbFromLength(1536), 2);
    EXPECT_EQ(SizeKbFromLength(2560), 2);
    EXPECT_EQ(SizeKbFromLength(1048576), 1024);
}

TEST(CellReadBack, DropsOneTildeFromTheBitrate) {
    EXPECT_EQ(ReadBitrateCell("~128"), 128);
    EXPECT_EQ(ReadBitrateCell("128"), 128);
    EXPECT_FALSE(ReadBitrateCell("").has_value());
    EXPECT_FALSE(ReadBitrateCell("~~128").has_value());
}

TEST(AudioFileInfo, AbsentFactsAreEmptyCellsAndTheTildeMarksAnEstimate) {
    AudioFileInfo info;
    info.fileName = "a.mp3";
    info.sizeKb = 4510;
    info.bitrateKbps = 192;
    info.bitrateApproximate = true;
    EXPECT_EQ(info.cells(), QStringList({"a.mp3", "4510", "", "~192", "", ""}));
}

}  // namespace
}  // namespace kw
