// kwbench probes: each probe against the bare cost of reading the bytes it needs, and
// listing a folder of each format against TagLib's fast audio-properties reading.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fileref.h>
#include <tfile.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchSuite.h"
#include "Paired.h"
#include "audioinfo/ProbeDispatch.h"
#include "audioinfo/ProbeFile.h"
#include "audioinfo/Probes.h"
#include "platform/QtPlatform.h"

namespace kw::bench {

namespace {

// The built samples describe one stream: 44100 * 10 = 441000 stereo 16-bit frames, or 1764000
// bytes of audio.
constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr int kFilesPerFolder = 100;

// Low byte first, with bits above the sixteenth dropped: le16(0x1234) gives the bytes 34 12. le32
// relies on this order by writing the low half before the high one.
QByteArray le16(quint32 v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
QByteArray le32(quint32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A 44-byte PCM header for 16-bit samples: the block size is fixed at two bytes per channel. The
// RIFF size is dataBytes + 36 because it leaves out its own first 8 bytes. Callers rely on the
// length of 44 when they subtract or add it.
QByteArray wavHeader(quint16 channels, quint32 rate, quint32 dataBytes) {
    const quint32 block = channels * 2;
    return "RIFF" + le32(dataBytes + 36) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(channels) +
           le32(rate) + le32(rate * block) + le16(block) + le16(16) + "data" + le32(dataBytes);
}

// A tone under a little noise, so that VBR coders vary their bitrate.
QByteArray toneWav() {
    const quint32 frames = kRate * kSeconds;
    QByteArray wav = wavHeader(2, kRate, frames * 4);
    // A fixed seed gives the same samples on each run, so coded sizes and ratios stay comparable
    // between runs.
    quint32 noise = 1;
    for (quint32 i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double tone = std::sin(2 * M_PI * 440.0 * i / kRate) * 8000.0;
            // The top byte of the noise is 0 to 255, so the noise term lies between -1024 and
            // 1016. With a tone of at most 8000 either way the sum stays well inside 16 bits. The
            // noise advances per channel, so left and right differ and a coder cannot fold them
            // into one.
            wav += le16(quint16(qint16(tone + int(noise >> 24) * 8 - 1024)));
        }
    }
    return wav;
}

// Indexed by the 4-bit bitrate field of a frame header; sixteen entries cover each value the field
// can take. Index 9 is 128 kbps.
constexpr int kMpeg1Kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 1};

// MPEG-1 Layer III frames at 44100 Hz with the given bitrate indexes, filled with noise.
QByteArray mpegFrames(const std::vector<int>& bitrateIndexes, int count) {
    // The indexes must be 1 to 14 and the list must not be empty: shorter frames would have no
    // room for the four header bytes, and the list's size is a divisor. The indexes are used in
    // turn, so a list of one gives constant bitrate.
    QByteArray bytes;
    quint32 noise = 7;
    for (int i = 0; i < count; ++i) {
        const int index = bitrateIndexes[i % bitrateIndexes.size()];
        // Integer division drops the fraction and the padding bit stays clear, so index 9 gives
        // 144000 * 128 / 44100 = 417 bytes. mpegScanExtent must arrive at the same length to land
        // on the next header.
        const int length = 144000 * kMpeg1Kbps[index] / kRate;
        QByteArray frame(length, '\0');
        // Noise fills the whole frame first; the header is then written over its first four bytes,
        // so this order matters.
        for (char& b : frame) b = char((noise = noise * 1103515245u + 12345u) >> 24);
        frame[0] = char(0xFF);
        // FF FB marks MPEG-1 Layer III without a CRC. The third byte holds the bitrate index in
        // its high half; its zero low half means 44100 Hz and no padding.
        frame[1] = char(0xFB);
        frame[2] = char(index << 4);
        frame[3] = char(0x40);
        bytes += frame;
    }
    return bytes;
}

// Where the header of the frame after the first `frames` frames ends: the bytes a scan of
// that many frames reads.
qint64 mpegScanExtent(const QByteArray& bytes, int frames) {
    // Hops from header to header by computed frame length without looking for a sync word, so the
    // bytes must begin with a frame. The walk is bounded by the frame count as well as the size,
    // so a header that gives a zero length cannot make it endless.
    qint64 offset = 0;
    for (int i = 0; i < frames && offset + 4 <= bytes.size(); ++i) {
        const auto b1 = quint8(bytes[offset + 1]), b2 = quint8(bytes[offset + 2]);
        const bool mpeg1 = ((b1 >> 3) & 3) == 3;
        static const int rates[3] = {44100, 48000, 32000};
        // The rate field has a fourth, reserved value; the remainder maps it to the first entry so
        // that it cannot index past the table.
        const double rate = rates[((b2 >> 2) & 3) % 3] / (mpeg1 ? 1.0 : 2.0);
        const int kbps = mpeg1 ? kMpeg1Kbps[b2 >> 4] : 8;
        // On this pass offset has moved past frames - 1 frames, and the 4 covers the header found
        // there. For 200 frames of 417 bytes the result is 199 * 417 + 4 = 82987.
        if (i + 1 == frames) return offset + 4;
        // The cast cuts the quotient to whole bytes before the padding bit is added: 417.96
        // becomes 417, or 418 for a padded frame.
        offset += qint64((mpeg1 ? 144000 : 72000) * kbps / rate) + ((b2 >> 1) & 1);
    }
    // Reached when the data ends before the wanted frame. The last frame may claim more bytes than
    // exist, hence the clamp to the size.
    return std::min<qint64>(offset, bytes.size());
}

// A file that cannot be opened reads as empty, for which mpegScanExtent returns 0.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A positive size sets the file's length after the bytes are written, so a short header can stand
// for a full-length file whose tail reads as zeros. Left at -1, the length is that of the bytes.
// Failure ends the process, so callers need no check.
void writeFile(const QString& path, const QByteArray& bytes, qint64 size = -1) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        (size > 0 && !file.resize(size))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Runs a coder in `folder`; false when it is missing or fails.
bool encode(const QString& folder, const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return false;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // Waits up to five minutes. The exit status is tested before the exit code because the code
    // means something only after a normal exit.
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Monkey's Audio 3.99 layout: descriptor, header, seek table, then the source WAV header.
QByteArray apeFile(quint32 dataBytes) {
    // Rounds up to whole frames: 1764000 bytes are 441000 blocks, which need 6 frames of 73728.
    // There must be at least one block, since the last frame's length is worked out from frames -
    // 1.
    const quint32 blocks = dataBytes / 4, perFrame = 73728,
                  frames = (blocks + perFrame - 1) / perFrame;
    // The lengths written here must match what follows: 52 bytes of descriptor, 24 of header, 4
    // per frame of seek table and 44 of WAV header. A change to one part needs its number changed
    // too.
    QByteArray h = "MAC " + le16(3990) + le16(0) + le32(52) + le32(24) + le32(frames * 4) +
                   le32(44) + le32(dataBytes / 2) + le32(0) + le32(0) + QByteArray(16, '\0');
    // The last frame holds what the full ones leave: 441000 - 5 * 73728 = 72360 blocks.
    h += le16(2000) + le16(0) + le32(perFrame) + le32(blocks - (frames - 1) * perFrame) +
         le32(frames) + le16(16) + le16(2) + le32(kRate);
    h += QByteArray(frames * 4, '\0') + wavHeader(2, kRate, dataBytes);
    return h;
}

QByteArray mpcSv7File(quint32 frames) {
    return "MP+" + QByteArray(1, 0x17) + le32(frames) + le16(0) + QByteArray(1, 0x00) +
           QByteArray(1, 0) + QByteArray(46, '\0');
}

// Fixture::build makes these, and fillFolder sets the folder afterwards. The sample is a name
// relative to the fixture's root. The floor of the MP3 entry starts at 0 and is set by
// runProbesSuite once the sample can be scanned.
struct Format {
    QString name;       // folder and ratio label
    QString extension;  // ".mp3"
    ProbeFunction probe;
    const char* probeName;
    qint64 floorBytes = 0;  // what the probe reads of the sample file
    QString sample;         // one file of the format
    QString folder;         // kFilesPerFolder copies of it
    bool taglib = true;     // TagLib has a reader for it
};

// The sample file of each format: real coders where installed, built here otherwise.
class Fixture {
public:
    // dir_ is declared before root_ and so exists when its path is read; swapping the two members
    // would break this. The trailing slash lets names be appended directly.
    Fixture() : root_(dir_.path() + "/") {}

    // tone.wav has to be written before the first coder runs, since the coders read it from the
    // root. The order of the add calls matters too: runProbesSuite takes the MP3 entry as
    // formats[1].
    std::vector<Format> build() {
        const QByteArray wav = toneWav();
        const quint32 dataBytes = quint32(wav.size() - 44);
        writeFile(root_ + "tone.wav", wav);
        std::vector<Format> formats;
        auto add = [&](const QString& name, const QString& ext, ProbeFunction probe,
                       const char* probeName, qint64 floorBytes, const QString& sample) {
            formats.push_back({name, ext, probe, probeName, floorBytes, sample, QString(), true});
        };
        // The WAV probes read 44 bytes; the audio of the copies is left sparse.
        writeFile(root_ + "s.wav", wavHeader(2, kRate, dataBytes), wav.size());
        add("wav", ".wav", &ProbeWav, "ProbeWav", 44, "s.wav");
        add("mp3", ".mp3", &ProbeMpeg, "ProbeMpeg", 0, mp3Sample());
        // The 52 bytes end with the nominal bitrate of the first Vorbis header: 28 bytes of page
        // header, 7 of packet type and name, 4 of version, 1 of channels, 4 of rate, then 4 each
        // for the maximum and nominal bitrates.
        add("ogg", ".ogg", &ProbeOgg, "ProbeOgg", 52,
            coded("s.ogg", "oggenc", {"-Q", "-o", "s.ogg", "tone.wav"},
                  "OggS" + QByteArray(22, '\0') + "\x01\x1e\x01vorbis" + le32(0) + char(2) +
                      le32(kRate) + le32(0) + le32(128000) + le32(0) + QByteArray(160000, '\0')));
        // 441000 / 1152 is 382 and a fraction, so one more frame, 383, covers the whole tone. The
        // header is 58 bytes and the file is stretched to 200000.
        writeFile(root_ + "s.mpc", mpcSv7File(kRate * kSeconds / 1152 + 1), 200000);
        add("mpc", ".mpc", &ProbeMpc, "ProbeMpc", 25, "s.mpc");
        // The 26 bytes are the 4-byte mark, the 4-byte block header, 10 bytes of block and frame
        // sizes, and the 8 packed bytes that flacHeader builds.
        add("flac", ".flac", &ProbeFlac, "ProbeFlac", 26,
            coded("s.flac", "flac", {"--silent", "-f", "-o", "s.flac", "tone.wav"}, flacHeader()));
        add("wv", ".wv", &ProbeWavpack, "ProbeWavpack", 1028,
            coded("s.wv", "wavpack", {"-q", "-y", "tone.wav", "-o", "s.wv"},
                  "wvpk" + le32(1000000) + QByteArray(24, '\0') + wavHeader(2, kRate, dataBytes) +
                      QByteArray(900000, '\0')));
        writeFile(root_ + "s.ape", apeFile(dataBytes), 900000);
        add("ape", ".ape", &ProbeApe, "ProbeApe", 1528, "s.ape");
        writeFile(root_ + "s.tak", "tBaK" + QByteArray(36, '\0') + wavHeader(2, kRate, dataBytes),
                  900000);
        add("tak", ".tak", &ProbeTak, "ProbeTak", 2028, "s.tak");
        // Must directly follow the TAK entry, as it changes whichever entry was added last.
        formats.back().taglib = false;
        // The 18 bytes run from the mark to the sample count: 4 + 2 + 2 + 2 + 4 + 4. The checksum
        // after them is not counted.
        add("tta", ".tta", &ProbeTta, "ProbeTta", 18,
            coded("s.tta", "ffmpeg", {"-v", "error", "-y", "-i", "tone.wav", "s.tta"},
                  "TTA1" + le16(1) + le16(2) + le16(16) + le32(kRate) + le32(kRate * kSeconds) +
                      le32(0) + QByteArray(900000, '\0')));
        for (Format& f : formats) fillFolder(f);
        return formats;
    }

    QString path(const QString& name) const { return root_ + name; }
    QString root() const { return root_; }

private:
    QString coded(const QString& name, const QString& tool, const QStringList& args,
                  const QByteArray& fallback) {
        // The fallback also serves when the coder is installed but fails; writing it truncates
        // whatever the coder left behind. Either way the name returned refers to a file in the
        // root.
        if (!encode(root_, tool, args)) {
            std::printf("note: %s missing, %s is built here\n", qPrintable(tool), qPrintable(name));
            writeFile(root_ + name, fallback);
        }
        return name;
    }

    QString mp3Sample() {
        // 383 frames of 1152 samples hold 441216, just over the tone's 441000. Index 9 is the same
        // 128 kbps that lame is asked for.
        return coded("s.mp3", "lame", {"--quiet", "-b", "128", "tone.wav", "s.mp3"},
                     mpegFrames({9}, 383));
    }

    static QByteArray flacHeader() {
        QByteArray h = "fLaC" + QByteArray(1, char(0x80)) + QByteArray(2, '\0') + char(34) +
                       QByteArray(10, '\0');
        // Packs 20 bits of rate, 3 of channels less one, 5 of bits per sample less one and 36 of
        // total samples. Stereo is thus stored as 1 and 16 bits as 15. The loop below writes the
        // value high byte first, unlike the little-endian headers above.
        const quint64 fields =
            (quint64(kRate) << 44) | (1ULL << 41) | (15ULL << 36) | quint64(kRate * kSeconds);
        for (int i = 7; i >= 0; --i) h += char((fields >> (8 * i)) & 0xFF);
        return h + QByteArray(16, '\0') + QByteArray(900000, '\0');
    }

    void fillFolder(Format& f) {
        f.folder = root_ + f.name + "/";
        QDir().mkpath(f.folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            // Three padded digits, as in file007.mp3, keep name order equal to number order for
            // the hundred copies.
            QFile::copy(root_ + f.sample,
                        f.folder + QString("file%1%2").arg(i, 3, 10, QChar('0')).arg(f.extension));
        }
    }

    QTemporaryDir dir_;
    QString root_;
};

// The floor: open, the length (the cheapest call for it), the prefix in one read, close: what
// ReadFilePrefix does, with nothing around it.
void readPrefix(const QByteArray& path, qint64 bytes, std::vector<char>& buffer) {
    // The buffer must hold at least the given number of bytes; nothing here checks it.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    KeepResult(::lseek(fd, 0, SEEK_END));
    // pread takes its own offset, so the seek to the end for the length need not be undone.
    KeepResult(::pread(fd, buffer.data(), size_t(bytes), 0));
    ::close(fd);
}

// The MPEG scan's floor: the same byte range in the reader's own chunks, whole chunks from
// the file's start up to the one that holds the range's last byte.
void readChunks(const QByteArray& path, qint64 extent, std::vector<char>& buffer) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const off_t length = ::lseek(fd, 0, SEEK_END);
    const qint64 chunk = qint64(BufferedFileReader::kChunkBytes);
    // Whole chunks are asked for even when the range ends inside one: a range one byte longer than
    // two chunks takes three reads. The length test avoids a further read at the end of the file.
    for (qint64 at = 0; at < extent && at < length; at += chunk) {
        if (::pread(fd, buffer.data(), size_t(chunk), at) <= 0) break;
    }
    ::close(fd);
}

// A folder of full-length files of one kind, as a user has them: three songs of about four
// minutes, each in four copies.
struct RealSet {
    QString name;
    QString folder;
    TypeFilter filter;
    QString extension;
};

class RealSets {
public:
    static constexpr int kSongs = 3;
    static constexpr int kCopies = 4;

