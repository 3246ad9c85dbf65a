// Loads arbitrary settings records into freshly started option panels.
// Run: build-fuzz/bin/fuzz_settings -max_len=10310 [corpus folder]
// Input shorter than a record is padded with zero bytes, longer input is cut, so every
// input is a file the program would load.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "codecsettings/CodecDefaults.h"
#include "codecsettings/SettingsFile.h"

namespace {

using namespace kw;

struct FuzzHost : SettingsHost {
    void setWindowPlacement(const WindowPlacement&) override {}
    void applyLanguage(UiLanguage applied) override {
        ApplyOptionTexts(*panels, applied);
        shown = applied;
    }
    // A drive whose name starts with "Z" is not there.
    bool selectDrive(const QString& drive) override {
        return !drive.isEmpty() && !drive.startsWith('Z');
    }
    void setStartFolder(const QString& folder) override { startFolder = folder; }
    QString programFolder() const override { return QStringLiteral("C:\\Audio\\"); }
    PathStyle pathStyle() const override { return PathStyle(PathFlavour::Windows); }
    bool windowIsNormal() const override { return true; }
    WindowPlacement windowTwips() const override { return {1500, 1500, 13485, 10485}; }
    UiLanguage language() const override { return shown; }
    // With no start folder the program lists the root of the drive list's drive.
    QString BrowseFolder() const override {
        return startFolder.isEmpty() ? QStringLiteral("C:\\") : startFolder;
    }

    OptionPanels* panels = nullptr;
    UiLanguage shown = UiLanguage::English;
    QString startFolder;
};

// A broken expectation stops the run with the line that broke.
void Check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "settings_fuzzer: expectation at line %d failed\n", line);
    std::abort();
}

struct Started {
    OptionPanels panels{
        [](int button) { return button == 1 ? QStringLiteral("Mp3") : QStringLiteral("Flac"); }};
    FuzzHost host;
    Started() {
        host.panels = &panels;
        panels.fillFixedLists();
        ApplyOptionTexts(panels, UiLanguage::English);
        panels.showStartPanels();
        ApplyCodecDefaults(panels);
    }
};

// Every control holds a value it can hold, whatever the load did.
void CheckControls(const OptionPanels& panels) {
    for (int i = 0; i < kOptComboCount; ++i) {
        const ComboState& combo = panels.combo(static_cast<OptCombo>(i));
        Check(combo.index >= 0 && combo.index < combo.count());
    }
    for (int i = 0; i < kOptSliderCount; ++i) {
        const SliderState& slider = panels.slider(static_cast<OptSlider>(i));
        Check(slider.value >= slider.minimum && slider.value <= slider.maximum);
    }
    Check(panels.selectedTab() == 1 || panels.selectedTab() == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray image(reinterpret_cast<const char*>(data),
                     static_cast<qsizetype>(std::min<size_t>(size, SettingsRecord::kSize)));
    image.append(SettingsRecord::kSize - image.size(), '\0');
    const std::optional<SettingsRecord> record = ReadSettingsRecord(image);
    Check(record && WriteSettingsRecord(*record) == image);

    Started first;
    const int ended = ApplySettingsRecord(*record, first.panels, first.host);
    Check(ended >= 0 && ended <= 23);
    CheckControls(first.panels);

    // Whatever was loaded can be saved, and a complete load of the saved record gives the
    // same options again.
    SettingsRecord saved = *record;
    Check(CollectSettings(saved, first.panels, first.host));
    Started second;
    Check(ApplySettingsRecord(saved, second.panels, second.host) == 0);
    SettingsRecord again = saved;
    Check(CollectSettings(again, second.panels, second.host));
    Check(again == saved);
    return 0;
}
