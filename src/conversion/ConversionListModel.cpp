/*
 * Holds the conversion list's jobs and answers the view's questions about them by row, column and
 * role. New rows and full replacements sit between the begin and end calls Qt requires. A single
 * row changes either with an immediate notice or quietly; a quiet change joins a span of rows that
 * one later notice covers. Clearing or resetting drops that span, the selection and the scroll
 * row, since they refer to the old rows.
 */
#include "ConversionListModel.h"

#include <algorithm>

namespace kw {

int ConversionListModel::rowCount(const QModelIndex& parent) const {
    // Qt asks with a valid parent for the children of a cell; a flat table has none, so the answer
    // must be 0.
    return parent.isValid() ? 0 : jobCount();
}

int ConversionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {
QString cellText(const ConversionJob& job, int column) {
    switch (column) {
        case ConversionListModel::FileName:
            return job.fileName;
        case ConversionListModel::Status:
            return job.statusText;
        case ConversionListModel::FileSize:
            return job.sourceSize;
        case ConversionListModel::Size:
            return job.outputSize;
        case ConversionListModel::Ratio:
            return job.ratio;
        case ConversionListModel::Time:
            return job.time;
        case ConversionListModel::Gain:
            return job.gain;
        default:
            return {};
    }
}

QVariant alignment(int column) {
    const bool left =
        column == ConversionListModel::FileName || column == ConversionListModel::Status;
    return QVariant::fromValue(int((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
}
}  // namespace

QVariant ConversionListModel::data(const QModelIndex& index, int role) const {
    // A valid index has no negative row or column, so only the upper bounds need a test before
    // at().
    if (!index.isValid() || index.row() >= jobCount() || index.column() >= ColumnCount) return {};
    const ConversionJob& job = jobs_.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return cellText(job, index.column());
        case Qt::TextAlignmentRole:
            return alignment(index.column());
        case Qt::ToolTipRole:
            // A failure's reason hides the other texts. Without one, the replacement text comes
            // first and the note follows on its own line.
            if (!job.errorText.isEmpty()) return job.errorText;
            if (job.replacesFile || !job.noteText.isEmpty()) {
                QStringList lines;
                if (job.replacesFile) lines << job.replacesText;
                if (!job.noteText.isEmpty()) lines << job.noteText;
                return lines.join(QLatin1Char('\n'));
            }
            return {};
        case ReplacesRole:
            return job.replacesFile;
        case RedRole:
            return job.red;
        case BoldRole:
            return job.bold;
        default:
            return {};
    }
}

QVariant ConversionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    // value() gives an empty title for a section beyond the texts set so far, where at() would
    // need the list to be long enough.
    if (role == Qt::DisplayRole) return headers_.value(section);
    if (role == Qt::TextAlignmentRole) return alignment(section);
    return {};
}

void ConversionListModel::setHeaderTexts(const QStringList& texts) {
    headers_ = texts;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void ConversionListModel::clear() {
    beginResetModel();
    jobs_.clear();
    // Rows waiting for a notice belong to the old list; a span kept here would later announce rows
    // that never changed.
    firstChanged_ = lastChanged_ = -1;
    selectedRow_ = -1;
    scrollRow_ = -1;
    endResetModel();
}

void ConversionListModel::reset(QList<ConversionJob> jobs) {
    beginResetModel();
    jobs_ = std::move(jobs);
    firstChanged_ = lastChanged_ = -1;
    selectedRow_ = -1;
    scrollRow_ = -1;
    endResetModel();
}

void ConversionListModel::append(const ConversionJob& job) {
    const int row = jobCount();
    beginInsertRows({}, row, row);
    jobs_.append(job);
    endInsertRows();
}

void ConversionListModel::append(QList<ConversionJob> jobs) {
    if (jobs.isEmpty()) return;
    const int row = jobCount();
    // The last row is inclusive: with 10 rows listed and 3 added, the notice says 10 to 12. An
    // empty list would put the last row before the first, hence the return above.
    beginInsertRows({}, row, row + static_cast<int>(jobs.size()) - 1);
    jobs_.append(std::move(jobs));
    endInsertRows();
}

void ConversionListModel::setJob(int row, const ConversionJob& job) {
    if (row < 0 || row >= jobCount()) return;
    jobs_[row] = job;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ConversionListModel::setJobLater(int row, const ConversionJob& job) {
    if (row < 0 || row >= jobCount()) return;
    jobs_[row] = job;
    // The span only widens: row 5 and then row 3 give 3 to 5, so row 4 is announced too, which
    // costs no more than a repaint.
    firstChanged_ = firstChanged_ < 0 ? row : std::min(firstChanged_, row);
    lastChanged_ = std::max(lastChanged_, row);
}

// The running jobs lie close together, so one span covers them.
void ConversionListModel::emitPendingChanges() {
    if (firstChanged_ < 0) return;
    const int first = firstChanged_;
    const int last = std::min(lastChanged_, jobCount() - 1);
    // Forgotten before the signal goes out, so a row changed by a slot during the notice starts a
    // new span and is not lost.
    firstChanged_ = lastChanged_ = -1;
    if (first <= last) emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

void ConversionListModel::selectRow(int row, int scrollTo) {
    // Stored before the signal, so a slot that asks for the selected row gets the new one. The
    // signal goes out even when nothing differs.
    selectedRow_ = row;
    scrollRow_ = scrollTo;
    emit selectionRequested(row, scrollTo);
}

}  // namespace kw
