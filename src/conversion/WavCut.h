#pragma once

#include <QString>
#include <optional>

namespace kw {

// Writes the sample frames [start, end) of a WAV file's "data" chunk to `target` as a WAV
// file of the same "fmt " chunk, byte for byte; no end means the end of the data, and an end
// past it is taken as the end. Empty when written; otherwise why not (the target is then
// removed).
QString CutWav(const QString& source, qint64 start, std::optional<qint64> end,
               const QString& target);

}  // namespace kw
