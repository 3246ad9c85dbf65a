#pragma once

#include "platform/QtPlatform.h"
#include "platform/WavOutput.h"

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
    bool playWav(const QString& path) override { return wav_.play(path); }
    void stopWav() override { wav_.stop(); }

private:
    QWidget* dialogParent_ = nullptr;
    int busyDepth_ = 0;
    WavOutput wav_;
};

}  // namespace kw
