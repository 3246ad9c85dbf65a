#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "codecsettings/ProgramSettings.h"
#include "conversion/OutputNaming.h"
#include "platform/PathStyle.h"
#include "texts/UiTexts.h"

namespace kw {

// What the Output tab chooses for every batch, kept in the [Output] section of the second
// settings file.
struct OutputChoices {
    OutputNaming naming;
    bool copyTags = true;
    int id3v2Version = 3;  // of MP3 outputs: 3 or 4

    bool operator==(const OutputChoices&) const = default;
};
// A missing key or a value of the wrong form keeps its default.
OutputChoices ReadOutputChoices(const ProgramSettings& settings);
void WriteOutputChoices(ProgramSettings& settings, const OutputChoices& choices);

// The file the example under the pattern is made for: the first chosen one of the list.
struct ExampleFile {
    QString listedFolder;  // ends with the separator
    QString fileName;
    QString targetExt;  // of toolbar button 1's target
    bool operator==(const ExampleFile&) const = default;
};

// The Output tab's state: its choices, its captions and the live example. The tab mirrors it
// and forwards every edit here; other options of the outputs add their rows the same way.
class OutputOptions : public QObject {
    Q_OBJECT
public:
    explicit OutputOptions(PathStyle style, QObject* parent = nullptr);

    const OutputChoices& choices() const { return choices_; }
    void setChoices(const OutputChoices& choices);

    // --- edits from the tab ----------------------------------------------------------------
    void setNextToSources(bool nextToSources);
    void setFolder(const QString& folder);
    // A folder picked with Browse is the output folder from then on.
    void chooseFolder(const QString& folder);
    void setPattern(const QString& pattern);
    void setCopyTags(bool copyTags);
    void setId3v2Version(int version);  // 3 or 4; others are ignored
    // The entries of the ID3v2 list, in version order from 3; the index of the chosen one.
    static QStringList id3v2Entries() { return {QStringLiteral("2.3"), QStringLiteral("2.4")}; }
    int id3v2Index() const { return choices_.id3v2Version - 3; }
    // The path field and Browse take effect only for a chosen folder.
    bool folderEditable() const { return !choices_.naming.nextToSources; }

    // --- the example ---------------------------------------------------------------------
    // None: no file is listed, and no example is shown.
    void setExampleFile(std::optional<ExampleFile> file);
    // "Example: Artist/Album/03 Title.mp3" (below the output folder), from the file's tags as
    // they were when it became the example's file.
    const QString& example() const { return example_; }

    // --- texts ---------------------------------------------------------------------------
    void writeTexts(UiLanguage language);
    QString text(TextId id) const { return UiText(language_, id); }

signals:
    void changed();

private:
    void update();

    PathStyle style_;
    OutputChoices choices_;
    UiLanguage language_ = UiLanguage::English;
    std::optional<ExampleFile> exampleFile_;
    std::optional<QMap<QString, QStringList>> exampleTags_;
    QString example_;
};

}  // namespace kw
