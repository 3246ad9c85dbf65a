// clang-format off
#include <qt_windows.h>
#include <mmsystem.h>  // after windows.h, which it needs
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "AnsiCodePage.h"
#include "CodePage.h"
#include "CommandLineTool.h"
#include "FileReplace.h"
#include "QtPlatform.h"
#include "ReadOnlyFile.h"

namespace kw::native {

PathFlavour pathFlavour() { return PathFlavour::Windows; }

bool moveToTrash(const QString& path) { return QFile::moveToTrash(path); }

// A Windows program hears of a logout from the window system (Qt's commitDataRequest).
std::shared_ptr<void> watchEndSignals(std::function<void()>) { return {}; }

namespace {
DriveType driveTypeOf(const QString& drive, const QString&, const QString&) {
    const QString root = drive.left(2) + QStringLiteral("\\");
    switch (GetDriveTypeW(reinterpret_cast<LPCWSTR>(root.utf16()))) {
        case DRIVE_REMOVABLE:
            return DriveType::Removable;
        case DRIVE_CDROM:
            return DriveType::CdRom;
        default:
            return DriveType::Fixed;
    }
}
}  // namespace

// Hidden and system files are left out; with `withDotFiles`, files whose names start with a
// dot are listed whatever their attributes.
bool visitFileNames(const QString& folder, const std::function<bool(const QString&)>& visit,
                    bool withDotFiles) {
    // The search pattern takes "\\" only: a folder given with "/" would end in "/\\*".
    QString pattern = QDir::toNativeSeparators(folder);
    if (!pattern.endsWith(QLatin1Char('\\'))) pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    WIN32_FIND_DATAW data;
    const HANDLE find =
        FindFirstFileExW(reinterpret_cast<LPCWSTR>(pattern.utf16()), FindExInfoBasic, &data,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // An empty folder still lists "." and ".."; only a folder that cannot be opened fails.
        return false;
    }
    // Wine gives a name starting with a dot the hidden attribute, so dot files asked for are
    // listed whatever their attributes say.
    constexpr DWORD skipped =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        const bool dotFile = data.cFileName[0] == L'.';
        const DWORD skippedHere = withDotFiles && dotFile ? FILE_ATTRIBUTE_DIRECTORY : skipped;
        if (data.dwFileAttributes & skippedHere) continue;
        if (!visit(QString::fromWCharArray(data.cFileName))) break;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

bool visitFolderEntries(const QString& folder,
                        const std::function<bool(const QString&, FolderEntry entry)>& visit) {
    QString pattern = QDir::toNativeSeparators(folder);
    if (!pattern.endsWith(QLatin1Char('\\'))) pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    WIN32_FIND_DATAW data;
    const HANDLE find =
        FindFirstFileExW(reinterpret_cast<LPCWSTR>(pattern.utf16()), FindExInfoBasic, &data,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        const DWORD attributes = data.dwFileAttributes;
        if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name.startsWith(QLatin1Char('.'))) continue;  // "." and ".."
        const bool folderEntry = attributes & FILE_ATTRIBUTE_DIRECTORY;
        FolderEntry kind = folderEntry ? FolderEntry::Subfolder : FolderEntry::File;
        // Junctions, links to folders and mounted drives are reparse points; a walk follows
        // none of them, and names a mounted drive (a mount point whose target is a volume).
        if (folderEntry && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            if (data.dwReserved0 != IO_REPARSE_TAG_MOUNT_POINT) continue;
            QString mountPoint = QDir::toNativeSeparators(folder);
            if (!mountPoint.endsWith(QLatin1Char('\\'))) mountPoint += QLatin1Char('\\');
            mountPoint += name + QLatin1Char('\\');
            wchar_t volume[64];
            if (!::GetVolumeNameForVolumeMountPointW(reinterpret_cast<LPCWSTR>(mountPoint.utf16()),
                                                     volume, 64))
                continue;  // a junction
            kind = FolderEntry::OtherDrive;
        }
        if (!visit(name, kind)) break;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

FolderState subfolderNamesOf(const QString& folder, QStringList& names) {
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir()) return FolderState::Missing;
    QDir dir(folder);
    if (!dir.isReadable()) return FolderState::Unreadable;
    // Hidden and system folders too: the tree decides whether it shows them.
    names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return FolderState::Readable;
}

bool isHiddenFolder(const QString& folder, const QString& name) {
    const QString path = QDir::toNativeSeparators(folder + name);
    const DWORD attributes = ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

QString musicFolderPath() {
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

// Name by name through FindFirstFileW, which answers with the stored name; a name with a
// wildcard would match others, so it and what follows stay as given.
QString spelledPath(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() < 3 || native[1] != QLatin1Char(':') || native[2] != QLatin1Char('\\'))
        return path;
    QString spelled = native.left(3).toUpper();
    const QStringList names = native.mid(3).split(QLatin1Char('\\'));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        WIN32_FIND_DATAW data{};
        HANDLE find = INVALID_HANDLE_VALUE;
        if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
            !name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
            const QString probe = spelled + name;
            find = FindFirstFileW(reinterpret_cast<LPCWSTR>(probe.utf16()), &data);
        }
        if (find == INVALID_HANDLE_VALUE) {
            spelled += names.mid(i).join(QLatin1Char('\\'));
            break;
        }
        FindClose(find);
        spelled += QString::fromWCharArray(data.cFileName);
        if (i + 1 < names.size()) spelled += QLatin1Char('\\');
    }
    return spelled;
}

// Qt watches a folder through a change notification handle on it: the folders above cannot
// be renamed meanwhile, and Wine removes the folder itself only once the handle is closed.
bool watchHoldsFolders() { return true; }

// MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses a taken name.
bool renameWithoutReplacing(const QString& from, const QString& to) {
    return ::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                         reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                         0) != 0;
}

}  // namespace kw::native

