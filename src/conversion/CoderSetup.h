#pragma once

#include <QLocale>
#include <QString>
#include <optional>

#include "audioinfo/TypeFilter.h"
#include "formats/CodecKind.h"
#include "formats/EncoderOptions.h"

namespace kw {

// The coder a batch was asked for at the conversion click. Decoding a filter that lists
// several kinds (lossless, Ogg) takes each job's own decoder instead (see DecoderOfFile).
struct CoderSetup {
    QString ToolName;   // file name in the tool folder, "lame.exe" or "lame"
    QString Options;    // the O part of the command line
    QString SourceExt;  // ".wav"
    QString TargetExt;  // ".mp3"

    bool operator==(const CoderSetup&) const = default;
};

// Toolbar buttons 1 and 2: the setup for encoding WAV to `target`. Nothing for a kind
// without an encoder or a panel without a usable mode or level. `locale` gives the decimal
// separator of the Ogg quality.
std::optional<CoderSetup> EncodeSetup(CodecKind target, const EncoderOptions& options,
                                      bool windowsNames, const QLocale& locale = QLocale());

// Toolbar button 3: decoding the listed type to WAV. Nothing for the Wav filter.
std::optional<CoderSetup> DecodeSetup(TypeFilter pressedFilter, bool windowsNames);

// The decoder a lossless job uses, chosen by its file's own extension.
struct LosslessDecoder {
    CoderTool tool;
    QString options;
    QString sourceExt;
    CommandForm form;
};
// Whether a setup's SourceExt marks a lossless decode (".flac", ".wv", ".ape", ".tak", ".tta").
bool IsLosslessSourceExt(const QString& sourceExt);
// The decoder for a file name's extension (from its last "."), compared without regard to
// case so that "A.FLAC" is decoded by flac; nothing for any other extension.
std::optional<LosslessDecoder> LosslessDecoderFor(const QString& fileName);

// The decoder of a file name's kind when that kind is listed with `sourceExt`'s under one
// filter of several kinds (an .opus file in a batch that decodes .ogg files); nothing for any
// other file, and for a WAV source, which is no decode.
std::optional<LosslessDecoder> DecoderOfFile(const QString& fileName, const QString& sourceExt);

// The command-line form an encoder or a non-lossless decoder uses, by target extension.
CommandForm FormForTarget(const QString& targetExt);

}  // namespace kw
