#include "CoderSetup.h"

#include <cstdlib>

namespace kw {

namespace {

const QString kMp3Suffix = QStringLiteral(" --silent --priority");

CoderSetup encoder(CoderTool tool, const QString& targetExt, const QString& options,
                   bool windowsNames) {
    return CoderSetup{ToolFileName(tool, windowsNames), options, QStringLiteral(".wav"), targetExt};
}

// "192 kbps" -> "192", " 8 kbps" -> "8": the bitrate is the first three characters.
QString cbrBitrate(const std::optional<QString>& text) {
    return text.value_or(QString()).left(3).trimmed();
}

std::optional<QString> mp3Options(const EncoderOptions& o) {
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

std::optional<QString> oggOptions(const EncoderOptions& o, const QLocale& locale) {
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

std::optional<QString> mpcOptions(const EncoderOptions& o) {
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

std::optional<QString> wavpackOptions(int level) {
    static const char* const levels[] = {"-hh", "-h", "-f"};
    if (level < 0 || level > 2) return std::nullopt;
    return QString::fromLatin1(levels[level]) + QStringLiteral(" -l -q -y");
}

std::optional<QString> apeOptions(int level) {
    if (level < 0 || level > 4) return std::nullopt;
    return QStringLiteral("-c%1").arg(5000 - level * 1000);
}

std::optional<CoderSetup> withOptions(CoderTool tool, const char* targetExt,
                                      const std::optional<QString>& options, bool windowsNames) {
    if (!options) return std::nullopt;
    return encoder(tool, QString::fromLatin1(targetExt), *options, windowsNames);
}

}  // namespace

QString TenthsText(int tenths, const QString& decimalPoint) {
    const int magnitude = std::abs(tenths);
    QString text = tenths < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 10);
    if (magnitude % 10 != 0) text += decimalPoint + QString::number(magnitude % 10);
    return text;
}

std::optional<CoderSetup> EncodeSetup(const QString& caption, const EncoderOptions& o,
                                      bool windowsNames, const QLocale& locale) {
    using T = CoderTool;
    const bool w = windowsNames;
    if (caption == QLatin1String("Mp3")) return withOptions(T::Lame, ".mp3", mp3Options(o), w);
    if (caption == QLatin1String("Ogg"))
        return withOptions(T::Oggenc2, ".ogg", oggOptions(o, locale), w);
    if (caption == QLatin1String("Mpc")) return withOptions(T::Mppenc, ".mpc", mpcOptions(o), w);
    if (caption == QLatin1String("Flac")) {
        return withOptions(T::Flac, ".flac", QStringLiteral("-f -") + QString::number(o.sliFlacOpt),
                           w);
    }
    if (caption == QLatin1String("Wavpack"))
        return withOptions(T::Wavpack, ".wv", wavpackOptions(o.cmbWv), w);
    if (caption == QLatin1String("Ape"))
        return withOptions(T::Mac, ".ape", apeOptions(o.cmbApe), w);
    if (caption == QLatin1String("Tak")) {
        return withOptions(T::Takc, ".tak",
                           QStringLiteral("-e -overwrite -silent -p") + QString::number(o.sliTak),
                           w);
    }
    if (caption == QLatin1String("Tta"))
        return withOptions(T::Ttaenc, ".tta", QStringLiteral("-e"), w);
    return std::nullopt;
}

std::optional<CoderSetup> DecodeSetup(TypeFilter pressedFilter, bool windowsNames) {
    const auto decoder = [windowsNames](CoderTool tool, const char* options,
                                        const char* sourceExt) {
        return CoderSetup{ToolFileName(tool, windowsNames), QString::fromLatin1(options),
                          QString::fromLatin1(sourceExt), QStringLiteral(".wav")};
    };
    switch (pressedFilter) {
        case TypeFilter::Mp3:
            return decoder(CoderTool::Lame, "--decode", ".mp3");
        case TypeFilter::Ogg:
            return decoder(CoderTool::Oggdec, "", ".ogg");
        case TypeFilter::Mpc:
            return decoder(CoderTool::Mppdec, "", ".mpc");
        // Each lossless job then picks its own decoder by its file's extension.
        case TypeFilter::Lossless:
            return decoder(CoderTool::Mac, "-d", ".ape");
        case TypeFilter::Wav:
            break;
    }
    return std::nullopt;
}

namespace {
const QList<std::pair<QString, LosslessDecoder>>& losslessDecoders() {
    static const QList<std::pair<QString, LosslessDecoder>> table = {
        {".flac", {CoderTool::Flac, "-d -f", ".flac", CommandForm::B}},
        {".wv", {CoderTool::Wvunpack, "-l -q -y", ".wv", CommandForm::A}},
        {".ape", {CoderTool::Mac, "-d", ".ape", CommandForm::D}},
        {".tak", {CoderTool::Takc, "-d -overwrite -silent", ".tak", CommandForm::A}},
        {".tta", {CoderTool::Ttaenc, "-d", ".tta", CommandForm::C}},
    };
    return table;
}
}  // namespace

bool IsLosslessSourceExt(const QString& sourceExt) {
    for (const auto& [ext, decoder] : losslessDecoders()) {
        if (sourceExt == ext) return true;
    }
    return false;
}

std::optional<LosslessDecoder> LosslessDecoderFor(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return std::nullopt;
    const QString extension = fileName.mid(dot);
    for (const auto& [ext, decoder] : losslessDecoders()) {
        if (extension.compare(ext, Qt::CaseInsensitive) == 0) return decoder;
    }
    return std::nullopt;
}

CommandForm FormForTarget(const QString& targetExt) {
    if (targetExt == QLatin1String(".ape")) return CommandForm::D;
    if (targetExt == QLatin1String(".flac")) return CommandForm::B;
    if (targetExt == QLatin1String(".tta")) return CommandForm::C;
    return CommandForm::A;
}

}  // namespace kw
