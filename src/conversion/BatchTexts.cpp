/*
 * Turns a batch's figures into the texts shown around the conversion list. The wording comes from
 * the TextEntries passed in, and no function keeps state. Both notes about left-out files go
 * through leftOutParts, which builds one part per rule, and JoinNotes then makes them a single
 * line.
 */
#include "BatchTexts.h"

#include <QStringList>

#include "audioinfo/Rounding.h"
#include "conversion/TerminalText.h"

namespace kw {

// The cast to qint64 prints plain digits, where a large double could come out in exponent form.
// 2.5 gives 2 and 3.5 gives 4.
QString KbText(double kb, const TextEntries& texts) {
    return QString::number(static_cast<qint64>(roundHalfEven(kb))) + texts.TxtUnitKb;
}

QString DoneCaption(int done, int rows, const TextEntries& texts) {
    return texts.TxtFinished + QString::number(done) + texts.TxtOf + QString::number(rows);
}

// Empty when the coder neither crashed nor wrote anything and its exit code is 0 or unknown.
QString CoderFailureText(const std::optional<ProcessExit>& exit, const QString& errorTail,
                         const TextEntries& texts) {
    QStringList lines;
    if (exit && exit->crashed) {
        lines << texts.TxtJobSignal.arg(exit->crashName.isEmpty() ? QString::number(exit->code)
                                                                  : exit->crashName);
    }
    // Progress lines, written over themselves, as the terminal would have left them.
    const QString shown = TerminalText(errorTail);
    // The exit code is only a fallback: a crash with an empty tail shows just the signal line.
    if (!shown.isEmpty())
        lines << shown;
    else if (exit && !exit->crashed && exit->code != 0)
        lines << texts.TxtJobExitCode.arg(exit->code);
    return lines.join(QLatin1Char('\n'));
}

namespace {
QString leftOutReason(LeftOutRule rule, const TextEntries& texts) {
    switch (rule) {
        case LeftOutRule::NeedsCdRate:
            return texts.TxtLeftOutMpcRate;
        case LeftOutRule::CbrNeedsFullRate:
            return texts.TxtLeftOutCbrRate;
        case LeftOutRule::OutputIsSource:
            return texts.TxtLeftOutOwnSource;
        case LeftOutRule::NoOutputFolder:
            return texts.TxtLeftOutNoFolder;
        case LeftOutRule::OutputUpToDate:
            return texts.TxtLeftOutUpToDate;
        case LeftOutRule::CannotTag:
            return texts.TxtLeftOutCannotTag;
        case LeftOutRule::None:
            break;
    }
    // None ends up here, so a count under it still gets its part, with an empty reason.
    return {};
}
}  // namespace

namespace {
// `many` is the form for counts above one. The count fills the form's lowest place marker and the
// reason the next, so translations must number them in that order.
QStringList leftOutParts(const QList<LeftOutCount>& leftOut, const QString& many,
                         const TextEntries& texts) {
    QStringList parts;
    for (const LeftOutCount& left : leftOut) {
        if (left.count == 0) continue;
        const QString& form = left.count == 1 ? texts.TxtNoteLeftOutOne : many;
        parts << form.arg(left.count).arg(leftOutReason(left.rule, texts));
    }
    return parts;
}
}  // namespace

QString BatchNoteText(const QList<LeftOutCount>& leftOut, int replacedFiles,
                      const TextEntries& texts) {
    QStringList parts = leftOutParts(leftOut, texts.TxtNoteLeftOutMany, texts);
    if (replacedFiles > 0) {
        parts << (replacedFiles == 1 ? texts.TxtNoteToTrashOne : texts.TxtNoteToTrashMany)
                     .arg(replacedFiles);
    }
    return JoinNotes(parts);
}

QString RefusedBatchText(const QList<LeftOutCount>& leftOut, const TextEntries& texts) {
    // Entries with a zero count yield no part, so a list of only those reads as nothing to
    // convert.
    const QStringList parts = leftOutParts(leftOut, texts.TxtNoteAllLeftOut, texts);
    return parts.isEmpty() ? texts.TxtNoteNothingToConvert : JoinNotes(parts);
}

QString JoinNotes(const QStringList& parts) {
    // Qt compares null and empty strings as equal, so removeAll drops both kinds and no separator
    // stands beside a gap.
    QStringList shown = parts;
    shown.removeAll(QString());
    return shown.join(QStringLiteral(" \u00B7 "));
}

}  // namespace kw
