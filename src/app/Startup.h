#pragma once

#include <QString>

#include "platform/Platform.h"

namespace kw {

// The folders the program reads for its whole run.
struct ProgramPaths {
    QString ProgramFolder;   // ends with the separator
    QString ToolFolder;      // ProgramFolder + "codec" + separator when portable
    QString HelpFile;        // help/rus/index.htm
    QString SettingsFolder;  // holds kstrlwav.cfg; ends with the separator
};

inline constexpr const char* kProgramName = "Kestrelwave";

ProgramPaths ProgramPathsOf(const Platform& platform);

// The single-instance check and the required-tool checks, each with its message. False
// when the program must end (another instance, or at least one tool missing).
bool PassStartupChecks(Platform& platform, const ProgramPaths& paths);

// The processor count as the number of conversion slots: 1..8.
int ClampProcessorCount(int reported);

// The root of the program's drive, the start folder when no settings file is used.
QString programDriveRoot(const Platform& platform, const ProgramPaths& paths);

// The folder of a first start (no settings record): the user's music folder when it exists,
// else the home folder, else the root of the program's drive.
QString FirstStartFolder(const Platform& platform, const ProgramPaths& paths);

}  // namespace kw
