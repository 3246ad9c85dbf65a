/*
 * Answers a PreviewHost's questions from plain public fields, with no real list or window behind
 * it. A test fills the fields first. The setters then write to the same fields or append to the
 * record lists, so the test can check afterwards what it was told and in what order.
 */
#pragma once

#include <QList>
#include <QStringList>
#include <stdexcept>

#include "preview/PreviewPlayer.h"

namespace kw::test {

// The file list and window as the player sees them, recording what it is told.
class FakePreviewHost : public PreviewHost {
public:
    struct Row {
        QString name;
        QString duration;
        std::optional<PreviewSpan> span{};  // a track's row
    };
    QList<Row> rows;
    // Row numbers start at 1, so 0 is no row; row 1 is rows[0], hence the `row - 1` below.
    int selected = 0;
    QList<int> boldRows;
    QList<int> scrolledTo;
    bool sortedMode = true;
    TypeFilter filter = TypeFilter::Mp3;
    QString folder = QStringLiteral("/music/");
    QList<TitleMode> titles;
    QStringList fatalMessages;
    bool failSelection = false;

    int rowCount() const override { return static_cast<int>(rows.size()); }
    QString rowFileName(int row) const override { return rows.at(row - 1).name; }
    QString rowDuration(int row) const override { return rows.at(row - 1).duration; }
    std::optional<PreviewSpan> rowSpan(int row) const override { return rows.at(row - 1).span; }
    // With failSelection set it throws instead of answering, so a test can see how the caller
    // copes with a failing list.
    int firstSelectedRow() const override {
        if (failSelection) throw std::runtime_error("list gone");
        return selected;
    }
    void selectRow(int row) override { selected = row; }
    // Removing the row first keeps it in the list once at most: bolding row 3 twice leaves a
    // single 3.
    void setRowBold(int row, bool bold) override {
        boldRows.removeAll(row);
        if (bold) boldRows.append(row);
    }
    void scrollToRow(int row) override { scrolledTo.append(row); }
    void setSortedMode(bool on) override { sortedMode = on; }
    TypeFilter currentTypeFilter() const override { return filter; }
    QString ListedFolder() const override { return folder; }
    void UpdateWindowTitle(TitleMode mode) override { titles.append(mode); }
    void fatal(const QString& message) override { fatalMessages.append(message); }
};

}  // namespace kw::test
