#include "ProgressDisplay.h"

#include <algorithm>

#include "audioinfo/Rounding.h"

namespace kw {

qint64 ElapsedSeconds(double now, double start) {
    double span = now - start;
    if (now <= start) span += 86400.0;
    return static_cast<qint64>(roundHalfEven(span));
}

QString ProgressTitle(const QString& caption, const QString& remaining, const QString& txtFinished,
                      const QString& plainTitle) {
    // The 1-based position equal to the length of txtFinished is its last character.
    const qsizetype from = std::max<qsizetype>(0, txtFinished.size() - 1);
    return caption.mid(from) + QStringLiteral(" (") + remaining + QStringLiteral(") - ") +
           plainTitle;
}

}  // namespace kw
