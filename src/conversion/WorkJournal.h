#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/Platform.h"

namespace kw {

// What a batch may leave behind when the program dies while it runs: the start of its work
// names (".kw-<pid>_<batch>_") and the folders it writes them to.
struct WorkJournalEntry {
    QString workPrefix;
    QStringList folders;
    bool operator==(const WorkJournalEntry&) const = default;
};

// The journal's text: a first line of its own, then "prefix " and "folder " lines, each value
// percent-encoded from the name's native bytes (any byte may be in a folder name).
QByteArray WorkJournalText(const WorkJournalEntry& entry);
// Nothing unless the text is a journal whose prefix has the form above and whose folders are
// absolute paths: a broken or foreign file never names files to remove.
std::optional<WorkJournalEntry> ReadWorkJournalText(const QByteArray& text);

// A batch's journal in the settings folder, written before its first coder starts and held
// under a lock (Platform::holdFileLock, "<journal>.lock") while the batch runs. The batch's
// end removes it; a batch that never ended (a kill, a crash, a power cut) leaves it for the
// next start, whose RemoveLeftWorkFiles removes what the batch left.
class WorkJournal {
public:
    WorkJournal();
    // The lock goes, the journal stays: the batch did not end.
    ~WorkJournal();
    WorkJournal(const WorkJournal&) = delete;
    WorkJournal& operator=(const WorkJournal&) = delete;

    // False when the folder cannot take it; the batch then runs without one.
    bool begin(Platform& platform, const QString& folder, const WorkJournalEntry& entry);
    // Says `entry` from now on, under the same lock: a batch planned in pieces notes the folders
    // of a later piece before their first coder starts. False, the journal as it was, when it
    // is not open or cannot be written.
    bool rewrite(const WorkJournalEntry& entry);
    void end();
    bool isOpen() const { return lock_ != nullptr; }
    QString path() const { return path_; }

private:
    QString path_;
    std::shared_ptr<void> lock_;
};

// The journals' names in `folder`.
QString WorkJournalPath(const QString& folder, const QString& workPrefix);

// For every journal in `folder` whose batch no longer runs (no live process holds its lock):
// removes the regular files in the journal's folders whose names begin with its
// prefix, then the journal. A batch of another running instance is left alone; a lock
// without a journal (left by a kill as a batch began or ended, or by an earlier version) goes
// too. The number of files removed.
int RemoveLeftWorkFiles(Platform& platform, const QString& folder);

}  // namespace kw
