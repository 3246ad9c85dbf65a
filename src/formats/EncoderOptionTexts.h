#pragma once

#include <QLocale>
#include <QString>
#include <optional>

#include "formats/EncoderOptions.h"

namespace kw {

// The O part of each encoder's command line, from its option panel. Nothing when the
// panel has no usable mode or level. `locale` gives the decimal separator of the Ogg
// quality; Musepack always reads a point.
std::optional<QString> Mp3OptionText(const EncoderOptions& options, const QLocale& locale);
std::optional<QString> OggOptionText(const EncoderOptions& options, const QLocale& locale);
std::optional<QString> MpcOptionText(const EncoderOptions& options, const QLocale& locale);
std::optional<QString> OpusOptionText(const EncoderOptions& options, const QLocale& locale);
std::optional<QString> FlacOptionText(const EncoderOptions& options, const QLocale& locale);
std::optional<QString> WavpackOptionText(const EncoderOptions& options, const QLocale& locale);
std::optional<QString> ApeOptionText(const EncoderOptions& options, const QLocale& locale);
std::optional<QString> TakOptionText(const EncoderOptions& options, const QLocale& locale);
std::optional<QString> TtaOptionText(const EncoderOptions& options, const QLocale& locale);

}  // namespace kw
