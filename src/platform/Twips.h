#pragma once

#include <cmath>

namespace kw {

// Interface lengths are given in twips (1/1440 inch); at 96 dots per inch a pixel is 15
// twips, the same factor the settings file uses for the window placement.
constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(int twips) {
    return static_cast<int>(std::nearbyint(static_cast<double>(twips) / kTwipsPerPixel));
}

inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace kw
