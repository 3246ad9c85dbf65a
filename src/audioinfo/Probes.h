#pragma once

#include <QString>
#include <optional>

#include "AudioFileInfo.h"

namespace kw {

// Each probe reads the header of `folder` + `fileName` (the folder ends with a separator)
// and returns nothing when the file does not carry its format's signature, or the facts it
// could set before a step failed. The file is closed before the probe returns.
std::optional<AudioFileInfo> ProbeWav(const QString& folder, const QString& fileName);
std::optional<AudioFileInfo> ProbeTta(const QString& folder, const QString& fileName);
std::optional<AudioFileInfo> ProbeMpeg(const QString& folder, const QString& fileName);
std::optional<AudioFileInfo> ProbeOgg(const QString& folder, const QString& fileName);
std::optional<AudioFileInfo> ProbeOpus(const QString& folder, const QString& fileName);
std::optional<AudioFileInfo> ProbeMpc(const QString& folder, const QString& fileName);
std::optional<AudioFileInfo> ProbeFlac(const QString& folder, const QString& fileName);
// One algorithm: the container's magic, then a WAV header embedded near the start.
std::optional<AudioFileInfo> ProbeTak(const QString& folder, const QString& fileName);
std::optional<AudioFileInfo> ProbeApe(const QString& folder, const QString& fileName);
std::optional<AudioFileInfo> ProbeWavpack(const QString& folder, const QString& fileName);

// Whether a Musepack file of stream version 8 holds its packets up to the stream-end packet:
// an encoder cut off by a full disk leaves a header that still promises the whole length.
// True for stream version 7, which has no such mark.
bool MpcStreamComplete(const QString& path);

}  // namespace kw

namespace kw {

// The bits of one sample of an APE, TAK or TTA file, from its own header (APE, TTA) or the
// WAV header it keeps (TAK); nothing when the header does not say. A cut through a decoder
// that does not keep the width by itself asks for it.
std::optional<int> LosslessSampleBits(const QString& path);

}  // namespace kw
