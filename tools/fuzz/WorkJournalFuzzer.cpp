// The batch journal's reader on arbitrary bytes: a journal it takes names only work files
// (a prefix of the program's own form, absolute folders) and is written back to the same.
#include <QRegularExpression>
#include <cstdlib>

#include "conversion/WorkJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<kw::WorkJournalEntry> entry = kw::ReadWorkJournalText(text);
    if (!entry) return 0;
    static const QRegularExpression form(QStringLiteral("^\\.kw-[0-9a-z]+_[0-9a-z]+_$"));
    if (!form.match(entry->workPrefix).hasMatch()) std::abort();
    if (kw::ReadWorkJournalText(kw::WorkJournalText(*entry)) != entry) std::abort();
    return 0;
}
