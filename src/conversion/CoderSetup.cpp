/*
 * Chooses coder, options and extensions for a batch, and the decoder for a single file.
 * EncodeSetup and DecodeSetup translate the user's choice into a CoderSetup with WAV on one side;
 * the other functions look up a file name or extension in the codec table. An empty optional means
 * that no coder fits.
 */
#include "CoderSetup.h"

namespace kw {

std::optional<CoderSetup> EncodeSetup(CodecKind target, const EncoderOptions& o, bool windowsNames,
                                      const QLocale& locale) {
    const CodecKindInfo& info = InfoOf(target);
    if (!info.encoder || !info.encoderOptions) return std::nullopt;
    const std::optional<QString> options = info.encoderOptions(o, locale);
    if (!options) return std::nullopt;
    return CoderSetup{ToolFileName(*info.encoder, windowsNames), *options,
                      InfoOf(CodecKind::Wav).extension, info.extension};
}

std::optional<CoderSetup> DecodeSetup(TypeFilter pressedFilter, bool windowsNames) {
    const std::optional<CodecKind> kind = DecodedKindOf(pressedFilter);
    if (!kind) return std::nullopt;
    const CodecKindInfo& info = InfoOf(*kind);
    // The decoder is read unchecked, so DecodedKindOf may name only kinds that have one.
    return CoderSetup{ToolFileName(info.decoder->tool, windowsNames), info.decoder->options,
                      info.extension, InfoOf(CodecKind::Wav).extension};
}

bool IsLosslessSourceExt(const QString& sourceExt) {
    for (CodecKind kind : KindsOf(TypeFilter::Lossless)) {
        // Compared exactly, case included, so this expects the extension as the table writes it.
        if (sourceExt == InfoOf(kind).extension) return true;
    }
    return false;
}

std::optional<LosslessDecoder> LosslessDecoderFor(const QString& fileName) {
    const CodecKindInfo* info = CodecKindOfFile(fileName);
    if (!info || info->filter != TypeFilter::Lossless || !info->decoder) return std::nullopt;
    return LosslessDecoder{info->decoder->tool, info->decoder->options, info->extension,
                           info->decoder->form};
}

std::optional<LosslessDecoder> DecoderOfFile(const QString& fileName, const QString& sourceExt) {
    const CodecKindInfo* batch = CodecKindOfExtension(sourceExt);
    const CodecKindInfo* info = CodecKindOfFile(fileName);
    // A filter with a single kind needs no choice per file, as the batch's own decoder already
    // fits. With ".ogg" as the batch's extension, an .opus file passes if both share a filter,
    // while an .mp3 file gets nothing.
    if (!batch || !info || batch->kind == CodecKind::Wav || info->filter != batch->filter ||
        KindsOf(batch->filter).size() < 2 || !info->decoder) {
        return std::nullopt;
    }
    return LosslessDecoder{info->decoder->tool, info->decoder->options, info->extension,
                           info->decoder->form};
}

CommandForm FormForTarget(const QString& targetExt) {
    // Decoding targets ".wav" and so takes the form in the Wav row. An extension that is unknown
    // or spelled differently falls back to form A.
    const CodecKindInfo* info = CodecKindOfExtension(targetExt);
    // The table's extensions are lower case; a target is always written as the table has it.
    return info && info->extension == targetExt ? info->encodeForm : CommandForm::A;
}

}  // namespace kw
