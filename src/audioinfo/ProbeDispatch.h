#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "AudioFileInfo.h"
#include "TypeFilter.h"

namespace kw {

using ProbeFunction = std::optional<AudioFileInfo> (*)(const QString& folder,
                                                       const QString& fileName);

// One enumeration mask ("*" + extension) and the probe for the files it yields; the format
// table (formats/CodecKind.h) gives each filter its masks.
struct MaskProbe {
    QString extension;              // ".wav"
    ProbeFunction probe = nullptr;  // nullptr: no probe yet, the mask lists nothing

    bool operator==(const MaskProbe&) const = default;
};

}  // namespace kw
