#pragma once

#include <QString>

namespace kw {

// (Not "ReplaceFile": windows.h makes that name a macro.)
// Gives `from` the name `to` in one step, replacing the file of that name: a reader sees the
// old file or the new one, never a gap or a mix. Both in the same folder. False when the
// rename fails, and then both files stay as they were. Safe from any thread.
bool RenameReplacing(const QString& from, const QString& to);

}  // namespace kw
