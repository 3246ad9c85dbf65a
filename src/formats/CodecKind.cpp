/*
 * Keeps two fixed tables, one of coder programs and one of audio types, and answers lookups by
 * scanning them. A type's row ties its extension, probe, encoder, decoder and preview player
 * together, so the functions below search or filter rows instead of switching on the kind. Each
 * table is built on its first use and stays constant, so the references and row pointers handed
 * out remain valid and are not owned by the caller. Row order is part of the result: it decides
 * target positions and the order of the extension masks.
 */
#include "CodecKind.h"

#include <algorithm>

#include "audioinfo/Probes.h"
#include "formats/EncoderOptionTexts.h"

namespace kw {

// The two flags after the file name are `required` and `playerOnly`; a row without a fourth value
// leaves `playerOnly` false. ToolFileName dereferences its search result, so a tool needs a row
// here before its name is asked for.
const QList<CoderToolInfo>& CoderTools() {
    using T = CoderTool;
    static const QList<CoderToolInfo> tools = {
        {T::Lame, "lame", true},
        {T::Madplay, "madplay", true},
        {T::Mppenc, "mppenc", true},
        {T::Mppdec, "mppdec", true},
        {T::Oggenc2, "oggenc2", true},
        {T::Oggdec, "oggdec", true},
        {T::Flac, "flac", false},
        {T::Wavpack, "wavpack", false},
        {T::Wvunpack, "wvunpack", false},
        {T::Mac, "mac", false},
        {T::Takc, "takc", false},
        {T::Ttaenc, "ttaenc", false},
        {T::Ffplay, "ffplay", false, true},
        {T::Opusenc, "opusenc", false},
        {T::Opusdec, "opusdec", false},
        {T::Ffmpeg, "ffmpeg", false},
    };
    return tools;
}

QList<CoderTool> CodingTools() {
    QList<CoderTool> tools;
    for (const CoderToolInfo& info : CoderTools()) {
        // A player that is also required stays in, because start-up asks for it. With these rows
        // the test drops only ffplay, which is an optional player; madplay stays because it is
        // required.
        if (info.required || !info.playerOnly) tools << info.tool;
    }
    return tools;
}

// A row without `encodeForm` encodes in form A, as Lame and Oggenc2 do, while Flac, Mac and Ttaenc
// name their own layout. The decoder carries its form separately, so changing one does not change
// the other.
const QList<CodecKindInfo>& CodecKinds() {
    using T = CoderTool;
    using F = CommandForm;
    using B = EncoderButton;
    // Lossless files play through ffplay, which reads them all; the whitelist keeps it to
    // plain files.
    const CoderUse ffplay{T::Ffplay, "-nodisp -autoexit -loglevel quiet -protocol_whitelist file",
                          F::P};
    // Designated fields must follow the order in which CodecKindInfo declares them, and a field
    // left out keeps its default: that is how Wav ends up with no encoder, decoder or button. A
    // row inserted in the middle moves the panel index of the later rows under the same button.
    static const QList<CodecKindInfo> kinds = {
        {.kind = CodecKind::Wav,
         .name = "Wav",
         .title = "WAV",
         .extension = ".wav",
         .filter = TypeFilter::Wav,
         .probe = &ProbeWav,
         .encoderPicture = "encode-wav",
         .cueImage = true},
        {.kind = CodecKind::Mp3,
         .name = "Mp3",
         .title = "MP3",
         .extension = ".mp3",
         .filter = TypeFilter::Mp3,
         .probe = &ProbeMpeg,
         .encoder = T::Lame,
         .encoderOptions = &Mp3OptionText,
         .decoder = CoderUse{T::Lame, "--decode", F::A},
         .preview = CoderUse{T::Madplay, "-Q", F::P},
         .button = B::Lossy,
         .leftOut = LeftOutRule::CbrNeedsFullRate,
         .encoderPicture = "encode-mp3"},
        {.kind = CodecKind::Ogg,
         .name = "Ogg",
         .title = "Ogg Vorbis",
         .extension = ".ogg",
         .filter = TypeFilter::Ogg,
         .probe = &ProbeOgg,
         .encoder = T::Oggenc2,
         .encoderOptions = &OggOptionText,
         .decoder = CoderUse{T::Oggdec, "", F::A},
         .preview = CoderUse{T::Oggdec, "-p", F::P},
         .button = B::Lossy,
         .encoderPicture = "encode-ogg",
         .filterDecoder = true},
        {.kind = CodecKind::Mpc,
         .name = "Mpc",
         .title = "Musepack",
         .extension = ".mpc",
         .filter = TypeFilter::Mpc,
         .probe = &ProbeMpc,
         .encoder = T::Mppenc,
         .encoderOptions = &MpcOptionText,
         .decoder = CoderUse{T::Mppdec, "", F::A},
         .preview = CoderUse{T::Mppdec, "--silent", F::P},
         .button = B::Lossy,
         .leftOut = LeftOutRule::NeedsCdRate,
         .encoderPicture = "encode-mpc"},
        // Listed with Ogg Vorbis, the other codec of the Ogg family.
        {.kind = CodecKind::Opus,
         .name = "Opus",
         .title = "Opus",
         .extension = ".opus",
         .filter = TypeFilter::Ogg,
         .probe = &ProbeOpus,
         .encoder = T::Opusenc,
         .encoderOptions = &OpusOptionText,
         .decoder = CoderUse{T::Opusdec, "--quiet", F::A},
         .preview = ffplay,
         .button = B::Lossy,
         .encoderPicture = "encode-opus"},
        {.kind = CodecKind::Flac,
         .name = "Flac",
         .title = "FLAC",
         .extension = ".flac",
         .filter = TypeFilter::Lossless,
         .probe = &ProbeFlac,
         .encoder = T::Flac,
         .encodeForm = F::B,
         .encoderOptions = &FlacOptionText,
         .decoder = CoderUse{T::Flac, "-d -f", F::B},
         .preview = ffplay,
         .button = B::Lossless,
         .encoderPicture = "encode-lossless",
         .cueImage = true},
        {.kind = CodecKind::Wavpack,
         .name = "Wavpack",
         .title = "WavPack",
         .extension = ".wv",
         .filter = TypeFilter::Lossless,
         .probe = &ProbeWavpack,
         .encoder = T::Wavpack,
         .encoderOptions = &WavpackOptionText,
         .decoder = CoderUse{T::Wvunpack, "-l -q -y", F::A},
         .preview = ffplay,
         .button = B::Lossless,
         .encoderPicture = "encode-lossless",
         .cueImage = true},
        {.kind = CodecKind::Ape,
         .name = "Ape",
         .title = "APE",
         .extension = ".ape",
         .filter = TypeFilter::Lossless,
         .probe = &ProbeApe,
         .encoder = T::Mac,
         .encodeForm = F::D,
         .encoderOptions = &ApeOptionText,
         .decoder = CoderUse{T::Mac, "-d", F::D},
         .preview = ffplay,
         .button = B::Lossless,
         .encoderPicture = "encode-lossless",
         .filterDecoder = true,
         .cueImage = true},
        {.kind = CodecKind::Tak,
         .name = "Tak",
         .title = "TAK",
         .extension = ".tak",
         .filter = TypeFilter::Lossless,
         .probe = &ProbeTak,
         .encoder = T::Takc,
         .encoderOptions = &TakOptionText,
         .decoder = CoderUse{T::Takc, "-d -overwrite -silent", F::A},
         .preview = ffplay,
         .button = B::Lossless,
         .encoderPicture = "encode-lossless",
         .cueImage = true},
        {.kind = CodecKind::Tta,
         .name = "Tta",
         .title = "TTA",
         .extension = ".tta",
         .filter = TypeFilter::Lossless,
         .probe = &ProbeTta,
         .encoder = T::Ttaenc,
         .encodeForm = F::C,
         .encoderOptions = &TtaOptionText,
         .decoder = CoderUse{T::Ttaenc, "-d", F::C},
         .preview = ffplay,
         .button = B::Lossless,
         .encoderPicture = "encode-lossless",
         .cueImage = true},
    };
    return kinds;
}

// The search result is dereferenced without a test against the end, so the precondition is that
// `kind` has a row in CodecKinds().
const CodecKindInfo& InfoOf(CodecKind kind) {
    const auto& kinds = CodecKinds();
    return *std::find_if(kinds.begin(), kinds.end(),
                         [kind](const CodecKindInfo& info) { return info.kind == kind; });
}

// Matches the `name` field and not `title`: "ogg" finds the Ogg row, while "Ogg Vorbis" gives
// nullptr.
const CodecKindInfo* CodecKindNamed(const QString& name) {
    for (const CodecKindInfo& info : CodecKinds()) {
        if (info.name.compare(name, Qt::CaseInsensitive) == 0) return &info;
    }
    return nullptr;
}

// The dot belongs to the text compared: ".FLAC" finds the Flac row, "flac" finds nothing.
const CodecKindInfo* CodecKindOfExtension(const QString& extension) {
    for (const CodecKindInfo& info : CodecKinds()) {
        if (info.extension.compare(extension, Qt::CaseInsensitive) == 0) return &info;
    }
    return nullptr;
}

const CodecKindInfo* CodecKindOfFile(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // mid(dot) keeps the dot, as the table's extensions need it. "live.set.mp3" is looked up as
    // ".mp3", and a name ending in a bare dot is looked up as "." and matches no row.
    return dot < 0 ? nullptr : CodecKindOfExtension(fileName.mid(dot));
}

QList<CodecKind> TargetsOf(EncoderButton button) {
    QList<CodecKind> targets;
    for (const CodecKindInfo& info : CodecKinds()) {
        // The test for None keeps Wav out: its row has the button None, so without the test
        // TargetsOf(None) would list it as a target.
        if (button != EncoderButton::None && info.button == button) targets << info.kind;
    }
    return targets;
}

// Built from TargetsOf, so a name's place in this list equals the PanelIndexOf of its kind.
QStringList TargetNamesOf(EncoderButton button) {
    QStringList names;
    for (CodecKind kind : TargetsOf(button)) names << InfoOf(kind).name;
    return names;
}

// Finds the kind among the targets of its own button. Opus follows Mp3, Ogg and Mpc under Lossy
// and gets 3; Tta is the fifth Lossless row and gets 4. For Wav the target list is empty, so
// indexOf gives the -1.
int PanelIndexOf(CodecKind kind) {
    return static_cast<int>(TargetsOf(InfoOf(kind).button).indexOf(kind));
}

// One filter can cover several kinds: Ogg gives Ogg and Opus, and Lossless gives Flac, Wavpack,
// Ape, Tak and Tta.
QList<CodecKind> KindsOf(TypeFilter filter) {
    QList<CodecKind> kinds;
    for (const CodecKindInfo& info : CodecKinds()) {
        if (info.filter == filter) kinds << info.kind;
    }
    return kinds;
}

// A marked row wins over table order: Lossless gives Ape although Flac comes first, and Ogg gives
// Ogg. The first marked row is taken, so a filter should have one at most.
std::optional<CodecKind> DecodedKindOf(TypeFilter filter) {
    const QList<CodecKind> kinds = KindsOf(filter);
    for (CodecKind kind : kinds) {
        if (InfoOf(kind).filterDecoder) return kind;
    }
    // A filter with a single kind needs no mark, only a decoder: Mp3 and Mpc are found here, while
    // Wav fails the decoder test. A filter with several kinds and no mark yields nothing.
    if (kinds.size() == 1 && InfoOf(kinds.front()).decoder) return kinds.front();
    return std::nullopt;
}

const QList<MaskProbe>& MasksOf(TypeFilter filter) {
    // The lambda runs once, on the first call, and groups the rows by filter; later calls only
    // index the stored array, so the returned reference stays valid. The filter's integer value is
    // the index, so the values used in the table must lie between 0 and kTypeFilterCount - 1.
    static const auto masks = [] {
        std::array<QList<MaskProbe>, kTypeFilterCount> byFilter;
        for (const CodecKindInfo& info : CodecKinds())
            byFilter[static_cast<int>(info.filter)].append({info.extension, info.probe});
        return byFilter;
    }();
    // at() checks the index and throws std::out_of_range for a filter value beyond the array.
    return masks.at(static_cast<int>(filter));
}

// `windowsNames` alone decides the suffix, not the system the program runs on, so either form can
// be asked for anywhere.
QString ToolFileName(CoderTool tool, bool windowsNames) {
    const auto& tools = CoderTools();
    const auto it = std::find_if(tools.begin(), tools.end(),
                                 [tool](const CoderToolInfo& info) { return info.tool == tool; });
    return windowsNames ? it->fileName + QStringLiteral(".exe") : it->fileName;
}

// Keeps table order, so with these rows the list runs from Lame and Madplay through the Musepack
// pair to Oggenc2 and Oggdec.
QList<CoderTool> RequiredTools() {
    QList<CoderTool> required;
    for (const CoderToolInfo& info : CoderTools()) {
        if (info.required) required << info.tool;
    }
    return required;
}

}  // namespace kw
