/*
 * Plays list rows one after another in a loop of three parts. A click sets playIndex_ and goes
 * through startFromPlayIndex, PlayRow starts the sound and then the timer, and a tick shows the
 * elapsed time and, once the row has ended, raises playIndex_ and calls PlayRow again. StopPreview
 * is the shared way back to idle and has to come before a new start. The view gets no data with
 * the two signals; it reads display() and the picture sets itself.
 */
#include "PreviewPlayer.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include "PreviewDecoder.h"
#include "audioinfo/Duration.h"
#include "audioinfo/Rounding.h"
#include "texts/FailureCode.h"

namespace kw {

namespace {
constexpr double kSecondsPerDay = 86400.0;

}  // namespace

PreviewPlayer::PreviewPlayer(Platform& platform, PreviewHost& host, QString toolFolder,
                             bool exeNames, QObject* parent)
    : QObject(parent),
      platform_(platform),
      host_(host),
      toolFolder_(std::move(toolFolder)),
      exeNames_(exeNames) {
    tmrPlay_.setInterval(kTickMilliseconds);
    connect(&tmrPlay_, &QTimer::timeout, this, &PreviewPlayer::tmrPlay_Timer);
}

// A decoder must not play on after the window that started it is gone, however it went.
PreviewPlayer::~PreviewPlayer() {
    if (platform_.processRunning(previewProcess_)) platform_.terminateProcess(previewProcess_);
}

// Waiting lasts from a click under a decoder filter to the tick that starts the row.
PlayerState PreviewPlayer::state() const {
    if (!tmrPlay_.isActive()) return PlayerState::Idle;
    return rowStarted_ ? PlayerState::Playing : PlayerState::Waiting;
}

void PreviewPlayer::imPlay_Click(int button) {
    try {
        // StopPreview and the first half of PlayRow swallow their own failures. What still arrives
        // here comes, for instance, from the host's list queries or from reading the duration
        // after the sound has started. It must not travel on into Qt's event dispatch.
        clickButton(button);
    } catch (const std::exception& failure) {
        host_.fatal(FailureMessage(FailureNumberOf(failure), FailurePlace::Preview));
    }
}

void PreviewPlayer::clickButton(int button) {
    const int rows = host_.rowCount();
    if (rows == 0) return;
    switch (button) {
        case PlayButton: {
            // The stop comes before the selection is read, so Play without a selected row still
            // ends the running preview.
            StopPreview();
            const int selected = host_.firstSelectedRow();
            if (selected == 0) return;
            playIndex_ = selected - 1;
            startFromPlayIndex();
            break;
        }
        case StopButton:
            StopPreview();
            break;
        case PreviousButton:
            // While row 5 plays, playIndex_ is 5; taking 2 off leaves 3, and the start raises it
            // to 4. After the last row has ended, playIndex_ is one past the list, and both
            // Previous and Next do nothing.
            if (playIndex_ < 2 || playIndex_ > rows) return;
            StopPreview();
            playIndex_ -= 2;
            startFromPlayIndex();
            break;
        case NextButton:
            // The row now playing is already one below the next, so playIndex_ needs no change;
            // StopPreview leaves it alone.
            if (playIndex_ <= 0 || playIndex_ >= rows) return;
            StopPreview();
            startFromPlayIndex();
            break;
        default:
            break;
    }
}

// PlayIndex is one below the row to play. WAV starts at once; a decoder filter waits for
// the next tick, which finds no decoder running and moves on to the row.
void PreviewPlayer::startFromPlayIndex() {
    if (host_.currentTypeFilter() == TypeFilter::Wav) {
        ++playIndex_;
        PlayRow();
    } else {
        // This relies on the StopPreview before it: a decoder still running would make rowHasEnded
        // answer false and hold the new row back.
        tmrPlay_.start();
    }
}

void PreviewPlayer::imPlay_MouseMove(int button) {
    if (button < 0 || button >= kButtonCount ||
        pictureSets_.at(static_cast<size_t>(button)) == kHighlightedSet)
        return;
    // The other buttons keep their sets; frPlayer_MouseMove puts them all back to normal.
    pictureSets_.at(static_cast<size_t>(button)) = kHighlightedSet;
    Q_EMIT picturesChanged();
}

void PreviewPlayer::frPlayer_MouseMove() {
    // The value-initialised array holds zeros, so this test depends on kNormalSet being 0.
    if (pictureSets_ == std::array<int, kButtonCount>{}) return;
    pictureSets_.fill(kNormalSet);
    Q_EMIT picturesChanged();
}

void PreviewPlayer::resetDisplay() {
    display_.lblPlay.clear();
    display_.lblPlayTime = FormatDuration(0);
    display_.pbPlayValue = 0;
}

void PreviewPlayer::StopPreview() {
    try {
        // The timer goes first: if a later step throws, no tick can move on to another row.
        tmrPlay_.stop();
        rowStarted_ = false;
        resetDisplay();
        Q_EMIT displayChanged();
        if (host_.rowCount() > 0 && rowInList(playIndex_)) host_.setRowBold(playIndex_, false);
        platform_.stopWav();
        if (platform_.processRunning(previewProcess_)) platform_.terminateProcess(previewProcess_);
        host_.UpdateWindowTitle(TitleMode::Plain);
        host_.setSortedMode(true);
    } catch (...) {
        // A failure ends the stop where it is; what was already done stays done.
    }
}

// Keeps only the newest decoder's handle; an ended one's bookkeeping goes.
void PreviewPlayer::replaceProcess(ProcessHandle handle) {
    if (previewProcess_ != 0 && !platform_.processRunning(previewProcess_))
        platform_.releaseProcess(previewProcess_);
    previewProcess_ = handle;
}

bool PreviewPlayer::startSound(const QString& path, const std::optional<PreviewSpan>& span) {
    // Without a decoder for the filter the file goes to the system's sound playback. A result of
    // false, from either way of playing, makes PlayRow stop the preview.
    std::optional<PreviewDecoder> decoder =
        PreviewDecoderOf(span ? TypeFilter::Lossless : host_.currentTypeFilter(), path);
    rowByProcess_ = decoder.has_value();
    if (!decoder) return platform_.playWav(path);
    if (span) {
        // QString::number ignores the locale, so the decimal sign is a point: a start of 61.5
        // becomes " -ss 61.500000".
        decoder->arguments += QStringLiteral(" -ss ") + QString::number(span->start, 'f', 6);
        if (span->length)
            decoder->arguments += QStringLiteral(" -t ") + QString::number(*span->length, 'f', 6);
    }
    const ProcessHandle handle = platform_.startProcess(
        PreviewCommand(platform_.pathStyle().flavour(), toolFolder_, exeNames_, *decoder, path));
    if (handle != 0) replaceProcess(handle);
    return handle != 0;
}

void PreviewPlayer::PlayRow() {
    try {
        host_.setSortedMode(false);
        const int rows = host_.rowCount();
        if (!rowInList(playIndex_)) throw std::out_of_range("no such row");
        host_.setRowBold(playIndex_, true);
        host_.selectRow(playIndex_);
        // Scrolls one row further so that the next one is in view too; the last row has none after
        // it.
        host_.scrollToRow(playIndex_ < rows ? playIndex_ + 1 : playIndex_);
        const QString name = host_.rowFileName(playIndex_);
        const std::optional<PreviewSpan> span = host_.rowSpan(playIndex_);
        const QString file = span ? span->imageName : name;
        // Any failure up to here ends the whole preview; the rows after this one are not tried.
        if (name.isEmpty() || file.isEmpty() || !startSound(host_.ListedFolder() + file, span)) {
            StopPreview();
            return;
        }
    } catch (...) {
        StopPreview();
        return;
    }
    rowStarted_ = true;
    // From here on the sound plays: a failure leaves it playing without the timer.
    const QString duration = host_.rowDuration(playIndex_);
    display_.lblPlay =
        host_.rowFileName(playIndex_) + QStringLiteral(" (") + duration + QLatin1Char(')');
    Q_EMIT displayChanged();
    const std::optional<qint64> seconds = ParseDuration(duration);
    // Without a usable duration the timer stays off: the sound plays to its end, no row follows
    // it, and state() says Idle.
    if (!seconds || *seconds > std::numeric_limits<qint32>::max()) return;
    // At least 1, because a maximum of 0 would equal the reset bar value, which rowHasEnded takes
    // as the end of a WAV row.
    display_.pbPlayMaximum = *seconds < 1 ? 1 : static_cast<int>(*seconds);
    playStartTime_ = static_cast<float>(platform_.timeOfDay());
    tmrPlay_.start();
    Q_EMIT displayChanged();
}

void PreviewPlayer::showElapsed(int elapsed) {
    // Past the duration the bar stays full while the time text counts on, as when a decoder runs
    // longer than the listed duration.
    display_.pbPlayValue =
        elapsed >= 0 && elapsed <= display_.pbPlayMaximum ? elapsed : display_.pbPlayMaximum;
    display_.lblPlayTime = FormatDuration(elapsed);
    host_.UpdateWindowTitle(TitleMode::Playing);
}

bool PreviewPlayer::rowHasEnded() {
    if (rowByProcess_ || host_.currentTypeFilter() != TypeFilter::Wav)
        return !platform_.processRunning(previewProcess_);
    if (host_.rowCount() == 0 || !rowInList(playIndex_)) return false;
    // Depends on showElapsed having run earlier in the same tick. A WAV row of 12 seconds ends
    // when the rounded count reaches 12, at about 11.5 seconds.
    return display_.pbPlayValue == display_.pbPlayMaximum;
}

void PreviewPlayer::tmrPlay_Timer() {
    try {
        // While waiting for the first row there is no start time yet to count from.
        if (rowStarted_) {
            double now = platform_.timeOfDay();
            // A start at 86399 and a reading of 1 give 86401, so 2 seconds have passed.
            if (!(now > playStartTime_)) now += kSecondsPerDay;  // the preview crossed midnight
            showElapsed(static_cast<int>(roundHalfEven(now - static_cast<double>(playStartTime_))));
            Q_EMIT displayChanged();
        }
        if (!rowHasEnded()) return;
        if (host_.rowCount() > 0 && rowInList(playIndex_)) host_.setRowBold(playIndex_, false);
        ++playIndex_;
        // Stopped before PlayRow, which starts it again only when the new row has a usable
        // duration.
        tmrPlay_.stop();
        rowStarted_ = false;
        if (playIndex_ <= host_.rowCount()) {
            PlayRow();
            return;
        }
        // The preview is over; sorted mode stays off until the next stop.
        resetDisplay();
        Q_EMIT displayChanged();
        host_.UpdateWindowTitle(TitleMode::Plain);
    } catch (...) {
        // A failed tick ends silently; the next one tries again.
    }
}

}  // namespace kw
