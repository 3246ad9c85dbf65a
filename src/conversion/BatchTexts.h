#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "conversion/BatchPlan.h"
#include "platform/Platform.h"
#include "texts/UiTexts.h"

namespace kw {

// The texts the conversion area shows for a batch, from its figures.

// "1953 KB": whole KiB, halves to even.
QString KbText(double kb, const TextEntries& texts);
// The progress caption "Finished 3 of 10".
QString DoneCaption(int done, int rows, const TextEntries& texts);
// An Error row's tooltip: the signal that ended the coder, then the last lines it wrote to
// its error stream as a terminal would show them, or its exit code when it wrote none.
QString CoderFailureText(const std::optional<ProcessExit>& exit, const QString& errorTail,
                         const TextEntries& texts);
// The line above the list: "2 files left out: Musepack needs 44100 Hz", and how many
// existing files go to the trash, joined by " · ".
QString BatchNoteText(const QList<LeftOutCount>& leftOut, int replacedFiles,
                      const TextEntries& texts);
// Why a batch without a job starts nothing: "All 12 files left out: Musepack needs 44100 Hz",
// or, with no file chosen, "Nothing to convert: check files or press All files".
QString RefusedBatchText(const QList<LeftOutCount>& leftOut, const TextEntries& texts);
// The parts of a note line that are not empty, joined by " · ".
QString JoinNotes(const QStringList& parts);

}  // namespace kw
