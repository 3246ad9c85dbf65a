/*
 * Picks the tool and options that play a file and builds the process request from them.
 */
#include "PreviewDecoder.h"

#include "formats/CodecKind.h"
#include "formats/CommandLine.h"

namespace kw {

std::optional<PreviewDecoder> PreviewDecoderOf(TypeFilter filter) {
    // The first kind in the filter's list that has a preview decides for the whole filter.
    for (CodecKind kind : KindsOf(filter)) {
        if (const auto& preview = InfoOf(kind).preview)
            return PreviewDecoder{ToolFileName(preview->tool, false), preview->options};
    }
    return std::nullopt;
}

std::optional<PreviewDecoder> PreviewDecoderOf(TypeFilter filter, const QString& fileName) {
    const CodecKindInfo* own = CodecKindOfFile(fileName);
    // A Wav file, an unknown one or one from another filter falls through to the filter's own
    // decoder.
    if (own && own->filter == filter && own->kind != CodecKind::Wav && own->preview)
        return PreviewDecoder{ToolFileName(own->preview->tool, false), own->preview->options};
    return PreviewDecoderOf(filter);
}

ProcessRequest PreviewCommand(PathFlavour flavour, const QString& toolFolder, bool exeNames,
                              const PreviewDecoder& decoder, const QString& filePath) {
    // No separator is added, so toolFolder has to end with one.
    const QString tool =
        toolFolder + decoder.tool + (exeNames ? QStringLiteral(".exe") : QString());
    ProcessRequest request =
        BuildCommandLine(flavour, tool, decoder.arguments, CommandForm::P, {filePath, {}});
    request.environment = ProcessEnvironment::SoundClient;
    return request;
}

}  // namespace kw
