#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "platform/Platform.h"
#include "texts/UiTexts.h"

namespace kw {

// The eight status panels, addressed 1..8.
class StatusBarState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 8;
    static constexpr int kLanguagePanel = 7;

    const QString& panel(int index) const { return panels_.at(index - 1); }
    void setPanel(int index, const QString& text);

    StatusPanelTexts firstSix() const;
    void setFirstSix(const StatusPanelTexts& texts);

Q_SIGNALS:
    void changed();

private:
    std::array<QString, kPanelCount> panels_;
};

// Free megabytes of the drive holding the folder, rounded half-even to one decimal.
double FreeMegabytes(const FreeSpace& space);
// Panel 2: prefix, free megabytes, unit, two blanks.
QString FreeSpacePanelText(const FreeSpace& space, const TextEntries& texts);

// "Kestrelwave v2.6".
QString PlainTitle();

}  // namespace kw
