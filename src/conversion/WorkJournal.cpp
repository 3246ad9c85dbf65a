#include "WorkJournal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/NativeName.h"

namespace kw {

namespace {

constexpr char kFirstLine[] = "kestrelwave work journal 1";
const QString kJournalStart = QStringLiteral("kestrelwave-work-");
const QString kJournalEnd = QStringLiteral(".journal");

QByteArray encoded(const QString& value) { return EncodeNativeName(value).toPercentEncoding(); }
QString decoded(const QByteArray& value) {
    return DecodeNativeName(QByteArray::fromPercentEncoding(value));
}

bool isWorkPrefix(const QString& prefix) {
    static const QRegularExpression form(QStringLiteral("^\\.kw-[0-9a-z]+_[0-9a-z]+_$"));
    return form.match(prefix).hasMatch();
}

bool isAbsoluteFolder(const QString& folder) {
    // POSIX "/…", Windows "C:\…" or "\\server\…".
    return folder.startsWith(QLatin1Char('/')) || folder.startsWith(QLatin1String("\\\\")) ||
           (folder.size() >= 3 && folder[1] == QLatin1Char(':') &&
            (folder[2] == QLatin1Char('\\') || folder[2] == QLatin1Char('/')));
}

QString withSeparator(const QString& folder) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder;
    return folder + QLatin1Char('/');
}

QString lockPath(const QString& journal) { return journal + QStringLiteral(".lock"); }

}  // namespace

QByteArray WorkJournalText(const WorkJournalEntry& entry) {
    QByteArray text = QByteArray(kFirstLine) + '\n';
    text += "prefix " + encoded(entry.workPrefix) + '\n';
    for (const QString& folder : entry.folders) text += "folder " + encoded(folder) + '\n';
    return text;
}

std::optional<WorkJournalEntry> ReadWorkJournalText(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.front() != kFirstLine) return std::nullopt;
    WorkJournalEntry entry;
    bool prefixSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) continue;
        if (line.startsWith("prefix ") && !prefixSeen) {
            entry.workPrefix = decoded(line.mid(7));
            prefixSeen = true;
        } else if (line.startsWith("folder ")) {
            const QString folder = decoded(line.mid(7));
            if (!isAbsoluteFolder(folder)) return std::nullopt;
            entry.folders.append(folder);
        } else {
            return std::nullopt;
        }
    }
    if (!isWorkPrefix(entry.workPrefix)) return std::nullopt;
    return entry;
}

QString WorkJournalPath(const QString& folder, const QString& workPrefix) {
    return withSeparator(folder) + kJournalStart + workPrefix.mid(4) + kJournalEnd;
}

WorkJournal::WorkJournal() = default;
WorkJournal::~WorkJournal() = default;

bool WorkJournal::begin(Platform& platform, const QString& folder, const WorkJournalEntry& entry) {
    end();
    // A folder of another system's form (in tests) is no folder here.
    if (!QDir::isAbsolutePath(folder) || !isWorkPrefix(entry.workPrefix)) return false;
    QDir().mkpath(folder);
    const QString path = WorkJournalPath(folder, entry.workPrefix);
    std::shared_ptr<void> lock = platform.holdFileLock(lockPath(path));
    if (!lock) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WorkJournalText(entry)) < 0 ||
        !file.commit())
        return false;  // the lock goes with `lock`
    path_ = path;
    lock_ = std::move(lock);
    return true;
}

bool WorkJournal::rewrite(const WorkJournalEntry& entry) {
    if (!lock_) return false;
    QSaveFile file(path_);
    return file.open(QIODevice::WriteOnly) && file.write(WorkJournalText(entry)) >= 0 &&
           file.commit();
}

// The journal goes before the lock, so no later start finds it unlocked.
void WorkJournal::end() {
    if (!lock_) return;
    QFile::remove(path_);
    lock_.reset();
    path_.clear();
}

int RemoveLeftWorkFiles(Platform& platform, const QString& folder) {
    if (!QDir::isAbsolutePath(folder)) return 0;
    int removed = 0;
    // A program killed while it began a batch leaves a lock, or the journal's unfinished save,
    // without a journal: those go too, once their lock is free. So do the lock files of
    // earlier versions, which named their holder by a process id and hold no lock now.
    const QStringList names = QDir(folder).entryList({kJournalStart + QLatin1Char('*')},
                                                     QDir::Files | QDir::Hidden, QDir::Name);
    QStringList journals;
    for (const QString& name : names) {
        const qsizetype end = name.indexOf(kJournalEnd);
        if (end < 0) continue;
        const QString journal = name.left(end + kJournalEnd.size());
        if (!journals.contains(journal)) journals.append(journal);
    }
    for (const QString& name : journals) {
        const QString path = withSeparator(folder) + name;
        const std::shared_ptr<void> lock = platform.holdFileLock(lockPath(path));
        if (!lock) continue;  // the batch runs, or another start is cleaning it
        const QString lockName = lockPath(name);
        for (const QString& other : names) {
            if (other.startsWith(name + QLatin1Char('.')) && other != lockName)
                QFile::remove(withSeparator(folder) + other);
        }
        QFile file(path);
        if (!file.exists()) continue;  // the lock goes with `lock`
        // A journal is a few lines; anything much larger is none of ours.
        if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 22)) continue;
        const std::optional<WorkJournalEntry> entry = ReadWorkJournalText(file.readAll());
        file.close();
        // A file that cannot go yet (one a coder still holds open on Windows) keeps the
        // journal for the start after this one.
        bool allGone = true;
        if (entry) {
            for (const QString& workFolder : entry->folders) {
                const QString dir = withSeparator(workFolder);
                for (const QString& work : platform.filesBeginningWith(dir, entry->workPrefix)) {
                    if (platform.deleteFile(dir + work) == DeleteResult::Deleted)
                        ++removed;
                    else if (platform.fileExists(dir + work))
                        allGone = false;
                }
            }
        }
        if (allGone) QFile::remove(path);
    }
    return removed;
}

}  // namespace kw
