#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kw {

// The nine audio types with their extension, list mask and coder tools.
enum class CodecKind { Wav, Mp3, Ogg, Mpc, Flac, Wavpack, Ape, Tak, Tta };

// The coder programs in the tool folder. Their file names carry ".exe" on Windows only.
enum class CoderTool {
    Lame, Madplay, Mppenc, Mppdec, Oggenc2, Oggdec, Flac, Wavpack, Wvunpack, Mac, Takc, Ttaenc
};

// How a command line is laid out: T tool, O options, S source, D target.
enum class CommandForm {
    A,  // T O S D
    B,  // T O S (the tool names the output itself)
    C,  // T O -o D S
    D,  // T S D O
    P,  // T, then the preview options, then S
};

struct CodecKindInfo {
    CodecKind kind;
    QString name;       // "Mp3", as toolbar buttons and tabs carry it
    QString extension;  // ".mp3"
    std::optional<CoderTool> encoder;
    std::optional<CoderTool> decoder;
};

const QList<CodecKindInfo>& CodecKinds();
const CodecKindInfo& InfoOf(CodecKind kind);

// "lame.exe" on Windows, "lame" elsewhere; `windowsNames` picks the form.
QString ToolFileName(CoderTool tool, bool windowsNames);

// The tools the program cannot start without, in the order they are checked at start-up.
const QList<CoderTool>& RequiredTools();

}  // namespace kw
