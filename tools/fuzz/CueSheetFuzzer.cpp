// The CUE sheet readers on arbitrary bytes: a sheet file's text (its coding found, or the
// one the first byte chooses) or a FLAC file's metadata. Besides the sanitizers' checks,
// every track placed must lie inside its image, after the one before it.
#include <cstdlib>

#include "FuzzFile.h"
#include "cuesheet/CueSheet.h"
#include "cuesheet/FlacSheet.h"
#include "cuesheet/SheetText.h"
#include "cuesheet/TrackSpans.h"

namespace {

void checkSheet(const kw::CueSheet& sheet, qsizetype lines) {
    for (const kw::CueNote& note : sheet.notes) {
        if (note.line < 0 || note.line > lines) std::abort();
    }
    for (const kw::CueTrack& track : sheet.tracks) {
        if (track.file < 0 || track.file >= sheet.files.size()) std::abort();
        for (const auto& index : {track.index00, track.index01}) {
            if (index && (index->file < 0 || index->file >= sheet.files.size())) std::abort();
        }
    }
    for (const quint32 rate : {44100U, 32000U, 655350U}) {
        const kw::ImageLength image{rate, static_cast<qint64>(rate) * 600};
        for (int file = 0; file < sheet.files.size(); ++file) {
            for (const auto hidden : {kw::HiddenPart::LeaveOut, kw::HiddenPart::AddToFirstTrack}) {
                QList<kw::CueNote> notes;
                const QList<kw::TrackSpan> spans =
                    kw::TrackSpans(sheet, file, image, hidden, &notes);
                qint64 end = 0;
                for (const kw::TrackSpan& span : spans) {
                    if (span.track < 0 || span.track >= sheet.tracks.size()) std::abort();
                    if (span.start < end || span.start >= image.samples) std::abort();
                    if (span.end && (*span.end <= span.start || *span.end > image.samples))
                        std::abort();
                    end = span.end.value_or(image.samples);
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef KW_FUZZ_FLAC
    static const kw::fuzz::FuzzFile file("input.flac");
    file.write(data, size);
    if (const auto sheet = kw::ReadFlacSheet(file.path(), file.name())) {
        if (sheet->files.size() != 1) std::abort();  // it describes its own file alone
        checkSheet(*sheet, 1 << 20);
    }
#else
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QStringList codings = kw::SheetCodings();
    // Half the inputs are read in a coding chosen by their first byte, as a user may choose.
    QByteArray chosen;
    if (size > 0 && data[0] < 2 * codings.size() && data[0] % 2 == 1)
        chosen = codings.at(data[0] / 2).toLatin1();
    const kw::SheetText text = kw::DecodeSheetText(bytes, chosen);
    if (text.coding.isEmpty()) std::abort();
    checkSheet(kw::ParseCueSheet(text.text),
               text.text.count(QLatin1Char('\n')) + text.text.count(QLatin1Char('\r')) + 1);
#endif
    return 0;
}
