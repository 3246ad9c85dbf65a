#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "conversion/ConversionJob.h"

namespace kw {

// The conversion list `lstCode`: row i is job i. Red text and bold come through RedRole and
// BoldRole (plain bools, so the logic needs no QtGui); the view turns them into a brush and
// a font. The selected row and the row to keep in view are state the view follows.
class ConversionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { FileName, Status, FileSize, Size, Ratio, Time, Gain, ColumnCount };
    static constexpr int RedRole = Qt::UserRole + 1;
    static constexpr int BoldRole = Qt::UserRole + 2;
    // True for a row whose output replaces an existing file (the view marks it).
    static constexpr int ReplacesRole = Qt::UserRole + 3;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The six column titles, written by the window's ApplyUiTexts.
    void setHeaderTexts(const QStringList& texts);
    const QStringList& headerTexts() const { return headers_; }

    int jobCount() const { return static_cast<int>(jobs_.size()); }
    const ConversionJob& job(int row) const { return jobs_.at(row); }
    const QList<ConversionJob>& jobs() const { return jobs_; }
    void clear();
    // Replaces every row in one reset, so a large batch is listed at once.
    void reset(QList<ConversionJob> jobs);
    void append(const ConversionJob& job);
    // Rows a batch planned in pieces adds at its end, in one notice.
    void append(QList<ConversionJob> jobs);
    void setJob(int row, const ConversionJob& job);
    // The row changes at once; the views hear of it with the other rows changed since, at
    // emitPendingChanges: one notice for many rows, however many jobs ended in between.
    void setJobLater(int row, const ConversionJob& job);
    void emitPendingChanges();

    // -1 when no row is selected.
    int selectedRow() const { return selectedRow_; }
    int scrollRow() const { return scrollRow_; }
    void selectRow(int row, int scrollTo);

signals:
    void selectionRequested(int row, int scrollTo);

private:
    QList<ConversionJob> jobs_;
    QStringList headers_;
    int selectedRow_ = -1;
    int scrollRow_ = -1;
    int firstChanged_ = -1;  // the rows changed since the last notice; -1: none
    int lastChanged_ = -1;
};

}  // namespace kw
