/*
 * Holds the fixed tables of audio kinds and coder tools. Both enums serve as indexes into them, so
 * a table and its enum must change together.
 */
#include "CodecKind.h"

namespace kw {

const QList<CodecKindInfo>& CodecKinds() {
    using T = CoderTool;
    // Rows stand in the order of CodecKind, because InfoOf takes the enum value as the row number:
    // Flac is 4 and finds the fifth row. Wav has neither encoder nor decoder, so callers check the
    // optionals first.
    static const QList<CodecKindInfo> kinds = {
        {CodecKind::Wav, "Wav", ".wav", std::nullopt, std::nullopt},
        {CodecKind::Mp3, "Mp3", ".mp3", T::Lame, T::Lame},
        {CodecKind::Ogg, "Ogg", ".ogg", T::Oggenc2, T::Oggdec},
        {CodecKind::Mpc, "Mpc", ".mpc", T::Mppenc, T::Mppdec},
        {CodecKind::Flac, "Flac", ".flac", T::Flac, T::Flac},
        {CodecKind::Wavpack, "Wavpack", ".wv", T::Wavpack, T::Wvunpack},
        {CodecKind::Ape, "Ape", ".ape", T::Mac, T::Mac},
        {CodecKind::Tak, "Tak", ".tak", T::Takc, T::Takc},
        {CodecKind::Tta, "Tta", ".tta", T::Ttaenc, T::Ttaenc},
    };
    return kinds;
}

const CodecKindInfo& InfoOf(CodecKind kind) { return CodecKinds().at(static_cast<int>(kind)); }

QString ToolFileName(CoderTool tool, bool windowsNames) {
    // Same order as CoderTool; a tool inserted in only one of the two would shift the names of
    // those after it.
    static const char* const names[] = {"lame",   "madplay", "mppenc",   "mppdec", "oggenc2", "oggdec",
                                        "flac",   "wavpack", "wvunpack", "mac",    "takc",    "ttaenc"};
    const QString name = QString::fromLatin1(names[static_cast<int>(tool)]);
    return windowsNames ? name + QStringLiteral(".exe") : name;
}

const QList<CoderTool>& RequiredTools() {
    static const QList<CoderTool> tools = {CoderTool::Lame,   CoderTool::Madplay, CoderTool::Mppenc,
                                           CoderTool::Mppdec, CoderTool::Oggenc2, CoderTool::Oggdec};
    return tools;
}

}  // namespace kw
