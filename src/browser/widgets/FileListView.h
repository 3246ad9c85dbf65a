#pragma once

#include <QTreeView>
#include <array>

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
    // Initial column widths in twips; column 1 takes what columns 2 to 6 leave, less 360.
    static constexpr std::array<int, 6> kInitialColumnTwips{0, 1100, 900, 1100, 1125, 1100};
    static constexpr int kFirstColumnReserveTwips = 360;

    explicit FileListView(FileList& list, QWidget* parent = nullptr);

    // Column 1 = the view's width - (columns 2 to 6) - 360 twips; the layout runs it on every
    // size change, columns 2 to 6 keep what the user dragged them to.
    void fitFirstColumn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSelectedRow(int row);

    FileList& list_;
};

}  // namespace kw
