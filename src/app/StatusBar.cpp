/*
 * Holds the texts of the status panels and formats the free-space text and the program title.
 * Callers count panels from 1 while the array counts from 0, and both setters emit changed() after
 * storing.
 */
#include "StatusBar.h"

#include <QCoreApplication>
#include <QLocale>

#include "audioinfo/NumberText.h"
#include "audioinfo/Rounding.h"

namespace kw {

void StatusBarState::setPanel(int index, const QString& text) {
    panels_.at(index - 1) = text;
    Q_EMIT changed();
}

StatusPanelTexts StatusBarState::firstSix() const {
    StatusPanelTexts texts;
    for (int i = 0; i < 6; ++i) texts[i] = panels_[i];
    return texts;
}

// Panels 7 and 8 keep their texts.
void StatusBarState::setFirstSix(const StatusPanelTexts& texts) {
    for (int i = 0; i < 6; ++i) panels_[i] = texts[i];
    Q_EMIT changed();
}

// Converting to double first keeps large cluster counts from overflowing an integer product:
// 262144 free clusters of 8 sectors of 512 bytes give 1024.0.
double FreeMegabytes(const FreeSpace& space) {
    return roundHalfEven1(static_cast<double>(space.freeClusters) / 1048576.0 *
                          static_cast<double>(space.sectorsPerCluster) *
                          static_cast<double>(space.bytesPerSector));
}

QString FreeSpacePanelText(const FreeSpace& space, const TextEntries& texts) {
    return texts.TxtPanelFreeDisk + LocaleNumberText(FreeMegabytes(space), 1) + texts.TxtUnitMb +
           QStringLiteral("  ");
}

QString PlainTitle() {
    return QStringLiteral("Kestrelwave v%1.%2").arg(KW_VERSION_MAJOR).arg(KW_VERSION_MINOR);
}

}  // namespace kw
