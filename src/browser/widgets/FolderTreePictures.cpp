/*
 * Loads the folder tree's icons once, at construction, and hands them out by their TreePicture
 * index.
 */
#include "FolderTreePictures.h"

#include "browser/FolderTreeModel.h"
#include "icons/PaletteIcon.h"

namespace kw {

FolderTreePictures::FolderTreePictures() {
    icons_[TreePicture::FixedDisk] = PaletteIcon(QStringLiteral("tree-fixed-disk"));
    icons_[TreePicture::Removable] = PaletteIcon(QStringLiteral("tree-removable"));
    icons_[TreePicture::CdRom] = PaletteIcon(QStringLiteral("tree-cdrom"));
    icons_[TreePicture::Folder] = PaletteIcon(QStringLiteral("tree-folder"));
    icons_[TreePicture::AudioFolder] = PaletteIcon(QStringLiteral("tree-audio-folder"));
    icons_[TreePicture::FolderSelected] = PaletteIcon(QStringLiteral("tree-folder-open"));
    icons_[TreePicture::AudioFolderSelected] =
        PaletteIcon(QStringLiteral("tree-audio-folder-open"));
}

QIcon FolderTreePictures::picture(int index) const {
    // Indexes start at 1, so slot 0 stays a null icon and the array has one slot more than kCount.
    // The check keeps an index such as -1 or 8 from reading outside it.
    if (index < 1 || index > kCount) return {};
    return icons_[static_cast<size_t>(index)];
}

}  // namespace kw
