#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "browser/FileList.h"
#include "texts/UiTexts.h"

namespace kw::bench {

inline QByteArray benchLe16(quint32 v) {
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}
inline QByteArray benchLe32(quint32 v) { return benchLe16(v & 0xFFFF) + benchLe16(v >> 16); }

inline QByteArray wavHeader(quint16 channels, quint32 rate, quint16 bits, quint32 dataBytes) {
    const quint32 block = channels * bits / 8;
    return "RIFF" + benchLe32(dataBytes + 36) + "WAVE" + "fmt " + benchLe32(16) + benchLe16(1) +
           benchLe16(channels) + benchLe32(rate) + benchLe32(rate * block) + benchLe16(block) +
           benchLe16(bits) + "data" + benchLe32(dataBytes);
}

// Music-like audio: a few drifting tones under noise, so that VBR coders vary their rate
// and lossless coders do not shrink it to nothing. `seed` makes files differ.
inline QByteArray musicWav(int seconds, quint16 bits, quint32 seed, quint32 rate = 44100) {
    const quint32 frames = rate * static_cast<quint32>(seconds);
    const int bytesPerSample = bits / 8;
    QByteArray wav = wavHeader(2, rate, bits, frames * 2 * bytesPerSample);
    const qsizetype head = wav.size();
    wav.resize(head + static_cast<qsizetype>(frames) * 2 * bytesPerSample);
    char* out = wav.data() + head;
    quint32 noise = seed * 2654435761u + 1;
    const double scale = bits == 24 ? 256.0 : 1.0;
    for (quint32 i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = 220.0 + 40.0 * std::sin(t * 0.3 + seed);
        double v = std::sin(2 * M_PI * f * t) * 6000 +
                   std::sin(2 * M_PI * f * 1.5 * t) * 3000 * (0.5 + 0.5 * std::sin(t * 0.7));
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double sample = (v + (static_cast<int>(noise >> 20) - 2048) * 0.8) * scale;
            const qint32 s = static_cast<qint32>(sample);
            for (int b = 0; b < bytesPerSample; ++b)
                *out++ = static_cast<char>((s >> (8 * b)) & 0xFF);
        }
    }
    return wav;
}

inline void writeBenchFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Runs a coder in `folder`; false when it is missing or fails.
inline bool runCoder(const QString& folder, const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return false;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Where benchmark files go: KW_BENCH_DIR when set (a disk or share to measure), else the
// system's temporary folder.
inline QString benchBase() {
    const QString base = qEnvironmentVariable("KW_BENCH_DIR");
    return base.isEmpty() ? QDir::tempPath() : base;
}

// Drops the page cache of every file of a folder, so the next read comes from the disk.
inline void dropCache(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString& name : names) {
        const int fd = ::open(QFile::encodeName(folder + name).constData(), O_RDONLY);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The window's side of a fill, silent.
class QuietFillHost : public FileListHost {
public:
    void StopPreview() override {}
    void UpdateSelectionStats() override {}
    void UpdateFreeSpacePanel(const QString&) override {}
    void setPlayIndex(int) override {}
    void writeTotalPanels(const QString& p3, const QString&, const QString&,
                          const QString&) override {
        panel3 = p3;
    }
    const TextEntries& texts() const override { return texts_; }
    QString panel3;

private:
    TextEntries texts_ = TextEntries::of(UiLanguage::English);
};

}  // namespace kw::bench
