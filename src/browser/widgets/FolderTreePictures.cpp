#include "FolderTreePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

#include "browser/FolderTreeModel.h"

namespace kw {

namespace {

constexpr int kSizes[] = {16, 32};

using Drawing = std::function<void(QPainter&)>;

// Draws on a 16 x 16 canvas scaled to the pixmap's size.
QPixmap drawn(int size, const Drawing& draw) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

QIcon drawnIcon(const Drawing& draw) {
    QIcon icon;
    for (int size : kSizes) icon.addPixmap(drawn(size, draw));
    return icon;
}

void drawBox(QPainter& p, const QRectF& box, const QColor& fill) {
    p.setPen(QPen(QColor(60, 60, 60), 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(box, 1.5, 1.5);
}

void drawFixedDisk(QPainter& p) {
    drawBox(p, QRectF(1.5, 5.5, 13, 6), QColor(190, 190, 195));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 180, 60));
    p.drawEllipse(QRectF(11, 8, 2, 2));
}

void drawRemovable(QPainter& p) {
    drawBox(p, QRectF(4.5, 1.5, 7, 11), QColor(90, 130, 200));
    p.setBrush(QColor(210, 210, 210));
    p.drawRect(QRectF(6, 12.5, 4, 2.5));
}

void drawCdRom(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 100), 0.8));
    p.setBrush(QColor(215, 220, 235));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(QColor(170, 190, 230));
    p.drawEllipse(QRectF(5, 5, 6, 6));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 7, 2, 2));
}

void drawFolder(QPainter& p, bool open) {
    const QColor back(214, 170, 60);
    const QColor front(245, 205, 90);
    p.setPen(QPen(QColor(140, 100, 20), 0.8));
    p.setBrush(back);
    QPainterPath tab;
    tab.moveTo(1.5, 13.5);
    tab.lineTo(1.5, 3.5);
    tab.lineTo(6, 3.5);
    tab.lineTo(7.5, 5);
    tab.lineTo(14.5, 5);
    tab.lineTo(14.5, 13.5);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(front);
    if (open) {
        p.drawPolygon(QPolygonF(
            {QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

// A small eighth note in the lower right corner.
void drawNote(QPainter& p) {
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(QColor(30, 50, 150));
    const QRectF head(8.5, 11, 3.4, 2.8);
    p.drawEllipse(head);
    p.setPen(QPen(QColor(30, 50, 150), 1.1));
    p.drawLine(QPointF(11.6, 12.2), QPointF(11.6, 6.5));
    p.drawLine(QPointF(11.6, 6.5), QPointF(14, 8.2));
    p.setPen(Qt::NoPen);
    p.drawEllipse(head.adjusted(0.4, 0.4, -0.4, -0.4));
}

QIcon themed(const char* name, const Drawing& fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), drawnIcon(fallback));
}

// The folder picture with the note mark painted over it, at every size.
QIcon withNote(const QIcon& folder) {
    QIcon icon;
    for (int size : kSizes) {
        QPixmap pixmap = folder.pixmap(size, size);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixmap.width() / 16.0, pixmap.height() / 16.0);
        drawNote(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

FolderTreePictures::FolderTreePictures() {
    icons_[TreePicture::FixedDisk] = themed("drive-harddisk", drawFixedDisk);
    icons_[TreePicture::Removable] = themed("drive-removable-media", drawRemovable);
    icons_[TreePicture::CdRom] = themed("drive-optical", drawCdRom);
    const QIcon folder = themed("folder", [](QPainter& p) { drawFolder(p, false); });
    const QIcon open = themed("folder-open", [](QPainter& p) { drawFolder(p, true); });
    icons_[TreePicture::Folder] = folder;
    icons_[TreePicture::AudioFolder] = withNote(folder);
    icons_[TreePicture::FolderSelected] = open;
    icons_[TreePicture::AudioFolderSelected] = withNote(open);
}

QIcon FolderTreePictures::picture(int index) const {
    if (index < 1 || index > kCount) return {};
    return icons_[static_cast<size_t>(index)];
}

}  // namespace kw
