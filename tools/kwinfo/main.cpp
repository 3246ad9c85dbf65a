// kwinfo: lists a folder the way the window's file list does, without a display.
//
//   kwinfo [--filter wav|mp3|ogg|mpc|lossless] FOLDER
//
// Prints each row in list order as its six cell texts separated by TAB (an absent fact is an
// empty field), one empty line, then the texts of status panels 3 to 6, one per line, in
// English. A missing folder or a bad option exits with 2.

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <optional>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

#include "browser/FileList.h"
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
    void SetPlayIndex(int) override {}
    void WriteTotalPanels(const QString& panel3, const QString& panel4, const QString& panel5,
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
    std::fputs("usage: kwinfo [--filter wav|mp3|ogg|mpc|lossless] FOLDER\n", stderr);
    return 2;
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
    const auto options = parse(args);
    if (!options) return usage();
    const QFileInfo folder(options->folder);
    if (!folder.isDir()) {
        std::fprintf(stderr, "kwinfo: no such folder: %s\n",
                     options->folder.toLocal8Bit().constData());
        return 2;
    }
    QtPlatform platform;
    ConsoleHost host;
    FileList list(platform, host);
    list.setTypeFilter(options->filter);
    list.setBrowseFolder(folder.absoluteFilePath());
    list.FillFileList();

    const FileListModel& model = list.model();
    for (int row = 0; row < model.count(); ++row) print(model.cells(row).join(QLatin1Char('\t')));
    print(QString());
    for (const QString& panel : host.panels()) print(panel);
    return 0;
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // The same bytes as on POSIX: UTF-8 lines ended by LF, not text mode's CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    return kw::run(QCoreApplication::arguments());
}
