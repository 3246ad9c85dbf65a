#pragma once

#include <QRect>
#include <algorithm>
#include <cmath>

namespace kw {

// The settings file keeps the window's frame at 15 twips (1/1440 inch) per pixel, the
// factor of a 96-dots-per-inch screen, whatever the screen really is.
constexpr int kTwipsPerPixel = 15;

inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// The one scale from the window's twip grid to pixels. The grid was drawn for a font whose
// letters average 90 twips and whose line is 195 twips high (6 × 13 pixels at 96 dots per
// inch); a wider or taller font stretches the whole grid alike, so the arrangement keeps
// its proportions and every text keeps the room it was given.
class TwipScale {
public:
    static constexpr double kDesignLetterWidth = 90.0;
    static constexpr double kDesignLineHeight = 195.0;

    constexpr TwipScale() = default;
    explicit constexpr TwipScale(double pixelsPerTwip) : pixelsPerTwip_(pixelsPerTwip) {}

    // From the font's average letter width and its line height, in pixels.
    static TwipScale ForLetters(double letterWidth, double lineHeight) {
        const double scale =
            std::max(letterWidth / kDesignLetterWidth, lineHeight / kDesignLineHeight);
        return TwipScale(scale > 0 ? scale : 1.0 / kTwipsPerPixel);
    }

    double pixelsPerTwip() const { return pixelsPerTwip_; }
    int px(int twips) const { return static_cast<int>(std::lround(twips * pixelsPerTwip_)); }
    int tw(int pixels) const { return static_cast<int>(std::lround(pixels / pixelsPerTwip_)); }
    // The twips of a length drawn from `twips`: the same twips while it still has their
    // pixels, so a length nobody changed does not drift by a pixel with every new scale.
    int keptTw(int pixels, int twips) const { return pixels == px(twips) ? twips : tw(pixels); }
    // Edges are converted, not lengths, so boxes that meet in twips meet in pixels.
    QRect px(const QRect& twips) const {
        const int left = px(twips.left());
        const int top = px(twips.top());
        return QRect(left, top, px(twips.left() + twips.width()) - left,
                     px(twips.top() + twips.height()) - top);
    }
    QRect px(int left, int top, int width, int height) const {
        return px(QRect(left, top, width, height));
    }

    bool operator==(const TwipScale&) const = default;

private:
    double pixelsPerTwip_ = 1.0 / kTwipsPerPixel;
};

}  // namespace kw
