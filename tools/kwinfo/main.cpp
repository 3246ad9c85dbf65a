// kwinfo: lists a folder the way the window's file list does, without a display.
//
//   kwinfo [--filter wav|mp3|ogg|mpc|lossless] FOLDER
//
// Prints each row in list order as its six cell texts separated by TAB (an absent fact is an
// empty field), one empty line, then the texts of status panels 3 to 6, one per line, in
// English. File names are escaped so that every row stays one line of six fields: "\\" for
// a backslash, "\t", "\n", "\r", and "\xHH" for any other control byte and for each byte
// of the name that is not UTF-8. A track of a CUE sheet is a row as the list shows it
// ("01 Title"); what the sheets' notes say goes to the error stream, one line each. A folder
// that cannot be opened or a bad option exits with 2.

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "browser/FileList.h"
#include "formats/CodecKind.h"
#include "platform/CommandLineTool.h"
#include "platform/NativeName.h"
#include "platform/QtPlatform.h"
#include "texts/UiTexts.h"

namespace kw {
namespace {

// The window's side of a fill, reduced to what a listing shows: the panel texts.
class ConsoleHost : public FileListHost {
public:
    ConsoleHost() : texts_(TextEntries::of(UiLanguage::English)) {
        // Before the first fill the window's panels hold their prefixes and units only.
        const StatusPanelTexts start = RebuildPanels({}, texts_);
        panels_ = {start[2], start[3], start[4], start[5]};
    }
    void StopPreview() override {}
    void UpdateSelectionStats() override {}
    void UpdateFreeSpacePanel(const QString&) override {}
    void setPlayIndex(int) override {}
    void writeTotalPanels(const QString& panel3, const QString& panel4, const QString& panel5,
                          const QString& panel6) override {
        panels_ = {panel3, panel4, panel5, panel6};
    }
    const TextEntries& texts() const override { return texts_; }
    const QStringList& panels() const { return panels_; }

private:
    TextEntries texts_;
    QStringList panels_;
};

void print(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

int usage() {
    std::fputs(
        "usage: kwinfo [--filter wav|mp3|ogg|mpc|lossless] FOLDER\n"
        "Prints one line per listed file: name, size in KB, duration, bitrate, sampling\n"
        "rate and channels, separated by TAB; then an empty line and the four totals.\n"
        "In names a backslash is written \\\\, TAB \\t, newline \\n, carriage return \\r,\n"
        "and any other control byte or byte that is not UTF-8 \\xHH.\n"
        "The notes on the folder's CUE sheets go to the error stream.\n"
        "kwinfo --coders prints the coder names a codec folder holds, one per line.\n",
        stderr);
    return 2;
}

// The name on one line, reversibly: see the usage text.
QString escapedName(const QString& name) {
    QString out;
    const QString& decoded = name;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t unit = decoded.at(i).unicode();
        if (unit == u'\\') {
            out += QLatin1String("\\\\");
        } else if (unit == u'\t') {
            out += QLatin1String("\\t");
        } else if (unit == u'\n') {
            out += QLatin1String("\\n");
        } else if (unit == u'\r') {
            out += QLatin1String("\\r");
        } else if (unit < 0x20 || unit == 0x7F) {
            out += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        } else if (IsEscapedByte(unit) &&
                   !(i > 0 && QChar::isHighSurrogate(decoded.at(i - 1).unicode()))) {
            out += QStringLiteral("\\x%1").arg(unit - kEscapedByteBase, 2, 16, QLatin1Char('0'));
        } else {
            out += decoded.at(i);
        }
    }
    return out;
}

std::optional<TypeFilter> filterNamed(const QString& name) {
    if (name == QLatin1String("wav")) return TypeFilter::Wav;
    if (name == QLatin1String("mp3")) return TypeFilter::Mp3;
    if (name == QLatin1String("ogg")) return TypeFilter::Ogg;
    if (name == QLatin1String("mpc")) return TypeFilter::Mpc;
    if (name == QLatin1String("lossless")) return TypeFilter::Lossless;
    return std::nullopt;
}

struct Options {
    TypeFilter filter = TypeFilter::Wav;
    QString folder;
};

std::optional<Options> parse(const QStringList& args) {
    Options options;
    bool haveFolder = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        QString value;
        if (arg == QLatin1String("--filter")) {
            if (++i >= args.size()) return std::nullopt;
            value = args[i];
        } else if (arg.startsWith(QLatin1String("--filter="))) {
            value = arg.mid(9);
        } else if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            return std::nullopt;
        } else {
            if (haveFolder) return std::nullopt;
            options.folder = arg;
            haveFolder = true;
            continue;
        }
        const auto filter = filterNamed(value);
        if (!filter) return std::nullopt;
        options.filter = *filter;
    }
    if (!haveFolder) return std::nullopt;
    return options;
}

int run(const QStringList& args) {
    // The coder names a codec folder of stand-ins needs, for the scripts that make one.
    if (args.size() == 2 && args[1] == QLatin1String("--coders")) {
        for (CoderTool tool : CodingTools()) print(ToolFileName(tool, false));
        return 0;
    }
    const auto options = parse(args);
    if (!options) return usage();
    QString folder = options->folder;
    // "C:/Music" is absolute too; only a relative folder is taken from the current one.
    if (QDir::isRelativePath(folder)) folder = QDir::currentPath() + QLatin1Char('/') + folder;
    QtPlatform platform;
    if (!platform.visitFiles(folder, [](const QString&) { return false; })) {
        std::fprintf(stderr, "kwinfo: cannot open folder: %s\n",
                     EncodeNativeName(options->folder).constData());
        return 2;
    }
    ConsoleHost host;
    FileList list(platform, host);
    list.setTypeFilter(options->filter);
    list.setBrowseFolder(folder);
    list.FillFileList();

    const FileListModel& model = list.model();
    for (int row = 0; row < model.count(); ++row) {
        QStringList cells = model.cells(row);
        cells[0] = escapedName(cells[0]);
        print(cells.join(QLatin1Char('\t')));
    }
    print(QString());
    for (const QString& panel : host.panels()) print(panel);
    for (const auto& sheet : list.sheets()) {
        for (const CueNote& note : sheet->notes) {
            const QByteArray line =
                escapedName(SheetNoteText(*sheet, note, UiLanguage::English)).toUtf8() + '\n';
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        }
    }
    return 0;
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
    // The same bytes on every system: UTF-8 lines ended by LF.
    kw::useBinaryStandardOutput();
    QCoreApplication app(argc, argv);
    return kw::run(kw::toolArguments(argc, argv));
}
