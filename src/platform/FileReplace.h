#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace kw {

// (Not "ReplaceFile": windows.h makes that name a macro.)
// Gives `from` the name `to` in one step, replacing the file of that name: a reader sees the
// old file or the new one, never a gap or a mix. Both in the same folder. False when the
// rename fails, and then both files stay as they were. Safe from any thread.
bool RenameReplacing(const QString& from, const QString& to);

// Writes `bytes` as the whole of `path` through a new file that replaces the old one when
// complete: a crash or a full disk never leaves half a file. False when it was not replaced.
inline bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace kw
