#include "MainWindowLogic.h"

#include <cstdlib>

namespace kw {

MainWindowLogic::MainWindowLogic(Platform& platform, ProgramPaths paths, QObject* parent)
    : QObject(parent), platform_(platform), paths_(std::move(paths)), fileList_(platform, *this),
      folderTree_(platform, *this), terminate_([] { std::exit(1); }) {}

UiLanguage MainWindowLogic::language() const {
    // The language panel's text is the record of the language.
    return statusBar_.panel(StatusBarState::kLanguagePanel) == LanguagePanelText(UiLanguage::Russian)
               ? UiLanguage::Russian
               : UiLanguage::English;
}

void MainWindowLogic::Start() {
    Form_Load();
    ApplyUiTexts(UiLanguage::English);
    if (SettingsFileIsValid(platform_, paths_)) {
        LoadSettings();
    } else {
        startFolder_ = ProgramDriveRoot(platform_, paths_);
    }
    folderTree_.OpenStartFolder(startFolder_);
    processorCount_ = ClampProcessorCount(platform_.processorCount());
    WriteProcessorPanel();
    UpdateFreeSpacePanel(startFolder_);
}

void MainWindowLogic::Form_Load() {
    UpdateWindowTitle(TitleMode::Plain);
    toolbar_.setEnabled(3, false);
    toolbar_.pressFilter(ToolbarState::kFirstFilter);
}

void MainWindowLogic::WriteProcessorPanel() {
    statusBar_.setPanel(1, texts_.TxtPanelCpu + QString::number(processorCount_) + QStringLiteral("  "));
}

void MainWindowLogic::tbMain_ButtonClick(int index) {
    BusyPointer busy(platform_);
    if (index >= 1 && index <= 3) {
        PrepareBatch(index);
    } else if (index == ToolbarState::kAllFiles) {
        UpdateSelectionStats();
    } else if (index >= ToolbarState::kFirstFilter && index <= ToolbarState::kLastFilter) {
        toolbar_.pressFilter(index);
        fileList_.setTypeFilter(ToolbarState::FilterOfButton(index));
        fileList_.FillFileList();
    } else if (index == ToolbarState::kHelp) {
        const QChar sep = platform_.pathStyle().separator();
        platform_.openDocument(paths_.ProgramFolder + QStringLiteral("help") + sep + QStringLiteral("rus") + sep +
                               QStringLiteral("index.htm"));
    }
}

void MainWindowLogic::tbMain_ButtonMenuClick(int index, const QString& entry) {
    if (index != 1 && index != 2) return;
    toolbar_.setCaption(index, entry);
}

void MainWindowLogic::stbMain_PanelClick(int index) {
    if (index != StatusBarState::kLanguagePanel || ConversionAreaVisible()) return;
    const QString& text = statusBar_.panel(index);
    if (text == LanguagePanelText(UiLanguage::English)) ApplyUiTexts(UiLanguage::Russian);
    else if (text == LanguagePanelText(UiLanguage::Russian)) ApplyUiTexts(UiLanguage::English);
}

bool MainWindowLogic::Form_QueryClose() {
    if (ConversionAreaVisible()) return false;
    StopPreview();
    SaveSettings();
    return true;
}

bool MainWindowLogic::ConversionAreaVisible() const { return false; }

void MainWindowLogic::ApplyUiTexts(UiLanguage language) {
    const StatusPanelTexts values = TakePanelValues(statusBar_.firstSix(), texts_);
    WriteControlTexts(language);
    texts_ = TextEntries::of(language);
    statusBar_.setPanel(7, UiText(language, UiRow::stbMainPanel7));
    statusBar_.setFirstSix(RebuildPanels(values, texts_));
    statusBar_.setPanel(8, UiText(language, UiRow::stbMainPanel8));
    Q_EMIT textsChanged();
}

void MainWindowLogic::WriteControlTexts(UiLanguage language) {
    fileList_.model().setColumnTitles(UiTextRange(language, UiRow::lstMainColumn1, UiRow::lstMainColumn6));
    toolbar_.setCaption(ToolbarState::kAllFiles, UiText(language, UiRow::tbMainButton5));
    toolbar_.setCaption(11, UiText(language, UiRow::tbMainButton11));
    toolbar_.setCaption(ToolbarState::kHelp, UiText(language, UiRow::tbMainButton13));
}

void MainWindowLogic::UpdateWindowTitle(TitleMode mode) {
    switch (mode) {
    case TitleMode::Plain: title_ = PlainTitle(); break;
    case TitleMode::Finished: title_ = QString::fromUtf8("Выполнено! - ") + PlainTitle(); break;
    case TitleMode::Progress:
    case TitleMode::Playing: break;
    }
    Q_EMIT titleChanged();
}

void MainWindowLogic::Fatal(const QString& message) {
    platform_.showMessage(message, QString::fromLatin1(kProgramName), MessageIcon::Error, MessageButtons::Ok);
    terminate_();
}

void MainWindowLogic::WriteTotalPanels(const QString& panel3, const QString& panel4, const QString& panel5,
                                       const QString& panel6) {
    statusBar_.setPanel(3, panel3);
    statusBar_.setPanel(4, panel4);
    statusBar_.setPanel(5, panel5);
    statusBar_.setPanel(6, panel6);
}

void MainWindowLogic::UpdateFreeSpacePanel(const QString& folder) {
    statusBar_.setPanel(2, FreeSpacePanelText(platform_.freeSpace(folder), texts_));
}

}  // namespace kw
