/*
 * Checks how encoder choices and pressed file filters turn into the command for a coder tool: its
 * name, option text, and source and target extensions. EncodeSetup picks the target codec's own
 * fields out of one shared EncoderOptions and gives an empty optional when the choice is unusable.
 * The decoding tests go the other way, first by filter alone through DecodeSetup, then by each
 * file's extension through LosslessDecoderFor and DecoderOfFile. Expected texts are compared
 * character for character, so spacing and switch order count.
 */
#include <gtest/gtest.h>

#include "conversion/CoderSetup.h"

namespace kw {
namespace {

// Every panel's fields get the case's mode, value and text; each panel reads only its own.
struct OptionCase {
    CodecKind target;
    int mode;
    // A slider position or a list row, depending on the codec: 65 for Ogg is a quality of 6.5,
    // while 1 for Wavpack is the second row, which gives -h.
    int value;
    const char* text;
    const char* expected;
};

EncoderOptions optionsFor(const OptionCase& c) {
    EncoderOptions o;
    // The four mode fields get the same number although it means different things: 3 is the
    // bit-rate text for Mp3 but the free command text for Opus. A new case must use the numbering
    // of its own target.
    o.cmbMode = o.cmbModeOgg = o.cmbModeMpc = o.cmbModeOpus = c.mode;
    o.sliVbr = o.sliAbr = o.sliPresetOgg = o.sliAbrOgg = o.sliMpc = o.sliOpus = c.value;
    o.sliFlacOpt = o.sliTak = o.cmbWv = o.cmbApe = c.value;
    o.cmbPreset = o.cmbCbr = o.cmbPresetMpc = QString(c.text);
    o.txtCmd = o.txtCmdOgg = o.txtCmdMpc = o.txtCmdOpus = QString(c.text);
    return o;
}

const QLocale kPointLocale(QLocale::C);

TEST(CoderSetup, OptionTextsOfEveryPanelAndMode) {
    // Ogg and Mpc quality counts in tenths and drops a trailing zero: 65 gives 6.5, 60 gives 6 and
    // -10 gives -1. An Mp3 bit-rate text is reduced to its number, so " 8 kbps" gives 8. Free
    // command text loses its outer spaces but keeps the inner ones, as in "-b 96  -m j"; it goes
    // before the fixed switches for Mp3 and after them for Ogg, Mpc and Opus.
    const OptionCase cases[] = {
        {CodecKind::Mp3, 3, 0, "192 kbps", "--preset cbr 192 --silent --priority"},
        {CodecKind::Mp3, 3, 0, " 8 kbps", "--preset cbr 8 --silent --priority"},
        {CodecKind::Mp3, 0, 0, "--preset extreme", "--preset extreme --silent --priority"},
        {CodecKind::Mp3, 1, 2, "", "-V 2 --silent --priority"},
        {CodecKind::Mp3, 2, 200, "", "--preset 200 --silent --priority"},
        {CodecKind::Mp3, 4, 0, "  -b 96  -m j ", "-b 96  -m j --silent --priority"},
        {CodecKind::Ogg, 0, -10, "", "--quiet --quality -1"},
        {CodecKind::Ogg, 0, 5, "", "--quiet --quality 0.5"},
        {CodecKind::Ogg, 0, 65, "", "--quiet --quality 6.5"},
        {CodecKind::Ogg, 0, 60, "", "--quiet --quality 6"},
        {CodecKind::Ogg, 0, -5, "", "--quiet --quality -0.5"},
        {CodecKind::Ogg, 1, 192, "", "--quiet --bitrate 192"},
        {CodecKind::Ogg, 2, 0, " -q 3 ", "--quiet -q 3"},
        {CodecKind::Mpc, 0, 0, "--standard", "--overwrite --silent --standard"},
        {CodecKind::Mpc, 1, 55, "", "--overwrite --silent --quality 5.5"},
        {CodecKind::Mpc, 1, 100, "", "--overwrite --silent --quality 10"},
        {CodecKind::Mpc, 2, 0, " --xlevel ", "--overwrite --silent --xlevel"},
        {CodecKind::Opus, 0, 128, "", "--quiet --vbr --bitrate 128 --comp 10"},
        {CodecKind::Opus, 1, 6, "", "--quiet --cvbr --bitrate 6 --comp 10"},
        {CodecKind::Opus, 2, 256, "", "--quiet --hard-cbr --bitrate 256 --comp 10"},
        {CodecKind::Opus, 3, 0, " --bitrate 96 --framesize 40 ",
         "--quiet --bitrate 96 --framesize 40"},
        {CodecKind::Flac, 0, 5, "", "-f -5"},
        {CodecKind::Wavpack, 0, 0, "", "-hh -l -q -y"},
        {CodecKind::Wavpack, 0, 1, "", "-h -l -q -y"},
        {CodecKind::Wavpack, 0, 2, "", "-f -l -q -y"},
        {CodecKind::Ape, 0, 0, "", "-c5000"},
        {CodecKind::Ape, 0, 4, "", "-c1000"},
        {CodecKind::Tak, 0, 3, "", "-e -overwrite -silent -p3"},
        {CodecKind::Tta, 0, 0, "", "-e"},
    };
    for (const OptionCase& c : cases) {
        // The C locale is passed so that the fractional cases get a decimal point on a machine
        // with any regional setting.
        const auto setup = EncodeSetup(c.target, optionsFor(c), true, kPointLocale);
        // ASSERT rather than EXPECT, because the lines below dereference the optional; the
        // expected text identifies the failing case.
        ASSERT_TRUE(setup.has_value()) << c.expected;
        EXPECT_EQ(setup->Options, QString(c.expected)) << InfoOf(c.target).name.toStdString();
        EXPECT_EQ(setup->SourceExt, ".wav");
    }
}

TEST(CoderSetup, ToolNamesAndTargetsFollowTheFormat) {
    const struct {
        CodecKind kind;
        const char* tool;
        const char* target;
    } cases[] = {{CodecKind::Mp3, "lame", ".mp3"},       {CodecKind::Ogg, "oggenc2", ".ogg"},
                 {CodecKind::Mpc, "mppenc", ".mpc"},     {CodecKind::Flac, "flac", ".flac"},
                 {CodecKind::Wavpack, "wavpack", ".wv"}, {CodecKind::Ape, "mac", ".ape"},
                 {CodecKind::Tak, "takc", ".tak"},       {CodecKind::Tta, "ttaenc", ".tta"},
                 {CodecKind::Opus, "opusenc", ".opus"}};
    // Fields not set here keep their defaults, so the loop also requires that the defaults plus
    // these two presets give a usable setup for each of the nine codecs.
    EncoderOptions options;
    options.cmbPreset = "--preset standard";
    options.cmbPresetMpc = "--standard";
    for (const auto& c : cases) {
        const auto windows = EncodeSetup(c.kind, options, true, kPointLocale);
        const auto posix = EncodeSetup(c.kind, options, false, kPointLocale);
        ASSERT_TRUE(windows && posix) << c.tool;
        // The flag changes the tool name and nothing else checked here: lame.exe with true, plain
        // lame with false.
        EXPECT_EQ(windows->ToolName, QString(c.tool) + ".exe");
        EXPECT_EQ(posix->ToolName, QString(c.tool));
        EXPECT_EQ(posix->TargetExt, QString(c.target));
    }
}

TEST(CoderSetup, OggQualityUsesTheSystemSeparatorButMusepackAlwaysAPoint) {
    // German uses a decimal comma, so the Ogg slider at 5 becomes 0,5 while the Musepack slider at
    // 55 stays 5.5 under the same locale. Formatting both numbers in one common way would break
    // one of the two checks.
    const QLocale german(QLocale::German, QLocale::Germany);
    EncoderOptions options;
    options.sliPresetOgg = 5;
    options.cmbModeMpc = 1;
    options.sliMpc = 55;
    EXPECT_EQ(EncodeSetup(CodecKind::Ogg, options, false, german)->Options,
              "--quiet --quality 0,5");
    EXPECT_EQ(EncodeSetup(CodecKind::Mpc, options, false, german)->Options,
              "--overwrite --silent --quality 5.5");
}

// The bad values pile up in one object without disturbing each other, because each codec looks at
// its own fields. They sit one step outside the usable range: -1 is a list with nothing selected,
// and the option table above still accepts row 4 for Ape and mode 3 for Opus.
TEST(CoderSetup, NoSetupWithoutAUsableChoice) {
    EncoderOptions options;
    EXPECT_FALSE(EncodeSetup(CodecKind::Wav, options, false));
    options.cmbMode = -1;
    EXPECT_FALSE(EncodeSetup(CodecKind::Mp3, options, false));
    options.cmbWv = -1;
    EXPECT_FALSE(EncodeSetup(CodecKind::Wavpack, options, false));
    options.cmbApe = 5;
    EXPECT_FALSE(EncodeSetup(CodecKind::Ape, options, false));
    options.cmbModeOpus = 4;
    EXPECT_FALSE(EncodeSetup(CodecKind::Opus, options, false));
}

// The four members of CoderSetup are tool, options, source extension and target extension, in that
// order; swapping the last two would turn decoding into encoding.
TEST(CoderSetup, DecodingFollowsThePressedFilter) {
    EXPECT_EQ(DecodeSetup(TypeFilter::Mp3, true),
              (CoderSetup{"lame.exe", "--decode", ".mp3", ".wav"}));
    EXPECT_EQ(DecodeSetup(TypeFilter::Ogg, true), (CoderSetup{"oggdec.exe", "", ".ogg", ".wav"}));
    EXPECT_EQ(DecodeSetup(TypeFilter::Mpc, false), (CoderSetup{"mppdec", "", ".mpc", ".wav"}));
    // This filter covers several formats but yields a single setup, the one for .ape. Files of the
    // other kinds get their decoder from their own extension, as the tests below show.
    EXPECT_EQ(DecodeSetup(TypeFilter::Lossless, false), (CoderSetup{"mac", "-d", ".ape", ".wav"}));
    EXPECT_FALSE(DecodeSetup(TypeFilter::Wav, false));
}

// The lookup ignores case, as A.FLAC shows, and returns an empty optional for a lossy extension or
// for a name without one. The command form goes with the tool: B for flac, C for .tta and D for
// .ape.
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

// A filter of several kinds decodes each file with its own kind's decoder.
TEST(CoderSetup, DecoderOfTheFileWhereItsFilterListsSeveralKinds) {
    // batchSource is the source extension of the batch's setup. A decoder comes back when the file
    // and that extension belong to the same group, Ogg with Opus or the lossless kinds together,
    // so h.flac under .ogg gets none. An mp3 gets none even where both match, as g.mp3 shows.
    const struct {
        const char* file;
        const char* batchSource;
        std::optional<CoderTool> tool;
    } cases[] = {
        {"a.opus", ".ogg", CoderTool::Opusdec}, {"b.ogg", ".opus", CoderTool::Oggdec},
        {"c.OPUS", ".ogg", CoderTool::Opusdec}, {"d.flac", ".ape", CoderTool::Flac},
        {"e.opus", ".wav", std::nullopt},       {"f.opus", ".mp3", std::nullopt},
        {"g.mp3", ".mp3", std::nullopt},        {"h.flac", ".ogg", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decoder = DecoderOfFile(c.file, c.batchSource);
        // Both sides become an optional tool, so a missing decoder compares equal to std::nullopt
        // without being dereferenced.
        EXPECT_EQ(decoder ? std::optional(decoder->tool) : std::nullopt, c.tool) << c.file;
    }
    EXPECT_EQ(DecoderOfFile("a.opus", ".ogg")->options, "--quiet");
    EXPECT_EQ(DecoderOfFile("a.opus", ".ogg")->form, CommandForm::A);
}

}  // namespace
}  // namespace kw
