#include "CueSheet.h"

namespace kw {

namespace {

// A sheet of garbage would otherwise bring one note for every line.
constexpr int kMaxNotes = 20;
constexpr int kFramesPerSecond = 75;
// Longer minutes are no time of any sheet, and could overflow the sample arithmetic.
constexpr int kMaxMinuteDigits = 6;

QString findRem(const QList<CueRem>& rems, QStringView name) {
    for (const CueRem& rem : rems) {
        if (name.compare(rem.name, Qt::CaseInsensitive) == 0) return rem.value;
    }
    return {};
}

// The first word of `text` and what follows it, both trimmed.
std::pair<QStringView, QStringView> splitWord(QStringView text) {
    qsizetype end = 0;
    while (end < text.size() && !text[end].isSpace()) ++end;
    return {text.left(end), text.mid(end).trimmed()};
}

// A value as a sheet writes it: quoted, from its first to its last quote (a quote inside a
// title stays there), or unquoted.
QString valueOf(QStringView rest) {
    if (!rest.startsWith(QLatin1Char('"'))) return rest.toString();
    if (rest.size() >= 2 && rest.endsWith(QLatin1Char('"')))
        return rest.mid(1, rest.size() - 2).toString();
    return rest.mid(1).toString();
}

std::optional<int> numberOf(QStringView text) {
    if (text.isEmpty() || text.size() > 3) return std::nullopt;
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
    }
    return text.toInt();
}

// mm:ss:ff with any number of minute digits, seconds below 60 and frames below 75.
std::optional<qint64> framesOf(QStringView text) {
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(':'), first + 1);
    if (first <= 0 || second < 0) return std::nullopt;
    const QStringView parts[3] = {text.left(first), text.mid(first + 1, second - first - 1),
                                  text.mid(second + 1)};
    qint64 values[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (parts[i].isEmpty() || parts[i].size() > (i == 0 ? kMaxMinuteDigits : 2))
            return std::nullopt;
        for (QChar c : parts[i]) {
            if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;
        }
        values[i] = parts[i].toLongLong();
    }
    if (values[1] >= 60 || values[2] >= kFramesPerSecond) return std::nullopt;
    return (values[0] * 60 + values[1]) * kFramesPerSecond + values[2];
}

class Parser {
public:
    explicit Parser(const QString& oneImage) : oneImage_(!oneImage.isEmpty()) {
        if (oneImage_) sheet.files.append({oneImage, QStringLiteral("WAVE"), 0});
    }

    CueSheet sheet;

    void line(QStringView text, int number) {
        line_ = number;
        const auto split = splitWord(text.trimmed());
        const QStringView word = split.first;
        const QStringView rest = split.second;
        if (word.isEmpty()) return;
        const auto is = [word](const char* keyword) {
            return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
        };
        if (is("REM")) {
            rem(rest);
        } else if (is("FILE")) {
            file(rest);
        } else if (is("TRACK")) {
            track(rest);
        } else if (is("INDEX")) {
            index(rest);
        } else if (is("TITLE")) {
            field(rest, &CueSheet::title, &CueTrack::title);
        } else if (is("PERFORMER")) {
            field(rest, &CueSheet::performer, &CueTrack::performer);
        } else if (is("SONGWRITER")) {
            field(rest, &CueSheet::songwriter, &CueTrack::songwriter);
        } else if (is("CATALOG")) {
            sheet.catalog = valueOf(rest);
        } else if (is("ISRC")) {
            if (CueTrack* t = current())
                t->isrc = valueOf(rest);
            else if (!skipping_)
                notUnderstood();
        } else if (is("PREGAP") || is("POSTGAP")) {
            // Silence the disc adds; the image holds none of it.
            if (!framesOf(rest)) notUnderstood();
        } else if (!is("FLAGS") && !is("CDTEXTFILE")) {
            notUnderstood();
        }
    }

private:
    CueTrack* current() {
        return skipping_ || sheet.tracks.isEmpty() ? nullptr : &sheet.tracks.last();
    }

    void note(CueNote::Kind kind, int track = 0) {
        if (sheet.notes.size() < kMaxNotes) sheet.notes.append({kind, line_, track, {}, {}});
    }
    void notUnderstood() { note(CueNote::Kind::LineNotUnderstood); }

