#pragma once

#include <QString>
#include <array>

#include "UiTexts.h"

namespace kw {

// The accessible names and tooltips of the four player buttons (play, stop, previous,
// next), switched with the rest of the window's texts.
inline std::array<QString, 4> PlayerButtonNames(UiLanguage language) {
    return {UiText(language, TextId::PlayerPlay), UiText(language, TextId::PlayerStop),
            UiText(language, TextId::PlayerPrevious), UiText(language, TextId::PlayerNext)};
}

}  // namespace kw
