#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <optional>

#include "audioinfo/TypeFilter.h"
#include "platform/Platform.h"
#include "texts/TitleMode.h"

namespace kw {

// The part of an image a track's row plays, in seconds from the image's start; no length
// means to the image's end.
struct PreviewSpan {
    QString imageName;
    double start = 0;
    std::optional<double> length;
};

// What the player reads and changes around it: the file list (rows numbered from 1, as
// PlayIndex is), the window title and the program's failure exit.
class PreviewHost {
public:
    virtual ~PreviewHost() = default;
    virtual int rowCount() const = 0;
    // The row's name; empty for a row with nothing to play: the preview stops there.
    virtual QString rowFileName(int row) const = 0;
    // A track's row plays its span of its image instead of a file of its name.
    virtual std::optional<PreviewSpan> rowSpan(int row) const {
        (void)row;
        return std::nullopt;
    }
    virtual QString rowDuration(int row) const = 0;
    // The first selected row counting from row 1; 0 when none is selected.
    virtual int firstSelectedRow() const = 0;
    virtual void selectRow(int row) = 0;
    virtual void setRowBold(int row, bool bold) = 0;
    virtual void scrollToRow(int row) = 0;
    virtual void setSortedMode(bool on) = 0;
    virtual TypeFilter currentTypeFilter() const = 0;
    // Ends with the path style's separator.
    virtual QString ListedFolder() const = 0;
    virtual void UpdateWindowTitle(TitleMode mode) = 0;
    // Shows the message and ends the program without saving.
    virtual void fatal(const QString& message) = 0;
};

// The texts and the bar of frPlayer.
struct PlayerDisplay {
    QString lblPlay;
    QString lblPlayTime = QStringLiteral("0:00:00");
    int pbPlayMaximum = 1;  // the minimum is always 0
    int pbPlayValue = 0;
};

enum class PlayerState { Idle, Waiting, Playing };

// The preview player: plays the rows of the file list one after another from the selected
// row. WAV rows go to the system's sound playback and end when their duration has passed;
// the other filters start a decoder process that plays the file itself, and its row ends
// when the process does. A track's row plays its span of its image through the lossless
// formats' player (ffplay), whatever the filter, and ends when the player does. Everything runs on
// the UI thread: tmrPlay (100 ms) calls tmrPlay_Timer, which reads the clock once and polls the
// decoder with a zero-time check.
class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    enum Button { PlayButton = 0, StopButton = 1, PreviousButton = 2, NextButton = 3 };
    static constexpr int kButtonCount = 4;
    static constexpr int kNormalSet = 0;
    static constexpr int kHighlightedSet = 1;
    static constexpr int kTickMilliseconds = 100;

    // toolFolder ends with the separator; exeNames adds ".exe" to the decoders' names.
    PreviewPlayer(Platform& platform, PreviewHost& host, QString toolFolder, bool exeNames,
                  QObject* parent = nullptr);
    ~PreviewPlayer() override;

    int PlayIndex() const { return playIndex_; }
    void setPlayIndex(int index) { playIndex_ = index; }
    const PlayerDisplay& display() const { return display_; }
    PlayerState state() const;
    QTimer& tmrPlay() { return tmrPlay_; }
    // The picture set (normal or highlighted) a button shows.
    int pictureSetOf(int button) const { return pictureSets_.at(static_cast<size_t>(button)); }

    // --- events --------------------------------------------------------------------------
    void imPlay_Click(int button);
    void imPlay_MouseMove(int button);
    void frPlayer_MouseMove();
    void tmrPlay_Timer();

    // --- shared procedures ---------------------------------------------------------------
    void StopPreview();
    void PlayRow();

Q_SIGNALS:
    void displayChanged();
    void picturesChanged();

private:
    bool rowInList(int row) const { return row > 0 && row <= host_.rowCount(); }
    void clickButton(int button);
    void startFromPlayIndex();
    bool startSound(const QString& path, const std::optional<PreviewSpan>& span);
    void resetDisplay();
    void replaceProcess(ProcessHandle handle);
    bool rowHasEnded();
    void showElapsed(int elapsed);

    Platform& platform_;
    PreviewHost& host_;
    QString toolFolder_;
    bool exeNames_ = false;
    int playIndex_ = 0;
    ProcessHandle previewProcess_ = 0;
    // Seconds since midnight in single precision, as the clock's start mark is kept.
    float playStartTime_ = 0.0F;
    // PlayRow has started a row and no stop has come since: Playing rather than Waiting.
    bool rowStarted_ = false;
    // The row plays through a process, not the system's sound playback.
    bool rowByProcess_ = false;
    QTimer tmrPlay_;
    PlayerDisplay display_;
    std::array<int, kButtonCount> pictureSets_{kNormalSet, kNormalSet, kNormalSet, kNormalSet};
};

}  // namespace kw