    void rem(QStringView rest) {
        const auto [name, value] = splitWord(rest);
        if (name.isEmpty()) return;
        CueRem entry{name.toString(), valueOf(value)};
        if (CueTrack* t = current())
            t->rems.append(entry);
        else if (!skipping_)
            sheet.rems.append(entry);
    }

    void field(QStringView rest, QString CueSheet::*disc, QString CueTrack::*track) {
        if (CueTrack* t = current())
            t->*track = valueOf(rest);
        else if (!skipping_)
            sheet.*disc = valueOf(rest);
    }

    // FILE "name" TYPE: the name runs to the last quote; unquoted, the last word is the type.
    void file(QStringView rest) {
        CueFileLine entry;
        entry.line = line_;
        if (rest.startsWith(QLatin1Char('"'))) {
            const qsizetype last = rest.lastIndexOf(QLatin1Char('"'));
            if (last > 0) {
                entry.name = rest.mid(1, last - 1).toString();
                entry.type = rest.mid(last + 1).trimmed().toString();
            } else {
                entry.name = rest.mid(1).trimmed().toString();
            }
        } else {
            qsizetype space = rest.size() - 1;
            while (space >= 0 && !rest[space].isSpace()) --space;
            entry.name = (space < 0 ? rest : rest.left(space).trimmed()).toString();
            if (space >= 0) entry.type = rest.mid(space + 1).toString();
        }
        if (entry.name.isEmpty()) {
            notUnderstood();
            return;
        }
        if (!oneImage_) sheet.files.append(entry);
    }

    void track(QStringView rest) {
        const auto [numberText, type] = splitWord(rest);
        const std::optional<int> number = numberOf(numberText);
        skipping_ = true;
        if (!number) {
            notUnderstood();
            return;
        }
        if (sheet.files.isEmpty()) {
            note(CueNote::Kind::TrackBeforeFile, *number);
            return;
        }
        skipping_ = false;
        CueTrack t;
        t.number = *number;
        t.line = line_;
        t.type = type.isEmpty() ? QStringLiteral("AUDIO") : type.toString();
        t.file = static_cast<int>(sheet.files.size()) - 1;
        sheet.tracks.append(t);
    }

    void index(QStringView rest) {
        const auto [numberText, time] = splitWord(rest);
        const std::optional<int> number = numberOf(numberText);
        const std::optional<qint64> frames = framesOf(time);
        CueTrack* t = current();
        if (!number || !frames || (!t && !skipping_)) {
            notUnderstood();
            return;
        }
        if (!t || *number > 1) return;  // INDEX 02 and later mark points inside the track
        std::optional<CueIndex>& slot = *number == 0 ? t->index00 : t->index01;
        if (slot) {
            notUnderstood();  // a second INDEX 00 or 01 of the same track
            return;
        }
        slot = CueIndex{static_cast<int>(sheet.files.size()) - 1, *frames, std::nullopt};
    }

    const bool oneImage_;
    int line_ = 0;
    // The lines after a TRACK that could not be taken belong to no track.
    bool skipping_ = false;
};

}  // namespace

qint64 CueIndex::sampleAt(quint32 rate) const {
    if (samples) return *samples;
    // Split so that no product overflows for any frame count the parser lets through.
    const qint64 whole = frames / kFramesPerSecond;
    const qint64 rest = frames % kFramesPerSecond;
    return whole * rate + (rest * rate + kFramesPerSecond / 2) / kFramesPerSecond;
}

QString CueTrack::rem(QStringView name) const { return findRem(rems, name); }

QString CueSheet::rem(QStringView name) const { return findRem(rems, name); }

CueSheet ParseCueSheet(QStringView text, const QString& oneImage) {
    Parser parser(oneImage);
    int number = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') &&
               text[end] != QLatin1Char('\r'))
            ++end;
        parser.line(text.mid(start, end - start), ++number);
        if (end >= text.size()) break;
        // CR LF ends one line, as LF or CR alone does.
        start = end + 1;
        if (text[end] == QLatin1Char('\r') && start < text.size() &&
            text[start] == QLatin1Char('\n'))
            ++start;
    }
    if (parser.sheet.tracks.isEmpty())
        parser.sheet.notes.append({CueNote::Kind::NoTracks, 0, 0, {}, {}});
    return std::move(parser.sheet);
}

}  // namespace kw
