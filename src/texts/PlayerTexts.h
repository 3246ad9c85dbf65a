#pragma once

#include <QString>
#include <array>

#include "UiTexts.h"

namespace kw {

// The accessible names and tooltips of the four player buttons (play, stop, previous,
// next), switched with the rest of the window's texts.
inline std::array<QString, 4> PlayerButtonNames(UiLanguage language) {
    if (language == UiLanguage::Russian) {
        return {QString::fromUtf8("Воспроизвести"), QString::fromUtf8("Стоп"),
                QString::fromUtf8("Предыдущий"), QString::fromUtf8("Следующий")};
    }
    return {QStringLiteral("Play"), QStringLiteral("Stop"), QStringLiteral("Previous"),
            QStringLiteral("Next")};
}

}  // namespace kw
