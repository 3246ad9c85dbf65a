/*
 * Gathers the program's folders, decides whether the program may start, and picks the first folder
 * to show. The checks and the folder choice work from the ProgramPaths built here and ask the
 * platform for the rest.
 */
#include "Startup.h"

#include "formats/CodecKind.h"

namespace kw {

ProgramPaths ProgramPathsOf(const Platform& platform) {
    const ProgramLayout layout = platform.programLayout();
    return ProgramPaths{layout.programFolder, layout.toolFolder, layout.helpFile,
                        layout.settingsFolder};
}

// A second instance returns before the tools are checked, so it shows one message only.
bool PassStartupChecks(Platform& platform, const ProgramPaths& paths) {
    const QString caption = QString::fromLatin1(kProgramName);
    if (!platform.acquireSingleInstance()) {
        platform.showMessage(QStringLiteral("Kestrelwave is already started"), caption,
                             MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    const bool windowsNames = platform.pathStyle().flavour() == PathFlavour::Windows;
    bool allPresent = true;
    // Every check runs, so several missing tools give several messages in table order.
    for (CoderTool tool : RequiredTools()) {
        const QString path = paths.ToolFolder + ToolFileName(tool, windowsNames);
        const auto size = platform.fileSizeByName(path);
        // An empty file counts as missing, just like one whose size can't be had.
        if (size && *size != 0) continue;
        platform.showMessage(path + QStringLiteral(" not found"), caption, MessageIcon::Error,
                             MessageButtons::Ok);
        allPresent = false;
    }
    return allPresent;
}

// Keeps the count within 1 to 8: a reported 0 becomes 1, and 16 becomes 8.
int ClampProcessorCount(int reported) { return std::clamp(reported, 1, 8); }

QString programDriveRoot(const Platform& platform, const ProgramPaths& paths) {
    const PathStyle style = platform.pathStyle();
    // Three characters cover the drive, colon and separator: "C:\Apps\" gives "C:\".
    if (style.flavour() == PathFlavour::Windows) return paths.ProgramFolder.left(3).trimmed();
    return style.rootOfPath(paths.ProgramFolder);
}

QString FirstStartFolder(const Platform& platform, const ProgramPaths& paths) {
    for (const QString& folder : {platform.musicFolder(), platform.homeFolder()}) {
        // Listing the folder proves it can be read, so an unreadable music folder gives way to the
        // home folder, then to the root.
        if (!folder.isEmpty() && platform.listSubfolders(folder).status == FolderListStatus::Ok)
            return folder;
    }
    return programDriveRoot(platform, paths);
}

}  // namespace kw