namespace kw {

bool RenameReplacing(const QString& from, const QString& to) {
    return ::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                         reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace kw

namespace kw::native {

std::optional<quint64> fileSizeOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return std::nullopt;
    return static_cast<quint64>(info.size());
}

std::unique_ptr<ChildProcess> startChild(const ProcessRequest& request, ExitNotice onExit) {
    return startQProcessChild(request, std::move(onExit));
}

QString crashName(int code) {
    return QStringLiteral("0x") + QString::number(static_cast<quint32>(code), 16)
                                      .toUpper()
                                      .rightJustified(8, QLatin1Char('0'));
}

void prepareProcess(QProcess& process, const ProcessRequest& request) {
    // The exact command line goes to CreateProcess unchanged; no console window.
    process.setProgram(request.program);
    auto commandLine = std::make_shared<std::wstring>(request.commandLine.toStdWString());
    process.setCreateProcessArgumentsModifier(
        [commandLine](QProcess::CreateProcessArguments* args) {
            // Qt would still pass PATH and SystemRoot; the coder gets no variable at all.
            static const wchar_t noVariables[2] = {0, 0};
            args->arguments = commandLine->data();
            args->environment = const_cast<wchar_t*>(noVariables);
            args->flags |= CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
        });
}

namespace {
const wchar_t* wide(const QString& text) { return reinterpret_cast<const wchar_t*>(text.utf16()); }
}  // namespace

FreeSpace freeSpaceOf(const QString& folder) {
    // The system's call wants a root or a folder that ends with the separator.
    QString path = QDir::toNativeSeparators(folder);
    if (!path.endsWith(QLatin1Char('\\'))) path += QLatin1Char('\\');
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    if (!GetDiskFreeSpaceW(wide(path), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters)) {
        return {};
    }
    return FreeSpace{sectorsPerCluster, bytesPerSector, freeClusters};
}

// Every drive letter, also a drive without a medium: the drive list offers it and reports it
// as not ready when chosen.
QList<DriveInfo> driveList() {
    QList<DriveInfo> drives;
    const DWORD letters = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(letters & (1u << i))) continue;
        const QString drive = QChar(u'A' + i) + QStringLiteral(":");
        drives.append(DriveInfo{drive, driveTypeOf(drive, {}, {})});
    }
    return drives;
}

namespace {
bool inAnsiCodePage(const QString& text) {
    BOOL lossy = FALSE;
    const int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide(text), static_cast<int>(text.size()),
                            nullptr, 0, nullptr, &lossy);
    return bytes > 0 && !lossy;
}

// The sound playback opens its file through the multimedia file calls, which may take the
// name through the ANSI code page (Wine's do): a name with letters outside it is played by
// its short name, which has none, where the volume keeps short names.
QString playableName(const QString& path) {
    if (inAnsiCodePage(path)) return path;
    std::wstring shortName(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetShortPathNameW(wide(path), shortName.data(), static_cast<DWORD>(shortName.size()));
        if (length == 0) return path;
        if (length < shortName.size()) {
            shortName.resize(length);
            break;
        }
        shortName.resize(length);
    }
    const QString name =
        QString::fromWCharArray(shortName.data(), static_cast<qsizetype>(shortName.size()));
    return inAnsiCodePage(name) ? name : path;
}
}  // namespace

