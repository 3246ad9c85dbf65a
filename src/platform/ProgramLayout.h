#pragma once

#include <QString>
#include <functional>

#include "PathStyle.h"

namespace kw {

// Portable: one folder holds the program, codec/, help/ and kstrlwav.cfg. Installed: the
// program sits in PREFIX/bin, which it cannot write, beside PREFIX/lib/kestrelwave/codec/
// and PREFIX/share/kestrelwave/help/, and the settings live in the user's configuration
// folder.
enum class InstallMode { Portable, Installed };

// Where the program finds its parts. Every folder ends with the separator.
struct ProgramLayout {
    InstallMode mode = InstallMode::Portable;
    QString programFolder;
    QString toolFolder;
    QString helpFile;
    QString settingsFolder;
};

// What the rule looks at besides the program's own folder.
struct LayoutEnvironment {
    std::function<bool(const QString& folder)> folderExists;
    QString xdgConfigHome;  // $XDG_CONFIG_HOME as set, possibly empty
    QString home;           // the user's home folder
};

// The one rule between the two modes: a POSIX program whose folder is named "bin" and whose
// parent holds share/kestrelwave/help is installed; anything else is portable, so a portable
// folder copied anywhere (also into a folder named bin) keeps its settings beside itself.
ProgramLayout DecideProgramLayout(const PathStyle& style, const QString& programFolder,
                                  const LayoutEnvironment& environment);

// The portable layout of a program folder, for platforms that know no other.
ProgramLayout PortableLayout(const PathStyle& style, const QString& programFolder);

}  // namespace kw
