#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kw {

// How the coding of a sheet's text was found.
enum class CodingSource {
    ByteOrderMark,  // a UTF-8, UTF-16 or UTF-32 byte order mark
    Utf8,           // the bytes are valid UTF-8 (plain ASCII is)
    Guessed,        // uchardet's guess, or UTF-16 by its zero bytes
    Chosen,         // the user's choice for that sheet
};

struct SheetText {
    QString text;
    QByteArray coding;  // "UTF-8", "UTF-16LE", "WINDOWS-1251", ...
    CodingSource source = CodingSource::Utf8;
};

// The text of a sheet's bytes: in the chosen coding when one is given (and this system reads
// it), else by its byte order mark, else as UTF-16 when zero bytes fill one side of the byte
// pairs, else as UTF-8 when the bytes are valid UTF-8, else in the coding uchardet guesses
// (WINDOWS-1252 when it has no guess the system reads). A byte
// the coding does not have becomes U+FFFD; the mark itself is not part of the text.
SheetText DecodeSheetText(QByteArrayView bytes, QByteArrayView chosen = {});

// The codings a user can choose from for a sheet, in menu order: the Unicode ones first,
// then every code page of CodePages() this system reads.
QStringList SheetCodings();
// Those most sheets are written in, which a menu offers first.
bool IsCommonSheetCoding(QStringView coding);

}  // namespace kw
