#include <gtest/gtest.h>

#include <functional>

#include "conversion/CoderSetup.h"

namespace kw {
namespace {

struct OptionCase {
    const char* caption;
    std::function<void(EncoderOptions&)> set;
    const char* expected;
};

const QLocale kPointLocale(QLocale::C);

TEST(CoderSetup, OptionTextsOfEveryPanelAndMode) {
    const std::vector<OptionCase> cases = {
        {"Mp3", [](EncoderOptions& o) { o.cmbMode = 3; o.cmbCbr = "192 kbps"; }, "--preset cbr 192 --silent --priority"},
        {"Mp3", [](EncoderOptions& o) { o.cmbMode = 3; o.cmbCbr = " 8 kbps"; }, "--preset cbr 8 --silent --priority"},
        {"Mp3", [](EncoderOptions& o) { o.cmbMode = 0; o.cmbPreset = "--preset extreme"; },
         "--preset extreme --silent --priority"},
        {"Mp3", [](EncoderOptions& o) { o.cmbMode = 1; o.sliVbr = 2; }, "-V 2 --silent --priority"},
        {"Mp3", [](EncoderOptions& o) { o.cmbMode = 2; o.sliAbr = 200; }, "--preset 200 --silent --priority"},
        {"Mp3", [](EncoderOptions& o) { o.cmbMode = 4; o.txtCmd = "  -b 96  -m j "; }, "-b 96  -m j --silent --priority"},
        {"Ogg", [](EncoderOptions& o) { o.cmbModeOgg = 0; o.sliPresetOgg = -10; }, "--quiet --quality -1"},
        {"Ogg", [](EncoderOptions& o) { o.cmbModeOgg = 0; o.sliPresetOgg = 5; }, "--quiet --quality 0.5"},
        {"Ogg", [](EncoderOptions& o) { o.cmbModeOgg = 0; o.sliPresetOgg = 65; }, "--quiet --quality 6.5"},
        {"Ogg", [](EncoderOptions& o) { o.cmbModeOgg = 0; o.sliPresetOgg = 60; }, "--quiet --quality 6"},
        {"Ogg", [](EncoderOptions& o) { o.cmbModeOgg = 0; o.sliPresetOgg = -5; }, "--quiet --quality -0.5"},
        {"Ogg", [](EncoderOptions& o) { o.cmbModeOgg = 1; o.sliAbrOgg = 192; }, "--quiet --bitrate 192"},
        {"Ogg", [](EncoderOptions& o) { o.cmbModeOgg = 2; o.txtCmdOgg = " -q 3 "; }, "--quiet -q 3"},
        {"Mpc", [](EncoderOptions& o) { o.cmbModeMpc = 0; o.cmbPresetMpc = "--standard"; },
         "--overwrite --silent --standard"},
        {"Mpc", [](EncoderOptions& o) { o.cmbModeMpc = 1; o.sliMpc = 55; }, "--overwrite --silent --quality 5.5"},
        {"Mpc", [](EncoderOptions& o) { o.cmbModeMpc = 1; o.sliMpc = 100; }, "--overwrite --silent --quality 10"},
        {"Mpc", [](EncoderOptions& o) { o.cmbModeMpc = 2; o.txtCmdMpc = " --xlevel "; }, "--overwrite --silent --xlevel"},
        {"Flac", [](EncoderOptions& o) { o.sliFlacOpt = 5; }, "-f -5"},
        {"Wavpack", [](EncoderOptions& o) { o.cmbWv = 0; }, "-hh -l -q -y"},
        {"Wavpack", [](EncoderOptions& o) { o.cmbWv = 1; }, "-h -l -q -y"},
        {"Wavpack", [](EncoderOptions& o) { o.cmbWv = 2; }, "-f -l -q -y"},
        {"Ape", [](EncoderOptions& o) { o.cmbApe = 0; }, "-c5000"},
        {"Ape", [](EncoderOptions& o) { o.cmbApe = 4; }, "-c1000"},
        {"Tak", [](EncoderOptions& o) { o.sliTak = 3; }, "-e -overwrite -silent -p3"},
        {"Tta", [](EncoderOptions&) {}, "-e"},
    };
    for (const OptionCase& c : cases) {
        EncoderOptions options;
        c.set(options);
        const auto setup = EncodeSetup(c.caption, options, true, kPointLocale);
        ASSERT_TRUE(setup.has_value()) << c.expected;
        EXPECT_EQ(setup->Options, QString(c.expected)) << c.caption;
        EXPECT_EQ(setup->SourceExt, ".wav");
    }
}

TEST(CoderSetup, ToolNamesAndTargetsFollowTheCaption) {
    const struct {
        const char* caption;
        const char* tool;
        const char* target;
    } cases[] = {{"Mp3", "lame", ".mp3"},    {"Ogg", "oggenc2", ".ogg"}, {"Mpc", "mppenc", ".mpc"},
                 {"Flac", "flac", ".flac"},  {"Wavpack", "wavpack", ".wv"}, {"Ape", "mac", ".ape"},
                 {"Tak", "takc", ".tak"},    {"Tta", "ttaenc", ".tta"}};
    EncoderOptions options;
    options.cmbPreset = "--preset standard";
    options.cmbPresetMpc = "--standard";
    for (const auto& c : cases) {
        const auto windows = EncodeSetup(c.caption, options, true, kPointLocale);
        const auto posix = EncodeSetup(c.caption, options, false, kPointLocale);
        ASSERT_TRUE(windows && posix) << c.caption;
        EXPECT_EQ(windows->ToolName, QString(c.tool) + ".exe");
        EXPECT_EQ(posix->ToolName, QString(c.tool));
        EXPECT_EQ(posix->TargetExt, QString(c.target));
    }
}

TEST(CoderSetup, OggQualityUsesTheSystemSeparatorButMusepackAlwaysAPoint) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EncoderOptions options;
    options.sliPresetOgg = 5;
    options.cmbModeMpc = 1;
    options.sliMpc = 55;
    EXPECT_EQ(EncodeSetup("Ogg", options, false, german)->Options, "--quiet --quality 0,5");
    EXPECT_EQ(EncodeSetup("Mpc", options, false, german)->Options, "--overwrite --silent --quality 5.5");
}

TEST(CoderSetup, NoSetupWithoutAUsableChoice) {
    EncoderOptions options;
    EXPECT_FALSE(EncodeSetup("Wav", options, false));
    options.cmbMode = -1;
    EXPECT_FALSE(EncodeSetup("Mp3", options, false));
    options.cmbWv = -1;
    EXPECT_FALSE(EncodeSetup("Wavpack", options, false));
    options.cmbApe = 5;
    EXPECT_FALSE(EncodeSetup("Ape", options, false));
}

TEST(CoderSetup, DecodingFollowsThePressedFilter) {
    EXPECT_EQ(DecodeSetup(TypeFilter::Mp3, true), (CoderSetup{"lame.exe", "--decode", ".mp3", ".wav"}));
    EXPECT_EQ(DecodeSetup(TypeFilter::Ogg, true), (CoderSetup{"oggdec.exe", "", ".ogg", ".wav"}));
    EXPECT_EQ(DecodeSetup(TypeFilter::Mpc, false), (CoderSetup{"mppdec", "", ".mpc", ".wav"}));
    EXPECT_EQ(DecodeSetup(TypeFilter::Lossless, false), (CoderSetup{"mac", "-d", ".ape", ".wav"}));
    EXPECT_FALSE(DecodeSetup(TypeFilter::Wav, false));
}

TEST(CoderSetup, LosslessDecoderByTheFilesOwnExtension) {
    EXPECT_EQ(LosslessDecoderFor("a.flac")->tool, CoderTool::Flac);
    EXPECT_EQ(LosslessDecoderFor("A.FLAC")->form, CommandForm::B);
    EXPECT_EQ(LosslessDecoderFor("b.wv")->options, "-l -q -y");
    EXPECT_EQ(LosslessDecoderFor("c.ape")->form, CommandForm::D);
    EXPECT_EQ(LosslessDecoderFor("d.tak")->options, "-d -overwrite -silent");
    EXPECT_EQ(LosslessDecoderFor("e.tta")->form, CommandForm::C);
    EXPECT_FALSE(LosslessDecoderFor("f.mp3"));
    EXPECT_FALSE(LosslessDecoderFor("noextension"));
    EXPECT_TRUE(IsLosslessSourceExt(".wv"));
    EXPECT_FALSE(IsLosslessSourceExt(".wav"));
}

}  // namespace
}  // namespace kw