bool playSound(const QString& path) {
    // An asynchronous start reports success before the file is opened: a file that cannot
    // be read fails here, and no default sound plays in its place.
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) return false;
    return PlaySoundW(wide(playableName(path)), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

void stopSound() { PlaySoundW(nullptr, nullptr, 0); }

// A named mutex per user session rather than a lock file: a lock file names its holder by
// process id, which Windows reuses, so after a crash a new instance could find its own id in
// the old file and refuse to start. The mutex goes with the process.
QString instanceChannelName() {
    return QStringLiteral("Kestrelwave-%1").arg(qEnvironmentVariable("USERNAME"));
}

std::shared_ptr<void> holdSingleInstance() {
    const QString name =
        QStringLiteral("Local\\Kestrelwave-%1").arg(qEnvironmentVariable("USERNAME"));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, wide(name));
    if (mutex == nullptr) return {};
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return {};
    }
    return std::shared_ptr<void>(mutex, [](void* handle) { CloseHandle(handle); });
}

namespace {
// A file opened without sharing: no one else opens it while the handle is held, and the
// system closes the handle when the process ends, however it ends.
class HeldFileLock {
public:
    HeldFileLock(HANDLE file, QString path) : file_(file), path_(std::move(path)) {}
    // Marked for deletion while still held, so that it goes as the handle closes and no
    // other opener can slip in between.
    ~HeldFileLock() {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        const bool marked = SetFileInformationByHandle(file_, FileDispositionInfo, &disposition,
                                                       sizeof disposition);
        CloseHandle(file_);
        if (!marked) DeleteFileW(wide(path_));
    }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

private:
    HANDLE file_;
    QString path_;
};
}  // namespace

std::shared_ptr<void> holdFileLock(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE file = CreateFileW(wide(native), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    return std::make_shared<HeldFileLock>(file, native);
}

}  // namespace kw::native

// --- the ANSI code page ---------------------------------------------------------------------

namespace kw {

QByteArray ToAnsiCodePage(QStringView text) {
    if (text.isEmpty()) return {};
    const auto* from = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, length, nullptr, 0,
                                         nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, length, bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

QString FromAnsiCodePage(QByteArrayView bytes) {
    if (bytes.isEmpty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()),
                        size);
    return text;
}

bool HasAnsiCodePage() { return true; }

// --- code pages: the system's own conversion -------------------------------------------------

std::optional<QString> DecodeCodePage(QByteArrayView bytes, const CodePage& coding) {
    if (!IsValidCodePage(coding.windowsCodePage)) return std::nullopt;
    if (bytes.isEmpty()) return QString();
    const int length = static_cast<int>(bytes.size());
    // Without MB_ERR_INVALID_CHARS a byte the code page lacks becomes U+FFFD, as on POSIX.
    const int size =
        MultiByteToWideChar(coding.windowsCodePage, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0) return std::nullopt;
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(coding.windowsCodePage, 0, bytes.data(), length,
                        reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

// --- command-line tools ---------------------------------------------------------------------

QStringList toolArguments(int, char**) { return QCoreApplication::arguments(); }

void useBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace kw

// --- ReadOnlyFile -------------------------------------------------------------------------

namespace kw {

namespace {
HANDLE asHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

bool ReadOnlyFile::open(const QString& path) {
    close();
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A name listed as a file may stand for a pipe or a device by now: only disk files are read.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

std::optional<quint64> ReadOnlyFile::length() const {
    LARGE_INTEGER size{};
    if (!isOpen() || !GetFileSizeEx(asHandle(handle_), &size)) return std::nullopt;
    return static_cast<quint64>(size.QuadPart);
}

qint64 ReadOnlyFile::read(char* into, qint64 size) {
    if (!isOpen()) return -1;
    qint64 done = 0;
    while (done < size) {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<qint64>(size - done, 1 << 30));
        if (!ReadFile(asHandle(handle_), into + done, chunk, &got, nullptr))
            return done > 0 ? done : -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool ReadOnlyFile::seek(quint64 offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return isOpen() && SetFilePointerEx(asHandle(handle_), to, nullptr, FILE_BEGIN);
}

void ReadOnlyFile::close() {
    if (!isOpen()) return;
    CloseHandle(asHandle(handle_));
    handle_ = kNoHandle;
}

}  // namespace kw
