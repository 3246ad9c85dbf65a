#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace kw {

// The interface languages, in the order of the columns of every text table (TextTables.h)
// and of the settings file's language code.
enum class UiLanguage { English, Russian };
inline constexpr int kUiLanguageCount = static_cast<int>(UiLanguage::Russian) + 1;

// The language after the given one, the first after the last.
constexpr UiLanguage nextLanguage(UiLanguage language) {
    return static_cast<UiLanguage>((static_cast<int>(language) + 1) % kUiLanguageCount);
}

// One text in every interface language, UTF-8, a column per UiLanguage.
using LanguageTexts = std::array<const char*, kUiLanguageCount>;
QString textIn(UiLanguage language, const LanguageTexts& texts);

// Rows of the control-text table, named after the control they caption. ApplyUiTexts
// writes rows FirstControlRow..LastControlRow in this order, then the language panel,
// then the rest.
enum class UiRow : int {
    cmbEncode0 = 1,
    cmbEncode1,
    cmbMode0,
    cmbMode1,
    cmbMode2,
    cmbMode3,
    cmbMode4,
    cmbModeOgg0,
    cmbModeOgg1,
    cmbModeOgg2,
    cmbModeMpc0,
    cmbModeMpc1,
    cmbModeMpc2,
    cmdDefault,
    frOptions,
    lstCodeColumn1,
    lstCodeColumn2,
    lstCodeColumn3,
    lstCodeColumn4,
    lstCodeColumn5,
    lstCodeColumn6,
    lstMainColumn1,
    lstMainColumn2,
    lstMainColumn3,
    lstMainColumn4,
    lstMainColumn5,
    lstMainColumn6,
    lblApe,
    lblWv,
    cmbApe0,
    cmbApe1,
    cmbApe2,
    cmbApe3,
    cmbApe4,
    cmbWv0,
    cmbWv1,
    cmbWv2,
    lblVbr1,
    lblVbr2,
    lblFlac0,
    lblFlac2,
    lblTak0,
    lblTak2,
    lblTta,
    tbMainButton5,
    tbMainButton11,
    tbMainButton13,
    stbMainPanel7,
    stbMainPanel8,
    lblInfo0,
    lblInfo1,
    lblInfo2,
    lblInfo6,
    lblInfo7,
    lblInfo8,
    cmbModeOpus0,
    cmbModeOpus1,
    cmbModeOpus2,
    cmbModeOpus3,
};
constexpr int kUiRowCount = static_cast<int>(UiRow::cmbModeOpus3);  // rows count from 1

QString UiText(UiLanguage language, UiRow row);
// The texts of the rows first..last in row order (the six column titles of a list).
QStringList UiTextRange(UiLanguage language, UiRow first, UiRow last);

