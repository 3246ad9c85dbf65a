#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace kw::fuzz {

// The probes and the settings loader read files by path, so every input goes through one
// file in a private temporary folder (in memory where the system has /dev/shm).
class FuzzFile {
public:
    explicit FuzzFile(const char* name);
    ~FuzzFile();
    // Replaces the file's content with the input.
    void write(const uint8_t* data, size_t size) const;
    const QString& folder() const { return folder_; }  // ends with "/"
    const QString& name() const { return name_; }
    QString path() const { return folder_ + name_; }

private:
    QString folder_;
    QString name_;
};

}  // namespace kw::fuzz
