/*
 * Tests the preview player against a fake platform, whose clock and processes the tests control,
 * and a fake list of rows. A click on a button leads to a decoder process, started on the next
 * timer tick, or under the WAV filter to a sound started at once. Later ticks show the elapsed
 * time and move on to the next row when the process ends or the WAV row's duration has passed. The
 * tests follow this through the player's state, its display and what the fakes recorded. The
 * command line tests at the end need no player.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "FakePreviewHost.h"
#include "preview/PreviewDecoder.h"
#include "preview/PreviewPlayer.h"

namespace kw {
namespace {

using test::FakePlatform;
using test::FakePreviewHost;

class Player : public ::testing::Test {
protected:
    // Three rows of ten seconds each, named 1.mp3 to 3.mp3, so a file name tells its row number,
    // counted from 1.
    Player() : player(platform, host, QStringLiteral("/prog/codec/"), false) {
        for (int i = 1; i <= 3; ++i)
            host.rows.append({QStringLiteral("%1.mp3").arg(i), QStringLiteral("0:00:10")});
        player.setPlayIndex(1);  // as every fill leaves it
    }

    void click(int button) { player.imPlay_Click(button); }
    // The clock moves on and, as the real timer would, a tick comes only while it is on.
    void tickAfter(double seconds) {
        // The clock moves first, so the tick already sees the new time. At most one tick comes,
        // however long the step.
        platform.advance(seconds);
        if (player.tmrPlay().isActive()) player.tmrPlay_Timer();
    }
    // The process of the decoder now playing, checked to be the only one running.
    const FakePlatform::FakeProcess* playing() {
        // Null when nothing runs and also when two decoders run at once, so a player that forgot
        // to end the old one fails the test.
        const QList<ProcessHandle> running = platform.runningHandles();
        if (running.size() != 1) return nullptr;
        return platform.process(running.first());
    }
    QString playingFile() {
        const auto* process = playing();
        // The file is the last argument of the decoders used here; an empty string means that no
        // single decoder runs.
        return process ? process->request.arguments.value(process->request.arguments.size() - 1)
                       : QString();
    }

    FakePlatform platform{PathFlavour::Posix};
    FakePreviewHost host;
    PreviewPlayer player;
};

TEST_F(Player, PlayUnderADecoderFilterWaitsOneTickThenPlaysTheSelectedRow) {
    EXPECT_EQ(player.state(), PlayerState::Idle) << "a new player is idle";
    EXPECT_FALSE(player.tmrPlay().isActive());
    host.selected = 3;
    click(PreviewPlayer::PlayButton);
    EXPECT_EQ(player.state(), PlayerState::Waiting);
    // While waiting, the index stands one row before the selected one, and the tick then steps
    // forward: 3 gives 2 here and 3 after it.
    EXPECT_EQ(player.PlayIndex(), 2);
    EXPECT_TRUE(platform.processes().isEmpty()) << "nothing starts before the tick";
    EXPECT_EQ(player.display().lblPlayTime, "0:00:00");

    tickAfter(0.1);
    EXPECT_EQ(player.state(), PlayerState::Playing);
    EXPECT_EQ(player.PlayIndex(), 3);
    ASSERT_NE(playing(), nullptr);
    EXPECT_EQ(playing()->request.program, "/prog/codec/madplay");
    // The file is a separate argument with its full path, built from the row's name.
    EXPECT_EQ(playing()->request.arguments, QStringList({"-Q", "/music/3.mp3"}));
    EXPECT_EQ(playing()->request.environment, ProcessEnvironment::SoundClient);
    EXPECT_EQ(host.boldRows, QList<int>{3});
    EXPECT_EQ(host.selected, 3);
    EXPECT_EQ(host.scrolledTo.last(), 3) << "the last row has no next row to show";
    EXPECT_FALSE(host.sortedMode);
    EXPECT_EQ(player.display().lblPlay, "3.mp3 (0:00:10)");
    EXPECT_EQ(player.display().pbPlayMaximum, 10);
    EXPECT_TRUE(player.tmrPlay().isActive());
    EXPECT_NE(host.titles.last(), TitleMode::Playing) << "the waiting tick shows no elapsed time";
}

TEST_F(Player, WavRowsStartAtOnceAndEndWhenTheirDurationHasPassed) {
    host.filter = TypeFilter::Wav;
    // The second row has a duration of zero, which the end of the test relies on.
    host.rows = {{"a.wav", "0:00:02"}, {"b.wav", "0:00:00"}};
    host.selected = 1;
    click(PreviewPlayer::PlayButton);
    EXPECT_EQ(player.state(), PlayerState::Playing);
    EXPECT_EQ(platform.playedWavs, QStringList{"/music/a.wav"});
    EXPECT_EQ(host.scrolledTo.last(), 2) << "the next row is scrolled into view";

    tickAfter(1.0);
    EXPECT_EQ(player.display().lblPlayTime, "0:00:01");
    EXPECT_EQ(host.titles.last(), TitleMode::Playing);
    EXPECT_EQ(player.PlayIndex(), 1);
    // Two seconds have now passed, equal to the duration of 0:00:02, and the same tick starts the
    // second row.
    tickAfter(1.0);
    EXPECT_EQ(player.PlayIndex(), 2) << "the second row follows";
    EXPECT_EQ(platform.playedWavs.last(), "/music/b.wav");
    // The maximum is raised from 0 to 1, and the row lasts until the rounded elapsed time reaches
    // it.
    EXPECT_EQ(player.display().pbPlayMaximum, 1) << "a zero duration still gets a bar";
    EXPECT_EQ(host.boldRows, QList<int>{2});

    tickAfter(0.5);  // 0.5 rounds to the even 0
    EXPECT_EQ(player.state(), PlayerState::Playing);
    // 0.7 seconds in all rounds to 1, which reaches the maximum and ends the row.
    tickAfter(0.2);
    EXPECT_EQ(player.state(), PlayerState::Idle) << "after about a second the list is over";
    // One past the last row, which is how the index looks after the list has run out.
    EXPECT_EQ(player.PlayIndex(), 3);
    EXPECT_TRUE(host.boldRows.isEmpty());
    EXPECT_EQ(player.display().lblPlay, "");
    EXPECT_EQ(player.display().lblPlayTime, "0:00:00");
    EXPECT_EQ(host.titles.last(), TitleMode::Plain);
    EXPECT_FALSE(host.sortedMode) << "sorted mode stays off until the next stop";
}

// The listed duration is ten seconds, but the decoder ends after two; the end of the process
// decides.
TEST_F(Player, ADecoderThatEndsEarlyMovesOnAtTheNextTick) {
    host.selected = 1;
    click(PreviewPlayer::PlayButton);
    tickAfter(0.1);
    // The handle is kept, because playing() finds nothing once the process has finished.
    const ProcessHandle first = playing()->handle;
    tickAfter(2.0);
    platform.finishProcess(first);
    // The end is noticed on a tick, so one more is needed before the second row starts.
    tickAfter(0.1);
    EXPECT_EQ(player.PlayIndex(), 2);
    EXPECT_EQ(playingFile(), "/music/2.mp3");
    EXPECT_EQ(host.boldRows, QList<int>{2});
    EXPECT_EQ(player.display().lblPlay, "2.mp3 (0:00:10)");
}

TEST_F(Player, StopEndsTheDecoderAndResetsEverything) {
    host.selected = 2;
    click(PreviewPlayer::PlayButton);
    tickAfter(0.1);
    // The first tick only started the decoder; the three seconds are counted from there.
    tickAfter(3.0);
    const ProcessHandle handle = playing()->handle;
    EXPECT_EQ(player.display().lblPlayTime, "0:00:03");
    EXPECT_EQ(player.display().pbPlayValue, 3);
    click(PreviewPlayer::StopButton);
    EXPECT_EQ(player.state(), PlayerState::Idle);
    // The fake keeps ended processes, so the old handle can still be looked up.
    EXPECT_TRUE(platform.process(handle)->terminated);
    EXPECT_TRUE(platform.runningHandles().isEmpty());
    // Stop silences the WAV output as well, even though a decoder was playing.
    EXPECT_GE(platform.wavStops, 1);
    EXPECT_TRUE(host.boldRows.isEmpty());
    EXPECT_TRUE(host.sortedMode);
    EXPECT_EQ(host.titles.last(), TitleMode::Plain);
    EXPECT_EQ(player.display().lblPlay, "");
    EXPECT_EQ(player.display().lblPlayTime, "0:00:00");
    EXPECT_EQ(player.display().pbPlayValue, 0);
    EXPECT_EQ(player.PlayIndex(), 2) << "the row is kept for previous and next";
}

// Each button from a given PlayIndex: which row plays afterwards (0: the button did
// nothing at all, so what played before plays on).
struct ButtonCase {
    const char* name;
    TypeFilter filter;
    int rows;
    // Matters to the Play button alone; 0 means that no row is selected.
    int selected;
    // Where previous and next start from; it may lie outside the rows, as 0 or one past the end.
    int playIndex;
    int button;
    int playedRow;
};

class Buttons : public Player, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, PlayTheRowTheirConditionAllows) {
    const ButtonCase& c = GetParam();
    host.filter = c.filter;
    // Replaces the fixture's three rows; the longer duration keeps a row from ending during the
    // test.
    host.rows.clear();
    for (int i = 1; i <= c.rows; ++i)
        host.rows.append({QStringLiteral("%1.x").arg(i), QStringLiteral("0:01:00")});
    host.selected = c.selected;
    // Set after the rows, in place of the 1 left by the fixture.
    player.setPlayIndex(c.playIndex);
    click(c.button);
    // A decoder row needs the waiting tick. A WAV row already plays, and a further tick is left
    // out.
    if (c.filter != TypeFilter::Wav) tickAfter(0.1);
    // Nothing was playing before the click, so a button without effect must leave no trace of a
    // start.
    if (c.playedRow == 0) {
        EXPECT_EQ(player.state(), PlayerState::Idle);
        EXPECT_TRUE(platform.processes().isEmpty());
        EXPECT_TRUE(platform.playedWavs.isEmpty());
        return;
    }
    EXPECT_EQ(player.state(), PlayerState::Playing);
    EXPECT_EQ(player.PlayIndex(), c.playedRow);
    EXPECT_EQ(host.boldRows, QList<int>{c.playedRow});
    const QString file = QStringLiteral("/music/%1.x").arg(c.playedRow);
    // The two ways of playing are recorded in different places: WAV files by name, decoders as
    // processes.
    if (c.filter == TypeFilter::Wav)
        EXPECT_EQ(platform.playedWavs, QStringList{file});
    else
        EXPECT_EQ(playingFile(), file);
}

// With n rows, Next plays index + 1 when the index is from 1 to n - 1, and Previous plays index -
// 1 when it is from 2 to n. With 4 rows, Next on 3 plays 4 and on 4 does nothing; Previous on 2
// plays 1 and on 5 does nothing. Play needs a selected row and ignores the index.
INSTANTIATE_TEST_SUITE_P(
    EveryCondition, Buttons,
    ::testing::Values(
        ButtonCase{"PlaySelected", TypeFilter::Mp3, 4, 3, 1, PreviewPlayer::PlayButton, 3},
        ButtonCase{"PlaySelectedWav", TypeFilter::Wav, 4, 3, 1, PreviewPlayer::PlayButton, 3},
        ButtonCase{"PlayNoSelection", TypeFilter::Mp3, 4, 0, 1, PreviewPlayer::PlayButton, 0},
        ButtonCase{"PlayEmptyList", TypeFilter::Wav, 0, 0, 1, PreviewPlayer::PlayButton, 0},
        ButtonCase{"StopPlaysNothing", TypeFilter::Ogg, 4, 2, 2, PreviewPlayer::StopButton, 0},
        ButtonCase{"NextAfterFill", TypeFilter::Ogg, 4, 0, 1, PreviewPlayer::NextButton, 2},
        ButtonCase{"NextWav", TypeFilter::Wav, 4, 0, 3, PreviewPlayer::NextButton, 4},
        ButtonCase{"NextOnLastRow", TypeFilter::Mpc, 4, 0, 4, PreviewPlayer::NextButton, 0},
        ButtonCase{"NextAtZero", TypeFilter::Mpc, 4, 0, 0, PreviewPlayer::NextButton, 0},
        ButtonCase{"NextEmptyList", TypeFilter::Mp3, 0, 0, 0, PreviewPlayer::NextButton, 0},
        ButtonCase{"PreviousOnRow1", TypeFilter::Mp3, 4, 0, 1, PreviewPlayer::PreviousButton, 0},
        ButtonCase{"PreviousOnRow2", TypeFilter::Wav, 4, 0, 2, PreviewPlayer::PreviousButton, 1},
        ButtonCase{"PreviousOnLastRow", TypeFilter::Mpc, 4, 0, 4, PreviewPlayer::PreviousButton, 3},
        ButtonCase{"PreviousAfterTheEnd", TypeFilter::Mp3, 4, 0, 5, PreviewPlayer::PreviousButton,
                   0}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// The table starts from an idle player; here a decoder is running, and a refused button must
// neither stop nor restart it.
TEST_F(Player, AButtonWhoseConditionFailsLeavesThePlayingRowAlone) {
    host.selected = 3;
    click(PreviewPlayer::PlayButton);
    tickAfter(0.1);
    const ProcessHandle handle = playing()->handle;
    click(PreviewPlayer::NextButton);  // on the last row
    // Gives a wrongly accepted click the tick it would need to take effect.
    tickAfter(0.1);
    EXPECT_EQ(player.state(), PlayerState::Playing);
    EXPECT_FALSE(platform.process(handle)->terminated);
    EXPECT_EQ(host.boldRows, QList<int>{3});
}

TEST_F(Player, FailedStartsLeaveThePlayerIdleWithoutAMessage) {
    host.selected = 1;
    // The click itself still succeeds; the start fails on the tick, and the player then goes back
    // as after a stop.
    platform.failEveryStart = true;
    click(PreviewPlayer::PlayButton);
    tickAfter(0.1);
    EXPECT_EQ(player.state(), PlayerState::Idle);
    EXPECT_TRUE(host.boldRows.isEmpty());
    EXPECT_TRUE(host.sortedMode);
    EXPECT_EQ(player.display().lblPlay, "");

    host.filter = TypeFilter::Wav;
    // A failed WAV start shows on the click itself, with no tick between.
    platform.setPlayWavResult(false);
    click(PreviewPlayer::PlayButton);
    EXPECT_EQ(player.state(), PlayerState::Idle);
    // The fake notes the attempt even though it reports failure, so this proves that the start was
    // tried once and not repeated.
    EXPECT_EQ(platform.playedWavs.size(), 1);
    EXPECT_TRUE(host.fatalMessages.isEmpty());
    EXPECT_TRUE(platform.messages.isEmpty());
}

// A row without a file to play (a track of a CUE sheet) starts nothing and stops the preview.
TEST_F(Player, ARowWithoutAFileStopsThePreview) {
    // Index 1 is the second row, the one that follows 1.mp3.
    host.rows[1].name.clear();
    host.selected = 1;
    click(PreviewPlayer::PlayButton);
    tickAfter(0.1);
    ASSERT_EQ(playingFile(), "/music/1.mp3");
    platform.finishProcess(playing()->handle);
    tickAfter(0.1);
    EXPECT_TRUE(platform.runningHandles().isEmpty());
    EXPECT_EQ(player.state(), PlayerState::Idle);
    // The index stays on the row without a file: the preview ends there and does not skip to the
    // third.
    EXPECT_EQ(player.PlayIndex(), 2);
    EXPECT_TRUE(host.sortedMode);
}

// A track's row plays its span of its image through ffplay, under the WAV filter too, and
// the next row follows when the player ends, not when the duration says.
TEST_F(Player, ATrackRowPlaysItsImageFromItsStartToItsEnd) {
    host.filter = TypeFilter::Wav;
    // A span holds the image file, the start in seconds and the length. The first track runs from
    // 2.5 for 3.25 seconds, so the second starts at 5.75; with no length it runs to the end.
    host.rows = {{"01 One", "0:00:03", PreviewSpan{"Album.wav", 2.5, 3.25}},
                 {"02 Two", "0:00:05", PreviewSpan{"Album.wav", 5.75, std::nullopt}},
                 {"b.wav", "0:00:01"}};
    host.selected = 1;
    click(PreviewPlayer::PlayButton);
    ASSERT_NE(playing(), nullptr);
    EXPECT_EQ(playing()->request.program, "/prog/codec/ffplay");
    const QStringList& arguments = playing()->request.arguments;
    // Guards the slice below, which counts back from the end of the list.
    ASSERT_GE(arguments.size(), 5);
    EXPECT_EQ(arguments.mid(arguments.size() - 5),
              QStringList({"-ss", "2.500000", "-t", "3.250000", "/music/Album.wav"}));
    EXPECT_TRUE(platform.playedWavs.isEmpty());
    EXPECT_EQ(player.display().lblPlay, "01 One (0:00:03)");

    // Past the listed three seconds, where a plain WAV row would have moved on already.
    tickAfter(4.0);
    EXPECT_EQ(player.PlayIndex(), 1) << "the track plays until its player ends";
    platform.finishProcess(playing()->handle);
    tickAfter(0.1);
    EXPECT_EQ(player.PlayIndex(), 2);
    ASSERT_NE(playing(), nullptr);
    // No length was given, so -t is left out and the last three arguments are the start and the
    // file.
    EXPECT_EQ(playing()->request.arguments.mid(playing()->request.arguments.size() - 3),
              QStringList({"-ss", "5.750000", "/music/Album.wav"}))
        << "the last track plays to the image's end";
    platform.finishProcess(playing()->handle);
    // The third row has no span, so under the WAV filter it goes back to the platform's own WAV
    // playback.
    tickAfter(0.1);
    EXPECT_EQ(platform.playedWavs, QStringList{"/music/b.wav"}) << "a file's row as before";
}

TEST_F(Player, LosslessRowsPlayThroughFfplayAndAMissingOneLeavesItIdle) {
    host.filter = TypeFilter::Lossless;
    host.rows = {{"a.flac", "0:00:30"}};
    host.selected = 1;
    click(PreviewPlayer::PlayButton);
    tickAfter(0.1);
    ASSERT_NE(playing(), nullptr);
    EXPECT_EQ(playing()->request.program, "/prog/codec/ffplay");
    EXPECT_EQ(playingFile(), "/music/a.flac");
    // Without this option ffplay stays open after the end of the file, and the next row would
    // never follow.
    EXPECT_TRUE(playing()->request.arguments.contains("-autoexit"));

    click(PreviewPlayer::StopButton);
    // The same row that has just played now fails to start, which must leave the player idle and
    // show no message.
    platform.failingPrograms.insert("/prog/codec/ffplay");
    click(PreviewPlayer::PlayButton);
    tickAfter(0.1);
    EXPECT_EQ(player.state(), PlayerState::Idle);
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(Player, ElapsedTimeCrossesMidnightAndReadsHoursOfALongFile) {
    host.rows = {{"long.mp3", "1:05:00"}};
    host.selected = 1;
    platform.setTimeOfDay(86390.0);  // 23:59:50
    click(PreviewPlayer::PlayButton);
    // Takes up the waiting tick without moving the clock, so playback starts at exactly 86390.
    tickAfter(0.0);
    // The time of day wraps from 86405 to 5. The plain difference would be 5 - 86390, so a whole
    // day of 86400 seconds has to be added to give 15.
    tickAfter(15.0);  // five seconds after midnight
    EXPECT_EQ(player.display().lblPlayTime, "0:00:15");
    EXPECT_EQ(player.display().pbPlayValue, 15);
    // Brings the total to 3900 seconds, which is 1:05:00. The step counts from the 15 already
    // passed.
    tickAfter(3900.0 - 15.0);
    EXPECT_EQ(player.display().lblPlayTime, "1:05:00");
    EXPECT_EQ(player.display().pbPlayValue, 3900);
    EXPECT_EQ(player.display().pbPlayMaximum, 3900);
    // The decoder is still running, so the row goes on: the label counts to 3910 seconds while the
    // bar stays at 3900.
    tickAfter(10.0);  // the decoder runs a little longer than the listed duration
    EXPECT_EQ(player.display().lblPlayTime, "1:05:10");
    EXPECT_EQ(player.display().pbPlayValue, 3900) << "the bar stops at its maximum";
}

// With no duration there is no moment to move on, so the second row does not follow and the sound
// has to be ended with Stop.
TEST_F(Player, AnUnreadableDurationLeavesTheSoundWithoutTimer) {
    host.filter = TypeFilter::Wav;
    host.rows = {{"a.wav", ""}, {"b.wav", "0:00:01"}};
    host.selected = 1;
    click(PreviewPlayer::PlayButton);
    EXPECT_EQ(platform.playedWavs.size(), 1);
    EXPECT_FALSE(player.tmrPlay().isActive());
    EXPECT_EQ(player.display().lblPlay, "a.wav ()");
    EXPECT_EQ(host.boldRows, QList<int>{1});
    // Taken before the click, because starting a row may itself have stopped the WAV output; only
    // the increase counts.
    const int stops = platform.wavStops;
    click(PreviewPlayer::StopButton);
    EXPECT_GT(platform.wavStops, stops);
    EXPECT_TRUE(host.boldRows.isEmpty());
}

TEST_F(Player, AFailingButtonEndsTheProgramWithPlaceCode01) {
    // Makes the fake host fail when the player asks for the selected row, so the error arises
    // inside the click.
    host.failSelection = true;
    click(PreviewPlayer::PlayButton);
    // An assertion, as the next line reads the first message and needs it to exist.
    ASSERT_EQ(host.fatalMessages.size(), 1);
    EXPECT_EQ(host.fatalMessages[0], QString::fromUtf8("Код ошибки: 5 01"));
}

TEST_F(Player, HoverHighlightsAButtonUntilThePointerReachesThePanel) {
    int changes = 0;
    QObject::connect(&player, &PreviewPlayer::picturesChanged, [&] { ++changes; });
    for (int i = 0; i < PreviewPlayer::kButtonCount; ++i)
        EXPECT_EQ(player.pictureSetOf(i), PreviewPlayer::kNormalSet);
    player.imPlay_MouseMove(1);
    // The same button again changes no picture and must not send another signal.
    player.imPlay_MouseMove(1);
    player.imPlay_MouseMove(3);
    EXPECT_EQ(player.pictureSetOf(0), PreviewPlayer::kNormalSet);
    EXPECT_EQ(player.pictureSetOf(1), PreviewPlayer::kHighlightedSet);
    EXPECT_EQ(player.pictureSetOf(3), PreviewPlayer::kHighlightedSet) << "the first stays lit too";
    player.frPlayer_MouseMove();
    for (int i = 0; i < PreviewPlayer::kButtonCount; ++i)
        EXPECT_EQ(player.pictureSetOf(i), PreviewPlayer::kNormalSet);
    // One signal each for button 1, button 3 and the return to the panel; the repeated move adds
    // none.
    EXPECT_EQ(changes, 3);
}

TEST_F(Player, APlayingDecoderIsEndedWhenThePlayerGoes) {
    ProcessHandle handle = 0;
    {
        // Declared before the player, so it is destroyed after it and is still there while the
        // player stops.
        FakePreviewHost otherHost;
        otherHost.rows = host.rows;
        otherHost.selected = 1;
        PreviewPlayer other(platform, otherHost, QStringLiteral("/prog/codec/"), false);
        other.imPlay_Click(PreviewPlayer::PlayButton);
        // Called directly, as tickAfter would drive the fixture's own player and not this one.
        other.tmrPlay_Timer();
        ASSERT_NE(playing(), nullptr);
        handle = playing()->handle;
    }
    // Both players share the fixture's platform, which outlives the block and still knows the
    // process.
    EXPECT_TRUE(platform.process(handle)->terminated);
}

struct CommandCase {
    TypeFilter filter;
    const char* windowsLine;
};

TEST(PreviewCommandLine, WindowsLinesQuoteToolAndFileAroundTheArguments) {
    // The same file serves all three rows: PreviewDecoderOf gets the filter alone here, so the
    // .mp3 ending has no say in the tool.
    const CommandCase cases[] = {
        {TypeFilter::Mp3, R"("C:\Prog\codec\madplay.exe" -Q "D:\Music\a.mp3")"},
        {TypeFilter::Ogg, R"("C:\Prog\codec\oggdec.exe" -p "D:\Music\a.mp3")"},
        {TypeFilter::Mpc, R"("C:\Prog\codec\mppdec.exe" --silent "D:\Music\a.mp3")"},
    };
    for (const CommandCase& c : cases) {
        const ProcessRequest request =
            PreviewCommand(PathFlavour::Windows, QStringLiteral("C:\\Prog\\codec\\"), true,
                           *PreviewDecoderOf(c.filter), QStringLiteral("D:\\Music\\a.mp3"));
        EXPECT_EQ(request.commandLine, c.windowsLine);
    }
    // WAV files have no decoder, so the result must be checked before it is dereferenced.
    EXPECT_FALSE(PreviewDecoderOf(TypeFilter::Wav).has_value());
}

TEST(PreviewCommandLine, PosixKeepsAFileNameWithBlanksAndQuotesAsOneArgument) {
    // Blanks, quotes, something like an option and a semicolon: a shell would split this, an
    // argument list keeps it whole.
    const QString name = QStringLiteral("/m/a \"b\" -Q; rm x.ogg");
    const ProcessRequest request = PreviewCommand(PathFlavour::Posix, QStringLiteral("/p/codec/"),
                                                  false, *PreviewDecoderOf(TypeFilter::Ogg), name);
    EXPECT_EQ(request.program, "/p/codec/oggdec");
    EXPECT_EQ(request.arguments, QStringList({"-p", name}));
}

// The Ogg filter lists two kinds: each file plays through its own kind's player.
TEST(PreviewCommandLine, AFilterOfSeveralKindsPlaysEachFileWithItsOwnPlayer) {
    // The ending chooses among the kinds of its filter, whatever its case: b.OPUS goes to ffplay.
    // A name without an ending gets the Ogg player, and c.opus under the MP3 filter still goes to
    // madplay.
    const struct {
        TypeFilter filter;
        const char* file;
        const char* tool;
    } cases[] = {
        {TypeFilter::Ogg, "a.ogg", "oggdec"},       {TypeFilter::Ogg, "b.OPUS", "ffplay"},
        {TypeFilter::Ogg, "noextension", "oggdec"}, {TypeFilter::Mp3, "c.opus", "madplay"},
        {TypeFilter::Lossless, "d.tta", "ffplay"},
    };
    for (const auto& c : cases) {
        const auto decoder = PreviewDecoderOf(c.filter, QString::fromLatin1(c.file));
        // Stops the test before the next line would dereference an empty result.
        ASSERT_TRUE(decoder) << c.file;
        EXPECT_EQ(decoder->tool, c.tool) << c.file;
    }
    // A matching file name does not change the answer: WAV still has no decoder.
    EXPECT_FALSE(PreviewDecoderOf(TypeFilter::Wav, "e.wav").has_value());
}

}  // namespace
}  // namespace kw
