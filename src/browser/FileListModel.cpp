/*
 * Serves the audio file list to a Qt view and keeps its check, bold, selection and sort state in
 * step with the rows. Rows enter through replaceRows, which pads, sorts and resets, or through
 * appendRows, which pads them and leaves them unsorted at the end. A new list and a header click
 * share one ordering, sortOrderOf, which works from the cell texts: sortRows applies it before a
 * reset, resort inside a layout change that carries persistent indexes and the selected row along.
 * State is stored before its signal goes out, so a slot that reads the model back sees the new
 * value.
 */
#include "FileListModel.h"

#include <algorithm>
#include <numeric>

#include "SheetTracks.h"
#include "audioinfo/AudioFileInfo.h"
#include "audioinfo/Duration.h"
#include "platform/NativeName.h"
#include "platform/TextOrder.h"

namespace kw {

namespace {
// The columns compared as numbers or times; they must match the order of the cells in a row.
// Columns 0 and 5 are left to text order.
constexpr int kSizeColumn = 1;
constexpr int kDurationColumn = 2;
constexpr int kBitrateColumn = 3;
constexpr int kRateColumn = 4;

// The text a row sorts by. By name, a sheet's tracks follow their image in track order, and
// names with folders in front sort folder by folder: the separator ranks below every
// character of a name, so "Artist/" comes before "Artist Two/".
QString sortText(const FileListRow& row, int column, QChar separator) {
    if (column != 0) return row.cells.at(column);
    // The image's name is a prefix of its tracks' keys: "a.flac" for the image, then "a.flac",
    // character 1 and "01 Title" for a track. A row with a track index must therefore also have
    // its sheet set.
    QString text = row.isTrack()
                       ? row.sheet->tracks[row.track].imageName + QChar(1) + row.cells.at(0)
                       : row.cells.at(0);
    if (!separator.isNull() && text.contains(separator)) text.replace(separator, QChar(2));
    return text;
}

// The value a number or duration cell sorts by; nothing (first) for a cell that is none.
std::optional<double> sortValue(const QString& cell, int column) {
    if (column == kDurationColumn) {
        const std::optional<qint64> seconds = ParseDuration(cell);
        return seconds ? std::optional<double>(static_cast<double>(*seconds)) : std::nullopt;
    }
    if (column == kBitrateColumn && cell.startsWith(QLatin1Char('~')))
        return ReadNumberCell(cell.mid(1));
    // An empty optional compares less than any number, so rows without a value come first in
    // ascending order and last in descending order.
    return cell.isEmpty() ? std::nullopt : ReadNumberCell(cell);
}

bool sortsByValue(int column) {
    return column == kSizeColumn || column == kDurationColumn || column == kBitrateColumn ||
           column == kRateColumn;
}

// Positions in ascending or descending key order, equal keys keeping their order.
template <typename Key>
std::vector<qsizetype> stableOrder(const std::vector<Key>& keys, Qt::SortOrder order) {
    std::vector<qsizetype> positions(keys.size());
    std::iota(positions.begin(), positions.end(), 0);
    if (order == Qt::AscendingOrder) {
        std::stable_sort(positions.begin(), positions.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    } else {
        // Descending swaps the comparison instead of reversing the ascending result, which would
        // turn equal keys round. Keys 5, 7, 5 give positions 1, 0, 2 here; a reversal would give
        // 1, 2, 0.
        std::stable_sort(positions.begin(), positions.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[b] < keys[a]; });
    }
    return positions;
}
}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {
    // headerData and setColumnTitles index titles_ directly, so it needs all its entries from the
    // start.
    for (int i = 0; i < kColumnCount; ++i) titles_.append(QString());
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !validRow(index.row())) return {};
    const FileListRow& row = rows_[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            // The cell keeps the name's bytes for opening the file; the user sees U+FFFD
            // for each byte that is not UTF-8.
            if (index.column() == 0) return DisplayName(row.cells.value(0));
            return row.cells.value(index.column());
        case Qt::CheckStateRole:
            if (index.column() == 0) return static_cast<int>(row.check);
            // An invalid value in the other columns keeps the view from drawing a check box there.
            return {};
        case Qt::TextAlignmentRole:
            return static_cast<int>((index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) |
                                    Qt::AlignVCenter);
        case BoldRole:
            return row.bold;
        case TrackRole:
            return row.isTrack();
        case Qt::ToolTipRole:
            // The sheet's tip wins over the input rate, for tracks and for images with a sheet
            // alike.
            if (row.sheet) return SheetRowTip(row, language_);
            if (row.inputRateHz)
                return UiText(language_, TextId::InputRateTip).arg(*row.inputRateHz);
            return {};
        default:
            return {};
    }
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 ||
        !validRow(index.row())) {
        return false;
    }
    const auto state = static_cast<Qt::CheckState>(value.toInt());
    // A partly checked state is refused: a row is either in or out.
    if (state != Qt::Checked && state != Qt::Unchecked) return false;
    setCheckState(index.row(), state);
    // Sent after the state is stored, and also when the row already had that state, because
    // setCheckState then returns without a word to this method.
    emit itemChecked(index.row());
    return true;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole) return titles_[section];
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>((section == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    return {};
}

void FileListModel::setColumnTitles(const QStringList& titles) {
    // A list that is too short leaves the remaining titles empty.
    for (int i = 0; i < kColumnCount; ++i) titles_[i] = titles.value(i);
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void FileListModel::setTextLanguage(UiLanguage language) {
    language_ = language;
    // With no rows there is no valid index to name as the changed range.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(count() - 1, kColumnCount - 1), {Qt::ToolTipRole});
}

const ListedTrack* FileListModel::trackOf(int row) const {
    if (!validRow(row) || !rows_[row].isTrack()) return nullptr;
    // The pointer leads into the sheet the row shares, so it must not be kept longer than that
    // sheet lives.
    return &rows_[row].sheet->tracks[rows_[row].track];
}

QString FileListModel::audioFileName(int row) const {
    const ListedTrack* track = trackOf(row);
    // For a file's row the position must be a valid one: trackOf checks it, but fileName indexes
    // the rows directly.
    return track ? track->imageName : fileName(row);
}

void FileListModel::replaceRows(QList<FileListRow> rows) {
    // Padding comes before sorting because the sort keys are read with at(), which requires the
    // cell to exist.
    for (FileListRow& row : rows) {
        while (row.cells.size() < kColumnCount) row.cells.append(QString());
    }
    if (sortedMode_) sortRows(rows);
    beginResetModel();
    rows_ = std::move(rows);
    // The old position means nothing among the new rows. The signal follows the end of the reset
    // and is sent even when nothing was selected before.
    selectedRow_ = -1;
    endResetModel();
    emit selectedRowChanged(-1);
}

void FileListModel::clear() { replaceRows({}); }

void FileListModel::appendRows(QList<FileListRow> rows) {
    // An empty insertion would give Qt a last row before the first one.
    if (rows.isEmpty()) return;
    for (FileListRow& row : rows) {
        while (row.cells.size() < kColumnCount) row.cells.append(QString());
    }
    const int first = count();
    // Qt expects the last row inclusively: 5 rows added to 10 are announced as 10 to 14. The size
    // is taken here, before the list is moved away.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.append(std::move(rows));
    endInsertRows();
}

void FileListModel::setCheckState(int row, Qt::CheckState state) {
    if (!validRow(row) || rows_[row].check == state) return;
    rows_[row].check = state;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void FileListModel::setBold(int row, bool bold) {
    if (!validRow(row) || rows_[row].bold == bold) return;
    rows_[row].bold = bold;
    // The whole row is reported, not just the name cell. Another row that is bold stays so until
    // it is cleared by its own call.
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1), {BoldRole});
}

void FileListModel::setSelectedRow(int row) {
    // A position outside the list counts as no selection.
    if (!validRow(row)) row = -1;
    if (row == selectedRow_) return;
    selectedRow_ = row;
    emit selectedRowChanged(row);
}

void FileListModel::scrollToRow(int row) {
    if (validRow(row)) emit scrollRequested(row);
}

void FileListModel::setSortedMode(bool on) {
    if (on == sortedMode_) return;
    sortedMode_ = on;
    // Switching the mode off leaves the rows where they are.
    if (on) resort();
}

void FileListModel::ColumnClick(int column) {
    if (!sortedMode_ || column < 0 || column >= kColumnCount) return;
    // Only an ascending sort of the same column is reversed, so repeated clicks alternate. From
    // column 0 ascending, clicks on 0, 0 and 2 give descending, ascending, then column 2
    // ascending.
    const bool reverse = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder;
    sortOrder_ = reverse ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    resort();
    emit sortChanged();
}

std::vector<qsizetype> FileListModel::sortOrderOf(const QList<FileListRow>& rows) const {
    // Entry k of the result is the present position of the row that belongs at k, not the new
    // position of row k.
    const int column = sortColumn_;
    if (sortsByValue(column)) {
        std::vector<std::optional<double>> keys;
        keys.reserve(static_cast<size_t>(rows.size()));
        for (const FileListRow& row : rows) keys.push_back(sortValue(row.cells.at(column), column));
        return stableOrder(keys, sortOrder_);
    }
    if (sortOrder_ == Qt::AscendingOrder) {
        return TextOrderPermutation(rows, [column, this](const FileListRow& row) {
            return sortText(row, column, separator_);
        });
    }
    std::vector<QString> keys;
    keys.reserve(static_cast<size_t>(rows.size()));
    for (const FileListRow& row : rows)
        keys.push_back(TextOrderKey(sortText(row, column, separator_)));
    return stableOrder(keys, sortOrder_);
}

void FileListModel::sortRows(QList<FileListRow>& rows) const {
    const int column = sortColumn_;
    // A fill by name comes in name order already (the enumeration sorts the same way), and
    // one pass of comparisons costs far less than making the sort keys.
    const bool inOrder = !sortsByValue(column) && sortOrder_ == Qt::AscendingOrder &&
                         std::is_sorted(rows.cbegin(), rows.cend(),
                                        [column, this](const FileListRow& a, const FileListRow& b) {
                                            return TextOrderLess(sortText(a, column, separator_),
                                                                 sortText(b, column, separator_));
                                        });
    if (inOrder) return;
    const auto order = sortOrderOf(rows);
    QList<FileListRow> sorted;
    sorted.reserve(rows.size());
    // Each position occurs once in the order, so no row is read again after it has been moved out.
    for (qsizetype i : order) sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

// Reorders in place with one layout change; persistent indexes (the view's selection) and
// the selected row move with their rows.
void FileListModel::resort() {
    const int n = count();
    const auto order = sortOrderOf(rows_);
    // The order is a permutation, so if it is sorted every row already stands in its place and the
    // view is spared a layout change.
    if (std::is_sorted(order.begin(), order.end())) return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newPosition(n);
    QList<FileListRow> sorted;
    sorted.reserve(n);
    for (int k = 0; k < n; ++k) {
        // This inverts the order: for 2, 0, 1 the new positions of rows 0, 1, 2 are 1, 2, 0, so a
        // selected row 2 becomes row 0.
        newPosition[order[k]] = k;
        sorted.append(std::move(rows_[order[k]]));
    }
    rows_ = std::move(sorted);
    // Taken only after layoutAboutToBeChanged, since views may create persistent indexes in answer
    // to that signal.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from) to.append(index(newPosition[old.row()], old.column()));
    changePersistentIndexList(from, to);
    const bool selectionMoved = selectedRow_ >= 0 && newPosition[selectedRow_] != selectedRow_;
    // Updated before layoutChanged, so that a view reading the selection in its slot gets the
    // row's new position.
    if (selectedRow_ >= 0) selectedRow_ = newPosition[selectedRow_];
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (selectionMoved) emit selectedRowChanged(selectedRow_);
}

}  // namespace kw
