/*
 * Turns the plain panel values into the option text of each encoder, one function per codec, all
 * with the signature that the codec table stores as a function pointer. The lossy codecs first
 * switch on the panel's mode and return nothing for an unknown one, such as -1. The results hold
 * options only; BuildCommandLine adds the tool and the paths later.
 */
#include "EncoderOptionTexts.h"

#include "audioinfo/NumberText.h"

namespace kw {

namespace {

// Begins with a blank because it is appended directly to the mode's own text.
const QString kMp3Suffix = QStringLiteral(" --silent --priority");

// "192 kbps" -> "192", " 8 kbps" -> "8": the bitrate is the first three characters.
QString cbrBitrate(const std::optional<QString>& text) {
    // With nothing selected this gives an empty string, not a missing value.
    return text.value_or(QString()).left(3).trimmed();
}

}  // namespace

// Only the mode decides whether there is a result; an empty preset or bitrate still returns text.
// Mode 1 with `sliVbr` 4 starts with "-V 4".
std::optional<QString> Mp3OptionText(const EncoderOptions& o, const QLocale&) {
    switch (o.cmbMode) {
        case 0:
            return o.cmbPreset.value_or(QString()) + kMp3Suffix;
        case 1:
            return QStringLiteral("-V ") + QString::number(o.sliVbr) + kMp3Suffix;
        case 2:
            return QStringLiteral("--preset ") + QString::number(o.sliAbr) + kMp3Suffix;
        case 3:
            return QStringLiteral("--preset cbr ") + cbrBitrate(o.cmbCbr) + kMp3Suffix;
        case 4:
            return o.txtCmd.trimmed() + kMp3Suffix;
        default:
            return std::nullopt;
    }
}

// The slider counts tenths, so 50 stands for quality 5. In mode 2 the user's own text replaces the
// quality or bitrate, but the prefix stays.
std::optional<QString> OggOptionText(const EncoderOptions& o, const QLocale& locale) {
    const QString prefix = QStringLiteral("--quiet ");
    switch (o.cmbModeOgg) {
        case 0:
            return prefix + QStringLiteral("--quality ") +
                   TenthsText(o.sliPresetOgg, locale.decimalPoint());
        case 1:
            return prefix + QStringLiteral("--bitrate ") + QString::number(o.sliAbrOgg);
        case 2:
            return prefix + o.txtCmdOgg.trimmed();
        default:
            return std::nullopt;
    }
}

std::optional<QString> MpcOptionText(const EncoderOptions& o, const QLocale&) {
    const QString prefix = QStringLiteral("--overwrite --silent ");
    switch (o.cmbModeMpc) {
        case 0:
            return prefix + o.cmbPresetMpc.value_or(QString());
        // Musepack always reads a point, whatever the system's separator.
        case 1:
            return prefix + QStringLiteral("--quality ") +
                   TenthsText(o.sliMpc, QStringLiteral("."));
        case 2:
            return prefix + o.txtCmdMpc.trimmed();
        default:
            return std::nullopt;
    }
}

std::optional<QString> OpusOptionText(const EncoderOptions& o, const QLocale&) {
    const QString prefix = QStringLiteral("--quiet ");
    // The slowest, best analysis: Opus encodes far faster than real time even so.
    const QString rate = QStringLiteral(" --bitrate %1 --comp 10").arg(o.sliOpus);
    switch (o.cmbModeOpus) {
        case 0:
            return prefix + QStringLiteral("--vbr") + rate;
        case 1:
            return prefix + QStringLiteral("--cvbr") + rate;
        case 2:
            return prefix + QStringLiteral("--hard-cbr") + rate;
        case 3:
            return prefix + o.txtCmdOpus.trimmed();
        default:
            return std::nullopt;
    }
}

std::optional<QString> FlacOptionText(const EncoderOptions& o, const QLocale&) {
    // The level joins the dash directly: 5 gives "-f -5".
    return QStringLiteral("-f -") + QString::number(o.sliFlacOpt);
}

std::optional<QString> WavpackOptionText(const EncoderOptions& o, const QLocale&) {
    static const char* const levels[] = {"-hh", "-h", "-f"};
    // Must run before the array is read, and its upper bound must follow the number of levels.
    // Index 1 gives "-h -l -q -y".
    if (o.cmbWv < 0 || o.cmbWv > 2) return std::nullopt;
    return QString::fromLatin1(levels[o.cmbWv]) + QStringLiteral(" -l -q -y");
}

std::optional<QString> ApeOptionText(const EncoderOptions& o, const QLocale&) {
    if (o.cmbApe < 0 || o.cmbApe > 4) return std::nullopt;
    // The list runs from the highest level down: index 0 gives "-c5000", 3 gives "-c2000" and 4
    // gives "-c1000".
    return QStringLiteral("-c%1").arg(5000 - o.cmbApe * 1000);
}

std::optional<QString> TakOptionText(const EncoderOptions& o, const QLocale&) {
    // "-p" has to stay last, since the level is attached to it: 2 ends the text with "-p2".
    return QStringLiteral("-e -overwrite -silent -p") + QString::number(o.sliTak);
}

// Takes both parameters unnamed only to fit the shared signature; the text is fixed.
std::optional<QString> TtaOptionText(const EncoderOptions&, const QLocale&) {
    return QStringLiteral("-e");
}

}  // namespace kw
