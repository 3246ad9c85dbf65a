/*
 * Moves the settings between the fixed-size record file, the option panels and the main window. A
 * load reads the record, then applies window, tab, language, option fields and start folder in
 * that order, and its return value tells the step at which it stopped. A save runs the opposite
 * way: it collects into a copy of the record, converts each value to its field with a range check,
 * and replaces the file once everything fits. The offsets used when applying and collecting must
 * stay each other's inverse, or values would drift from one run to the next.
 */
#include "SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/FileReplace.h"

namespace kw {

namespace {

// ABR values the code byte cannot hold go to the low byte instead; see SettingsRecord.
constexpr int kAbrCodeBase = 128;
// A smaller low byte is not taken as a bitrate, so code 0 with low byte 0 still means 128.
constexpr int kAbrLowMin = 8;

int StoredAbrValue(const SettingsRecord& r) {
    // The low byte counts only beside a code of 0. Code 0 with low byte 96 gives 96, while code 64
    // gives 192 whatever the low byte holds.
    const bool low = r.Mp3AbrCode == 0 && r.Mp3AbrLow >= kAbrLowMin && r.Mp3AbrLow < kAbrCodeBase;
    return low ? r.Mp3AbrLow : r.Mp3AbrCode + kAbrCodeBase;
}

// The code is the language's number in UiLanguage; any code past the languages has always
// meant Russian.
UiLanguage languageOfCode(quint8 code) {
    return code < kUiLanguageCount ? static_cast<UiLanguage>(code) : UiLanguage::Russian;
}

// Steps 5 to 22, one option field each, in the order the load applies them.
int ApplyOptionFields(const SettingsRecord& r, OptionPanels& p) {
    using enum OptCombo;
    using enum OptSlider;
    using enum OptText;
    // setText() reports no result, so a text step counts as done.
    auto text = [&p](OptText box, const SettingsRecord::Text& field) {
        p.setText(box, ReadTextField(field));
        return true;
    };
    // The position in this array fixes the step number that a failed load returns: cmbMode is 5
    // and sliTak is 22. Inserting or moving an entry renumbers those after it. The Ogg fields are
    // stored with offsets, so quality code 75 sets the slider to 65 and ABR code 64 sets it to
    // 192.
    const std::function<bool()> steps[] = {
        [&] { return p.setComboIndex(cmbMode, r.Mp3Mode); },
        [&] { return p.setComboIndex(cmbPreset, r.Mp3Preset); },
        [&] { return p.setSliderAndLabel(sliVbr, r.Mp3VbrQuality); },
        [&] { return p.setSliderAndLabel(sliAbr, StoredAbrValue(r)); },
        [&] { return p.setComboIndex(cmbCbr, r.Mp3CbrIndex); },
        [&] { return text(txtCmd, r.Mp3CommandLine); },
        [&] { return p.setComboIndex(cmbModeOgg, r.OggMode); },
        [&] { return p.setSliderAndLabel(sliPresetOgg, r.OggQualityCode - 10); },
        [&] { return p.setSliderAndLabel(sliAbrOgg, r.OggAbrCode + 128); },
        [&] { return text(txtCmdOgg, r.OggCommandLine); },
        [&] { return p.setComboIndex(cmbModeMpc, r.MpcMode); },
        [&] { return p.setComboIndex(cmbPresetMpc, r.MpcPreset); },
        [&] { return p.setSliderAndLabel(sliMpc, r.MpcQuality); },
        [&] { return text(txtCmdMpc, r.MpcCommandLine); },
        [&] { return p.setSliderAndLabel(sliFlacOpt, r.FlacLevel); },
        [&] { return p.setComboIndex(cmbApe, r.ApeLevel); },
        [&] { return p.setComboIndex(cmbWv, r.WavpackLevel); },
        [&] { return p.setSliderAndLabel(sliTak, r.TakLevel); },
    };
    constexpr int kFirstStep = 5;
    // The first refused value ends the load; the controls set before it keep their new values, and
    // those after it stay untouched.
    for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
        if (!steps[i]()) return kFirstStep + i;
    }
    return 0;
}

// A value that does not fit its byte fails the save; it is never wrapped or clamped.
bool ToByte(int value, quint8& field) {
    // A list without a selection has index -1 and so fails the save too.
    if (value < 0 || value > std::numeric_limits<quint8>::max()) return false;
    field = static_cast<quint8>(value);
    return true;
}

bool TwipsToField(int twips, qint16& field) {
    // There are 1440 twips to the inch, so 15 make one unit of 1/96 inch: 1500 twips are stored as
    // 100.
    const double units = std::nearbyint(twips / 15.0);
    // The range is tested while the value is still a double, because converting one that does not
    // fit qint16 would be undefined.
    if (units < std::numeric_limits<qint16>::min() || units > std::numeric_limits<qint16>::max())
        return false;
    field = static_cast<qint16>(units);
    return true;
}

bool CollectWindow(SettingsRecord& r, const SettingsHost& host) {
    // A minimised or maximised window keeps the placement read at start.
    if (!host.windowIsNormal()) return true;
    const WindowPlacement twips = host.windowTwips();
    // A failure part way leaves some fields already changed, which does no harm because
    // CollectSettings() passes in a copy.
    return TwipsToField(twips.left, r.WindowLeft) && TwipsToField(twips.top, r.WindowTop) &&
           TwipsToField(twips.width, r.WindowWidth) && TwipsToField(twips.height, r.WindowHeight);
}

// The counterpart of StoredAbrValue(): 96 is stored as code 0 with low byte 96, and 192 as code
// 64. A value below 8 or above 383 fails in ToByte().
bool CollectAbr(SettingsRecord& r, int value) {
    if (value >= kAbrLowMin && value < kAbrCodeBase) {
        r.Mp3AbrCode = 0;
        r.Mp3AbrLow = static_cast<quint8>(value);
        return true;
    }
    // Byte 12 goes back as it was read; only at 128 (a code of 0) must it not hold a value
    // the next load would take instead.
    if (value == kAbrCodeBase && r.Mp3AbrLow >= kAbrLowMin && r.Mp3AbrLow < kAbrCodeBase)
        r.Mp3AbrLow = 0;
    return ToByte(value - kAbrCodeBase, r.Mp3AbrCode);
}

// Reverses the offsets of ApplyOptionFields(): an Ogg quality of 65 is stored as 75, and an Ogg
// ABR of 192 as 64. The chain stops at the first value that does not fit, with the record partly
// filled, so call this on a copy.
bool CollectOptions(SettingsRecord& r, const OptionPanels& p) {
    using enum OptCombo;
    using enum OptSlider;
    auto index = [&p](OptCombo id) { return p.combo(id).index; };
    auto value = [&p](OptSlider id) { return p.slider(id).value; };
    auto text = [&p](OptText id) { return MakeTextField(TrimBlanks(p.textBox(id).text)); };
    r.Mp3CommandLine = text(OptText::txtCmd);
    r.OggCommandLine = text(OptText::txtCmdOgg);
    r.MpcCommandLine = text(OptText::txtCmdMpc);
    return ToByte(index(cmbMode), r.Mp3Mode) && ToByte(index(cmbPreset), r.Mp3Preset) &&
           ToByte(value(sliVbr), r.Mp3VbrQuality) && CollectAbr(r, value(sliAbr)) &&
           ToByte(index(cmbCbr), r.Mp3CbrIndex) && ToByte(index(cmbModeOgg), r.OggMode) &&
           ToByte(value(sliPresetOgg) + 10, r.OggQualityCode) &&
           ToByte(value(sliAbrOgg) - 128, r.OggAbrCode) && ToByte(index(cmbModeMpc), r.MpcMode) &&
           ToByte(index(cmbPresetMpc), r.MpcPreset) && ToByte(value(sliMpc), r.MpcQuality) &&
           ToByte(value(sliFlacOpt), r.FlacLevel) && ToByte(index(cmbApe), r.ApeLevel) &&
           ToByte(index(cmbWv), r.WavpackLevel) && ToByte(value(sliTak), r.TakLevel);
}

}  // namespace

