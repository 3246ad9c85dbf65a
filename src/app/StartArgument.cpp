#include "StartArgument.h"

#include <QDir>
#include <QFileInfo>

#include "Toolbar.h"

namespace kw {

int FilterButtonOfFile(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    int offset = -1;
    if (extension == QLatin1String("wav"))
        offset = 0;
    else if (extension == QLatin1String("mp3"))
        offset = 1;
    else if (extension == QLatin1String("ogg"))
        offset = 2;
    else if (extension == QLatin1String("mpc"))
        offset = 3;
    else if (QStringList{"flac", "wv", "ape", "tak", "tta"}.contains(extension))
        offset = 4;
    return offset < 0 ? 0 : ToolbarState::kFirstFilter + offset;
}

std::optional<StartRequest> StartRequestOf(const QStringList& arguments, const PathStyle& style) {
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
        const QFileInfo info(argument);
        if (!info.exists()) return std::nullopt;
        StartRequest request;
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        request.folder =
            style.withTrailingSeparator(QDir::toNativeSeparators(QDir::cleanPath(folder)));
        if (!info.isDir()) {
            request.fileName = info.fileName();
            request.filterButton = FilterButtonOfFile(request.fileName);
        }
        return request;
    }
    return std::nullopt;
}

}  // namespace kw
