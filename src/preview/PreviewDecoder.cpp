#include "PreviewDecoder.h"

namespace kw {

std::optional<PreviewDecoder> PreviewDecoderOf(TypeFilter filter) {
    switch (filter) {
        case TypeFilter::Wav:
            return std::nullopt;
        case TypeFilter::Mp3:
            return PreviewDecoder{QStringLiteral("madplay"), QStringLiteral(" -Q ")};
        case TypeFilter::Ogg:
            return PreviewDecoder{QStringLiteral("oggdec"), QStringLiteral(" -p ")};
        case TypeFilter::Mpc:
            return PreviewDecoder{QStringLiteral("mppdec"), QStringLiteral(" --silent ")};
        case TypeFilter::Lossless:
            return PreviewDecoder{
                QStringLiteral("ffplay"),
                QStringLiteral(" -nodisp -autoexit -loglevel quiet -protocol_whitelist file ")};
    }
    return std::nullopt;
}

ProcessRequest PreviewCommand(PathFlavour flavour, const QString& toolFolder, bool exeNames,
                              const PreviewDecoder& decoder, const QString& filePath) {
    ProcessRequest request;
    request.program = toolFolder + decoder.tool + (exeNames ? QStringLiteral(".exe") : QString());
    request.environment = ProcessEnvironment::SoundClient;
    const QChar quote = QLatin1Char('"');
    if (flavour == PathFlavour::Windows) {
        request.commandLine =
            quote + request.program + quote + decoder.arguments + quote + filePath + quote;
    } else {
        request.arguments = decoder.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        request.arguments.append(filePath);
    }
    return request;
}

}  // namespace kw
