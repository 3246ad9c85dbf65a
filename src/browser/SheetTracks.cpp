/*
 * Connects cue sheets with the rows of the images they describe and appends a row for each track.
 * ListSheetTracks indexes the usable images by name, reads every sheet to collect which image each
 * FILE line claims, and only then gives each claimed image one sheet. Sheets beside the images
 * come first, then embedded ones, then unreadable ones, and a row that has a sheet is not given
 * another. The row list is changed only at the end, because row numbers serve as keys until then.
 * SheetNoteText and SheetRowTip turn the notes gathered on the way into interface text.
 */
#include "SheetTracks.h"

#include <algorithm>

#include "audioinfo/Duration.h"
#include "audioinfo/ProbeFile.h"
#include "audioinfo/Rounding.h"
#include "texts/UiTexts.h"

namespace kw {

namespace {

constexpr int kSizeColumn = 1;
constexpr int kDurationColumn = 2;
constexpr int kRateColumn = 4;

QString lastComponent(const QString& name) {
    // Both separators count on every platform. Without either, lastIndexOf gives -1 and mid(0)
    // keeps the whole name.
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(slash + 1);
}

QString stemOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString folded(const QString& text) { return text.toCaseFolded(); }

// The image facts of a row that can be one: its rate and length.
std::optional<ImageLength> imageLength(const FileListRow& row, const RowFacts& facts) {
    if (!facts.cueImage) return std::nullopt;
    bool ok = false;
    const int rate = row.cells.value(kRateColumn).toInt(&ok);
    if (!ok || rate <= 0) return std::nullopt;
    ImageLength image;
    image.sampleRate = static_cast<quint32>(rate);
    // The sample count is preferred because the duration cell has only whole seconds. Failing
    // that, 0:03:00 at 44100 Hz gives 180 * 44100 = 7,938,000 samples.
    if (facts.sampleCount) {
        image.samples = static_cast<qint64>(*facts.sampleCount);
    } else {
        const std::optional<qint64> seconds = ParseDuration(row.cells.value(kDurationColumn));
        if (!seconds) return std::nullopt;
        image.samples = *seconds * rate;
    }
    // trackCells divides by this length, so an image without samples must not get through.
    if (image.samples <= 0) return std::nullopt;
    return image;
}

// The rows a FILE line can name, by name and by name without extension.
class Images {
public:
    Images(const QList<FileListRow>& rows, const QList<RowFacts>& facts) {
        for (int i = 0; i < rows.size(); ++i) {
            if (i >= facts.size()) break;
            const auto image = imageLength(rows[i], facts[i]);
            if (!image) continue;
            // A list of a folder and its subfolders names its rows with their folder in front.
            const QString name = lastComponent(rows[i].cells.value(0));
            lengths_.insert(i, *image);
            exact_.insert(name, i);
            byName_.insert(folded(name), i);
            // The first row of a name wins: rows come in the format table's order.
            const QString stem = folded(stemOf(name));
            if (!byStem_.contains(stem)) byStem_.insert(stem, i);
        }
    }
    // Goes from strict to loose, so an exact match is never lost to a name that differs in case.
    // The last try ignores the extension: a FILE line with Album.wav finds the row Album.flac when
    // no row is called Album.wav.
    std::optional<int> find(const QString& fileName) const {
        const QString name = lastComponent(fileName);
        if (const auto it = exact_.find(name); it != exact_.end()) return *it;
        if (const auto it = byName_.find(folded(name)); it != byName_.end()) return *it;
        if (const auto it = byStem_.find(folded(stemOf(name))); it != byStem_.end()) return *it;
        return std::nullopt;
    }
    std::optional<int> findStem(const QString& sheetName) const {
        if (const auto it = byStem_.find(folded(stemOf(sheetName))); it != byStem_.end())
            return *it;
        return std::nullopt;
    }
    bool has(int row) const { return lengths_.contains(row); }
    // Dereferences without a check, so the row must be one that has() confirms or that a find
    // function returned.
    const ImageLength& length(int row) const { return *lengths_.find(row); }

private:
    QHash<int, ImageLength> lengths_;
    QHash<QString, int> exact_;
    QHash<QString, int> byName_;
    QHash<QString, int> byStem_;
};

struct Claim {
    int sheet;             // index into the sheets read
    int file;              // the FILE of that sheet
    bool ownName = false;  // the sheet has the image's name
};

QString trackName(const CueTrack& track) {
    const QString number = QStringLiteral("%1").arg(track.number, 2, 10, QLatin1Char('0'));
    return track.title.isEmpty() ? number : number + QLatin1Char(' ') + track.title;
}

// Gives the track a share of the image's size in proportion to its length. For an image of 40,000
// KB and 7,938,000 samples at 44100 Hz, a track of 1,984,500 samples has the share 0.25, so 10,000
// KB and 45 seconds. The last three cells are the image's own.
QStringList trackCells(const CueTrack& track, const ListedTrack& listed, const FileListRow& image) {
    const qint64 length = listed.span.length(listed.image.samples);
    const double share = static_cast<double>(length) / static_cast<double>(listed.image.samples);
    const double sizeKb = image.cells.value(kSizeColumn).toDouble() * share;
    const double seconds = static_cast<double>(length) / listed.image.sampleRate;
    return {trackName(track),
            QString::number(static_cast<qint64>(roundHalfEven(sizeKb))),
            FormatDuration(static_cast<qint64>(roundHalfEven(seconds))),
            image.cells.value(3),
            image.cells.value(4),
            image.cells.value(5)};
}

}  // namespace

// The folder is put before each sheet name as it stands, so it must end with a separator, and
// chosenCodings must be keyed by that joined path. The result holds the sheets that concern some
// image row, in reading order with embedded ones last; a sheet that matched no image is left out.
QList<std::shared_ptr<const ListedSheet>> ListSheetTracks(
    const QString& folder, const QStringList& sheetNames, QList<FileListRow>& rows,
    const QList<RowFacts>& facts, const QHash<QString, QByteArray>& chosenCodings,
    HiddenPart hidden) {
    const Images images(rows, facts);
    std::vector<std::shared_ptr<ListedSheet>> sheets;
    QHash<int, QList<Claim>> claims;  // by image row
    QHash<int, int> unreadable;       // image row -> a sheet of its name that cannot be read

    for (const QString& name : sheetNames) {
        auto sheet = std::make_shared<ListedSheet>();
        sheet->name = name;
        sheet->path = folder + name;
        // Each way through this loop body appends exactly one sheet, so the index taken here stays
        // its position.
        const int index = static_cast<int>(sheets.size());
        const auto file = ReadFilePrefix(sheet->path, kMaxSheetBytes);
        // A sheet longer than the limit is refused as a whole, since a text cut off there could
        // parse as a sheet with fewer tracks.
        if (!file || file->length > static_cast<quint64>(kMaxSheetBytes)) {
            sheet->notes.append({CueNote::Kind::Unreadable, 0, 0, {}, {}});
            // An unreadable sheet offers no FILE lines to go by, so its own name is the only link
            // to an image.
            if (const auto row = images.findStem(name)) unreadable.insert(*row, index);
            sheets.push_back(sheet);
            continue;
        }
        SheetText text = DecodeSheetText(file->bytes, chosenCodings.value(sheet->path));
        sheet->coding = text.coding;
        sheet->codingSource = text.source;
        sheet->sheet = ParseCueSheet(text.text);
        sheet->notes = sheet->sheet.notes;
        for (int f = 0; f < sheet->sheet.files.size(); ++f) {
            const auto row = images.find(sheet->sheet.files[f].name);
            if (!row) {
                sheet->notes.append({CueNote::Kind::ImageMissing,
                                     sheet->sheet.files[f].line,
                                     0,
                                     sheet->sheet.files[f].name,
                                     {}});
                continue;
            }
            // A name shared by sheet and image, as in Disc.cue and Disc.flac, later beats a sheet
            // that merely names the image.
            const bool ownName =
                folded(stemOf(name)) == folded(stemOf(lastComponent(rows[*row].cells.value(0))));
            claims[*row].append({index, f, ownName});
        }
        sheets.push_back(sheet);
    }

    // Each image takes one sheet; the others are told which one it took.
    QList<int> claimed = claims.keys();
    // The keys of a hash come in no fixed order; sorting them makes the notes below come out in
    // the same order each time.
    std::sort(claimed.begin(), claimed.end());
    QList<std::pair<int, Claim>> taken;  // image row, claim
    std::vector<bool> matched(sheets.size(), false);
    for (int row : claimed) {
        QList<Claim>& list = claims[row];
        // Stability keeps the order of sheetNames among equals, so the first sheet with the
        // image's name wins, or simply the first sheet when none has it.
        std::stable_sort(list.begin(), list.end(),
                         [](const Claim& a, const Claim& b) { return a.ownName && !b.ownName; });
        const int winner = list.first().sheet;
        for (const Claim& claim : list) {
            // Losing sheets are marked too, so that the returned list includes them with their
            // note.
            matched[static_cast<std::size_t>(claim.sheet)] = true;
            // The winner may claim the same image with several FILE lines; each of those claims is
            // taken.
            if (claim.sheet == winner) {
                taken.append({row, claim});
            } else {
                sheets[static_cast<std::size_t>(claim.sheet)]->notes.append(
                    {CueNote::Kind::ImageTaken, 0, 0, rows[row].cells.value(0),
                     sheets[static_cast<std::size_t>(winner)]->name});
            }
        }
    }
    // Tracks in sheet order, a sheet's files in FILE order.
    std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) {
        return a.second.sheet != b.second.sheet ? a.second.sheet < b.second.sheet
                                                : a.second.file < b.second.file;
    });

    // The tracks one image received, as the range from firstTrack up to but not including endTrack
    // in its sheet's track list. A sheet with two images of 5 and 7 tracks yields 0 to 5 and 5 to
    // 12.
    struct Source {
        int imageRow;
        std::size_t sheet;
        qsizetype firstTrack;
        qsizetype endTrack;
    };
    QList<Source> sources;
    QHash<int, std::size_t> sheetOfRow;
    const auto addTracks = [&](int row, std::size_t s, int file) {
        ListedSheet& sheet = *sheets[s];
        const ImageLength& image = images.length(row);
        const QString& imageName = rows[row].cells.value(0);
        // TrackSpans is given the image's length but not its name, so its notes are collected
        // apart and the name is filled in before they join the sheet's.
        QList<CueNote> notes;
        const QList<TrackSpan> spans = TrackSpans(sheet.sheet, file, image, hidden, &notes);
        for (CueNote& note : notes) {
            if (note.kind == CueNote::Kind::StartsPastEnd) note.text = imageName;
        }
        sheet.notes += notes;
        const qsizetype first = sheet.tracks.size();
        for (const TrackSpan& span : spans)
            sheet.tracks.append({span.track, imageName, image, span});
        sources.append({row, s, first, sheet.tracks.size()});
        // Set even when no span came out, so an embedded or unreadable sheet does not take over
        // this row.
        sheetOfRow.insert(row, s);
    };
    for (const auto& [row, claim] : taken)
        addTracks(row, static_cast<std::size_t>(claim.sheet), claim.file);
    // A FLAC image that no sheet beside it names takes the sheet it carries.
    for (int row = 0; row < rows.size() && row < facts.size(); ++row) {
        if (sheetOfRow.contains(row) || !facts[row].embeddedSheet || !images.has(row)) continue;
        auto sheet = std::make_shared<ListedSheet>();
        sheet->name = rows[row].cells.value(0);
        sheet->embedded = true;
        sheet->sheet = *facts[row].embeddedSheet;
        sheet->notes = sheet->sheet.notes;
        sheets.push_back(sheet);
        // Must grow together with sheets, as both are read with the same index below.
        matched.push_back(true);
        addTracks(row, sheets.size() - 1, 0);
    }
    // An image whose own sheet cannot be read shows why.
    for (auto it = unreadable.begin(); it != unreadable.end(); ++it) {
        if (sheetOfRow.contains(it.key())) continue;
        sheetOfRow.insert(it.key(), static_cast<std::size_t>(*it));
        matched[static_cast<std::size_t>(*it)] = true;
    }

    for (auto it = sheetOfRow.begin(); it != sheetOfRow.end(); ++it)
        rows[it.key()].sheet = sheets[*it];
    for (const Source& source : sources) {
        const std::shared_ptr<const ListedSheet> sheet = sheets[source.sheet];
        // The image counts as covered only when track rows really stand for it; an empty range
        // leaves the mark as it was.
        if (source.endTrack > source.firstTrack) rows[source.imageRow].coveredImage = true;
        for (qsizetype t = source.firstTrack; t < source.endTrack; ++t) {
            FileListRow row;
            // The image row is indexed anew on each pass, because the append below may move the
            // list's storage. Track rows go to the end, so the image row numbers stay valid.
            row.cells = trackCells(sheet->cueTrack(static_cast<int>(t)), sheet->tracks[t],
                                   rows[source.imageRow]);
            row.sheet = sheet;
            row.track = static_cast<int>(t);
            rows.append(std::move(row));
        }
    }
    QList<std::shared_ptr<const ListedSheet>> result;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        if (matched[s]) result.append(sheets[s]);
    }
    return result;
}

