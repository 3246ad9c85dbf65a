#include "SheetText.h"

#include <uchardet/uchardet.h>

#include <QStringDecoder>
#include <memory>

#include "platform/CodePage.h"

namespace kw {

namespace {

struct Unicode {
    const char* name;
    QStringConverter::Encoding encoding;
    QByteArrayView mark;
};

// The longer UTF-32 marks first: FF FE 00 00 also begins with the UTF-16LE mark.
const Unicode kUnicodes[] = {
    {"UTF-8", QStringConverter::Utf8, "\xEF\xBB\xBF"},
    {"UTF-32LE", QStringConverter::Utf32LE, QByteArrayView("\xFF\xFE\x00\x00", 4)},
    {"UTF-32BE", QStringConverter::Utf32BE, QByteArrayView("\x00\x00\xFE\xFF", 4)},
    {"UTF-16LE", QStringConverter::Utf16LE, "\xFF\xFE"},
    {"UTF-16BE", QStringConverter::Utf16BE, "\xFE\xFF"},
};

const Unicode* unicodeNamed(QByteArrayView name) {
    for (const Unicode& u : kUnicodes) {
        if (QByteArrayView(u.name).compare(name, Qt::CaseInsensitive) == 0) return &u;
    }
    return nullptr;
}

QString decodeUnicode(const Unicode& u, QByteArrayView bytes) {
    QStringDecoder decoder(u.encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

std::optional<QString> decodeIn(QByteArrayView coding, QByteArrayView bytes) {
    if (const Unicode* u = unicodeNamed(coding)) return decodeUnicode(*u, bytes);
    if (const CodePage* page = CodePageNamed(coding)) return DecodeCodePage(bytes, *page);
    return std::nullopt;
}

// A sheet holds no NUL: bytes with one are no UTF-8 text, however valid.
std::optional<QString> strictUtf8(QByteArrayView bytes) {
    if (bytes.contains('\0')) return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// uchardet names UTF-16 and UTF-32 without their byte order; text without a mark is taken
// in the order whose zero bytes fall where ASCII letters would put them.
QByteArray withByteOrder(QByteArray guess, QByteArrayView bytes) {
    const int width = guess == "UTF-16" ? 2 : guess == "UTF-32" ? 4 : 0;
    if (width == 0) return guess;
    qsizetype zeroFirst = 0;
    qsizetype zeroLast = 0;
    for (qsizetype i = 0; i + width <= bytes.size(); i += width) {
        zeroFirst += bytes[i] == '\0';
        zeroLast += bytes[i + width - 1] == '\0';
    }
    return guess + (zeroFirst > zeroLast ? "BE" : "LE");
}

// UTF-16 without a mark, which uchardet takes for ASCII: the high byte of every Latin
// letter is zero, so zeros fill one side of the byte pairs and hardly any the other.
const Unicode* unmarkedUtf16(QByteArrayView bytes) {
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        zeros[0] += bytes[i] == '\0';
        zeros[1] += bytes[i + 1] == '\0';
    }
    const qsizetype pairs = bytes.size() / 2;
    for (int high = 0; high < 2; ++high) {
        if (zeros[high] > pairs / 4 && zeros[1 - high] * 8 < zeros[high])
            return unicodeNamed(high == 1 ? "UTF-16LE" : "UTF-16BE");
    }
    return nullptr;
}

QByteArray guessCoding(QByteArrayView bytes) {
    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                         &uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), static_cast<size_t>(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return withByteOrder(QByteArray(uchardet_get_charset(detector.get())).toUpper(), bytes);
}

}  // namespace

SheetText DecodeSheetText(QByteArrayView bytes, QByteArrayView chosen) {
    if (!chosen.isEmpty()) {
        QByteArrayView content = bytes;
        // A mark of the chosen coding is no part of the text.
        if (const Unicode* u = unicodeNamed(chosen); u && content.startsWith(u->mark))
            content = content.sliced(u->mark.size());
        if (std::optional<QString> text = decodeIn(chosen, content))
            return {std::move(*text), chosen.toByteArray().toUpper(), CodingSource::Chosen};
    }
    for (const Unicode& u : kUnicodes) {
        if (bytes.startsWith(u.mark))
            return {decodeUnicode(u, bytes.sliced(u.mark.size())), u.name,
                    CodingSource::ByteOrderMark};
    }
    if (const Unicode* u = unmarkedUtf16(bytes))
        return {decodeUnicode(*u, bytes), u->name, CodingSource::Guessed};
    if (std::optional<QString> text = strictUtf8(bytes))
        return {std::move(*text), "UTF-8", CodingSource::Utf8};
    QByteArray guess = guessCoding(bytes);
    std::optional<QString> text = guess.isEmpty() ? std::nullopt : decodeIn(guess, bytes);
    if (!text) {
        guess = "WINDOWS-1252";
        text = decodeIn(guess, bytes);
    }
    return {text.value_or(QString::fromLatin1(bytes)), guess, CodingSource::Guessed};
}

bool IsCommonSheetCoding(QStringView coding) {
    static const QStringList common = {"UTF-8",        "UTF-16LE",     "UTF-16BE", "WINDOWS-1250",
                                       "WINDOWS-1251", "WINDOWS-1252", "KOI8-R",   "IBM866",
                                       "SHIFT_JIS",    "GB18030",      "BIG5",     "EUC-KR"};
    return common.contains(coding);
}

QStringList SheetCodings() {
    // Only what this system reads: Wine, for one, lacks some code pages Windows has.
    static const QStringList names = [] {
        QStringList list;
        for (const Unicode& u : kUnicodes) list << QString::fromLatin1(u.name);
        for (const CodePage& page : CodePages()) {
            if (DecodeCodePage("x", page)) list << QString::fromLatin1(page.name);
        }
        return list;
    }();
    return names;
}

}  // namespace kw
