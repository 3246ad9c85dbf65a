#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

#include "audioinfo/ProbeDispatch.h"
#include "audioinfo/TypeFilter.h"
#include "formats/EncoderOptions.h"

namespace kw {

// The audio types the program lists and writes. Each is one row of CodecKinds(): every
// list, menu, count and dispatch of the program is derived from that table.
enum class CodecKind { Wav, Mp3, Ogg, Mpc, Flac, Wavpack, Ape, Tak, Tta };

// The coder programs in the tool folder. Their file names carry ".exe" on Windows only.
enum class CoderTool {
    Lame,
    Madplay,
    Mppenc,
    Mppdec,
    Oggenc2,
    Oggdec,
    Flac,
    Wavpack,
    Wvunpack,
    Mac,
    Takc,
    Ttaenc,
    Ffplay
};

struct CoderToolInfo {
    CoderTool tool;
    QString fileName;  // "lame", without ".exe"
    // The program does not start without it; start-up checks these in table order.
    bool required = false;
    // It only plays a file for the preview and writes none (ffplay).
    bool playerOnly = false;
};
const QList<CoderToolInfo>& CoderTools();
// The tools a conversion or the start-up may ask for: all but the optional players. Test
// codec folders hold a stand-in under each of these names.
QList<CoderTool> CodingTools();

// How a command line is laid out: T tool, O options, S source, D target.
enum class CommandForm {
    A,  // T O S D
    B,  // T O S (the tool names the output itself)
    C,  // T O -o D S
    D,  // T S D O
    P,  // T, then the preview options, then S
};

// A coder run with fixed options: a decoder, or the preview player.
struct CoderUse {
    CoderTool tool;
    QString options;
    CommandForm form = CommandForm::A;
};

// The encoder's options from the panel values; nothing when the panel has no usable choice.
using EncoderOptionText = std::optional<QString> (*)(const EncoderOptions&, const QLocale&);

// Which sources a target cannot take; such chosen files are left out of a batch.
enum class LeftOutRule {
    None,
    NeedsCdRate,       // only 44100 Hz sources (Musepack)
    CbrNeedsFullRate,  // constant bitrates above 160 kbps need 32000 Hz or more (MP3)
    OutputIsSource,    // any target: the output would replace the source itself
    NoOutputFolder,    // any target: the chosen output folder is no full path
};

// The toolbar's encoder buttons; a target's menu entry and option panel sit under one.
enum class EncoderButton { None, Lossy = 1, Lossless = 2 };

struct CodecKindInfo {
    CodecKind kind;
    QString name;       // "Mp3": the toolbar caption, menu entry and option tab caption
    QString title;      // "MP3": the format's own name, in the tooltips
    QString extension;  // ".mp3", the SourceExt/TargetExt form
    TypeFilter filter;  // the filter button that lists it
    ProbeFunction probe = nullptr;
    std::optional<CoderTool> encoder{};
    CommandForm encodeForm = CommandForm::A;
    EncoderOptionText encoderOptions = nullptr;
    std::optional<CoderUse> decoder{};  // to WAV (toolbar button 3)
    std::optional<CoderUse> preview{};  // plays the file (form P options)
    // The menu and the option tab it belongs to; its place in the menu and its panel index
    // follow the table's order.
    EncoderButton button = EncoderButton::None;
    LeftOutRule leftOut = LeftOutRule::None;
    // The picture of its encoder button while it is the chosen target.
    QString encoderPicture{};
    // The decoder a batch of its filter starts from when the filter lists several kinds
    // (each job then takes its own file's decoder).
    bool filterDecoder = false;
    // Its files can be the image of a CUE sheet, whose tracks the list shows: a tool of the
    // codec folder (or the program itself, for WAV) cuts it exactly to the sample.
    bool cueImage = false;
};

// The table, in the order of the filter buttons and the menus.
const QList<CodecKindInfo>& CodecKinds();
const CodecKindInfo& InfoOf(CodecKind kind);
// The row whose name or extension this is (compared without regard to case); nothing for
// any other text.
const CodecKindInfo* CodecKindNamed(const QString& name);
const CodecKindInfo* CodecKindOfExtension(const QString& extension);
// The row of a file name's extension (from its last "."); nothing without one.
const CodecKindInfo* CodecKindOfFile(const QString& fileName);

// The targets of an encoder button, in menu order ("Mp3", "Ogg", "Mpc").
QList<CodecKind> TargetsOf(EncoderButton button);
QStringList TargetNamesOf(EncoderButton button);
// The position of a target in its button's menu and option tab (0-based), -1 for none.
int PanelIndexOf(CodecKind kind);

// The kinds a filter lists, in table order.
QList<CodecKind> KindsOf(TypeFilter filter);
// The kind whose decoder a decoding batch of the filter starts from; nothing for Wav.
std::optional<CodecKind> DecodedKindOf(TypeFilter filter);
// The enumeration masks of a filter in enumeration order, each with its probe.
const QList<MaskProbe>& MasksOf(TypeFilter filter);

// "lame.exe" on Windows, "lame" elsewhere; `windowsNames` picks the form.
QString ToolFileName(CoderTool tool, bool windowsNames);
// The tools the program cannot start without, in the order they are checked at start-up.
QList<CoderTool> RequiredTools();

}  // namespace kw
