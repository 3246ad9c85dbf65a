#pragma once

#include <QString>

namespace kw {

enum class JobStatus { Pending, InProgress, Done, Error, ReadOnly, Break };

// One row of the conversion list. The cell texts are kept as written, so a status keeps
// the language that was active when it was set.
struct ConversionJob {
    QString fileName;  // column 1, the source's name without folder
    JobStatus status = JobStatus::Pending;
    QString statusText;  // column 2, empty while pending
    QString sourceSize;  // column 3, "1953 KB"
    QString outputSize;  // column 4, empty until done
    QString ratio;       // column 5, empty until done
    QString time;        // column 6, empty until the job has ended
    QString gain;        // column 7, the track gain written ("-6.48 dB"), empty without
    bool red = false;
    bool bold = false;
    // Why the job failed (the last lines of the coder's error stream, its exit code or the
    // signal), or why it could not start; the row's tooltip.
    QString errorText;
    // An existing file has the output's name; it goes to the trash when the job's output is
    // complete.
    bool replacesFile = false;
    QString replacesText;  // the tooltip that says so
    // Anything else the row's tooltip tells: a name taken by another job of the batch, tags
    // that could not be written.
    QString noteText;
    // The source's size read at preparation and the output's read when the job ended; the
    // batch's figures use these, so a file changed later is not read again.
    double sourceBytes = 0;
    double outputBytes = 0;
    // Where the job's coders write (its work name) while it runs, its final name once Done;
    // set when the job starts.
    QString outputPath;
};

}  // namespace kw