// POSIX lets a rename replace a read-only file, and the superuser passes every access
// test, so the file's own write permission is checked as well.
bool IsReadOnlySettingsFile(const QString& path) {
    const QFileInfo info(path);
    // A file that does not exist yet is not read-only, so the first save can create it.
    if (!info.exists()) return false;
    return !info.isWritable() || !(QFile::permissions(path) & QFileDevice::WriteOwner);
}

QString SettingsFilePath(const PathStyle& style, const QString& programFolder) {
    return style.join(programFolder, QStringLiteral("kstrlwav.cfg"));
}

bool IsSettingsFileValid(const Platform& platform, const QString& path) {
    const std::optional<quint32> size = platform.fileSizeByName(path);
    return size && *size == static_cast<quint32>(SettingsRecord::kSize);
}

std::optional<SettingsRecord> ReadSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Bytes past the record's size are ignored here; the exact size is tested separately by
    // IsSettingsFileValid().
    return ReadSettingsRecord(file.read(SettingsRecord::kSize));
}

int LoadSettings(SettingsRecord& record, const QString& path, OptionPanels& panels,
                 SettingsHost& host) {
    const std::optional<SettingsRecord> read = ReadSettingsFile(path);
    if (!read) return 1;
    // The record is taken over before it is applied, so it holds the file's contents even when a
    // later step fails. A following save starts from it.
    record = *read;
    return ApplySettingsRecord(record, panels, host);
}

