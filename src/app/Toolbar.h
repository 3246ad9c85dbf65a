#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

#include "audioinfo/TypeFilter.h"
#include "codecsettings/ProgramSettings.h"
#include "formats/CodecKind.h"
#include "texts/UiTexts.h"

namespace kw {

// The thirteen toolbar buttons of the main window, addressed by their 1-based index.
enum class ButtonKind { Plain, DropDown, Check, Group, Gap };

struct ToolbarButton {
    ButtonKind kind = ButtonKind::Plain;
    QString caption;
    QStringList menu;  // drop-down entries (buttons 1 and 2): the names of their targets
    bool enabled = true;
    bool pressed = false;  // check and group buttons
    // Drop-down entries whose target cannot be encoded here, with the reason shown to the
    // user; they stay in the menu, disabled.
    QMap<QString, QString> unavailable{};
    // The format the encoder button writes (buttons 1 and 2); its caption is the name.
    std::optional<CodecKind> target{};
    QString tip{};  // what a click does, in the interface language
};

// Why a target's encoder cannot run on this system.
enum class EncoderGap { Missing, DecodeOnly };
QString EncoderGapTip(UiLanguage language, const QString& target, EncoderGap gap);

// What the toolbar keeps between runs, in the [Toolbar] section of the second settings file:
// the pressed filter and the targets chosen in the menus of the encoder buttons 1 and 2.
struct ToolbarChoices {
    TypeFilter filter = TypeFilter::Wav;
    CodecKind lossyTarget = CodecKind::Mp3;
    CodecKind losslessTarget = CodecKind::Flac;

    bool operator==(const ToolbarChoices&) const = default;
};
// A missing or unknown value, or a target of the other button, keeps its default.
ToolbarChoices ReadToolbarChoices(const ProgramSettings& settings);
void WriteToolbarChoices(ProgramSettings& settings, const ToolbarChoices& choices);
// The "Include subfolders" toggle beside the filters, in the [FileList] section; off unless
// the file says "true".
bool ReadIncludeSubfolders(const ProgramSettings& settings);
void WriteIncludeSubfolders(ProgramSettings& settings, bool on);

class ToolbarState : public QObject {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 13;
    static constexpr int kAllFiles = 5;
    static constexpr int kFirstFilter = 7;
    static constexpr int kLastFilter = 11;
    static constexpr int kHelp = 13;

    ToolbarState();

    const ToolbarButton& button(int index) const { return buttons_.at(index - 1); }
    void setCaption(int index, const QString& caption);
    // Buttons 1 and 2: the target chosen from the menu, captioned with its name.
    void chooseTarget(int index, CodecKind target);
    void setEnabled(int index, bool enabled);
    // The "All files" check button changes its own state before the click is handled.
    void setPressed(int index, bool pressed);
    void setUnavailable(int index, QMap<QString, QString> entries);
    // Every button's tooltip in `language` ("Convert the selection to MP3", "Show MP3
    // files"); those of buttons 1 and 2 follow their chosen target.
    void writeTips(UiLanguage language);
    // Presses one filter button (7..11) and releases the others; buttons 1 and 2 are
    // enabled exactly while the Wav filter is pressed, button 3 exactly while another is.
    void pressFilter(int index);
    int pressedFilter() const;
    bool allFilesPressed() const { return button(kAllFiles).pressed; }
    // The pressed filter and the two targets as they stand.
    ToolbarChoices choices() const;

    // The filter of buttons 7..11 in TypeFilter order; Wav for any other index.
    static TypeFilter filterOfButton(int index);
    static int buttonOfFilter(TypeFilter filter);

Q_SIGNALS:
    void changed();

private:
    QString tipOf(int index) const;

    std::array<ToolbarButton, kButtonCount> buttons_;
    UiLanguage language_ = UiLanguage::English;
};

}  // namespace kw
