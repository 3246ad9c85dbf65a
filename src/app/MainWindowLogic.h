#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "ConversionInputs.h"
#include "Location.h"
#include "OutputOptions.h"
#include "PreviewList.h"
#include "StartArgument.h"
#include "Startup.h"
#include "StatusBar.h"
#include "Toolbar.h"
#include "browser/FileList.h"
#include "browser/FolderTree.h"
#include "browser/SelectionStats.h"
#include "codecsettings/OptionPanels.h"
#include "codecsettings/ProgramSettings.h"
#include "codecsettings/SettingsFile.h"
#include "codecsettings/SettingsRecord.h"
#include "conversion/BatchRunner.h"
#include "conversion/LoudnessSteps.h"
#include "platform/Platform.h"
#include "preview/PreviewPlayer.h"
#include "texts/TitleMode.h"
#include "texts/UiTexts.h"

namespace kw {

// The main window's behaviour without its widgets: the creation handler, the toolbar,
// the status bar, the title, the language switch and the close request. It is the one
// place that knows every module; the window only binds widgets to it.
class MainWindowLogic : public QObject,
                        public FileListHost,
                        public FolderTreeHost,
                        public SettingsHost,
                        public ConversionHost {
    Q_OBJECT
public:
    MainWindowLogic(Platform& platform, ProgramPaths paths, QObject* parent = nullptr);

    Platform& platform() { return platform_; }
    const ProgramPaths& paths() const { return paths_; }
    ToolbarState& toolbar() { return toolbar_; }
    StatusBarState& statusBar() { return statusBar_; }
    const QString& title() const { return title_; }
    const TextEntries& texts() const override { return texts_; }
    UiLanguage language() const override { return language_; }
    int processorCount() const { return processorCount_; }
    FileList& fileList() { return fileList_; }
    FolderTree& folderTree() { return folderTree_; }
    OptionPanels& options() { return options_; }
    // The Output tab: where outputs go, their names and what they carry over.
    OutputOptions& output() { return output_; }
    SelectionStats& selectionStats() { return stats_; }
    BatchRunner& runner() { return runner_; }
    // What the loudness controls chose for the next batches; kept in [ReplayGain].
    const LoudnessChoice& loudness() const { return loudness_; }
    void setLoudness(const LoudnessChoice& choice) { loudness_ = choice; }
    // "Measure loudness": the chosen files (all listed ones when All files is pressed) get
    // ReplayGain fields themselves, track and album unless the choice is Track alone.
    void measureLoudness();
    PreviewPlayer& preview() { return preview_; }
    // Captions of cmbEncode(0) and (1).
    const QString& stopCaption() const { return stopCaption_; }
    const QString& closeCaption() const { return closeCaption_; }
    // The line over the file list saying why a click started nothing; empty when there is
    // nothing to say. The next click or change of the selection clears it.
    const QString& note() const { return note_; }
    // The "Include subfolders" toggle: the list shows the files of the browsed folder's
    // subfolders too. Kept in the second settings file; off by default.
    bool includeSubfolders() const { return fileList_.includeSubfolders(); }
    void setIncludeSubfolders(bool on);

    // The window's outer frame as the view knows it: placed from the settings before the
    // window is shown, read back when it closes.
    struct WindowFrameAccess {
        std::function<void(const WindowPlacement& pixels)> place;
        std::function<WindowPlacement()> twips;
        std::function<bool()> isNormal;
    };
    void setWindowFrameAccess(WindowFrameAccess access) { frame_ = std::move(access); }
    // How the program ends after a failure that cannot be survived; tests replace it.
    void setTerminate(std::function<void()> terminate) { terminate_ = std::move(terminate); }

    // The start-up from window creation to the moment the window may be shown.
    void start();
    // The "Код ошибки: " message for a failure at one of the places that cannot go on, then
    // the end of the program without saving.
    void endWithFailure(const std::exception& failure, const char* place);
    // A folder (or a file to select) from the command line, opened instead of the stored one.
    void setStartRequest(std::optional<StartRequest> request) {
        startRequest_ = SpelledRequest(platform_, std::move(request));
    }

    // --- window events ------------------------------------------------------------------
    void Form_Load();
    void tbMain_ButtonClick(int index);
    void tbMain_ButtonMenuClick(int index, const QString& entry);
    void cmdDefault_Click();
    void stbMain_PanelClick(int index);
    // False: the window refuses to close.
    bool Form_QueryClose();
    // While the conversion area is shown it covers every control but the status bar, and
    // those controls neither take the focus nor act.
    bool conversionAreaVisible() const;
    // A later start handed over its folder or file: it opens as a start argument does, unless
    // a batch is shown (its list stays), and the window comes to the front either way.
    void openHandedOver(const QString& path);
    // The location field's Enter: the typed folder opens (or the typed file's, with it
    // selected); otherwise nothing changes and the reason is returned.
    QString openLocation(const QString& typed);
    // Dropped folders and files (text/uri-list): a folder opens; files open their folder with
    // their type's filter pressed and their rows checked. Nothing while a batch is shown.
    void openDropped(const QStringList& paths);
    // Ctrl+H: hidden folders in the tree or not; kept in the second settings file.
    void toggleHiddenFolders();
    // F5: the tree's opened folders and the list read again.
    void refreshBrowser();
    // Shows a line over the file list (why a typed path opened nothing).
    void showNote(const QString& note) { setNote(note); }
    // The system ends the program (a signal to end, a logout): saves as a close does, also
    // while the conversion area is shown, where a close is refused.
    void saveForSessionEnd();

    // --- shared procedures --------------------------------------------------------------
    void ApplyUiTexts(UiLanguage language);
    void UpdateWindowTitle(TitleMode mode) override;
    void UpdateFreeSpacePanel(const QString& folder) override;
    void UpdateSelectionStats() override;

Q_SIGNALS:
    void titleChanged();
    // Help was asked for and the system has no viewer for it: the window shows it itself.
    void helpViewerMissing();
    // Texts of controls outside the toolbar and status bar changed.
    void textsChanged();
    void noteChanged();
    // The window comes to the front (a later start handed its argument over).
    void frontRequested();
    void includeSubfoldersChanged();

private:
    void toolbarAction(int index);
    void findEncoderGaps();
    void writeEncoderGapTips(UiLanguage language);
    void writeUiTexts(UiLanguage language);
    void writeControlTexts(UiLanguage language);
    void writeProcessorPanel();
    void setNote(const QString& note);
    void updateOutputExample();

    // FileListHost
    void writeTotalPanels(const QString& panel3, const QString& panel4, const QString& panel5,
                          const QString& panel6) override;
    void subfoldersSkipped(const TreeLeftOut& leftOut) override;

    // FolderTreeHost
    void FillFileList() override { fileList_.FillFileList(); }
    QString ListedFolder() const override { return fileList_.ListedFolder(); }
    // FolderTreeHost and SettingsHost
    QString BrowseFolder() const override { return fileList_.BrowseFolder(); }
    void setBrowseFolder(const QString& folder) override { fileList_.setBrowseFolder(folder); }
    bool holdsAudio(const QString& folder) override { return fileList_.holdsAudio(folder); }
    void fatal(const QString& message) override;

    // SettingsHost
    void setWindowPlacement(const WindowPlacement& pixels) override;
    void applyLanguage(UiLanguage language) override { ApplyUiTexts(language); }
    bool selectDrive(const QString& drive) override {
        return folderTree_.selectDriveOfFolder(drive);
    }
    void setStartFolder(const QString& folder) override { startFolder_ = folder; }
    QString programFolder() const override { return paths_.ProgramFolder; }
    PathStyle pathStyle() const override { return platform_.pathStyle(); }
    bool windowIsNormal() const override { return frame_.isNormal && frame_.isNormal(); }
    WindowPlacement windowTwips() const override {
        return frame_.twips ? frame_.twips() : WindowPlacement{};
    }

    QString settingsPath() const;
    QString programSettingsPath() const;
    void applyToolbarChoices(const ToolbarChoices& choices);
    void saveOnExit();
    void selectStartFile();
    // Opens a folder, or a file's folder with it selected, as a start argument does; rows
    // named in `checked` get their check mark.
    void openRequest(const StartRequest& request, const QStringList& checked = {});
    void writePlaces(UiLanguage language);

    // Toolbar buttons 1 to 3: the setup of the button, then the batch.
    void startConversion(int button);

    void StopPreview() override { preview_.StopPreview(); }
    void setPlayIndex(int index) override { preview_.setPlayIndex(index); }

    Platform& platform_;
    ProgramPaths paths_;
    ToolbarState toolbar_;
    LoudnessChoice loudness_;
    StatusBarState statusBar_;
    QString title_;
    TextEntries texts_;
    UiLanguage language_ = UiLanguage::English;
    FileList fileList_;
    FolderTree folderTree_;
    OptionPanels options_;
    OutputOptions output_;
    SelectionStats stats_;
    SettingsRecord record_{};
    ProgramSettings programSettings_;
    WindowFrameAccess frame_;
    BatchRunner runner_;
    PreviewList previewList_;
    PreviewPlayer preview_;
    QString stopCaption_;
    QString closeCaption_;
    QString note_;
    std::function<void()> terminate_;
    int processorCount_ = 1;
    QString startFolder_;
    std::array<QMap<QString, EncoderGap>, 2> encoderGaps_;  // buttons 1 and 2
    std::optional<StartRequest> startRequest_;
};

}  // namespace kw