    // The root must end in a slash. The coders run side by side while the next songs are written,
    // and are waited for together before their output is copied.
    std::vector<RealSet> build(const QString& root) {
        std::vector<RealSet> sets;
        std::vector<std::unique_ptr<QProcess>> coders;
        auto start = [&](const QString& tool, const QStringList& arguments) {
            const QString program = QStandardPaths::findExecutable(tool);
            // A missing tool adds no process, which the count of coders reveals further down.
            if (program.isEmpty()) return;
            auto process = std::make_unique<QProcess>();
            process->setWorkingDirectory(root);
            process->start(program, arguments);
            coders.push_back(std::move(process));
        };
        // This also creates the root itself, which the songs and the coders' working directory
        // need.
        QDir().mkpath(root + "wav");
        for (int song = 0; song < kSongs; ++song) {
            // The songs last 230, 243 and 256 seconds.
            const int seconds = 230 + 13 * song;
            const QString n = QString::number(song);
            writeFile(root + "song" + n + ".wav", musicWav(seconds, 16, song));
            writeFile(root + "song" + n + "-24.wav", musicWav(seconds, 24, song));
            // The WAV probe reads the header only; the copies keep the length, sparse.
            for (int copy = 0; copy < kCopies; ++copy) {
                // 176400 is the bytes per second of 44100 Hz stereo at 16 bits, so 230 seconds
                // make 40572000 bytes of audio and a file 44 bytes longer.
                writeFile(root + QStringLiteral("wav/%1-%2.wav").arg(song).arg(copy),
                          wavHeader(2, 44100, seconds * 176400u), 44 + seconds * 176400);
            }
            start("lame", {"--quiet", "-V2", "song" + n + ".wav", "vbr-xing" + n + ".mp3"});
            // With -t lame leaves out the Xing tag, so a reader finds no ready frame count in
            // these files and the two variable-bitrate sets differ in that.
            start("lame", {"--quiet", "-V2", "-t", "song" + n + ".wav", "vbr-plain" + n + ".mp3"});
            start("lame", {"--quiet", "-b", "192", "song" + n + ".wav", "cbr" + n + ".mp3"});
            start("oggenc", {"-Q", "-q", "5", "-o", "long" + n + ".ogg", "song" + n + ".wav"});
            start("flac", {"--silent", "-f", "-o", "hi" + n + ".flac", "song" + n + "-24.wav"});
        }
        bool allCoded = true;
        for (auto& coder : coders) {
            // The wait stands first so that it happens for each coder even after one has failed.
            // With allCoded in front, the rest would be skipped, and destroying a QProcess kills a
            // coder that is still running.
            allCoded = coder->waitForFinished(900000) && coder->exitCode() == 0 && allCoded;
        }
        sets.push_back({"wav", root + "wav/", TypeFilter::Wav, ".wav"});
        // Five coders per song make 15. One missing or failed coder drops the coded sets
        // altogether, so a set is not measured with songs absent.
        if (!allCoded || coders.size() != 5 * kSongs) {
            std::printf("note: lame, oggenc or flac missing or failing: WAV only\n");
            return sets;
        }
        // Makes 12 files from the three songs, named song-copy as in 0-3.mp3, and records the set
        // with the filter that its listing needs.
        auto copies = [&](const QString& name, const QString& prefix, const QString& extension,
                          TypeFilter filter) {
            const QString folder = root + name + "/";
            QDir().mkpath(folder);
            for (int song = 0; song < kSongs; ++song) {
                for (int copy = 0; copy < kCopies; ++copy) {
                    QFile::copy(root + prefix + QString::number(song) + extension,
                                folder + QStringLiteral("%1-%2").arg(song).arg(copy) + extension);
                }
            }
            sets.push_back({name, folder, filter, extension});
        };
        copies("mp3-vbr-xing", "vbr-xing", ".mp3", TypeFilter::Mp3);
        copies("mp3-vbr-no-xing", "vbr-plain", ".mp3", TypeFilter::Mp3);
        copies("mp3-cbr", "cbr", ".mp3", TypeFilter::Mp3);
        copies("ogg-long", "long", ".ogg", TypeFilter::Ogg);
        copies("flac-24bit", "hi", ".flac", TypeFilter::Lossless);
        return sets;
    }
};

std::vector<std::string> sortedNames(const QString& folder, const QString& extension) {
    std::vector<std::string> names;
    // The folder must end in a slash. Names are turned into the file system's own encoding because
    // TagLib is given plain bytes.
    for (const QString& name :
         QDir(folder).entryList({"*" + extension}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names.push_back(QFile::encodeName(folder + name).toStdString());
    return names;
}

// TagLib's side of a listing: every file of the folder read for its audio properties in
// TagLib's fast mode, one after another.
void listWithTagLib(const QString& folder, const QString& extension) {
    // The folder is listed anew on each call, so the directory reading counts in TagLib's time.
    for (const std::string& path : sortedNames(folder, extension)) {
        const TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Fast);
        if (const TagLib::AudioProperties* p = ref.isNull() ? nullptr : ref.audioProperties()) {
            // Adding the four values makes one result that depends on each, so none of the reads
            // can be dropped.
            KeepResult(p->lengthInSeconds() + p->bitrate() + p->sampleRate() + p->channels());
        }
    }
}

// A listing that can be repeated as one side of a pair. The first fill, in the constructor and
// outside the timing, sets the expected row count; a later fill with another count ends the
// process rather than give a ratio for different work. The platform and host are declared before
// the list because they are passed to its constructor.
struct RealFill {
    QtPlatform platform;
    QuietFillHost host;
    FileList list{platform, host};
    int expected = 0;

    RealFill(const QString& folder, TypeFilter filter, int threads = 0) {
        list.setBrowseFolder(folder);
        list.setTypeFilter(filter);
        // Zero leaves the list's own thread setting alone. The count has to be set before the
        // first fill.
        if (threads > 0) list.setProbeThreads(threads);
        list.FillFileList();
        expected = list.model().count();
    }
    void operator()() {
        list.FillFileList();
        if (list.model().count() != expected) std::exit(1);
    }
};

TypeFilter filterOf(const QString& name) {
    if (name == "wav") return TypeFilter::Wav;
    if (name == "mp3") return TypeFilter::Mp3;
    if (name == "ogg") return TypeFilter::Ogg;
    if (name == "mpc") return TypeFilter::Mpc;
    // The fallback for flac, wv, ape, tak and tta.
    return TypeFilter::Lossless;
}

int runProbesSuite(int, char**) {
    Fixture fixture;
    std::vector<Format> formats = fixture.build();
    // The MP3 probe stops after 200 equal frames of the constant-bitrate sample.
    const QByteArray mp3 = readAll(fixture.path("s.mp3"));
    // The index relies on the order in Fixture::build, where MP3 is added second.
    formats[1].floorBytes = mpegScanExtent(mp3, 200);
    // A long variable-bitrate file, where the scan runs to its 19 001-frame bound.
    const QByteArray vbr = mpegFrames({9, 10, 11, 12, 13, 14, 11, 10}, 20000);
    writeFile(fixture.path("vbr.mp3"), vbr);
    const qint64 vbrExtent = mpegScanExtent(vbr, 19001);
    if (!ProbeMpeg(fixture.root(), "vbr.mp3"))
        std::fprintf(stderr, "the long VBR file is not listed\n");
    std::printf("floor bytes: MP3 sample %lld (200 frames), long VBR %lld (19001 frames)\n",
                static_cast<long long>(formats[1].floorBytes), static_cast<long long>(vbrExtent));

    // Each probe against its own I/O, one file.
    // One chunk: a far larger buffer makes each read several times slower (measured).
    static std::vector<char> buffer(BufferedFileReader::kChunkBytes);
    const QString root = fixture.root();
    for (const Format& f : formats) {
        const QString sample = f.sample;
        const QByteArray samplePath = QFile::encodeName(fixture.path(sample));
        // A probe that rejects its sample gets a note but is still timed, so the ratio after such
        // a note is that of a rejection.
        if (!f.probe(root, sample))
            std::printf("note: %s does not list %s\n", f.probeName, qPrintable(sample));
        const bool mpeg = f.extension == ".mp3";
        // The ratio is probe time over floor time: near 1, the probe costs little beyond its
        // reads. No prepare step is given, so each side runs once untimed and the files then come
        // from the page cache.
        PrintPaired(std::string(f.probeName) + "/floor",
                    MeasurePaired([&] { KeepResult(f.probe(root, sample).has_value()); },
                                  [&] {
                                      // The MPEG probe scans far into the file, so its floor is
                                      // read in chunks; the others need a short prefix that fits
                                      // one read.
                                      if (mpeg)
                                          readChunks(samplePath, f.floorBytes, buffer);
                                      else
                                          readPrefix(samplePath, f.floorBytes, buffer);
                                  }));
    }
    const QByteArray vbrPath = QFile::encodeName(fixture.path("vbr.mp3"));
    PrintPaired("ProbeMpeg-vbr19001/floor",
                MeasurePaired([&] { KeepResult(ProbeMpeg(root, "vbr.mp3").has_value()); },
                              [&] { readChunks(vbrPath, vbrExtent, buffer); }));

    // Listing folders through the real fill against TagLib reading the same files: first the
    // full-length sets, then the small built samples of the other formats.
    const std::vector<RealSet> sets = RealSets().build(fixture.path("real/"));
    for (const RealSet& set : sets) {
        RealFill fill(set.folder, set.filter);
        // The same folder with one probe thread. TagLib reads its files one after another, so this
        // ratio compares the work per file, while the first one also includes the gain from
        // threads.
        RealFill single(set.folder, set.filter, 1);
        qint64 bytes = 0;
        // Sums the nominal lengths, so the sparse WAV set counts in full: 12 files come to about
        // 490.6 MB though little is stored.
        for (const QFileInfo& file : QDir(set.folder).entryInfoList(QDir::Files))
            bytes += file.size();
        std::printf("%s: %d files listed, %.1f MB\n", qPrintable(set.name), fill.expected,
                    bytes / 1048576.0);
        PrintPaired(
            set.name.toStdString() + "/taglib",
            MeasurePaired([&] { fill(); }, [&] { listWithTagLib(set.folder, set.extension); }));
        PrintPaired(
            set.name.toStdString() + "-one-thread/taglib",
            MeasurePaired([&] { single(); }, [&] { listWithTagLib(set.folder, set.extension); }));
    }
    for (const Format& f : formats) {
        // The four names skipped here belong to the full-length sets above. With TAK left out as
        // well, mpc, wv, ape and tta remain.
        if (!f.taglib || f.name == "wav" || f.name == "flac" || f.name == "ogg" || f.name == "mp3")
            continue;
        RealFill fill(f.folder, filterOf(f.name));
        PrintPaired(f.name.toStdString() + "-built/taglib",
                    MeasurePaired([&] { fill(); }, [&] { listWithTagLib(f.folder, f.extension); }));
    }
    std::printf("TagLib has no TAK reader: no tak/taglib ratio\n");
    return 0;
}

}  // namespace

KW_BENCH_SUITE("probes", runProbesSuite);

}  // namespace kw::bench
