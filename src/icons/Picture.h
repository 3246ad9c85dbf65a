#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;

namespace kw {

// The pictures of the resources in the form kw_add_pictures (cmake/KwPictures.cmake) stored
// them: the SVG drawings where Qt Svg is built, PNG renderings made at build time elsewhere.
// Each form has its own file, PictureSvg.cpp or PicturePng.cpp, which CMake picks.

// Draws the picture stored as `resource` as it is, scaled to `rect`.
void paintPicture(QPainter& painter, const QRectF& rect, const QString& resource);

// A picture whose outlines can take any colour.
class InkablePicture {
public:
    virtual ~InkablePicture() = default;
    // Draws it scaled to `rect`, its outlines in `ink`.
    virtual void paint(QPainter& painter, const QRectF& rect, const QColor& ink) = 0;
};

// The picture stored as `resource` whose outlines are drawn in `storedInk`, stored with INK;
// nullptr when there is none.
std::shared_ptr<InkablePicture> loadInkablePicture(const QString& resource,
                                                   const QByteArray& storedInk);

}  // namespace kw
