#pragma once

#include <QString>
#include <optional>

#include "audioinfo/TypeFilter.h"
#include "platform/PathStyle.h"
#include "platform/Platform.h"

namespace kw {

// How the rows of one filter are played: WAV files by the system's sound playback, the
// others by a decoder from the codec folder that plays the file itself and then exits.
struct PreviewDecoder {
    QString tool;       // file name in the codec folder, without ".exe"
    QString arguments;  // the options of command form P
};

// Nothing for Wav, which needs no decoder. Lossless rows play through ffplay, which reads
// FLAC, WavPack, APE, TAK and TTA; it is asked to open local files only.
std::optional<PreviewDecoder> PreviewDecoderOf(TypeFilter filter);
// The decoder of one listed file: its own kind's when the filter lists that kind (an Opus
// file under the Ogg filter), else the filter's.
std::optional<PreviewDecoder> PreviewDecoderOf(TypeFilter filter, const QString& fileName);

// The decoder's process in command form P: on Windows the quoted tool path, the arguments
// and the quoted file, one blank apart; on POSIX the tool with the arguments split on blanks
// and the file as one argument. The process gets what a sound client needs of the
// environment.
ProcessRequest PreviewCommand(PathFlavour flavour, const QString& toolFolder, bool exeNames,
                              const PreviewDecoder& decoder, const QString& filePath);

}  // namespace kw
