/*
 * Fills a temporary folder with files for tests and builds the bytes of WAV files. The writing
 * helpers return the full path, ready to hand to the code under test, and throw when a file cannot
 * be opened, so a test stops at its setup.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace kw::test {

TempFolder::TempFolder() {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::path() const { return dir_.path() + QLatin1Char('/'); }

QString TempFolder::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString full = filePath(name);
    // `name` may contain subfolders, which are made here; should that fail, opening the file fails
    // too.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a test file");
    }
    return full;
}

QString TempFolder::writeSparseFile(const QString& name, const QByteArray& head,
                                    qint64 size) const {
    const QString full = writeFile(name, head);
    QFile file(full);
    // WriteOnly alone would truncate the file and lose the head just written.
    if (!file.open(QIODevice::ReadWrite) || !file.resize(size)) {
        throw std::runtime_error("cannot size a sparse test file");
    }
    return full;
}

QString TempFolder::makeFolder(const QString& relativePath) const {
    const QString full = filePath(relativePath);
    QDir().mkpath(full);
    return full;
}

QByteArray le16(quint16 value) {
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(value & 0xFF);
    bytes[1] = static_cast<char>(value >> 8);
    return bytes;
}

QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    // Lowest byte first: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray MakeWavHeader(quint16 channels, quint32 sampleRate, quint16 bitsPerSample,
                         quint32 riffSize, quint16 formatTag) {
    // 2 channels of 16 bits give 4 bytes for each sample frame.
    const quint16 blockAlign = static_cast<quint16>(channels * bitsPerSample / 8);
    QByteArray h;
    // The RIFF size leaves out its own first 8 bytes, so before the audio it counts 4 for "WAVE",
    // 24 for the format chunk and 8 for the data chunk's header: 36. A smaller riffSize gives a
    // data size of 0 instead of wrapping round.
    h += "RIFF" + le32(riffSize) + "WAVE" + "fmt " + le32(16) + le16(formatTag) + le16(channels) +
         le32(sampleRate) + le32(sampleRate * blockAlign) + le16(blockAlign) + le16(bitsPerSample) +
         "data" + le32(riffSize >= 36 ? riffSize - 36 : 0);
    return h;
}

QByteArray MakeWav(quint16 channels, quint32 sampleRate, quint16 bitsPerSample, quint32 dataBytes,
                   quint16 formatTag) {
    return MakeWavHeader(channels, sampleRate, bitsPerSample, dataBytes + 36, formatTag) +
           QByteArray(static_cast<qsizetype>(dataBytes), '\0');
}

}  // namespace kw::test
