// clang-format off
#include <qt_windows.h>
#include <shellapi.h>  // after windows.h, which it needs
// clang-format on

#include <QDir>

#include "DesktopPlatform.h"

namespace kw {

// Windows plays through the system's own sound call, which QtPlatform makes.
struct DesktopPlatform::Sound {};

DesktopPlatform::DesktopPlatform() = default;

DesktopPlatform::~DesktopPlatform() = default;

bool DesktopPlatform::openDocument(const QString& path) {
    // The associated viewer, maximized.
    const QString native = QDir::toNativeSeparators(path);
    const auto* file = reinterpret_cast<const wchar_t*>(native.utf16());
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", file, nullptr, nullptr, SW_SHOWMAXIMIZED);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void DesktopPlatform::openDocumentOr(const QString& path, std::function<void()> noViewer) {
    if (!openDocument(path)) noViewer();
}

bool DesktopPlatform::playWav(const QString& path) { return QtPlatform::playWav(path); }

void DesktopPlatform::stopWav() { QtPlatform::stopWav(); }

}  // namespace kw
