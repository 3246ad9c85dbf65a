#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "texts/UiTexts.h"

namespace kw {

struct ListedSheet;
struct ListedTrack;

// One row of the audio file list: the six cell texts, the file name first, an absent fact
// as an empty text. A track of a CUE sheet is a row too ("01 Title"), its image's rate,
// channels and bitrate in its cells; its image keeps a row of its own.
struct FileListRow {
    QStringList cells;
    Qt::CheckState check = Qt::Unchecked;
    bool bold = false;
    // The sheet of a track's row, or of an image the list found a sheet for.
    std::shared_ptr<const ListedSheet> sheet{};
    int track = -1;             // a track's row: its index in sheet->tracks
    bool coveredImage = false;  // an image whose tracks have rows: they count, it does not
    // The rate the encoder was given, where the file decodes at another (Opus); its tooltip.
    std::optional<qint32> inputRateHz{};

    bool isTrack() const { return track >= 0; }
};

// The rows of lstMain and the list control's own state: check marks, the bold mark of the
// previewed row, the selected row, and the sort state. Rows are addressed 0-based here
// (row 0 is the first row of the list). The cells are the only store of the probed facts;
// the totals, the statistics, the preview and the conversion read them back.
//
// Sorting is stable and only while sorted mode is on: names and channels by their text
// without regard to case, sizes, bitrates ("~128" as 128) and rates as numbers, durations as
// times; a cell that is no number comes before the numbers. Every
// operation that reorders works on the whole row array at once (one stable sort, one
// layout change or reset), so a list of 100 000 rows costs one O(n log n) pass.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColumnCount = 6;
    // True for the row drawn bold. QFont lives in QtGui, so the view turns this into the font.
    static constexpr int BoldRole = Qt::UserRole + 1;
    // True for a track's row, which the view draws with the track picture.
    static constexpr int TrackRole = Qt::UserRole + 2;

    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The check box of column 0 is the only editable state; a change emits itemChecked.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The six column titles, set by the window's ApplyUiTexts.
    void setColumnTitles(const QStringList& titles);
    // The language of the rows' tooltips, set by the window's ApplyUiTexts.
    void setTextLanguage(UiLanguage language);
    UiLanguage textLanguage() const { return language_; }

    // Replaces every row with one model reset; the rows are sorted first in sorted mode.
    void replaceRows(QList<FileListRow> rows);
    void clear();
    // Adds rows after the last one, unsorted: a walk's rows streaming in, which its end
    // replaces with the sorted ones.
    void appendRows(QList<FileListRow> rows);

    int count() const { return static_cast<int>(rows_.size()); }
    const QStringList& cells(int row) const { return rows_[row].cells; }
    QString fileName(int row) const { return rows_[row].cells.value(0); }
    // Column 0 is the file name; 1 to 5 are size, duration, bitrate, sampling, channel.
    QString cellText(int row, int column) const { return rows_[row].cells.value(column); }
    const FileListRow& row(int row) const { return rows_[row]; }
    bool isTrack(int row) const { return rows_[row].isTrack(); }
    bool isCoveredImage(int row) const { return rows_[row].coveredImage; }
    // The track of a track's row; nullptr for a file's row.
    const ListedTrack* trackOf(int row) const;
    // The file of a row: its name, or for a track's row its image's name.
    QString audioFileName(int row) const;
    Qt::CheckState checkState(int row) const { return rows_[row].check; }
    bool isChecked(int row) const { return rows_[row].check == Qt::Checked; }
    // Programmatic change: no itemChecked signal.
    void setCheckState(int row, Qt::CheckState state);
    bool isBold(int row) const { return rows_[row].bold; }
    void setBold(int row, bool bold);

    // The selected row, -1 when none; the view follows and reports user selections back.
    int selectedRow() const { return selectedRow_; }
    void setSelectedRow(int row);
    // Asks the view to scroll the row into view.
    void scrollToRow(int row);

    // The separator of names that carry their folder ("Artist/Album/01.flac"), which sort
    // folder by folder; none by default.
    void setNameSeparator(QChar separator) { separator_ = separator; }

    bool sortedMode() const { return sortedMode_; }
    // Turning sorted mode on re-sorts the rows, as the list control does.
    void setSortedMode(bool on);
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // A column header click: in sorted mode the column becomes the sort column and the rows
    // are re-sorted ascending; the same column again reverses the order; with sorted mode
    // off nothing happens.
    void ColumnClick(int column);

signals:
    // The sort column or order changed; the view's header shows it.
    void sortChanged();
    // The user changed the check box of a row through the view.
    void itemChecked(int row);
    void selectedRowChanged(int row);
    void scrollRequested(int row);

private:
    bool validRow(int row) const { return row >= 0 && row < rows_.size(); }
    void sortRows(QList<FileListRow>& rows) const;
    // The positions of the rows in the order of the sort column and order.
    std::vector<qsizetype> sortOrderOf(const QList<FileListRow>& rows) const;
    void resort();

    QList<FileListRow> rows_;
    QStringList titles_;
    UiLanguage language_ = UiLanguage::English;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool sortedMode_ = true;
    int selectedRow_ = -1;
    QChar separator_;
};

}  // namespace kw
