/*
 * These tests pin the bitrate forecast at two levels. The first ones feed single values to the
 * quality tables and to the parser of constant bitrate texts, including inputs just outside the
 * range, which must give no value. The last one sets up whole panels and compares all four
 * estimates at once, so it also shows that changing one codec leaves the others alone. The
 * selected mode of each panel decides which control its estimate is taken from.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PanelsFixture.h"
#include "codecsettings/Forecast.h"

namespace kw {
namespace {

using test::StartedPanels;
using enum OptCombo;
using enum OptSlider;
using Kbps = std::optional<qint32>;

// Quality is passed in tenths, from -10 to 100. The expected numbers fit straight lines between
// fixed points, rounded to whole kbps: 39 lies at 64 + 39 * 1.6 = 126.4 and gives 126, while 89
// lies at 256 + 9 * 6.4 = 313.6 and gives 314.
TEST(Forecast, OggQualityTable) {
    const std::vector<std::pair<int, Kbps>> cases = {
        {-11, std::nullopt}, {-10, 45},           {-5, 54},  {-1, 62},  {0, 64},   {39, 126},
        {40, 128},           {50, 160},           {79, 253}, {80, 256}, {89, 314}, {90, 320},
        {100, 500},          {101, std::nullopt},
    };
    for (const auto& [q, kbps] : cases) EXPECT_EQ(OggQualityBitrate(q), kbps) << q;
}

// LAME's averages for its VBR qualities; the slider has no value outside 0..9.
TEST(Forecast, Mp3VbrQualityTable) {
    const std::vector<std::pair<int, Kbps>> cases = {
        {-1, std::nullopt}, {0, 245}, {1, 225}, {2, 190}, {3, 175}, {4, 165},
        {5, 130},           {6, 115}, {7, 100}, {8, 85},  {9, 65},  {10, std::nullopt},
    };
    for (const auto& [q, kbps] : cases) EXPECT_EQ(Mp3VbrBitrate(q), kbps) << q;
}

// Also in tenths, but starting at 0. Within a segment the values rise evenly: 19 gives 20 + 19 * 2
// = 58, and 49 gives 130 + 9 * 5 = 175.
TEST(Forecast, MusepackQualityTable) {
    const std::vector<std::pair<int, Kbps>> cases = {
        {-1, std::nullopt}, {0, 20},   {19, 58},  {20, 60},  {29, 87},   {30, 70},
        {39, 106},          {40, 130}, {49, 175}, {50, 180}, {100, 330}, {101, std::nullopt},
    };
    for (const auto& [q, kbps] : cases) EXPECT_EQ(MpcQualityBitrate(q), kbps) << q;
}

// Spaces around the digits must be tolerated, since " 8 kbps" is cut to " 8 " and "96 kbps" to "96
// ". An empty text or one without digits gives no value instead of 0.
TEST(Forecast, ConstantBitrateTextIsReadFromItsFirstThreeCharacters) {
    const std::vector<std::pair<QString, Kbps>> cases = {
        {"320 kbps", 320},  {" 8 kbps", 8},         {"96 kbps", 96},
        {"", std::nullopt}, {"kbps", std::nullopt},
    };
    for (const auto& [text, kbps] : cases)
        EXPECT_EQ(ParseCbrText(text), kbps) << text.toStdString();
}

// One change to freshly started panels and the estimates it must lead to, in the order Mp3, Ogg,
// Mpc, Opus.
struct ForecastCase {
    const char* what;
    std::function<void(OptionPanels&)> set;
    ExpectedBitrates expected;
};

TEST(Forecast, EachPanelByItsSelectedMode) {
    const auto none = std::nullopt;
    auto mp3Preset = [](int index) {
        // The index is captured by value because the returned function runs later, in the loop
        // below, when the parameter no longer exists.
        return [index](OptionPanels& p) { p.setComboIndex(cmbPreset, index); };
    };
    // Columns a case does not touch keep the default estimates 234, 192, 240 and 128. The command
    // line cases expect 224 for their own panel, whichever codec it is.
    const std::vector<ForecastCase> cases = {
        {"defaults", [](OptionPanels&) {}, {234, 192, 240, 128}},
        {"preset 0", mp3Preset(0), {320, 192, 240, 128}},
        {"preset 2", mp3Preset(2), {198, 192, 240, 128}},
        {"preset 3", mp3Preset(3), {149, 192, 240, 128}},
        // "fast standard" is -V 2, "medium" and "fast medium" are -V 4.
        {"preset 4", mp3Preset(4), {190, 192, 240, 128}},
        {"preset 5", mp3Preset(5), {165, 192, 240, 128}},
        {"preset 6", mp3Preset(6), {165, 192, 240, 128}},
        {"vbr at its default -V 3",
         [](OptionPanels& p) { p.setComboIndex(cmbMode, 1); },
         {175, 192, 240, 128}},
        {"vbr -V 9",
         [](OptionPanels& p) {
             // The slider counts only once its mode is selected. Setting it in code is enough, as
             // the forecast follows the value and needs no scroll event.
             p.setComboIndex(cmbMode, 1);
             p.setSliderValue(sliVbr, 9);
         },
         {65, 192, 240, 128}},
        {"abr",
         [](OptionPanels& p) {
             p.setComboIndex(cmbMode, 2);
             p.setSliderValue(sliAbr, 100);
         },
         {100, 192, 240, 128}},
        {"cbr 8",
         [](OptionPanels& p) {
             p.setComboIndex(cmbMode, 3);
             // Index 16 is the last of the 17 entries, " 8 kbps", so this also covers the text
             // with a leading space.
             p.setComboIndex(cmbCbr, 16);
         },
         {8, 192, 240, 128}},
        {"mp3 command line",
         [](OptionPanels& p) { p.setComboIndex(cmbMode, 4); },
         {224, 192, 240, 128}},
        {"mp3 no mode",
         [](OptionPanels& p) { p.setComboIndex(cmbMode, -1); },
         {none, 192, 240, 128}},
        {"ogg quality -5",
         [](OptionPanels& p) { p.setSliderValue(sliPresetOgg, -5); },
         {234, 54, 240, 128}},
        {"ogg abr",
         [](OptionPanels& p) {
             p.setComboIndex(cmbModeOgg, 1);
             p.setSliderValue(sliAbrOgg, 150);
         },
         {234, 150, 240, 128}},
        {"ogg command line",
         [](OptionPanels& p) { p.setComboIndex(cmbModeOgg, 2); },
         {234, 224, 240, 128}},
        {"mpc preset 6",
         [](OptionPanels& p) { p.setComboIndex(cmbPresetMpc, 6); },
         {234, 192, 60, 128}},
        {"mpc quality 19",
         [](OptionPanels& p) {
             p.setComboIndex(cmbModeMpc, 1);
             // Value 19 must come out as 58, the same figure the Musepack table test expects.
             p.setSliderValue(sliMpc, 19);
         },
         {234, 192, 58, 128}},
        {"mpc command line",
         [](OptionPanels& p) { p.setComboIndex(cmbModeMpc, 2); },
         {234, 192, 224, 128}},
        {"opus constrained",
         [](OptionPanels& p) {
             p.setComboIndex(cmbModeOpus, 1);
             // Opus takes the slider value unchanged as kbps; 6 here and 256 in the next case are
             // the two ends of its range.
             p.setSliderValue(sliOpus, 6);
         },
         {234, 192, 240, 6}},
        {"opus hard cbr",
         [](OptionPanels& p) {
             p.setComboIndex(cmbModeOpus, 2);
             p.setSliderValue(sliOpus, 256);
         },
         {234, 192, 240, 256}},
        {"opus command line",
         [](OptionPanels& p) { p.setComboIndex(cmbModeOpus, 3); },
         {234, 192, 240, 224}},
        {"opus no mode",
         [](OptionPanels& p) { p.setComboIndex(cmbModeOpus, -1); },
         {234, 192, 240, none}},
        // An unreadable constant bitrate stops the forecast: no estimate for any panel.
        {"cbr without entry",
         [](OptionPanels& p) {
             p.setComboIndex(cmbMode, 3);
             // With no entry selected there is no bitrate text to read. This differs from a
             // missing mode, which empties only the estimate of its own panel.
             p.setComboIndex(cmbCbr, -1);
         },
         {none, none, none, none}},
    };
    for (const ForecastCase& c : cases) {
        // New panels for each case keep one case's settings from leaking into the next.
        StartedPanels s;
        c.set(s.panels);
        EXPECT_EQ(ForecastBitrates(s.panels), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace kw
