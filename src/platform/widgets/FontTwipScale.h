#pragma once

#include <QFontMetricsF>
#include <QWidget>

#include "platform/Twips.h"

namespace kw {

// The twip scale of a widget's font on the widget's screen (its logical dots per inch).
// For the window's views only: it needs QtWidgets.
inline TwipScale ScaleOf(const QWidget* widget) {
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QFontMetricsF metrics(widget->font(), const_cast<QWidget*>(widget));
    return TwipScale::ForLetters(metrics.horizontalAdvance(letters) / letters.size(),
                                 metrics.height());
}

}  // namespace kw
