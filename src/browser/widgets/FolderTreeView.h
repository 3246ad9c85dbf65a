#pragma once

#include <QTreeView>

#include "browser/widgets/FolderTreePictures.h"

namespace kw {

class FolderTree;

// tvMain: a plain tree view of the folder tree model. The user's expansions, collapses,
// clicks and keyboard moves go to the FolderTree handlers; the view follows the model's
// expanded and selected state, and ignores what its own following makes it signal.
class FolderTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTreeView(FolderTree& tree, QWidget* parent = nullptr);

    const FolderTreePictures& imlTree() const { return pictures_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <typename Handler>
    void forward(Handler handler, const QModelIndex& index);
    void followExpanded(const QModelIndex& index, bool expanded);
    void followSelection();
    void followAll();
    void showFirstChildren(const QModelIndex& node);
    void scalePictures();

    FolderTree& tree_;
    FolderTreePictures pictures_;
    bool busy_ = false;  // following the model or inside a handler
};

}  // namespace kw
