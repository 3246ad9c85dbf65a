#pragma once

#include <QString>
#include <optional>

#include "tags/TagCopy.h"

namespace kw {

// The APEv2 tag at the end of a file (before an ID3v1 tag, if any), as TAK files carry it:
// its text items as fields (TRACK, YEAR, DISC and ALBUM ARTIST under the names the other
// formats use) and its "Cover Art (Front)" item. Nothing without a readable tag.
std::optional<TagSet> ReadApeTag(const QString& path);

}  // namespace kw
