#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kw::test {

// A temporary folder that is removed with the fixture, with helpers to fill it.
class TempFolder {
public:
    TempFolder();
    // The folder path with a final "/".
    QString path() const;
    QString filePath(const QString& name) const { return path() + name; }
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // A file of `size` bytes whose first bytes are `head`, made sparse (nothing written
    // beyond the head), so large files cost no disk space.
    QString writeSparseFile(const QString& name, const QByteArray& head, qint64 size) const;
    QString makeFolder(const QString& relativePath) const;

private:
    QTemporaryDir dir_;
};

// Little-endian byte builders for headers written byte by byte in tests.
QByteArray le16(quint16 value);
QByteArray le32(quint32 value);

// A canonical 44-byte PCM WAV header followed by `dataBytes` zero bytes of audio.
QByteArray MakeWav(quint16 channels, quint32 sampleRate, quint16 bitsPerSample, quint32 dataBytes,
                   quint16 formatTag = 1);
// The same header with an explicit RIFF size field.
QByteArray MakeWavHeader(quint16 channels, quint32 sampleRate, quint16 bitsPerSample,
                         quint32 riffSize, quint16 formatTag = 1);

}  // namespace kw::test
