/*
 * Joins the parts behind the main window: toolbar, folder tree, file list, option panels, preview
 * and batch runner. The start sequence sets defaults, lays the stored settings over them and opens
 * the first folder; after that clicks, handed-over paths and language changes act on the same
 * shared state, which saving writes back. Most entry points return early while the conversion area
 * is visible, since a batch is then on show. A failure during start or saving ends the program,
 * whereas one during a click is swallowed and leaves what was already changed.
 */
#include "MainWindowLogic.h"

#include <QDir>
#include <QPointer>
#include <cstdlib>

#include "ConversionInputs.h"
#include "Location.h"
#include "LoudnessOptions.h"
#include "codecsettings/CodecDefaults.h"
#include "codecsettings/Forecast.h"
#include "codecsettings/OpusSettings.h"
#include "conversion/BatchTexts.h"
#include "texts/FailureCode.h"

namespace kw {

namespace {
// Calls write(row, text) for the rows first..last in row order.
template <typename Write>
void writeRows(UiLanguage language, UiRow first, UiRow last, Write write) {
    // Both ends are included, so the UiRow numbers from first to last must all be valid rows.
    for (int number = static_cast<int>(first); number <= static_cast<int>(last); ++number) {
        const auto row = static_cast<UiRow>(number);
        write(row, UiText(language, row));
    }
}
}  // namespace

// Several members receive *this or lambdas over it while it is still being built, so they can keep
// the reference but cannot count on members built after them. The preview takes previewList_,
// which takes fileList_, and also reads paths_; members are built in the order of their
// declaration, so that order matters.
MainWindowLogic::MainWindowLogic(Platform& platform, ProgramPaths paths, QObject* parent)
    : QObject(parent),
      platform_(platform),
      paths_(std::move(paths)),
      fileList_(platform, *this),
      folderTree_(platform, *this),
      options_([this](int button) { return toolbar_.button(button).caption; },
               [this] { UpdateSelectionStats(); }),
      output_(platform.pathStyle()),
      runner_(platform, *this),
      previewList_(
          fileList_, [this](TitleMode mode) { UpdateWindowTitle(mode); },
          [this](const QString& message) { fatal(message); }),
      preview_(platform, previewList_, paths_.ToolFolder, ToolNamesCarryExe(platform)),
      terminate_([] { std::exit(1); }) {}

void MainWindowLogic::start() {
    // A failure that reaches the start-up itself ends the program at once: no message, and
    // the settings file stays as it was.
    try {
        Form_Load();
        ApplyUiTexts(UiLanguage::English);
        // Defaults go in before either settings file is read, so that stored values are laid over
        // them and not the other way round.
        ApplyCodecDefaults(options_);
        programSettings_ = ProgramSettings::Read(programSettingsPath());
        // What a batch of a program that died left behind goes before anything is listed.
        RemoveLeftWorkFiles(platform_, paths_.SettingsFolder);
        runner_.setJournalFolder(paths_.SettingsFolder);
        ReadOpusSettings(programSettings_, options_);
        // The hidden-folder flag, the subfolder switch and the type filter are all set before
        // openStartFolder below, so that the first listing already follows them.
        folderTree_.setShowHidden(
            programSettings_.flag(QStringLiteral("Browser"), QStringLiteral("ShowHidden"), false));
        fileList_.setIncludeSubfolders(ReadIncludeSubfolders(programSettings_));
        ToolbarChoices choices = ReadToolbarChoices(programSettings_);
        output_.setChoices(ReadOutputChoices(programSettings_));
        // The output choices keep their own copy of the subfolder switch; setIncludeSubfolders
        // updates the two together as well.
        output_.setListsSubfolders(fileList_.includeSubfolders());
        fileList_.setHiddenPart(ReadHiddenPart(programSettings_));
        loudness_ = ReadLoudnessChoice(programSettings_);
        // A file named on the command line brings its own filter.
        if (startRequest_ && startRequest_->filterButton != 0)
            choices.filter = ToolbarState::filterOfButton(startRequest_->filterButton);
        applyToolbarChoices(choices);
        if (IsSettingsFileValid(platform_, settingsPath())) {
            LoadSettings(record_, settingsPath(), options_, *this);
        } else {
            // Without a valid settings file the start folder is looked up, and if its drive cannot
            // be selected the root of the program's drive takes its place.
            startFolder_ = FirstStartFolder(platform_, paths_);
            if (!folderTree_.selectDriveOfFolder(startFolder_))
                startFolder_ = programDriveRoot(platform_, paths_);
        }
        findEncoderGaps();
        // Placed after the settings are loaded, so that a folder given on the command line wins
        // over the stored one.
        if (startRequest_) {
            startFolder_ = startRequest_->folder;
            folderTree_.selectDriveOfFolder(startFolder_);
        }
        folderTree_.openStartFolder(startFolder_);
        // Must follow openStartFolder, because the file is searched among the rows which that call
        // lists.
        if (startRequest_ && !startRequest_->fileName.isEmpty()) selectStartFile();
        processorCount_ = ClampProcessorCount(platform_.processorCount());
        // The panel's label comes from texts_, which ApplyUiTexts has filled by now.
        writeProcessorPanel();
        // A stored folder that is gone or garbage was not listed: the panel tells the space
        // where the listed folder lies.
        const QString listed = fileList_.ListedFolder();
        UpdateFreeSpacePanel(listed.isEmpty() ? startFolder_ : listed);
    } catch (const std::exception&) {
        terminate_();
    }
}

void MainWindowLogic::Form_Load() {
    try {
        UpdateWindowTitle(TitleMode::Plain);
        options_.fillFixedLists();
        // Button 3 is the decoding one, as startConversion shows; it is disabled from the outset.
        toolbar_.setEnabled(3, false);
        toolbar_.pressFilter(ToolbarState::kFirstFilter);
        // The information values start as "0" and the slot pictures grey in their own states.
        options_.showStartPanels();
    } catch (const std::exception& failure) {
        fatal(FailureMessage(FailureNumberOf(failure), FailurePlace::WindowCreation));
    }
}

void MainWindowLogic::openHandedOver(const QString& path) {
    // Sent before the check, so the window is brought forward even when the conversion area keeps
    // the path from being opened.
    Q_EMIT frontRequested();
    if (conversionAreaVisible()) return;
    const std::optional<StartRequest> request =
        SpelledRequest(platform_, StartRequestOf({path}, platform_.pathStyle()));
    if (request) openRequest(*request);
}

// Goes to the request's folder, selects its file if it names one, and checks the files named in
// `checked`. It replaces startRequest_, which selectStartFile reads, so a request from the command
// line no longer counts afterwards.
void MainWindowLogic::openRequest(const StartRequest& request, const QStringList& checked) {
    BusyPointer busy(platform_);
    try {
        setNote({});
        startRequest_ = request;
        const int filter = startRequest_->filterButton;
        // The filter is changed before the folder opens, so the listing is made with it.
        // selectStartFile then finds the filter already pressed and does not fill the list a
        // second time.
        if (filter != 0 && toolbar_.pressedFilter() != filter) {
            toolbar_.pressFilter(filter);
            fileList_.setTypeFilter(ToolbarState::filterOfButton(filter));
        }
        folderTree_.selectDriveOfFolder(startRequest_->folder);
        folderTree_.openStartFolder(startRequest_->folder);
        if (!startRequest_->fileName.isEmpty()) selectStartFile();
        if (checked.isEmpty()) return;
        FileListModel& rows = fileList_.model();
        for (int row = 0; row < rows.count(); ++row) {
            // Names are compared with the text of column 0, and track rows are passed over, so
            // only rows that stand for whole files are checked.
            if (!rows.isTrack(row) && checked.contains(rows.cellText(row, 0)))
                rows.setCheckState(row, Qt::Checked);
        }
        // The totals are worked out once, after all the marks are set.
        UpdateSelectionStats();
    } catch (const std::exception&) {
        // Ends silently, as a toolbar click does; what it changed so far stays.
    }
}

QString MainWindowLogic::openLocation(const QString& typed) {
    if (conversionAreaVisible()) return {};
    const LocationAnswer answer = ResolveLocation(platform_, typed, language_);
    if (answer.request) openRequest(*answer.request);
    // The reason is empty after a success as well as for blank text; the caller can show it just
    // when it holds something.
    return answer.reason;
}

// The first path decides what opens. A folder opens alone and the other paths are ignored; a file
// opens its folder, and of the other paths only files in that same folder are checked.
void MainWindowLogic::openDropped(const QStringList& paths) {
    if (conversionAreaVisible() || paths.isEmpty()) return;
    const std::optional<StartRequest> first = RequestOfPath(platform_, paths.first());
    if (!first) return;
    if (first->fileName.isEmpty()) {
        openRequest(*first);
        return;
    }
    // The files of the first file's folder; the first whose type a filter lists names it.
    StartRequest request = *first;
    QStringList names;
    for (const QString& path : paths) {
        const std::optional<StartRequest> file = RequestOfPath(platform_, path);
        if (!file || file->folder != request.folder || file->fileName.isEmpty()) continue;
        names.append(file->fileName);
        // If a.txt has no filter button and b.mp3 from the same folder does, the request becomes
        // the one for b.mp3, while both names stay in the list. Once a filter is found, later
        // files no longer change the request. The loop starts at the first path again, so its own
        // name is included.
        if (request.filterButton == 0 && file->filterButton != 0) request = *file;
    }
    openRequest(request, names);
}

void MainWindowLogic::toggleHiddenFolders() {
    if (conversionAreaVisible()) return;
    folderTree_.setShowHidden(!folderTree_.showHidden());
}

void MainWindowLogic::refreshBrowser() {
    if (conversionAreaVisible()) return;
    folderTree_.refresh();
}

void MainWindowLogic::writePlaces(UiLanguage language) {
    QList<DriveList::Place> places;
    const QString home = platform_.homeFolder();
    const QString music = platform_.musicFolder();
    // A place is offered only if its folder can be listed, which also leaves out an empty path.
    const auto exists = [this](const QString& folder) {
        return !folder.isEmpty() && platform_.listSubfolders(folder).status == FolderListStatus::Ok;
    };
    if (exists(home)) places.append({UiText(language, TextId::PlaceHome), home});
    // Where the music folder is the home folder itself, one entry is enough.
    if (music != home && exists(music))
        places.append({UiText(language, TextId::PlaceMusic), music});
    folderTree_.drvMain().setPlaces(std::move(places));
}

// The file named on the command line: its type's filter is pressed and its row selected.
void MainWindowLogic::selectStartFile() {
    const int filter = startRequest_->filterButton;
    if (filter == 0) return;
    // The simulated click presses the filter and refills the list, so the rows must be searched
    // after it, not before.
    if (toolbar_.pressedFilter() != filter) tbMain_ButtonClick(filter);
    FileListModel& rows = fileList_.model();
    for (int row = 0; row < rows.count(); ++row) {
        if (!rows.isTrack(row) && rows.cellText(row, 0) == startRequest_->fileName) {
            rows.setSelectedRow(row);
            return;
        }
    }
}

QString MainWindowLogic::settingsPath() const {
    return SettingsFilePath(platform_.pathStyle(), paths_.SettingsFolder);
}

QString MainWindowLogic::programSettingsPath() const {
    return ProgramSettings::FilePath(platform_.pathStyle(), paths_.SettingsFolder);
}

// The targets caption their buttons and tabs as their menu entries would, but choose no tab:
// the record's tab does. The filter is pressed before the first fill lists its files.
void MainWindowLogic::applyToolbarChoices(const ToolbarChoices& choices) {
    bool captionsChanged = false;
    for (const auto& [button, target] :
         {std::pair{1, choices.lossyTarget}, std::pair{2, choices.losslessTarget}}) {
        // A target that is already set is skipped; only a real change asks for the tab refresh
        // below, which then runs once for both buttons.
        if (toolbar_.button(button).target == target) continue;
        toolbar_.chooseTarget(button, target);
        options_.setTabCaption(button, InfoOf(target).name);
        captionsChanged = true;
    }
    if (captionsChanged) options_.TabOpt_Click();
    const int filter = ToolbarState::buttonOfFilter(choices.filter);
    if (toolbar_.pressedFilter() == filter) return;
    toolbar_.pressFilter(filter);
    fileList_.setTypeFilter(choices.filter);
}

void MainWindowLogic::setWindowPlacement(const WindowPlacement& pixels) {
    // The frame's callback may be unset, and the placement is then ignored.
    if (frame_.place) frame_.place(pixels);
}

void MainWindowLogic::writeProcessorPanel() {
    statusBar_.setPanel(
        1, texts_.TxtPanelCpu + QString::number(processorCount_) + QStringLiteral("  "));
}

void MainWindowLogic::tbMain_ButtonClick(int index) {
    BusyPointer busy(platform_);
    try {
        // Clears the previous click's note first, as the action below may write a new one.
        setNote({});
        toolbarAction(index);
    } catch (const std::exception&) {
        // The click ends silently; what it changed so far stays.
    }
}

void MainWindowLogic::findEncoderGaps() {
    const bool windowsNames = ToolNamesCarryExe(platform_);
    for (int button : {1, 2}) {
        // Button 1 uses slot 0 and button 2 slot 1. The gaps are stored because a language change
        // words the tips anew from them without looking at the tool folder again.
        encoderGaps_[button - 1] =
            EncoderGaps(platform_, paths_.ToolFolder, toolbar_.button(button).menu, windowsNames);
    }
    writeEncoderGapTips(language());
}

void MainWindowLogic::writeEncoderGapTips(UiLanguage language) {
    for (int button : {1, 2}) {
        QMap<QString, QString> tips;
        const QMap<QString, EncoderGap>& gaps = encoderGaps_[button - 1];
        for (auto it = gaps.begin(); it != gaps.end(); ++it)
            tips.insert(it.key(), EncoderGapTip(language, it.key(), *it));
        // Set even when no gap was found, so that the button's earlier tips are replaced by an
        // empty map.
        toolbar_.setUnavailable(button, std::move(tips));
    }
}

void MainWindowLogic::toolbarAction(int index) {
    // The toolbar lies under the conversion area; F1 (the Help button's key) still works.
    if (conversionAreaVisible() && index != ToolbarState::kHelp) return;
    // A target whose encoder cannot run here would start a batch that can only fail.
    if (index == 1 || index == 2) {
        const ToolbarButton& button = toolbar_.button(index);
        // The keys are target names, so this lookup relies on the button's caption being the name
        // of its chosen target. The stored tip then serves as the note.
        if (button.unavailable.contains(button.caption)) {
            setNote(button.unavailable.value(button.caption));
            return;
        }
    }
    if (index >= 1 && index <= 3) {
        startConversion(index);
    } else if (index == ToolbarState::kAllFiles) {
        // No mark is changed here; the totals read the button's pressed state themselves.
        UpdateSelectionStats();
    } else if (index >= ToolbarState::kFirstFilter && index <= ToolbarState::kLastFilter) {
        toolbar_.pressFilter(index);
        fileList_.setTypeFilter(ToolbarState::filterOfButton(index));
        fileList_.FillFileList();
    } else if (index == ToolbarState::kHelp) {
        // The callback may run after this object is gone, so it holds a QPointer, which turns null
        // on destruction, rather than a bare pointer.
        platform_.openDocumentOr(paths_.HelpFile, [self = QPointer<MainWindowLogic>(this)] {
            if (self) Q_EMIT self->helpViewerMissing();
        });
    }
}

void MainWindowLogic::tbMain_ButtonMenuClick(int index, const QString& entry) {
    if ((index != 1 && index != 2) || toolbar_.button(index).unavailable.contains(entry) ||
        conversionAreaVisible())
        return;
    try {
        const CodecKindInfo* target = CodecKindNamed(entry);
        // An entry is accepted only under the button its codec belongs to, so a lossless name
        // cannot become the lossy button's target or the reverse.
        if (!target || target->button != static_cast<EncoderButton>(index)) return;
        toolbar_.chooseTarget(index, target->kind);
        options_.captionAndSelectTab(index, target->name);
        // The example is named after button 1's target, so a new target for button 2 leaves it as
        // it is.
        if (index == 1) updateOutputExample();
    } catch (const std::exception&) {
    }
}

void MainWindowLogic::cmdDefault_Click() {
    // The qualifier is needed: without it the name would mean this member function, which takes no
    // arguments.
    kw::cmdDefault_Click(options_, platform_, texts_.TxtRestoreDefaults);
}

void MainWindowLogic::UpdateSelectionStats() {
    // Any note meant to stay must therefore be set after this call.
    setNote({});  // the note was about the selection before
    const FileListModel& rows = fileList_.model();
    // The statistics ask for rows through this function instead of receiving a copied list; it
    // refers to the local rows, so it is good only during the call below.
    const auto rowAt = [&rows](int row) {
        return StatsRow{rows.cellText(row, 1),   rows.cellText(row, 2), rows.cellText(row, 3),
                        rows.cellText(row, 4),   rows.cellText(row, 5), rows.isChecked(row),
                        rows.isCoveredImage(row)};
    };
    stats_.UpdateSelectionStats(rows.count(), rowAt, toolbar_.allFilesPressed(),
                                ForecastBitrates(options_), texts_);
    updateOutputExample();
}

// The example names the first chosen file, or the first listed one while none is chosen, as
// toolbar button 1's target would be called.
void MainWindowLogic::updateOutputExample() {
    const FileListModel& rows = fileList_.model();
    const std::optional<CodecKind> target = toolbar_.button(1).target;
    int first = -1;
    for (int row = 0; row < rows.count(); ++row) {
        if (rows.isTrack(row)) continue;
        // The first file is kept as a fallback while the loop looks for a chosen one. With a track
        // in row 0, an unchecked file in row 1 and a checked one in row 2, the result is 2; with
        // no check at all it is 1.
        if (first < 0) first = row;
        if (toolbar_.allFilesPressed() || rows.isChecked(row)) {
            first = row;
            break;
        }
    }
    // A list without files, or a button without a target, clears the example instead of leaving
    // the previous one.
    if (first < 0 || !target) {
        output_.setExampleFile(std::nullopt);
        return;
    }
    output_.setExampleFile(
        ExampleFile{fileList_.ListedFolder(), rows.fileName(first), InfoOf(*target).extension});
}

void MainWindowLogic::stbMain_PanelClick(int index) {
    if (index != StatusBarState::kLanguagePanel || conversionAreaVisible()) return;
    ApplyUiTexts(nextLanguage(language_));
}

// Returns whether the window may close. While the conversion area is open it refuses and has the
// runner show why; otherwise the settings are saved before it agrees.
bool MainWindowLogic::Form_QueryClose() {
    if (conversionAreaVisible()) {
        runner_.showRefusal(texts_.TxtNoteCloseAreaFirst);
        return false;
    }
    // The walk would go on to its end before the program could quit.
    fileList_.stopFill();
    saveOnExit();
    return true;
}

// Unlike Form_QueryClose, this saves even with the conversion area open and cannot refuse.
void MainWindowLogic::saveForSessionEnd() { saveOnExit(); }

void MainWindowLogic::saveOnExit() {
    try {
        StopPreview();
        // An installed program's settings folder appears with its first save.
        if (paths_.SettingsFolder != paths_.ProgramFolder) QDir().mkpath(paths_.SettingsFolder);
        // The two settings files are written one after the other. If this first save throws, the
        // second file is left untouched, because the handler ends the program.
        SaveSettings(record_, settingsPath(), options_, *this);
        WriteToolbarChoices(programSettings_, toolbar_.choices());
        WriteIncludeSubfolders(programSettings_, fileList_.includeSubfolders());
        WriteOutputChoices(programSettings_, output_.choices());
        WriteOpusSettings(programSettings_, options_);
        // Written once it differs from the default, so an unchanged file stays as it was.
        const QString browser = QStringLiteral("Browser"),
                      showHidden = QStringLiteral("ShowHidden");
        if (folderTree_.showHidden() || !programSettings_.text(browser, showHidden).isEmpty())
            programSettings_.setFlag(browser, showHidden, folderTree_.showHidden());
        WriteHiddenPart(programSettings_, fileList_.hiddenPart());
        WriteLoudnessChoice(programSettings_, loudness_);
        // The calls above only fill programSettings_; this one puts the result into the file.
        programSettings_.write(programSettingsPath());
    } catch (const std::exception&) {
        terminate_();  // a failing save ends the program at once
    }
}

bool MainWindowLogic::conversionAreaVisible() const { return runner_.display().frEncode0Visible; }

void MainWindowLogic::startConversion(int button) {
    // A batch converts the list as it stands; a walk under way adds no row behind its back.
    fileList_.stopFill();
    const bool windowsNames = ToolNamesCarryExe(platform_);
    const std::optional<CodecKind> target = toolbar_.button(button).target;
    // Button 3 decodes, and the pressed filter tells which format; the other buttons encode to
    // their target with the settings on the panels. With no target, or no setup for the
    // combination, nothing starts.
    const std::optional<CoderSetup> setup =
        button == 3
            ? DecodeSetup(ToolbarState::filterOfButton(toolbar_.pressedFilter()), windowsNames)
            : (target ? EncodeSetup(*target, EncoderOptionsOf(options_), windowsNames)
                      : std::nullopt);
    if (!setup) return;
    BatchSource source = BatchSourceOf(fileList_, toolbar_.allFilesPressed(), options_,
                                       processorCount_, paths_.ToolFolder, windowsNames);
    // BatchSourceOf knows neither the output choices nor the loudness choice, so they are added
    // here before the batch is prepared.
    const OutputChoices& output = output_.choices();
    source.naming = output.naming;
    source.copyTags = output.copyTags;
    source.id3v2Version = output.id3v2Version;
    source.skipExisting = output_.skipExisting();
    source.loudness = loudness_;
    if (!runner_.PrepareBatch(*setup, source)) {
        // A refused batch leaves a note only if the runner has recorded what was left out.
        if (const auto& leftOut = runner_.refusedLeftOut())
            setNote(RefusedBatchText(*leftOut, texts_));
    }
}

void MainWindowLogic::setIncludeSubfolders(bool on) {
    // A call with the present value ends here, so a listener of includeSubfoldersChanged that sets
    // the same value again causes no loop.
    if (conversionAreaVisible() || on == fileList_.includeSubfolders()) return;
    BusyPointer busy(platform_);
    setNote({});
    fileList_.setIncludeSubfolders(on);
    // Both copies of the switch are changed before the signal goes out, so its listeners do not
    // meet a mixed state.
    output_.setListsSubfolders(on);
    Q_EMIT includeSubfoldersChanged();
    try {
        fileList_.FillFileList();
    } catch (const std::exception&) {
        // Ends silently, as a filter click does.
    }
}

// The first few paths of each kind; the count says how many there are in all.
void MainWindowLogic::subfoldersSkipped(const TreeLeftOut& leftOut) {
    QStringList parts;
    const auto named = [&](const QStringList& folders, TextId id) {
        if (folders.isEmpty()) return;
        constexpr int kNamed = 3;
        // Five folders become the count 5, the first three paths and an ellipsis; three or fewer
        // are listed in full.
        QString paths = QStringList(folders.mid(0, kNamed)).join(QStringLiteral(", "));
        if (folders.size() > kNamed) paths += QStringLiteral(", …");
        parts << UiText(language_, id).arg(QString::number(folders.size()), paths);
    };
    // Reaching the file bound is reported in preference to a stopped walk, so at most one of these
    // two parts appears.
    if (leftOut.fileBound > 0)
        parts << UiText(language_, TextId::SubfoldersBound).arg(leftOut.fileBound);
    else if (leftOut.stopped)
        parts << UiText(language_, TextId::SubfoldersStopped);
    named(leftOut.unreadable, TextId::SubfoldersUnreadable);
    named(leftOut.otherDrives, TextId::SubfoldersOtherDrives);
    if (!parts.isEmpty()) setNote(parts.join(QStringLiteral("; ")));
}

void MainWindowLogic::measureLoudness() {
    if (conversionAreaVisible()) {
        runner_.showRefusal(texts_.TxtNoteCloseAreaFirst);
        return;
    }
    fileList_.stopFill();
    BatchSource source =
        BatchSourceOf(fileList_, toolbar_.allFilesPressed(), options_, processorCount_,
                      paths_.ToolFolder, ToolNamesCarryExe(platform_));
    source.loudness = loudness_;
    // Measuring was asked for outright, so an Off setting is overridden in this batch's copy. The
    // stored loudness_ keeps its value, and the choice of peak and grouping still applies.
    if (!loudness_.isOn()) source.loudness.mode = ReplayGainMode::TrackAndAlbum;
    BatchPlan plan = PlanLoudnessBatch(source, platform_, texts_, BatchRunner::kMaxSlots);
    // The note is written while the plan is still whole; the next line moves it away.
    if (plan.jobs.isEmpty()) setNote(RefusedBatchText(plan.leftOut, texts_));
    runner_.startPlan(std::move(plan), source.listedFolder);
}

void MainWindowLogic::setNote(const QString& note) {
    // An unchanged note sends no signal, so the frequent clearing calls cost the window nothing.
    if (note_ == note) return;
    note_ = note;
    Q_EMIT noteChanged();
}

void MainWindowLogic::ApplyUiTexts(UiLanguage language) {
    setNote({});
    try {
        writeUiTexts(language);
    } catch (const std::exception&) {
        // Ends silently; the rows written so far keep their new texts.
    }
    // Sent after a failure too, since part of the texts may have changed by then.
    Q_EMIT textsChanged();
}

void MainWindowLogic::writeUiTexts(UiLanguage language) {
    // The order matters: the panels' values are taken out with the old texts, which must happen
    // before texts_ is replaced, and are put back below with the new ones. Reversed, the old
    // labels would no longer match what stands in the panels.
    const StatusPanelTexts values = TakePanelValues(statusBar_.firstSix(), texts_);
    writeControlTexts(language);
    texts_ = TextEntries::of(language);
    // The language changes with its panel: a write ending before here keeps the old one.
    statusBar_.setPanel(7, UiText(language, UiRow::stbMainPanel7));
    language_ = language;
    statusBar_.setFirstSix(RebuildPanels(values, texts_));
    statusBar_.setPanel(8, UiText(language, UiRow::stbMainPanel8));
    // These two take the language as an argument and are repeated here because their texts were
    // built earlier in the previous language.
    writeEncoderGapTips(language);
    writePlaces(language);
    // Names and tips beyond the control texts.
    toolbar_.writeTips(language);
    options_.writeSliderNames(language);
    output_.writeTexts(language);
    writeRows(language, UiRow::lblInfo0, UiRow::lblInfo8,
              [this](UiRow row, const QString& text) { stats_.writeUiText(row, text); });
    stats_.writeForecastCaptions(language);
}

// Rows 1 to 47, in row order, each to the control that owns it.
void MainWindowLogic::writeControlTexts(UiLanguage language) {
    stopCaption_ = UiText(language, UiRow::cmbEncode0);
    closeCaption_ = UiText(language, UiRow::cmbEncode1);
    const auto toOptions = [this](UiRow row, const QString& text) {
        options_.writeUiText(row, text);
    };
    writeRows(language, UiRow::cmbMode0, UiRow::frOptions, toOptions);
    // The gain column's title has its own text id outside the range of rows, so it is appended as
    // the last header.
    runner_.model().setHeaderTexts(
        UiTextRange(language, UiRow::lstCodeColumn1, UiRow::lstCodeColumn6)
        << UiText(language, TextId::GainColumn));
    fileList_.model().setColumnTitles(
        UiTextRange(language, UiRow::lstMainColumn1, UiRow::lstMainColumn6));
    fileList_.model().setTextLanguage(language);
    writeRows(language, UiRow::lblApe, UiRow::lblTta, toOptions);
    writeRows(language, UiRow::cmbModeOpus0, UiRow::cmbModeOpus3, toOptions);
    toolbar_.setCaption(ToolbarState::kAllFiles, UiText(language, UiRow::tbMainButton5));
    toolbar_.setCaption(11, UiText(language, UiRow::tbMainButton11));
    toolbar_.setCaption(ToolbarState::kHelp, UiText(language, UiRow::tbMainButton13));
}

void MainWindowLogic::UpdateWindowTitle(TitleMode mode) {
    switch (mode) {
        case TitleMode::Plain:
            title_ = PlainTitle();
            break;
        case TitleMode::Finished:
            // The literal holds Cyrillic letters as UTF-8 bytes; read as Latin-1, each byte would
            // become a character of its own.
            title_ = QString::fromUtf8("Выполнено! - ") + PlainTitle();
            break;
        case TitleMode::Progress:
            title_ = runner_.progressTitleText(PlainTitle());
            break;
        // The title takes over whatever the preview's label shows at this moment, so that label
        // must be set before the title is updated.
        case TitleMode::Playing:
            title_ = preview_.display().lblPlay + QStringLiteral(" - ") + PlainTitle();
            break;
    }
    Q_EMIT titleChanged();
}

void MainWindowLogic::endWithFailure(const std::exception& failure, const char* place) {
    // The place tells the reader of the message where the failure arose; the number is drawn from
    // the exception itself.
    fatal(FailureMessage(FailureNumberOf(failure), place));
}

// Shows the message and then ends the program. The settings are not saved on this path.
void MainWindowLogic::fatal(const QString& message) {
    platform_.showMessage(message, QString::fromLatin1(kProgramName), MessageIcon::Error,
                          MessageButtons::Ok);
    terminate_();
}

void MainWindowLogic::writeTotalPanels(const QString& panel3, const QString& panel4,
                                       const QString& panel5, const QString& panel6) {
    statusBar_.setPanel(3, panel3);
    statusBar_.setPanel(4, panel4);
    statusBar_.setPanel(5, panel5);
    statusBar_.setPanel(6, panel6);
}

void MainWindowLogic::UpdateFreeSpacePanel(const QString& folder) {
    // The folder need not be the listed one: start passes the start folder when nothing was
    // listed. The label comes from texts_, so a language change has to rebuild this panel.
    statusBar_.setPanel(2, FreeSpacePanelText(platform_.freeSpace(folder), texts_));
}

}  // namespace kw
