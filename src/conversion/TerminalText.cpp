#include "TerminalText.h"

#include <QStringList>
#include <algorithm>

namespace kw {

namespace {

// No coder's line is wider, and no move of the cursor goes further: a hostile stream cannot
// make the text grow beyond what it wrote by more than that.
constexpr qsizetype kMaxMove = 1024;

// The screen the stream is written to: rows grow as the cursor reaches them.
class Screen {
public:
    void write(QChar c) {
        QString& line = row();
        if (column_ < line.size())
            line[column_] = c;
        else
            line += QString(column_ - line.size(), QLatin1Char(' ')) + c;
        ++column_;
    }
    void newLine() {
        ++row_;
        column_ = 0;
    }
    void carriageReturn() { column_ = 0; }
    void back(qsizetype n) { column_ = std::max<qsizetype>(0, column_ - n); }
    void forward(qsizetype n) { column_ = std::min(column_ + n, kMaxMove); }
    void up(qsizetype n) { row_ = std::max<qsizetype>(0, row_ - n); }
    void down(qsizetype n) { row_ = std::min(row_ + n, lines_.size() + kMaxMove); }
    void eraseToEnd() { row().truncate(column_); }
    void eraseLine() { row().clear(); }
    void eraseToCursor() {
        QString& line = row();
        line.replace(0, std::min(column_, line.size()),
                     QString(std::min(column_, line.size()), QLatin1Char(' ')));
    }

    // With `cutAtCursor`, the cursor's line, when it is the last, ends where the writing
    // stopped.
    QString text(bool cutAtCursor) {
        if (cutAtCursor && row_ + 1 == lines_.size()) lines_.last().truncate(column_);
        for (QString& line : lines_) {
            while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        }
        while (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
        return lines_.join(QLatin1Char('\n'));
    }

private:
    QString& row() {
        while (lines_.size() <= row_) lines_.append(QString());
        return lines_[row_];
    }

    QStringList lines_;
    qsizetype row_ = 0;
    qsizetype column_ = 0;
};

}  // namespace

QString TerminalText(const QString& stream) {
    // A stream that ends in a line end ended its last line itself; one cut where the writing
    // stopped had its blanks trimmed.
    QStringView raw(stream);
    while (raw.endsWith(QLatin1Char('\n')) || raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
    const bool trimmed = raw.size() == stream.size();
    const qsizetype size = raw.size();
    Screen screen;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = raw.at(i).unicode();
        if (c == u'\n') {
            screen.newLine();
        } else if (c == u'\r') {
            screen.carriageReturn();
        } else if (c == u'\b') {
            screen.back(1);
        } else if (c == u'\t') {
            screen.write(raw.at(i));
        } else if (c == 0x1B) {
            // ESC [ parameters final: the cursor moves and erasures, anything else is dropped
            // with its parameters; another escape (ESC ( B) goes with its intermediate bytes
            // and its final character.
            qsizetype end = i + 1;
            if (end < size && raw.at(end) != QLatin1Char('[')) {
                while (end < size && raw.at(end).unicode() >= 0x20 && raw.at(end).unicode() <= 0x2F)
                    ++end;
            } else if (end < size) {
                ++end;
                const qsizetype from = end;
                while (end < size &&
                       !(raw.at(end).unicode() >= 0x40 && raw.at(end).unicode() <= 0x7E))
                    ++end;
                if (end < size) {
                    const QStringView parameters = raw.mid(from, end - from);
                    const qsizetype n = std::clamp<qsizetype>(parameters.toInt(), 1, kMaxMove);
                    switch (raw.at(end).unicode()) {
                        case u'A':
                            screen.up(n);
                            break;
                        case u'B':
                            screen.down(n);
                            break;
                        case u'C':
                            screen.forward(n);
                            break;
                        case u'D':
                            screen.back(n);
                            break;
                        case u'K':
                            if (parameters == u"2")
                                screen.eraseLine();
                            else if (parameters == u"1")
                                screen.eraseToCursor();
                            else
                                screen.eraseToEnd();
                            break;
                        default:
                            break;
                    }
                }
            }
            i = end;
        } else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
            screen.write(raw.at(i));
        }
    }
    return screen.text(trimmed);
}

}  // namespace kw
