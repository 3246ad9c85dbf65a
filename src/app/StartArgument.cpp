/*
 * Turns command line arguments into a folder to open and, for a file, the row to select and its
 * filter button.
 */
#include "StartArgument.h"

#include <QDir>
#include <QFileInfo>

#include "Toolbar.h"
#include "formats/CodecKind.h"

namespace kw {

int FilterButtonOfFile(const QString& fileName) {
    const CodecKindInfo* info = CodecKindOfFile(fileName);
    return info ? ToolbarState::buttonOfFilter(info->filter) : 0;
}

// The list must not begin with the program's own path, which would be taken as the file to open.
std::optional<StartRequest> StartRequestOf(const QStringList& arguments, const PathStyle& style) {
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
        const QFileInfo info(argument);
        // A missing path ends the search; later arguments are not tried.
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
