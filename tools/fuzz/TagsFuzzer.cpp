// The tag readers of the sources on arbitrary bytes: TagLib's for each type it reads and the
// program's own APEv2 reader of TAK files. The first byte chooses the type; the rest is the
// file. Besides the sanitizers' checks, a number field split into its two fields keeps no
// total in the number, and a block named as skipped is over a limit.
#include <cstdlib>

#include "FuzzFile.h"
#include "formats/CodecKind.h"
#include "tags/TagCopy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QList<kw::CodecKindInfo>& kinds = kw::CodecKinds();
    const kw::CodecKindInfo& kind = kinds.at(data[0] % kinds.size());
    static const kw::fuzz::FuzzFile* files[16] = {};
    const kw::fuzz::FuzzFile*& file = files[data[0] % kinds.size()];
    if (!file) {
        static QList<QByteArray> names;
        names.append("source" + kind.extension.toLatin1());
        file = new kw::fuzz::FuzzFile(names.last().constData());
    }
    file->write(data + 1, size - 1);
    const std::optional<kw::TagSet> tags = kw::ReadTags(file->path(), kind.kind);
    if (tags) {
        for (const kw::SkippedTag& skipped : tags->skipped) {
            if (!skipped.tooManyFields() && skipped.bytes <= kw::kMaxTagBytes) std::abort();
        }
        for (const char* number : {"TRACKNUMBER", "DISCNUMBER"}) {
            for (const QString& value : tags->fields.value(QString::fromLatin1(number))) {
                if (value.contains(QLatin1Char('/'))) std::abort();
            }
        }
    }
    return 0;
}
