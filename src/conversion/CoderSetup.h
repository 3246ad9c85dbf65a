#pragma once

#include <QLocale>
#include <QString>
#include <optional>

#include "audioinfo/TypeFilter.h"
#include "conversion/CodecKind.h"
#include "conversion/EncoderOptions.h"

namespace kw {

// The coder of a batch: it stays in force until the next conversion click. Decoding a
// lossless list rewrites ToolName, Options and SourceExt per job (see LosslessDecoderFor).
struct CoderSetup {
    QString ToolName;   // file name in the tool folder, "lame.exe" or "lame"
    QString Options;    // the O part of the command line
    QString SourceExt;  // ".wav"
    QString TargetExt;  // ".mp3"

    bool operator==(const CoderSetup&) const = default;
};

// Toolbar buttons 1 and 2: the setup for the format their caption names ("Mp3", "Ogg",
// "Mpc", "Flac", "Wavpack", "Ape", "Tak", "Tta"). Nothing for an unknown caption or a panel
// without a usable mode or level. `locale` gives the decimal separator of the Ogg quality.
std::optional<CoderSetup> EncodeSetup(const QString& caption, const EncoderOptions& options,
                                      bool windowsNames, const QLocale& locale = QLocale());

// Toolbar button 3: decoding the listed type to WAV. Nothing for the Wav filter.
std::optional<CoderSetup> DecodeSetup(TypeFilter pressedFilter, bool windowsNames);

// Tenths as their shortest decimal form: 65 -> "6.5", 60 -> "6", -5 -> "-0.5".
QString TenthsText(int tenths, const QString& decimalPoint);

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

// The command-line form an encoder or a non-lossless decoder uses, by target extension.
CommandForm FormForTarget(const QString& targetExt);

}  // namespace kw
