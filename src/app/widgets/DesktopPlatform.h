#pragma once

#include "platform/QtPlatform.h"

class QWidget;

namespace kw {

// The real platform with the window-system services: message boxes, the busy pointer,
// the beep and the help viewer.
class DesktopPlatform : public QtPlatform {
public:
    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }

    bool openDocument(const QString& path) override;
    void openDocumentOr(const QString& path, std::function<void()> noViewer) override;
    void beep() override;
    MessageAnswer showMessage(const QString& text, const QString& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void setBusyPointer(bool busy) override;

private:
    QWidget* dialogParent_ = nullptr;
    int busyDepth_ = 0;
};

}  // namespace kw
