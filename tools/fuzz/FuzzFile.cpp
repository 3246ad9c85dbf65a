#include "FuzzFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace kw::fuzz {

FuzzFile::FuzzFile(const char* name) : name_(QString::fromUtf8(name)) {
    // scripts/fuzz names a folder it removes at its end: a run that libFuzzer ends without
    // destructors (a crash, a time-out) leaves nothing behind then.
    const QByteArray base = qgetenv("KW_FUZZ_DIR");
    QByteArray pattern = base;
    if (pattern.isEmpty()) pattern = QDir("/dev/shm").exists() ? "/dev/shm" : "/tmp";
    pattern += "/kwfuzz.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    folder_ = QString::fromUtf8(pattern) + QLatin1Char('/');
}

FuzzFile::~FuzzFile() {
    QFile::remove(path());
    QDir().rmdir(folder_);
}

void FuzzFile::write(const uint8_t* data, size_t size) const {
    const QByteArray file = path().toUtf8();
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0) std::abort();
        done += static_cast<size_t>(wrote);
    }
    ::close(fd);
}

}  // namespace kw::fuzz
