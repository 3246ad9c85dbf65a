/*
 * Works out where the program's tools, help page and settings sit. The decision begins with a
 * complete portable layout and returns it as soon as one test fails. Once all tests pass, the
 * mode, tools, help and settings are replaced, while the program folder stays as it was.
 */
#include "ProgramLayout.h"

namespace kw {

namespace {
QString helpFileIn(const PathStyle& style, const QString& folder) {
    const QChar sep = style.separator();
    return folder + QStringLiteral("help") + sep + QStringLiteral("rus") + sep +
           QStringLiteral("index.htm");
}

// The XDG rule: a relative $XDG_CONFIG_HOME is invalid and is ignored.
QString configHome(const LayoutEnvironment& environment) {
    if (environment.xdgConfigHome.startsWith(QLatin1Char('/'))) return environment.xdgConfigHome;
    return PathStyle(PathFlavour::Posix).join(environment.home, QStringLiteral(".config"));
}
}  // namespace

ProgramLayout PortableLayout(const PathStyle& style, const QString& programFolder) {
    ProgramLayout layout;
    layout.programFolder = style.withTrailingSeparator(programFolder);
    layout.toolFolder = layout.programFolder + QStringLiteral("codec") + style.separator();
    layout.helpFile = helpFileIn(style, layout.programFolder);
    layout.settingsFolder = layout.programFolder;
    return layout;
}

ProgramLayout DecideProgramLayout(const PathStyle& style, const QString& programFolder,
                                  const LayoutEnvironment& environment) {
    ProgramLayout layout = PortableLayout(style, programFolder);
    if (style.flavour() != PathFlavour::Posix) return layout;

    QString folder = layout.programFolder;
    // The folder ends with the separator here; without it, "/usr/bin" can be split into its last
    // component.
    folder.chop(1);
    if (style.lastComponent(folder) != QStringLiteral("bin")) return layout;
    // "/usr/bin" has 8 characters, so 5 are kept: the prefix is "/usr/" and the data folder
    // "/usr/share/kestrelwave/".
    const qsizetype parentLength = folder.size() - 3;  // keeps the separator before "bin"
    const QString prefix = folder.left(parentLength);
    const QString data = prefix + QStringLiteral("share/kestrelwave/");
    // Calling an empty std::function throws, so it is tested first; without a probe the layout
    // stays portable.
    if (!environment.folderExists || !environment.folderExists(data + QStringLiteral("help")))
        return layout;

    layout.mode = InstallMode::Installed;
    layout.toolFolder = prefix + QStringLiteral("lib/kestrelwave/codec/");
    layout.helpFile = helpFileIn(style, data);
    layout.settingsFolder =
        style.withTrailingSeparator(configHome(environment)) + QStringLiteral("kestrelwave/");
    return layout;
}

}  // namespace kw
