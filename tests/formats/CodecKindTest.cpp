#include <gtest/gtest.h>

#include <QSet>

#include "conversion/CoderSetup.h"
#include "formats/CodecKind.h"

namespace kw {
namespace {

// Every part of the program reads the formats from one table; a row that contradicts itself
// or another row would break a menu, a dispatch or a command line without a compiler error.
TEST(CodecKinds, EveryRowIsFoundByItsNameAndExtensionAndAgreesWithItsCoders) {
    QSet<QString> names;
    QSet<QString> extensions;
    for (const CodecKindInfo& info : CodecKinds()) {
        SCOPED_TRACE(info.name.toStdString());
        names.insert(info.name.toLower());
        extensions.insert(info.extension);
        EXPECT_EQ(&InfoOf(info.kind), &info);
        EXPECT_EQ(CodecKindNamed(info.name.toUpper()), &info);
        EXPECT_EQ(CodecKindOfFile("Dir.x/Song" + info.extension.toUpper()), &info);
        EXPECT_NE(info.probe, nullptr);
        EXPECT_TRUE(MasksOf(info.filter).contains(MaskProbe{info.extension, info.probe}));
        // A target has its menu, its panel and its picture; its encoder's form is its own.
        EXPECT_EQ(info.encoder.has_value(), info.button != EncoderButton::None);
        if (info.encoder) {
            EXPECT_GE(PanelIndexOf(info.kind), 0);
            EXPECT_FALSE(info.encoderPicture.isEmpty());
            EXPECT_EQ(FormForTarget(info.extension), info.encodeForm);
        }
        // Every listed type but WAV decodes to WAV and plays in the preview.
        EXPECT_EQ(info.decoder.has_value(), info.kind != CodecKind::Wav);
        EXPECT_EQ(info.preview.has_value(), info.kind != CodecKind::Wav);
        if (info.preview) {
            EXPECT_EQ(info.preview->form, CommandForm::P);
        }
    }
    EXPECT_EQ(names.size(), CodecKinds().size());
    EXPECT_EQ(extensions.size(), CodecKinds().size());
    EXPECT_EQ(CodecKindOfFile("noextension"), nullptr);
    EXPECT_EQ(CodecKindOfFile("a.wav.txt"), nullptr);
}

TEST(CodecKinds, MenusToolsAndMasksFollowTheTableOrder) {
    EXPECT_EQ(TargetNamesOf(EncoderButton::Lossy), (QStringList{"Mp3", "Ogg", "Mpc", "Opus"}));
    EXPECT_EQ(TargetNamesOf(EncoderButton::Lossless),
              (QStringList{"Flac", "Wavpack", "Ape", "Tak", "Tta"}));
    QStringList lossless;
    for (const MaskProbe& mask : MasksOf(TypeFilter::Lossless)) lossless << mask.extension;
    EXPECT_EQ(lossless, (QStringList{".flac", ".wv", ".ape", ".tak", ".tta"}));
    QStringList ogg;
    for (const MaskProbe& mask : MasksOf(TypeFilter::Ogg)) ogg << mask.extension;
    EXPECT_EQ(ogg, (QStringList{".ogg", ".opus"}));
    // Decoding the Ogg filter starts from oggdec; each .opus job takes opusdec.
    EXPECT_EQ(DecodedKindOf(TypeFilter::Ogg), CodecKind::Ogg);
    QStringList coding;
    for (CoderTool tool : CodingTools()) coding << ToolFileName(tool, true);
    // The preview's ffplay only plays; stand-in coders never take its name. ffmpeg cuts the
    // tracks of APE, TAK and TTA images.
    EXPECT_EQ(coding,
              (QStringList{"lame.exe", "madplay.exe", "mppenc.exe", "mppdec.exe", "oggenc2.exe",
                           "oggdec.exe", "flac.exe", "wavpack.exe", "wvunpack.exe", "mac.exe",
                           "takc.exe", "ttaenc.exe", "opusenc.exe", "opusdec.exe", "ffmpeg.exe"}));
}

}  // namespace
}  // namespace kw