// Texts outside the control table and TextEntries, named after what shows them. "%1" and
// "%2" are filled in there.
enum class TextId : int {
    BatchNoticeSummary,     // the desktop notice of an ended batch
    BatchNoticeCounts,      // %1 converted, %2 failed
    BatchNoticeNotStarted,  // added to the counts when jobs were left; %1 of them
    EncoderMissing,         // tips of toolbar targets without a working encoder; %1 the target
    EncoderDecodeOnly,
    PlayerPlay,  // names and tips of the player buttons, in button order
    PlayerStop,
    PlayerPrevious,
    PlayerNext,
    HelpWindowTitle,
    HelpSection,  // the help page's anchor of the language's section
    // Tooltips of the toolbar buttons; %1 a format's title, or the titles of a filter's.
    TipEncode,
    TipDecode,
    TipAllFiles,
    TipShowFiles,
    TipShowLossless,
    TipHelp,
    // Accessible names of the option sliders, in OptSlider order (SliderOpus below).
    SliderVbr,
    SliderAbr,
    SliderPresetOgg,
    SliderAbrOgg,
    SliderMpc,
    SliderFlac,
    SliderTak,
    // What a CUE sheet's rows say of it: %1 a track number or a sheet's name, %2 a name
    TrackTip,
    EmbeddedTrackTip,
    SheetTip,
    EmbeddedSheetTip,
    SheetCoding,  // %1 the coding, as found by its mark or as UTF-8
    SheetCodingGuessed,
    SheetCodingChosen,
    SheetCodingMenu,    // the file list's context menu; %1 the sheet's name
    SheetCodingOthers,  // its submenu of the less common codings
    SheetNote,          // %1 the sheet's name, %2 one of the notes below
    NoteLineNotUnderstood,
    NoteTrackBeforeFile,
    NoteNotAudio,
    NoteNoIndex01,
    NoteNoIndex,
    NoteStartsPastEnd,
    NoteStartsTooEarly,
    NoteNoTracks,
    NoteImageMissing,
    NoteImageTaken,
    NoteUnreadable,
    // The Output tab: its caption, its controls' captions (also their accessible names), the
    // pattern's tip and the example under it (%1 the output's path).
    OutputTab,
    OutputFolder,
    OutputNextToSources,
    OutputBrowse,
    OutputBrowseTitle,
    OutputPattern,
    OutputPatternTip,
    OutputExample,
    OutputFolderNotFull,
    OutputCopyTags,
    OutputId3v2,
    SliderOpus,
    // The forecast caption of a lossy target beyond the first three; %1 the target's name.
    ForecastCaption,
    // The tooltip of a file that decodes at a rate of its own (Opus); %1 the encoder's input.
    InputRateTip,
    PlaceHome,  // the drive list's first entries
    PlaceMusic,
    LocationName,        // the location field's accessible name
    LocationNotFound,    // why a typed path opens nothing; %1 the path
    LocationNotFull,     // %1 the path
    LocationUnreadable,  // %1 the path
    HiddenPartMenu,      // the file list's context menu on a sheet's rows
    HiddenPartLeaveOut,
    HiddenPartAddToFirst,
    // The toolbar's toggle that lists the subfolders' files too: caption, name, tip
    SubfoldersCaption,
    SubfoldersName,
    SubfoldersTip,
    SubfoldersUnreadable,  // the note of a fill; %1 how many, %2 their paths
    PresetMirrorFolders,   // the Output tab's pattern presets
    SkipExisting,          // the Output tab's row
    SkipExistingTip,
    PatternPresets,  // the button beside the pattern whose menu holds the presets
    // The loudness controls, the conversion list's Gain column and the file list's action.
    LoudnessTab,
    ReplayGainLabel,
    ReplayGainOff,
    ReplayGainTrack,
    ReplayGainTrackAndAlbum,
    TruePeak,
    AlbumsLabel,
    AlbumsByFolder,
    AlbumsByTags,
    GainColumn,
    MeasureLoudness,
    // The batch's log: the conversion area's button, its panel and the list's context menu.
    LogButton,
    LogTitle,
    LogCopy,
    LogSave,
    LogClose,
    LogNotSaved,  // %1 the file
    LogCopyCommandLine,
    // The note of a fill with the subfolders, after SubfoldersUnreadable.
    SubfoldersOtherDrives,  // %1 how many, %2 their paths
    SubfoldersBound,        // %1 the most files a list holds
    SubfoldersStopped,
};
inline constexpr int kTextIdCount = static_cast<int>(TextId::SubfoldersStopped) + 1;

QString UiText(UiLanguage language, TextId id);

