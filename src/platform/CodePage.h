#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace kw {

// A text coding of one of the older byte-per-character or multi-byte kinds, by the name
// uchardet gives it ("WINDOWS-1251", "SHIFT_JIS"), with its Windows code page.
struct CodePage {
    const char* name;
    unsigned windowsCodePage;
};

// Every such coding the program reads, in the order a menu offers them.
const QList<CodePage>& CodePages();
// The coding of that name, compared without regard to case; nothing for any other name.
const CodePage* CodePageNamed(QByteArrayView name);

// The text of `bytes` in that coding; a sequence the coding does not have becomes U+FFFD.
// Nothing when this system cannot read the coding. ICU reads them on POSIX systems, the
// system's own conversion on Windows.
std::optional<QString> DecodeCodePage(QByteArrayView bytes, const CodePage& coding);

}  // namespace kw
