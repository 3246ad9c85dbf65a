#pragma once

#include <QIcon>
#include <array>

namespace kw {

// imlTree: the seven pictures of the folder tree by their 1-based index (TreePicture), from
// the program's own picture set: a folder with audio files carries a note, and the
// selected forms show the folder open.
class FolderTreePictures {
public:
    FolderTreePictures();
    // A null icon for 0 and for an index outside 1..7.
    QIcon picture(int index) const;

    static constexpr int kCount = 7;

private:
    std::array<QIcon, kCount + 1> icons_;
};

}  // namespace kw
