#include "CodecKind.h"

#include <algorithm>

#include "audioinfo/Probes.h"
#include "formats/EncoderOptionTexts.h"

namespace kw {

const QList<CoderToolInfo>& CoderTools() {
    using T = CoderTool;
    static const QList<CoderToolInfo> tools = {
        {T::Lame, "lame", true},         {T::Madplay, "madplay", true},
        {T::Mppenc, "mppenc", true},     {T::Mppdec, "mppdec", true},
        {T::Oggenc2, "oggenc2", true},   {T::Oggdec, "oggdec", true},
        {T::Flac, "flac", false},        {T::Wavpack, "wavpack", false},
        {T::Wvunpack, "wvunpack", false}, {T::Mac, "mac", false},
        {T::Takc, "takc", false},        {T::Ttaenc, "ttaenc", false},
        {T::Ffplay, "ffplay", false, true},
    };
    return tools;
}

QList<CoderTool> CodingTools() {
    QList<CoderTool> tools;
    for (const CoderToolInfo& info : CoderTools()) {
        if (info.required || !info.playerOnly) tools << info.tool;
    }
    return tools;
}

const QList<CodecKindInfo>& CodecKinds() {
    using T = CoderTool;
    using F = CommandForm;
    using B = EncoderButton;
    // Lossless files play through ffplay, which reads them all; the whitelist keeps it to
    // plain files.
    const CoderUse ffplay{T::Ffplay, "-nodisp -autoexit -loglevel quiet -protocol_whitelist file",
                          F::P};
    static const QList<CodecKindInfo> kinds = {
        {CodecKind::Wav, "Wav", ".wav", TypeFilter::Wav, &ProbeWav, std::nullopt, F::A, nullptr,
         std::nullopt, std::nullopt, B::None, LeftOutRule::None, "encode-wav"},
        {CodecKind::Mp3, "Mp3", ".mp3", TypeFilter::Mp3, &ProbeMpeg, T::Lame, F::A,
         &Mp3OptionText, CoderUse{T::Lame, "--decode", F::A}, CoderUse{T::Madplay, "-Q", F::P},
         B::Lossy, LeftOutRule::CbrNeedsFullRate, "encode-mp3"},
        {CodecKind::Ogg, "Ogg", ".ogg", TypeFilter::Ogg, &ProbeOgg, T::Oggenc2, F::A,
         &OggOptionText, CoderUse{T::Oggdec, "", F::A}, CoderUse{T::Oggdec, "-p", F::P},
         B::Lossy, LeftOutRule::None, "encode-ogg"},
        {CodecKind::Mpc, "Mpc", ".mpc", TypeFilter::Mpc, &ProbeMpc, T::Mppenc, F::A,
         &MpcOptionText, CoderUse{T::Mppdec, "", F::A}, CoderUse{T::Mppdec, "--silent", F::P},
         B::Lossy, LeftOutRule::NeedsCdRate, "encode-mpc"},
        {CodecKind::Flac, "Flac", ".flac", TypeFilter::Lossless, &ProbeFlac, T::Flac, F::B,
         &FlacOptionText, CoderUse{T::Flac, "-d -f", F::B}, ffplay, B::Lossless,
         LeftOutRule::None, "encode-lossless"},
        {CodecKind::Wavpack, "Wavpack", ".wv", TypeFilter::Lossless, &ProbeWavpack, T::Wavpack,
         F::A, &WavpackOptionText, CoderUse{T::Wvunpack, "-l -q -y", F::A}, ffplay, B::Lossless,
         LeftOutRule::None, "encode-lossless"},
        {CodecKind::Ape, "Ape", ".ape", TypeFilter::Lossless, &ProbeApe, T::Mac, F::D,
         &ApeOptionText, CoderUse{T::Mac, "-d", F::D}, ffplay, B::Lossless, LeftOutRule::None,
         "encode-lossless", true},
        {CodecKind::Tak, "Tak", ".tak", TypeFilter::Lossless, &ProbeTak, T::Takc, F::A,
         &TakOptionText, CoderUse{T::Takc, "-d -overwrite -silent", F::A}, ffplay, B::Lossless,
         LeftOutRule::None, "encode-lossless"},
        {CodecKind::Tta, "Tta", ".tta", TypeFilter::Lossless, &ProbeTta, T::Ttaenc, F::C,
         &TtaOptionText, CoderUse{T::Ttaenc, "-d", F::C}, ffplay, B::Lossless,
         LeftOutRule::None, "encode-lossless"},
    };
    return kinds;
}

const CodecKindInfo& InfoOf(CodecKind kind) {
    const auto& kinds = CodecKinds();
    return *std::find_if(kinds.begin(), kinds.end(),
                         [kind](const CodecKindInfo& info) { return info.kind == kind; });
}

const CodecKindInfo* CodecKindNamed(const QString& name) {
    for (const CodecKindInfo& info : CodecKinds()) {
        if (info.name.compare(name, Qt::CaseInsensitive) == 0) return &info;
    }
    return nullptr;
}

const CodecKindInfo* CodecKindOfExtension(const QString& extension) {
    for (const CodecKindInfo& info : CodecKinds()) {
        if (info.extension.compare(extension, Qt::CaseInsensitive) == 0) return &info;
    }
    return nullptr;
}

const CodecKindInfo* CodecKindOfFile(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? nullptr : CodecKindOfExtension(fileName.mid(dot));
}

QList<CodecKind> TargetsOf(EncoderButton button) {
    QList<CodecKind> targets;
    for (const CodecKindInfo& info : CodecKinds()) {
        if (button != EncoderButton::None && info.button == button) targets << info.kind;
    }
    return targets;
}

QStringList TargetNamesOf(EncoderButton button) {
    QStringList names;
    for (CodecKind kind : TargetsOf(button)) names << InfoOf(kind).name;
    return names;
}

int PanelIndexOf(CodecKind kind) {
    return static_cast<int>(TargetsOf(InfoOf(kind).button).indexOf(kind));
}

QList<CodecKind> KindsOf(TypeFilter filter) {
    QList<CodecKind> kinds;
    for (const CodecKindInfo& info : CodecKinds()) {
        if (info.filter == filter) kinds << info.kind;
    }
    return kinds;
}

std::optional<CodecKind> DecodedKindOf(TypeFilter filter) {
    const QList<CodecKind> kinds = KindsOf(filter);
    for (CodecKind kind : kinds) {
        if (InfoOf(kind).filterDecoder) return kind;
    }
    if (kinds.size() == 1 && InfoOf(kinds.front()).decoder) return kinds.front();
    return std::nullopt;
}

const QList<MaskProbe>& MasksOf(TypeFilter filter) {
    static const auto masks = [] {
        std::array<QList<MaskProbe>, kTypeFilterCount> byFilter;
        for (const CodecKindInfo& info : CodecKinds())
            byFilter[static_cast<int>(info.filter)].append({info.extension, info.probe});
        return byFilter;
    }();
    return masks.at(static_cast<int>(filter));
}

QString ToolFileName(CoderTool tool, bool windowsNames) {
    const auto& tools = CoderTools();
    const auto it = std::find_if(tools.begin(), tools.end(),
                                 [tool](const CoderToolInfo& info) { return info.tool == tool; });
    return windowsNames ? it->fileName + QStringLiteral(".exe") : it->fileName;
}

QList<CoderTool> RequiredTools() {
    QList<CoderTool> required;
    for (const CoderToolInfo& info : CoderTools()) {
        if (info.required) required << info.tool;
    }
    return required;
}

}  // namespace kw
