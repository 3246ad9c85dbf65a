#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "StartArgument.h"
#include "platform/Platform.h"
#include "texts/UiTexts.h"

namespace kw {

// A folder to open, or a file whose folder opens with it selected; nothing when the path is
// neither a folder nor a name in a folder that can be listed. Names keep bytes that are not
// UTF-8 (NativeName.h), so the platform is asked rather than QFileInfo.
std::optional<StartRequest> RequestOfPath(const Platform& platform, const QString& path);

// A start argument's request as the file system spells its names, which the tree walks by:
// `kestrelwave c:\music` reaches C:\Music. Unchanged where it cannot be listed.
std::optional<StartRequest> SpelledRequest(const Platform& platform,
                                           std::optional<StartRequest> request);

// What the location field's text opens, or why it opens nothing.
struct LocationAnswer {
    std::optional<StartRequest> request;
    QString reason;  // empty when `request` is there, or the text was blank
};
// "~" and "~/…" stand for the home folder; the path must be whole ("/…", "C:\…").
// Whether a typed path starts with the home folder's sign: "~/" or "~" and the separator.
bool StartsAtHome(const PathStyle& style, const QString& typed);

LocationAnswer ResolveLocation(const Platform& platform, const QString& typed, UiLanguage language);

// The local paths of a text/uri-list (RFC 2483) as file managers drop them: comment lines
// skipped, "file:" URLs only, percent escapes decoded as bytes.
QStringList PathsOfUriList(const QByteArray& uriList, const PathStyle& style);

}  // namespace kw
