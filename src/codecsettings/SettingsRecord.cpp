#include "SettingsRecord.h"

#include <QtEndian>
#include <cstring>

namespace kw {

namespace {

// Walks the fields in file order; reading and writing share it, so the two cannot
// disagree about an offset.
template <typename Record, typename Io>
void VisitFields(Record& r, Io& io) {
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

SettingsRecord::Text MakeTextField(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    qsizetype length = std::min<qsizetype>(utf8.size(), SettingsRecord::kTextSize);
    // Never end inside a character: step back over the bytes of a cut sequence.
    if (length < utf8.size()) {
        while (length > 0 && IsContinuationByte(utf8.at(length))) --length;
    }
    SettingsRecord::Text field;
    field.fill(' ');
    std::memcpy(field.data(), utf8.constData(), static_cast<size_t>(length));
    return field;
}

QString ReadTextField(const SettingsRecord::Text& field) {
    const void* zero = std::memchr(field.data(), '\0', field.size());
    const qsizetype length = zero ? static_cast<const char*>(zero) - field.data() : field.size();
    return TrimBlanks(QString::fromUtf8(field.data(), length));
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

}  // namespace kw