int ApplySettingsRecord(const SettingsRecord& r, OptionPanels& panels, SettingsHost& host) {
    host.setWindowPlacement({r.WindowLeft, r.WindowTop, r.WindowWidth, r.WindowHeight});
    // Tabs 3 to 5 do not exist: selecting one fails; 0 and values above 5 are ignored.
    if (r.SelectedTab >= 1 && r.SelectedTab <= 5 && !panels.selectTab(r.SelectedTab)) return 3;
    const UiLanguage language = languageOfCode(r.UiLanguageCode);
    if (language != UiLanguage::English) host.applyLanguage(language);
    // A failure here returns before the drive and start folder are set.
    if (const int failed = ApplyOptionFields(r, panels)) return failed;

    const PathStyle style = host.pathStyle();
    const QString lastFolder = ReadTextField(r.LastFolder);
    // When the stored drive is refused, the program's drive and its root folder take over. The
    // result of that second selection is not checked, and 23 is returned either way.
    if (!host.selectDrive(style.driveOf(lastFolder))) {
        const QString program = host.programFolder();
        host.selectDrive(style.driveOf(program));
        host.setStartFolder(style.rootOfPath(program));
        return 23;
    }
    host.setStartFolder(lastFolder);
    return 0;
}

bool CollectSettings(SettingsRecord& record, const OptionPanels& panels, const SettingsHost& host) {
    // Working on a copy leaves the caller's record unchanged on failure. It also carries over what
    // is not collected anew, such as the placement of a maximised window.
    SettingsRecord next = record;
    if (!CollectWindow(next, host)) return false;
    if (!ToByte(panels.selectedTab(), next.SelectedTab)) return false;
    next.UiLanguageCode = static_cast<quint8>(host.language());
    next.LastFolder = MakeTextField(TrimBlanks(host.BrowseFolder()));
    if (!CollectOptions(next, panels)) return false;
    record = next;
    return true;
}

bool WriteSettingsFile(const QString& path, const SettingsRecord& record) {
    if (IsReadOnlySettingsFile(path)) return false;
    return WriteWholeFile(path, WriteSettingsRecord(record));
}

bool SaveSettings(SettingsRecord& record, const QString& path, const OptionPanels& panels,
                  const SettingsHost& host) {
    // The record takes the new values before the file is written, so it keeps them even when the
    // write fails.
    return CollectSettings(record, panels, host) && WriteSettingsFile(path, record);
}

}  // namespace kw
