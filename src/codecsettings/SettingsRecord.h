#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

namespace kw {

// The settings file's one record: 70 bytes of little-endian numbers, then ten text fields
// of 1024 bytes. There is no header or version: a file is a record when it has its size.
// Reserved parts are kept exactly as read, so a record read and written again is the
// same byte for byte. A default record is all zero bytes (no file was loaded).
struct SettingsRecord {
    static constexpr int kSize = 10310;
    static constexpr int kTextSize = 1024;
    using Text = std::array<char, kTextSize>;

    quint8 SelectedTab = 0;     // 0: option tab, 1 or 2
    quint8 UiLanguageCode = 0;  // 1: 0 English, otherwise Russian
    quint8 Mp3Mode = 0;         // 2: cmbMode index
    quint8 Mp3Preset = 0;       // 3: cmbPreset index
    quint8 Mp3AbrCode = 0;      // 4: sliAbr value - 128
    quint8 Mp3CbrIndex = 0;     // 5: cmbCbr index
    quint8 OggMode = 0;         // 6: cmbModeOgg index
    quint8 OggQualityCode = 0;  // 7: sliPresetOgg value + 10
    quint8 OggAbrCode = 0;      // 8: sliAbrOgg value - 128
    quint8 MpcMode = 0;         // 9: cmbModeMpc index
    quint8 MpcPreset = 0;       // 10: cmbPresetMpc index
    quint8 MpcQuality = 0;      // 11: sliMpc value
    // 12: an ABR value of 8..127, which Mp3AbrCode cannot hold; Mp3AbrCode is then 0, so
    // readers that do not know this byte see 128. With values of 128 and above it keeps
    // what was read (cleared only at 128, where it would otherwise count).
    quint8 Mp3AbrLow = 0;
    quint8 Mp3VbrQuality = 0;  // 13: sliVbr value
    quint8 ApeLevel = 0;       // 14: cmbApe index
    quint8 WavpackLevel = 0;   // 15: cmbWv index
    quint8 FlacLevel = 0;      // 16: sliFlacOpt value
    quint8 TakLevel = 0;       // 17: sliTak value
    std::array<quint8, 32> Reserved18{};
    // 50..57: the window's outer frame in 1/96 inch.
    qint16 WindowLeft = 0;
    qint16 WindowTop = 0;
    qint16 WindowWidth = 0;
    qint16 WindowHeight = 0;
    std::array<quint8, 12> Reserved58{};
    Text LastFolder{};  // 70
    std::array<Text, 2> Reserved1094{};
    Text Mp3CommandLine{};  // 3142
    Text OggCommandLine{};  // 4166
    Text MpcCommandLine{};  // 5190
    std::array<Text, 4> Reserved6214{};

    bool operator==(const SettingsRecord&) const = default;
};

// The record from the first kSize bytes; nothing when fewer bytes are given.
std::optional<SettingsRecord> ReadSettingsRecord(QByteArrayView bytes);
// The record's kSize-byte image; the inverse of ReadSettingsRecord.
QByteArray WriteSettingsRecord(const SettingsRecord& record);

// How a text field is coded. Windows keeps the system's ANSI code page; POSIX systems have
// none and keep UTF-8. A field read with the ANSI code page that is valid UTF-8 and holds a
// multi-byte sequence was written by a POSIX build and is read as UTF-8, so paths and
// options move from there unchanged. The other way, ANSI bytes that are not UTF-8 come out
// as U+FFFD on POSIX; ASCII text reads the same everywhere.
enum class TextCoding { Utf8, AnsiCodePage };
// The coding of the system the program runs on.
TextCoding SystemTextCoding();

// A text field: cut at a character boundary so it never exceeds the field, filled up with
// blanks.
SettingsRecord::Text MakeTextField(const QString& text, TextCoding coding = SystemTextCoding());
// The text up to the first zero byte, with leading and trailing blanks removed.
QString ReadTextField(const SettingsRecord::Text& field, TextCoding coding = SystemTextCoding());
// Removes leading and trailing blanks (spaces only; other white space is kept).
QString TrimBlanks(const QString& text);

}  // namespace kw
