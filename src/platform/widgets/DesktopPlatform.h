#pragma once

#include <memory>

#include "platform/QtPlatform.h"

class QWidget;

namespace kw {

// The real platform with the window-system services: message boxes, the busy pointer,
// the beep, the help viewer and WAV playback. What differs between systems is in
// DesktopPlatformPosix.cpp or DesktopPlatformWindows.cpp.
class DesktopPlatform : public QtPlatform {
public:
    DesktopPlatform();
    ~DesktopPlatform() override;

    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }

    bool passToRunningInstance(const QString& path) override;
    void acceptStartArguments(std::function<void(const QString& path)> handler) override;

    bool openDocument(const QString& path) override;
    void openDocumentOr(const QString& path, std::function<void()> noViewer) override;
    void beep() override;
    MessageAnswer showMessage(const QString& text, const QString& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void setBusyPointer(bool busy) override;
    bool playWav(const QString& path) override;
    void stopWav() override;

private:
    // The system's WAV output, where the program brings its own.
    struct Sound;

    QWidget* dialogParent_ = nullptr;
    // The local server of the start arguments, where Qt has one (QLocalServer).
    std::unique_ptr<QObject> channel_;
    int busyDepth_ = 0;
    std::unique_ptr<Sound> sound_;
};

}  // namespace kw
