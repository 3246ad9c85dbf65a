// Output names from arbitrary patterns and tag values. The first byte picks the path style;
// the rest is UTF-8 text cut at zero bytes into a pattern and the values of the tags the
// fields read. Whatever they hold, the name stays below the output folder: a relative path of
// names that are neither empty, "." nor "..", without a separator inside a name, and on
// Windows without a character or an ending that Windows refuses.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "conversion/OutputNaming.h"

namespace {

using namespace kw;

void check(const QString& path, PathFlavour flavour) {
    const QChar separator = flavour == PathFlavour::Windows ? QLatin1Char('\\') : QLatin1Char('/');
    for (const QString& name : path.split(separator)) {
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            std::abort();
        for (const QChar c : name) {
            if (c == QLatin1Char('/') || c.unicode() == 0) std::abort();
            if (flavour == PathFlavour::Windows &&
                (c.unicode() < 0x20 || QStringView(u"\\:*?\"<>|").contains(c)))
                std::abort();
        }
        if (flavour == PathFlavour::Windows &&
            (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const PathFlavour flavour = data[0] & 1 ? PathFlavour::Windows : PathFlavour::Posix;
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))
            .split(QChar(0));
    NamingSource source;
    // The source's own name is a name the system took, as the file list shows it.
    source.fileName = QStringLiteral("song");
    const char* const keys[] = {"ARTIST",     "ALBUMARTIST", "ALBUM", "TRACKNUMBER",
                                "DISCNUMBER", "TITLE",       "DATE",  "GENRE"};
    for (qsizetype i = 1; i < parts.size() && i <= static_cast<qsizetype>(std::size(keys)); ++i)
        source.tags.insert(QString::fromLatin1(keys[i - 1]), {parts.at(i)});
    check(NameFromPattern(parts.value(0), source, flavour), flavour);
    return 0;
}
