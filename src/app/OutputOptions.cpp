/*
 * Loads and stores the output choices and keeps an example output path in step with them. Each
 * edit changes its field of choices_ and ends in update(), which rebuilds example_ from the
 * choices, the example file, its cached tags and the language, then emits changed(). Setters that
 * compare first return silently on an equal value, so a view writing back what it was just told
 * causes no further signal through them.
 */
#include "OutputOptions.h"

#include "formats/CodecKind.h"
#include "tags/TagCopy.h"

namespace kw {

namespace {
const QString kSection = QStringLiteral("Output");
}  // namespace

OutputChoices ReadOutputChoices(const ProgramSettings& settings) {
    OutputChoices choices;
    choices.naming.nextToSources =
        settings.flag(kSection, QStringLiteral("NextToSources"), choices.naming.nextToSources);
    choices.naming.folder = settings.text(kSection, QStringLiteral("Folder"));
    choices.naming.pattern =
        settings.text(kSection, QStringLiteral("Pattern"), OutputNaming::defaultPattern());
    // A pattern of blanks would name every output after its source all the same.
    if (choices.naming.pattern.trimmed().isEmpty())
        choices.naming.pattern = OutputNaming::defaultPattern();
    choices.copyTags = settings.flag(kSection, QStringLiteral("CopyTags"), choices.copyTags);
    // The bounds 3 and 4 match what setId3v2Version accepts, and id3v2Index() relies on them: it
    // subtracts 3 to get list index 0 or 1.
    choices.id3v2Version =
        settings.number(kSection, QStringLiteral("Id3v2Version"), choices.id3v2Version, 3, 4);
    return choices;
}

void WriteOutputChoices(ProgramSettings& settings, const OutputChoices& choices) {
    settings.setFlag(kSection, QStringLiteral("NextToSources"), choices.naming.nextToSources);
    settings.setText(kSection, QStringLiteral("Folder"), choices.naming.folder);
    settings.setText(kSection, QStringLiteral("Pattern"), choices.naming.pattern);
    settings.setFlag(kSection, QStringLiteral("CopyTags"), choices.copyTags);
    settings.setNumber(kSection, QStringLiteral("Id3v2Version"), choices.id3v2Version);
}

OutputOptions::OutputOptions(PathStyle style, QObject* parent)
    : QObject(parent), style_(std::move(style)) {
    update();
}

// Replaces the whole set without comparing, so changed() is emitted even when nothing differs.
void OutputOptions::setChoices(const OutputChoices& choices) {
    choices_ = choices;
    update();
}

void OutputOptions::setNextToSources(bool nextToSources) {
    if (choices_.naming.nextToSources == nextToSources) return;
    choices_.naming.nextToSources = nextToSources;
    update();
}

void OutputOptions::setFolder(const QString& folder) {
    if (choices_.naming.folder == folder) return;
    choices_.naming.folder = folder;
    update();
}

// Picking a folder also switches nextToSources off, so both fields change before the single
// update() and listeners see no half-made state.
void OutputOptions::chooseFolder(const QString& folder) {
    if (folder.isEmpty()) return;  // the dialog was cancelled
    choices_.naming.nextToSources = false;
    choices_.naming.folder = folder;
    update();
}

void OutputOptions::setPattern(const QString& pattern) {
    if (choices_.naming.pattern == pattern) return;
    choices_.naming.pattern = pattern;
    update();
}

void OutputOptions::setCopyTags(bool copyTags) {
    if (choices_.copyTags == copyTags) return;
    choices_.copyTags = copyTags;
    update();
}

void OutputOptions::setId3v2Version(int version) {
    if (version < 3 || version > 4 || choices_.id3v2Version == version) return;
    choices_.id3v2Version = version;
    update();
}

void OutputOptions::setExampleFile(std::optional<ExampleFile> file) {
    if (exampleFile_ == file) return;
    exampleFile_ = std::move(file);
    // The cached tags belong to the previous file; kept, they would fill the new file's example
    // with the wrong artist or title.
    exampleTags_.reset();
    update();
}

void OutputOptions::writeTexts(UiLanguage language) {
    language_ = language;
    update();
}

// The tags of the example's file are read once for it, and only when the pattern needs them.
void OutputOptions::update() {
    example_.clear();
    if (exampleFile_) {
        const ExampleFile& file = *exampleFile_;
        const CodecKindInfo* kind = CodecKindOfFile(file.fileName);
        NamingSource source;
        // A name of no known kind loses its last dot and what follows: "a.b.xyz" gives "a.b".
        source.fileName = kind ? file.fileName.chopped(kind->extension.size())
                               : file.fileName.section('.', 0, -2);
        if (kind && PatternReadsTags(choices_.naming.pattern)) {
            if (!exampleTags_) {
                const std::optional<TagSet> tags =
                    ReadTags(file.listedFolder + file.fileName, kind->kind);
                // A failed read is stored as an empty map, not left unset, so later updates don't
                // try the same file again on each edit of the pattern.
                exampleTags_ = tags ? tags->fields : QMap<QString, QStringList>();
            }
            source.tags = *exampleTags_;
        }
        const std::optional<QString> path =
            OutputPathFor(choices_.naming, file.listedFolder, source, file.targetExt, style_);
        // Below its folder, which the field above shows: the narrow page has room for that.
        const std::optional<QString> folder =
            choices_.naming.nextToSources ? std::optional<QString>(file.listedFolder)
                                          : ChosenOutputFolder(choices_.naming.folder, style_);
        // Cutting by length needs the path to begin with this folder: "/out/A/1.mp3" less the five
        // characters of "/out/" leaves "A/1.mp3". When either value is missing, the message about
        // the folder takes the example's place.
        example_ = path && folder ? text(TextId::OutputExample).arg(path->mid(folder->size()))
                                  : text(TextId::OutputFolderNotFull);
    }
    // Emitted even if the example reads the same, because edits such as copyTags alter the choices
    // alone.
    emit changed();
}

}  // namespace kw
