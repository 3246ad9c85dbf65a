/*
 * Turns a process request into text that a shell reads back as the same program and arguments. A
 * Windows request already holds one command line, which only gains carets. For POSIX the program
 * and each argument are quoted separately, then joined with blanks.
 */
#include "ShellQuoting.h"

#include <algorithm>

#include "NativeName.h"

namespace kw {

namespace {

bool plainShellCharacter(QChar c) {
    // Tested before the cast, which keeps only the low byte: U+0141 would otherwise pass as 'A'.
    if (c.unicode() >= 0x80) return false;
    const char a = static_cast<char>(c.unicode());
    return (a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z') || (a >= '0' && a <= '9') ||
           QByteArrayView("_@%+=:,./-").contains(a);
}

// Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and reopens
// it.
QString singleQuoted(const QString& text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\''))
            out += QStringLiteral("'\\''");
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

QString printfBytes(const QString& escaped) {
    QString octal;
    for (const QChar c : escaped) {
        const int byte = c.unicode() - kEscapedByteBase;
        octal += QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
    }
    return QStringLiteral("\"$(printf '") + octal + QStringLiteral("')\"");
}

bool cmdSpecial(QChar c) { return QStringView(u"&|<>^()").contains(c); }

}  // namespace

QString PosixShellWord(const QString& argument) {
    // all_of holds for an empty range, so without this test an empty argument would vanish from
    // the line.
    if (argument.isEmpty()) return QStringLiteral("''");
    if (std::all_of(argument.begin(), argument.end(), plainShellCharacter)) return argument;
    // Runs of characters in single quotes and runs of raw bytes through printf, side by side:
    // the shell joins them into one word.
    QString word;
    qsizetype i = 0;
    while (i < argument.size()) {
        const bool bytes = IsEscapedByte(argument.at(i).unicode());
        // The run holds at least the character at i, so the loop advances. For a, raw byte 0xFF, b
        // the word is 'a'"$(printf '\377')"'b'.
        qsizetype end = i;
        while (end < argument.size() && IsEscapedByte(argument.at(end).unicode()) == bytes) ++end;
        const QString run = argument.mid(i, end - i);
        word += bytes ? printfBytes(run) : singleQuoted(run);
        i = end;
    }
    return word;
}

QString CmdCommandLine(const QString& commandLine) {
    QString out;
    bool quoted = false;
    for (const QChar c : commandLine) {
        // A quote after a backslash toggles too, since cmd gives backslashes no meaning. The line
        // a&b "c&d" becomes a^&b "c&d".
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && cmdSpecial(c)) out += QLatin1Char('^');
        out += c;
    }
    return out;
}

QString ShellCommandLine(PathFlavour flavour, const ProcessRequest& request) {
    if (flavour == PathFlavour::Windows) return CmdCommandLine(request.commandLine);
    QStringList words{PosixShellWord(request.program)};
    for (const QString& argument : request.arguments) words << PosixShellWord(argument);
    return words.join(QLatin1Char(' '));
}

}  // namespace kw
