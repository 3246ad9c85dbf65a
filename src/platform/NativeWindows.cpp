#include <QDir>
#include <QStandardPaths>
#include <qt_windows.h>

#include <memory>
#include <string>

#include "QtPlatform.h"

namespace kw::native {

PathFlavour pathFlavour() { return PathFlavour::Windows; }

QString instanceLockPath() {
    return QDir::tempPath() + QStringLiteral("/kestrelwave-%1.lock").arg(qEnvironmentVariable("USERNAME"));
}

bool isRealFileSystem(const QString& type) { return !type.isEmpty(); }

DriveType driveTypeOf(const QString& drive, const QString&, const QString&) {
    const QString root = drive.left(2) + QStringLiteral("\\");
    switch (GetDriveTypeW(reinterpret_cast<LPCWSTR>(root.utf16()))) {
    case DRIVE_REMOVABLE: return DriveType::Removable;
    case DRIVE_CDROM: return DriveType::CdRom;
    default: return DriveType::Fixed;
    }
}

void prepareProcess(QProcess& process, const ProcessRequest& request) {
    // The exact command line goes to CreateProcess unchanged; no console window.
    process.setProgram(request.program);
    auto commandLine = std::make_shared<std::wstring>(request.commandLine.toStdWString());
    process.setCreateProcessArgumentsModifier([commandLine](QProcess::CreateProcessArguments* args) {
        args->arguments = commandLine->data();
        args->flags |= CREATE_NO_WINDOW;
    });
}

}  // namespace kw::native
