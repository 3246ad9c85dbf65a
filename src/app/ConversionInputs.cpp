/*
 * Gathers what a conversion needs from the state of the window and the tool folder. One function
 * copies the encoder settings off the option panels, one copies the listed rows together with the
 * values that hold for the whole batch, and one checks which of the offered targets have an
 * encoder that can run. None of them changes what it reads.
 */
#include "ConversionInputs.h"

#include "formats/CodecKind.h"

namespace kw {

namespace {
// An index outside the entries, such as -1 while nothing is chosen, gives nullopt, so a combo
// without a selection stays distinct from one whose chosen entry has an empty text.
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

BatchSource BatchSourceOf(const FileList& list, bool allFiles, const OptionPanels& panels,
                          int processorCount, const QString& toolFolder, bool windowsToolNames) {
    BatchSource source;
    const FileListModel& rows = list.model();
    source.rows.reserve(rows.count());
    for (int row = 0; row < rows.count(); ++row) {
        // Each listed row goes in, checked or not; the check mark and allFiles travel along
        // instead of filtering here.
        source.rows.append(
            {rows.fileName(row), rows.cellText(row, 4), rows.isChecked(row), rows.isTrack(row)});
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
        // Folder and name are joined without a separator, so toolFolder must end with one.
        const QString tool = toolFolder + ToolFileName(*info.encoder, windowsToolNames);
        const std::optional<quint32> size = platform.fileSizeByName(tool);
        // A tool file of 0 bytes counts as missing, just like one whose size cannot be read. The
        // decode-only note is looked for only once the tool is there, and its name is built with
        // the flag false, so it is the same whether or not windowsToolNames is set.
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
