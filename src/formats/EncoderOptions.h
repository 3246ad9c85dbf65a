#pragma once

#include <QString>
#include <optional>

namespace kw {

// The plain values of the codec option panels that the command-line builder reads. The
// window fills it from the panels, so the formats and the conversion module do not depend on
// them.
// A mode or list index of -1 and an empty optional text mean "nothing selected".
struct EncoderOptions {
    // Mp3 panel
    int cmbMode = 0;
    std::optional<QString> cmbPreset;  // selected text, e.g. "--preset extreme"
    int sliVbr = 4;
    int sliAbr = 128;
    std::optional<QString> cmbCbr;  // selected text, e.g. "192 kbps"
    QString txtCmd;

    // Ogg panel
    int cmbModeOgg = 0;
    int sliPresetOgg = 50;  // tenths of quality
    int sliAbrOgg = 128;
    QString txtCmdOgg;

    // Mpc panel
    int cmbModeMpc = 0;
    std::optional<QString> cmbPresetMpc;
    int sliMpc = 50;  // tenths of quality
    QString txtCmdMpc;

    // Opus panel
    int cmbModeOpus = 0;
    int sliOpus = 128;  // kbit/s
    QString txtCmdOpus;

    // Lossless panels
    int sliFlacOpt = 5;
    int cmbWv = 1;
    int cmbApe = 3;
    int sliTak = 2;
};

}  // namespace kw
