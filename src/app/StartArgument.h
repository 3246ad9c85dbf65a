#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/PathStyle.h"

namespace kw {

// What the command line asks the program to open at start, instead of the stored folder.
struct StartRequest {
    QString folder;        // ends with the separator
    QString fileName;      // a file of that folder to select, or empty
    int filterButton = 0;  // the toolbar filter that lists that file, 0 when none does
};

// The first argument that is not an option: a folder, or a file whose folder opens with the
// file selected. Nothing when there is no such argument or it names nothing that exists.
std::optional<StartRequest> StartRequestOf(const QStringList& arguments, const PathStyle& style);

// The filter button (7 to 11) whose list holds files of this name, 0 for none.
int FilterButtonOfFile(const QString& fileName);

}  // namespace kw