QString SheetNoteText(const ListedSheet& sheet, const CueNote& note, UiLanguage language) {
    using K = CueNote::Kind;
    const auto text = [language](TextId id) { return UiText(language, id); };
    const QString track = QString::number(note.track);
    QString what;
    switch (note.kind) {
        case K::LineNotUnderstood:
            what = text(TextId::NoteLineNotUnderstood).arg(note.line);
            break;
        case K::TrackBeforeFile:
            what = text(TextId::NoteTrackBeforeFile).arg(note.line);
            break;
        case K::NotAudio:
            what = text(TextId::NoteNotAudio).arg(track);
            break;
        case K::NoIndex01:
            what = text(TextId::NoteNoIndex01).arg(track);
            break;
        case K::NoIndex:
            what = text(TextId::NoteNoIndex).arg(track);
            break;
        case K::StartsPastEnd:
            what = text(TextId::NoteStartsPastEnd).arg(track, note.text);
            break;
        case K::StartsTooEarly:
            what = text(TextId::NoteStartsTooEarly).arg(track);
            break;
        case K::NoTracks:
            what = text(TextId::NoteNoTracks);
            break;
        case K::ImageMissing:
            what = text(TextId::NoteImageMissing).arg(note.text);
            break;
        case K::ImageTaken:
            // Both names go in with one call; with two calls, a %1 or %2 inside the first name
            // would be taken for a place to fill.
            what = text(TextId::NoteImageTaken).arg(note.text, note.text2);
            break;
        case K::Unreadable:
            what = text(TextId::NoteUnreadable);
            break;
    }
    return text(TextId::SheetNote).arg(sheet.name, what);
}

QString SheetRowTip(const FileListRow& row, UiLanguage language) {
    if (!row.sheet) return {};
    const ListedSheet& sheet = *row.sheet;
    QStringList lines;
    if (row.track >= 0) {
        // row.track is a position in the sheet's track list, while the number shown is the one the
        // sheet gives: position 0 may be track 5.
        const QString number = QString::number(sheet.cueTrack(row.track).number);
        lines << UiText(language, sheet.embedded ? TextId::EmbeddedTrackTip : TextId::TrackTip)
                     .arg(number, sheet.name);
    } else {
        lines << UiText(language, sheet.embedded ? TextId::EmbeddedSheetTip : TextId::SheetTip)
                     .arg(sheet.name);
    }
    if (!sheet.embedded && !sheet.coding.isEmpty()) {
        const TextId coding =
            sheet.codingSource == CodingSource::Guessed  ? TextId::SheetCodingGuessed
            : sheet.codingSource == CodingSource::Chosen ? TextId::SheetCodingChosen
                                                         : TextId::SheetCoding;
        lines << UiText(language, coding).arg(QString::fromLatin1(sheet.coding));
    }
    for (const CueNote& note : sheet.notes) lines << SheetNoteText(sheet, note, language);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kw
