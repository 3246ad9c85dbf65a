#pragma once

#include <QIcon>
#include <QString>

namespace kw {

// One of the program's own pictures (src/icons/NAME.svg), drawn at whatever size and pixel
// ratio it is asked for. Its outlines take the text colour of the application's palette at
// the time it is drawn, so it stays visible on light and dark desktops; the format colours
// stay as they are. A disabled picture is drawn faint.
QIcon PaletteIcon(const QString& name);

}  // namespace kw
