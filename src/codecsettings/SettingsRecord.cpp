/*
 * Converts the codec settings between their fixed-size file image and a SettingsRecord, and single
 * text fields between QString and padded byte arrays. VisitFields fixes the layout by its visiting
 * order alone: the Reader or Writer handed to it advances its own position by each field's size.
 * Text stays raw bytes inside the record, so loading and saving never recode it. MakeTextField and
 * ReadTextField do that separately, in the coding the caller chooses.
 */
#include "SettingsRecord.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "platform/AnsiCodePage.h"

namespace kw {

namespace {

// Walks the fields in file order; reading and writing share it, so the two cannot
// disagree about an offset.
template <typename Record, typename Io>
void VisitFields(Record& r, Io& io) {
    // The order of this list is the file order, so moving an entry moves its byte in the file.
    // With a const record the pointers become const, which lets the Writer use the same loop.
    for (auto* field : {&r.SelectedTab, &r.UiLanguageCode, &r.Mp3Mode, &r.Mp3Preset, &r.Mp3AbrCode,
                        &r.Mp3CbrIndex, &r.OggMode, &r.OggQualityCode, &r.OggAbrCode, &r.MpcMode,
                        &r.MpcPreset, &r.MpcQuality, &r.Mp3AbrLow, &r.Mp3VbrQuality, &r.ApeLevel,
                        &r.WavpackLevel, &r.FlacLevel, &r.TakLevel}) {
        io.u8(*field);
    }
    io.bytes(r.Reserved18);
    for (auto* field : {&r.WindowLeft, &r.WindowTop, &r.WindowWidth, &r.WindowHeight})
        io.i16(*field);
    io.bytes(r.Reserved58);
    io.bytes(r.LastFolder);
    for (auto& text : r.Reserved1094) io.bytes(text);
    io.bytes(r.Mp3CommandLine);
    io.bytes(r.OggCommandLine);
    io.bytes(r.MpcCommandLine);
    for (auto& text : r.Reserved6214) io.bytes(text);
}

// Checks no bounds itself: ReadSettingsRecord makes sure of kSize bytes before the visit starts.
struct Reader {
    const char* data;
    int pos = 0;
    void u8(quint8& value) { value = static_cast<quint8>(data[pos++]); }
    void i16(qint16& value) {
        value = qFromLittleEndian<qint16>(data + pos);
        pos += 2;
    }
    template <typename Array>
    void bytes(Array& array) {
        std::memcpy(array.data(), data + pos, array.size());
        pos += static_cast<int>(array.size());
    }
};

struct Writer {
    char* data;
    int pos = 0;
    void u8(quint8 value) { data[pos++] = static_cast<char>(value); }
    void i16(qint16 value) {
        qToLittleEndian<qint16>(value, data + pos);
        pos += 2;
    }
    template <typename Array>
    void bytes(const Array& array) {
        std::memcpy(data + pos, array.data(), array.size());
        pos += static_cast<int>(array.size());
    }
};

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::optional<SettingsRecord> ReadSettingsRecord(QByteArrayView bytes) {
    if (bytes.size() < SettingsRecord::kSize) return std::nullopt;
    SettingsRecord record;
    Reader reader{bytes.data()};
    VisitFields(record, reader);
    // 18 single bytes, 32 reserved, 8 for the window, 12 reserved and ten texts of 1024 make
    // 10310. A field added without changing kSize stops a debug build here.
    Q_ASSERT(reader.pos == SettingsRecord::kSize);
    return record;
}

QByteArray WriteSettingsRecord(const SettingsRecord& record) {
    QByteArray image(SettingsRecord::kSize, '\0');
    Writer writer{image.data()};
    VisitFields(record, writer);
    Q_ASSERT(writer.pos == SettingsRecord::kSize);
    return image;
}

TextCoding SystemTextCoding() {
    return HasAnsiCodePage() ? TextCoding::AnsiCodePage : TextCoding::Utf8;
}

namespace {

// The longest start of `text` whose UTF-8 form fits the field, never ending inside a
// character.
QByteArray Utf8Field(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    qsizetype length = std::min<qsizetype>(utf8.size(), SettingsRecord::kTextSize);
    // The byte at `length` is the first one left out; if it continues a character, the cut lies
    // inside that character. With 1023 ASCII letters and a two-byte character, the cut moves from
    // 1024 back to 1023, where the lead byte stands.
    if (length < utf8.size()) {
        while (length > 0 && IsContinuationByte(utf8.at(length))) --length;
    }
    return utf8.left(length);
}

// The longest start of `text` whose code-page form fits the field: the first 1024
// characters in a single-byte code page; fewer where characters take two bytes.
QByteArray AnsiField(const QString& text) {
    qsizetype characters = std::min<qsizetype>(text.size(), SettingsRecord::kTextSize);
    // The byte count is known only after converting, so each round converts a start one character
    // shorter. Where every character takes two bytes, it goes from 1024 characters down to 512.
    for (;;) {
        // Never split a surrogate pair.
        if (characters > 0 && characters < text.size() && text.at(characters).isLowSurrogate())
            --characters;
        const QByteArray bytes = ToAnsiCodePage(QStringView(text).left(characters));
        if (bytes.size() <= SettingsRecord::kTextSize) return bytes;
        --characters;
    }
}

bool IsMultiByteUtf8(QByteArrayView bytes) {
    const bool allAscii = std::all_of(bytes.begin(), bytes.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (allAscii) return false;
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call. The decoder works only when its result is turned into a QString, so that
    // conversion must come before hasError().
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8.decode(bytes));
    return !utf8.hasError();
}

}  // namespace

SettingsRecord::Text MakeTextField(const QString& text, TextCoding coding) {
    const QByteArray bytes = coding == TextCoding::Utf8 ? Utf8Field(text) : AnsiField(text);
    SettingsRecord::Text field;
    // Blanks, not zeros, fill the rest, and a text of 1024 bytes has no terminator at all. Both
    // coders return at most kTextSize bytes, which the copy below relies on.
    field.fill(' ');
    std::memcpy(field.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return field;
}

QString ReadTextField(const SettingsRecord::Text& field, TextCoding coding) {
    // A field without a zero byte is used in full; one of all zeros, as in a default record, gives
    // an empty text.
    const void* zero = std::memchr(field.data(), '\0', field.size());
    const qsizetype length = zero ? static_cast<const char*>(zero) - field.data() : field.size();
    const QByteArrayView bytes(field.data(), length);
    const bool utf8 = coding == TextCoding::Utf8 || IsMultiByteUtf8(bytes);
    return TrimBlanks(utf8 ? QString::fromUtf8(bytes) : FromAnsiCodePage(bytes));
}

QString TrimBlanks(const QString& text) {
    // In a text of blanks only, `first` runs up to `last` and the result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

}  // namespace kw
