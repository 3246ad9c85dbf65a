// One probe on arbitrary file contents. Besides the sanitizers' checks, a listed entry must
// carry the file's name and facts set in the probe's own order: a probe that stops half-way
// keeps a leading run of that order and nothing after it.
#include <cstdlib>
#include <cstring>

#include "FuzzFile.h"
#include "audioinfo/Probes.h"

namespace {

bool hasFact(const kw::AudioFileInfo& info, char fact) {
    switch (fact) {
        case 's':
            return info.sizeKb.has_value();
        case 'd':
            return info.durationSeconds.has_value();
        case 'b':
            return info.bitrateKbps.has_value();
        case 'r':
            return info.sampleRateHz.has_value();
        case 'c':
            return info.channelText.has_value();
    }
    std::abort();
}

void checkEntry(const kw::AudioFileInfo& info, const QString& name) {
    if (info.fileName != name) std::abort();
    const char* order = KW_FUZZ_ORDER;
    size_t present = 0;
    while (present < std::strlen(order) && hasFact(info, order[present])) ++present;
    for (size_t i = present; i < std::strlen(order); ++i) {
        if (hasFact(info, order[i])) std::abort();  // a fact set after a failed step
    }
    if (info.sizeKb.value_or(0) < 0 || info.durationSeconds.value_or(0) < 0 ||
        info.sampleRateHz.value_or(0) < 0) {
        std::abort();
    }
    if (info.cells().size() != 6) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kw::fuzz::FuzzFile file("input");
    file.write(data, size);
    if (const auto info = kw::KW_FUZZ_PROBE(file.folder(), file.name()))
        checkEntry(*info, file.name());
    return 0;
}
