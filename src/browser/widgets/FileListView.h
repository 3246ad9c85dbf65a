#pragma once

#include <QTreeView>
#include <array>

#include "platform/Twips.h"

namespace kw {

class FileList;

// lstMain: a plain report view of the file list model with a check box per row. Header
// clicks go to the list's column click (no sorting of the view's own); the selected row,
// the bold mark and scrolling follow the model's state, and a user's selection is reported
// back to it. Rows have one height and columns fixed widths, so a fill of many rows costs
// no measuring.
class FileListView : public QTreeView {
    Q_OBJECT

public:
    // Initial widths of columns 2 to 6 in twips. Column 1's width is the window layout's:
    // what columns 2 to 6 leave of the list's width, less 360.
    static constexpr std::array<int, 5> kInitialColumnTwips2to6{1100, 900, 1100, 1125, 1100};

    explicit FileListView(FileList& list, QWidget* parent = nullptr);

    // The current widths of columns 2 to 6 (the initial ones or what the user dragged them
    // to), for the layout: an undragged column reports its exact initial twips, which
    // pixels would round by up to 7. And the width the layout gives column 1.
    std::array<int, 5> columnTwips2to6() const;
    void setFirstColumnTwips(int twips);

signals:
    // "Measure loudness" from the context menu of an audio file's row.
    void measureLoudnessRequested();

protected:
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showSelectedRow(int row);

    FileList& list_;
    TwipScale scale_;
};

}  // namespace kw