// The named texts other parts build messages and status texts from. A default-constructed
// set is the state before any language was applied: every entry empty.
struct TextEntries {
    QString TxtJobInProgress;
    QString TxtJobDone;
    QString TxtJobBreak;
    QString TxtJobReadOnly;
    QString TxtJobError;
    QString TxtFinished;
    QString TxtOf;
    QString TxtPanelCpu;
    QString TxtPanelFreeDisk;
    QString TxtPanelFiles;
    QString TxtPanelSize;
    QString TxtUnitMb;
    QString TxtPanelDuration;
    QString TxtPanelAvgBitrate;
    QString TxtUnitKb;
    QString TxtUnitKbps;
    QString TxtDriveNotReady;
    QString TxtRestoreDefaults;
    // Conversion list: why a job failed, what a row will replace, and the conversion
    // area's note. "%1" and "%2" stand for a number and a reason.
    QString TxtJobExitCode;
    QString TxtJobSignal;
    QString TxtJobReplacesFile;
    QString TxtJobNotTrashed;
    QString TxtNoteToTrashOne;
    QString TxtNoteToTrashMany;
    QString TxtNoteLeftOutOne;
    QString TxtNoteLeftOutMany;
    QString TxtLeftOutMpcRate;
    QString TxtLeftOutCbrRate;
    QString TxtLeftOutOwnSource;
    // Why a job of several steps failed or what its Done row tells besides; "%1" stands for
    // the coder's own words, a file name or a reason.
    QString TxtJobDecodingFailed;
    QString TxtJobOutputShorter;
    QString TxtJobNotRenamed;
    QString TxtJobNameTaken;
    QString TxtJobTagsNotWritten;
    QString TxtJobCuttingFailed;
    // Why a click started nothing, on the same line: the file list's when no batch is shown.
    QString TxtNoteNothingToConvert;
    QString TxtNoteAllLeftOut;  // %1 files, %2 the reason
    QString TxtNoteCloseAreaFirst;
    // Where outputs go: a chosen folder that is no full path; %1 a folder not made.
    QString TxtLeftOutNoFolder;
    QString TxtJobFolderNotMade;
    QString TxtLeftOutUpToDate;
    // What the loudness measurement tells a row and the note line.
    QString TxtJobGainNotMeasured;  // %1 the reason
    QString TxtJobGainSilent;
    QString TxtNoteAlbumGain;            // %1 files
    QString TxtNoteAlbumGainTrackOnly;   // %1 a file of the album
    QString TxtNoteAlbumGainNotWritten;  // %1 file, %2 the reason
    QString TxtLeftOutCannotTag;
    // The batch's log: a job's state, each step's head and outcome, where its output went.
    QString TxtLogBatchStarted;  // %1 the clock time
    QString TxtLogPending;
    QString TxtLogStep;  // %1 the step's number
    QString TxtLogNotRun;
    QString TxtLogRunning;
    QString TxtLogNotStarted;
    QString TxtLogExitCode;  // %1 the exit status
    QString TxtLogSignal;    // %1 the signal
    QString TxtLogExitUnknown;
    QString TxtLogTaskDone;
    QString TxtLogTaskFailed;
    QString TxtLogFinishTask;  // what the last step of a job does
    QString TxtLogRenamed;     // %1 the work name, %2 the final name
    QString TxtLogWorkName;    // the same for a job whose output did not take its name
    // A source's tag block left unread: %1 the block (one of the names below), %2 its size in
    // MB or its field count, %3 the limit.
    QString TxtJobTagSkippedSize;
    QString TxtJobTagSkippedFields;
    QString TxtTagBlockId3v2;  // in TagBlock order
    QString TxtTagBlockApe;
    QString TxtTagBlockVorbisComment;
    QString TxtTagBlockPicture;
    QString TxtTagBlockInfoChunk;
    QString TxtTagBlockId3Chunk;

    static TextEntries of(UiLanguage language);
};

// Status panels 1 to 6 carry a prefix, a value and sometimes a unit. A language switch
// takes the old prefixes and units off (leaving the values) and puts the new ones on.
using StatusPanelTexts = std::array<QString, 6>;  // panels 1..6
StatusPanelTexts TakePanelValues(const StatusPanelTexts& panels, const TextEntries& current);
StatusPanelTexts RebuildPanels(const StatusPanelTexts& values, const TextEntries& next);

}  // namespace kw
