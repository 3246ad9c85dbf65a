/*
 * Checks how a coder's raw console output becomes text fit to show, by comparing exact strings.
 * TerminalText gets the raw bytes with their cursor moves and erasures, and must return what would
 * be left on the screen. CoderFailureText is then given the same kind of tail together with a
 * process exit, to show when the exit itself is put into words. The lame sample and its expected
 * text serve both, so a change to either constant affects two tests.
 */
#include <gtest/gtest.h>

#include "conversion/BatchTexts.h"
#include "conversion/TerminalText.h"

namespace kw {
namespace {

// What lame 3.100 writes to a pipe: its bar and histogram redrawn three lines up each time.
constexpr const char* kLameTail =
    "Encoding as 44.1 kHz j-stereo MPEG-1 Layer III (7.3x) 192 kbps qval=3\n"
    "\r    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA \r\n"
    "     0/       ( 0%)|    0:00/     :  |    0:00/     :  |         x|     :  \r\n"
    "00:03-----------------------------------\x1b[K\n"
    "   kbps      %     %\x1b[K\n"
    "    0.0           \x1b[K\x1b[A\x1b[A\x1b[A\r"
    "   100/116    (86%)|    0:00/    0:00|    0:00/    0:00|   54.855x|    0:00 \n"
    "----------------------------00:00-------\x1b[K\n"
    "   kbps        MS  %     long switch short %\x1b[K\n"
    "  192.0      100.0        98.5   1.0   0.5\x1b[K\x1b[A\x1b[A\x1b[A\r"
    "   116/116   (100%)|    0:00/    0:00|    0:00/    0:00|   54.619x|    0:00 \n"
    "----------------------------------------\x1b[K\n"
    "   kbps        MS  %     long switch short %\x1b[K\n"
    "  192.0      100.0        97.4   1.7   0.9\x1b[K\n"
    "Writing LAME Tag...done\n";

// Each pass draws four lines and ends on the fourth without a newline, so three moves up return to
// the progress line. The last pass ends with a newline instead, which puts the closing line below
// the block.
constexpr const char* kLameShown =
    "Encoding as 44.1 kHz j-stereo MPEG-1 Layer III (7.3x) 192 kbps qval=3\n"
    "    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA\n"
    "   116/116   (100%)|    0:00/    0:00|    0:00/    0:00|   54.619x|    0:00\n"
    "----------------------------------------\n"
    "   kbps        MS  %     long switch short %\n"
    "  192.0      100.0        97.4   1.7   0.9\n"
    "Writing LAME Tag...done";

// Each progress line keeps the state it was left in; nothing of a control character stays.
TEST(TerminalText, ProgressKeepsItsLastStateAndControlCharactersGo) {
    // A carriage return only moves the cursor: "99" over "1234 frames" leaves "9934 frames".
    // Backspaces also drop what they pass: after eleven of them "ERROR" stands alone, without the
    // "mplete" that plain overwriting would leave.
    const struct {
        const char* name;
        // The literal for the control characters is split because b, c and d are hex digits and
        // would otherwise be read into the escape before them.
        QString raw;
        QString shown;
    } cases[] = {
        {"plain lines", "first\nsecond", "first\nsecond"},
        {"flac's backspaces, its blanks trimmed off the tail",
         "a.flac: 50% complete\b\b\b\b\b\b\b\b\b\b\b\bdone        \n"
         "b.flac: 9% complete\b\b\b\b\b\b\b\b\b\b\bERROR",
         "a.flac: done\nb.flac: ERROR"},
        {"carriage returns and Windows line ends", "  10%\r  55%\r 100%\r\nDone\r\n\n",
         " 100%\nDone"},
        {"a shorter state over a longer one", "1234 frames\r99\n", "9934 frames"},
        {"lame's redrawn block", kLameTail, kLameShown},
        {"colours and other escapes", "\x1b[1;31merror\x1b[0m: bad\x1b(B frame",
         "error: bad frame"},
        {"bells, deletes and C1 controls",
         QString::fromUtf8("a\x07"
                           "b\x7f"
                           "c\xc2\x9b"
                           "d"),
         "abcd"},
        {"erase the line, or up to the cursor", "gone\x1b[2K\rkept\nxx\x1b[1Ky", "kept\n  y"},
        {"a cursor above the tail's first line", "\x1b[9Atop\x1b[Bnext", "top\n   next"},
        {"a stream of nothing readable", "\r\x1b[K\b\n\x1b[A", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalText(c.raw), c.shown) << c.name;
}

// However far an escape sends the cursor, the text grows by at most a terminal's width.
TEST(TerminalText, AHostileMoveCannotBlowTheTextUp) {
    // 1024 blanks and the x.
    EXPECT_EQ(TerminalText("\x1b[999999999Cx").size(), 1025);
    EXPECT_LE(TerminalText("\x1b[999999999Bx").count(QLatin1Char('\n')), 1024);
}

// The row's tooltip reads as the terminal would; with nothing readable it falls back on the
// exit code.
TEST(TerminalText, ATooltipShowsTheCodersLastState) {
    const TextEntries& texts = TextEntries::of(UiLanguage::English);
    EXPECT_EQ(CoderFailureText(ProcessExit{false, 1, {}}, kLameTail, texts), kLameShown);
    // A signal is named even when there is readable output, which follows on the next line; the
    // plain exit code 1 above adds nothing.
    EXPECT_EQ(CoderFailureText(ProcessExit{true, 11, "SIGSEGV"}, "  3%\r  7%", texts),
              "The coder was ended by signal SIGSEGV\n  7%");
    EXPECT_EQ(CoderFailureText(ProcessExit{false, 2, {}}, "\r\x1b[K", texts),
              "The coder ended with exit code 2");
}

}  // namespace
}  // namespace kw
