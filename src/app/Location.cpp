/*
 * Turns paths from outside, whether typed, dropped or given at the start, into a request for a
 * folder and optionally a file in it. RequestOfPath does the central work by asking the platform
 * what can be listed; ResolveLocation first expands and checks typed text and adds a reason on
 * refusal, while PathsOfUriList only decodes dropped data into paths.
 */
#include "Location.h"

#include <QDir>
#include <QFileInfo>

#include "platform/NativeName.h"

namespace kw {

std::optional<StartRequest> RequestOfPath(const Platform& platform, const QString& path) {
    const PathStyle style = platform.pathStyle();
    QString clean = path;
    // Trailing separators go, but a drive root keeps its own and a lone "/" stays because one
    // character is left standing. Only an empty path is therefore empty after the loop.
    while (clean.size() > 1 && style.endsWithSeparator(clean) && !style.isDriveRoot(clean))
        clean.chop(1);
    if (clean.isEmpty()) return std::nullopt;
    // The tree walks by the stored names: a typed z:\tmp\music must reach Z:\tmp\Music.
    clean = platform.spelledPath(clean);
    if (platform.listSubfolders(clean).status == FolderListStatus::Ok)
        return StartRequest{style.withTrailingSeparator(clean), {}, 0};
    // What is no listable folder is split at its last separator: "/music/a.mp3" has it at 6,
    // giving folder "/music/" and name "a.mp3". The name itself is not checked for existence here;
    // ResolveLocation does that for typed text.
    const qsizetype cut = clean.lastIndexOf(style.separator());
    if (cut < 0 || cut + 1 >= clean.size()) return std::nullopt;
    const QString folder = clean.left(cut + 1);
    if (platform.listSubfolders(folder).status != FolderListStatus::Ok) return std::nullopt;
    StartRequest request;
    request.folder = folder;
    request.fileName = clean.mid(cut + 1);
    request.filterButton = FilterButtonOfFile(request.fileName);
    return request;
}

std::optional<StartRequest> SpelledRequest(const Platform& platform,
                                           std::optional<StartRequest> request) {
    if (!request) return request;
    // Folder and name are joined directly, which relies on the folder ending with a separator, as
    // RequestOfPath makes it.
    if (std::optional<StartRequest> spelt =
            RequestOfPath(platform, request->folder + request->fileName))
        return spelt;
    return request;
}

bool StartsAtHome(const PathStyle& style, const QString& typed) {
    return typed.size() >= 2 && typed[0] == QLatin1Char('~') &&
           (typed[1] == QLatin1Char('/') || typed[1] == style.separator());
}

LocationAnswer ResolveLocation(const Platform& platform, const QString& typed,
                               UiLanguage language) {
    const PathStyle style = platform.pathStyle();
    QString path = typed.trimmed();
    if (path.isEmpty()) return {};
    const QString home = platform.homeFolder();
    if (!home.isEmpty() && (path == QLatin1String("~") || StartsAtHome(style, path))) {
        // For "~/Music" this drops two characters and joins "Music" to the home folder; for "~"
        // alone mid(2) is empty.
        path = style.join(home, path.mid(2));
    }
    // Slashes are turned before the test below, so "C:/Music" passes as whole on Windows, while
    // "C:Music" lacks the separator and is refused.
    if (style.flavour() == PathFlavour::Windows) path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const bool whole =
        style.flavour() == PathFlavour::Windows
            ? path.size() >= 3 && path[1] == QLatin1Char(':') && path[2] == QLatin1Char('\\')
            : path.startsWith(QLatin1Char('/'));
    if (!whole)
        return {std::nullopt, UiText(language, TextId::LocationNotFull).arg(typed.trimmed())};
    const QFileInfo info(path);
    // Asked before the lookup, so an existing folder without read permission gets its own reason
    // instead of the not-found one.
    if (info.isDir() && !info.isReadable())
        return {std::nullopt, UiText(language, TextId::LocationUnreadable).arg(path)};
    std::optional<StartRequest> request = RequestOfPath(platform, path);
    // A name in a listed folder opens only when there is such a file.
    if (request && !request->fileName.isEmpty() &&
        !platform.fileExists(request->folder + request->fileName))
        request.reset();
    if (!request) return {std::nullopt, UiText(language, TextId::LocationNotFound).arg(path)};
    return {request, {}};
}

QStringList PathsOfUriList(const QByteArray& uriList, const PathStyle& style) {
    QStringList paths;
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (!line.toLower().startsWith("file:")) continue;
        QByteArray rest = line.mid(5);
        if (rest.startsWith("//")) {
            // The authority: empty or "localhost" for this machine.
            const qsizetype slash = rest.indexOf('/', 2);
            if (slash < 0) continue;
            const QByteArray host = rest.mid(2, slash - 2).toLower();
            if (!host.isEmpty() && host != "localhost") continue;
            rest = rest.mid(slash);
        }
        // Percent escapes are undone only after the split at slashes, so an escaped slash cannot
        // end the host part early.
        QByteArray bytes = QByteArray::fromPercentEncoding(rest);
        if (style.flavour() == PathFlavour::Windows) {
            // "/C:/Music" names C:\Music.
            if (bytes.size() >= 3 && bytes[0] == '/' && bytes[2] == ':') bytes = bytes.mid(1);
            paths.append(QString::fromUtf8(bytes).replace(QLatin1Char('/'), QLatin1Char('\\')));
        } else {
            // Elsewhere the bytes need not be UTF-8, so they go through the native name decoding
            // rather than fromUtf8, which would replace bytes it cannot read.
            paths.append(DecodeNativeName(bytes));
        }
    }
    return paths;
}

}  // namespace kw
