#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace kw {

// A file opened for reading with the operating system's own calls and nothing between:
// the probes read thousands of headers in a row, and each call saved is measurable there.
// Only a regular (disk) file opens, and opening never blocks: a FIFO or a device is refused.
// Closed by the destructor on every path.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile() { close(); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool open(const QString& path);
    bool isOpen() const { return handle_ != kNoHandle; }
    // The length from the file system (never from the contents).
    std::optional<quint64> length() const;
    // Reads from the current position, which then moves on by what was read.
    // Bytes read, 0 at the end, -1 on an error.
    qint64 read(char* into, qint64 size);
    bool seek(quint64 offset);
    void close();

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    quint64 position_ = 0;  // where the next read starts
    quint64 length_ = 0;    // from the file system when opened (POSIX)
};

}  // namespace kw
