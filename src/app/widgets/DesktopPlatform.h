#pragma once

#include "platform/QtPlatform.h"
#ifndef Q_OS_WIN
#include "platform/WavOutput.h"
#endif

class QWidget;

namespace kw {

// The real platform with the window-system services: message boxes, the busy pointer,
// the beep, the help viewer and WAV playback.
class DesktopPlatform : public QtPlatform {
public:
    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }

    bool openDocument(const QString& path) override;
    void openDocumentOr(const QString& path, std::function<void()> noViewer) override;
    void beep() override;
    MessageAnswer showMessage(const QString& text, const QString& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void setBusyPointer(bool busy) override;
#ifndef Q_OS_WIN  // Windows plays through the system's own sound call (QtPlatform)
    bool playWav(const QString& path) override { return wav_.play(path); }
    void stopWav() override { wav_.stop(); }
#endif

private:
    QWidget* dialogParent_ = nullptr;
    int busyDepth_ = 0;
#ifndef Q_OS_WIN
    WavOutput wav_;
#endif
};

}  // namespace kw
