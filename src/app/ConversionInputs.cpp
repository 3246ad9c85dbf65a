#include "ConversionInputs.h"

#include <QHash>

#include "audioinfo/Probes.h"
#include "browser/SheetTracks.h"
#include "cuesheet/SheetTags.h"
#include "formats/CodecKind.h"

namespace kw {

namespace {
std::optional<QString> selectedText(const ComboState& combo) {
    if (combo.index < 0 || combo.index >= combo.count()) return std::nullopt;
    return combo.text();
}
}  // namespace

EncoderOptions EncoderOptionsOf(const OptionPanels& p) {
    EncoderOptions o;
    o.cmbMode = p.combo(OptCombo::cmbMode).index;
    o.cmbPreset = selectedText(p.combo(OptCombo::cmbPreset));
    o.sliVbr = p.slider(OptSlider::sliVbr).value;
    o.sliAbr = p.slider(OptSlider::sliAbr).value;
    o.cmbCbr = selectedText(p.combo(OptCombo::cmbCbr));
    o.txtCmd = p.textBox(OptText::txtCmd).text;
    o.cmbModeOgg = p.combo(OptCombo::cmbModeOgg).index;
    o.sliPresetOgg = p.slider(OptSlider::sliPresetOgg).value;
    o.sliAbrOgg = p.slider(OptSlider::sliAbrOgg).value;
    o.txtCmdOgg = p.textBox(OptText::txtCmdOgg).text;
    o.cmbModeOpus = p.combo(OptCombo::cmbModeOpus).index;
    o.sliOpus = p.slider(OptSlider::sliOpus).value;
    o.txtCmdOpus = p.textBox(OptText::txtCmdOpus).text;
    o.cmbModeMpc = p.combo(OptCombo::cmbModeMpc).index;
    o.cmbPresetMpc = selectedText(p.combo(OptCombo::cmbPresetMpc));
    o.sliMpc = p.slider(OptSlider::sliMpc).value;
    o.txtCmdMpc = p.textBox(OptText::txtCmdMpc).text;
    o.sliFlacOpt = p.slider(OptSlider::sliFlacOpt).value;
    o.cmbWv = p.combo(OptCombo::cmbWv).index;
    o.cmbApe = p.combo(OptCombo::cmbApe).index;
    o.sliTak = p.slider(OptSlider::sliTak).value;
    return o;
}

namespace {
const QString kSheetSection = QStringLiteral("CueSheets");
const QString kHiddenKey = QStringLiteral("HiddenTrack");
const QStringList kHiddenNames = {QStringLiteral("LeaveOut"), QStringLiteral("AddToFirstTrack")};
}  // namespace

HiddenPart ReadHiddenPart(const ProgramSettings& settings) {
    return static_cast<HiddenPart>(settings.choice(kSheetSection, kHiddenKey, kHiddenNames, 0));
}

// The default is written only over a value of its own, so a file that never had the choice
// stays as it was.
void WriteHiddenPart(ProgramSettings& settings, HiddenPart hidden) {
    if (hidden == HiddenPart::LeaveOut && settings.text(kSheetSection, kHiddenKey).isEmpty())
        return;
    settings.setText(kSheetSection, kHiddenKey, kHiddenNames.at(static_cast<int>(hidden)));
}

std::optional<BatchTrack> TrackCutOf(const FileListModel& model, int row) {
    const ListedTrack* listed = model.trackOf(row);
    if (!listed) return std::nullopt;
    const ListedSheet& sheet = *model.row(row).sheet;
    const CueTrack& cue = sheet.sheet.tracks.at(listed->sheetTrack);
    BatchTrack cut;
    cut.imageName = listed->imageName;
    cut.start = listed->span.start;
    cut.end = listed->span.end;
    cut.sampleRate = listed->image.sampleRate;
    cut.imageSamples = listed->image.samples;
    cut.number = cue.number;
    cut.title = cue.title;
    cut.tags =
        SheetTrackTags(sheet.sheet, listed->sheetTrack, static_cast<int>(sheet.tracks.size()));
    return cut;
}

BatchSource BatchSourceOf(const FileList& list, bool allFiles, const OptionPanels& panels,
                          int processorCount, const QString& toolFolder, bool windowsToolNames) {
    BatchSource source;
    const FileListModel& rows = list.model();
    source.rows.reserve(rows.count());
    QHash<QString, int> sampleBits;  // by image: read once however many tracks it has
    for (int row = 0; row < rows.count(); ++row) {
        BatchFileRow batchRow{rows.fileName(row), rows.cellText(row, 4), rows.isChecked(row),
                              rows.isTrack(row)};
        batchRow.coveredImage = rows.isCoveredImage(row);
        batchRow.cut = TrackCutOf(rows, row);
        if (batchRow.cut && (allFiles || batchRow.checked)) {
            const QString& image = batchRow.cut->imageName;
            if (!sampleBits.contains(image))
                sampleBits.insert(image,
                                  LosslessSampleBits(list.ListedFolder() + image).value_or(0));
            batchRow.cut->sampleBits = sampleBits.value(image);
        }
        source.rows.append(std::move(batchRow));
    }
    source.allFiles = allFiles;
    source.cmbCbrText = selectedText(panels.combo(OptCombo::cmbCbr));
    source.listedFolder = list.ListedFolder();
    source.processorCount = processorCount;
    source.toolFolder = toolFolder;
    source.windowsToolNames = windowsToolNames;
    return source;
}

QMap<QString, EncoderGap> EncoderGaps(const Platform& platform, const QString& toolFolder,
                                      const QStringList& targets, bool windowsToolNames) {
    QMap<QString, EncoderGap> gaps;
    for (const CodecKindInfo& info : CodecKinds()) {
        // The required tools were there at start-up, or the program would not run.
        if (!targets.contains(info.name) || !info.encoder ||
            RequiredTools().contains(*info.encoder))
            continue;
        const QString tool = toolFolder + ToolFileName(*info.encoder, windowsToolNames);
        const std::optional<quint32> size = platform.fileSizeByName(tool);
        if (!size || *size == 0) {
            gaps.insert(info.name, EncoderGap::Missing);
        } else if (platform.fileExists(toolFolder + ToolFileName(*info.encoder, false) +
                                       QStringLiteral(".decode-only"))) {
            gaps.insert(info.name, EncoderGap::DecodeOnly);
        }
    }
    return gaps;
}

}  // namespace kw
