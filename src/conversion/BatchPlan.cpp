#include "BatchPlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <atomic>

#include "conversion/BatchTexts.h"
#include "conversion/OutputNaming.h"
#include "tags/TagCopy.h"

namespace kw {

namespace {

// A number in the user's number format, as the file list's cells and cmbCbr hold them.
std::optional<double> userNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return value;
}

// Whether a target's rule leaves out a source of `rate` Hz. The cmbCbr text is read for every
// file the rate alone does not exclude, whatever the target: nothing when it is no number.
std::optional<bool> leftOutBy(LeftOutRule rule, double rate, const CoderSetup& setup,
                              const BatchSource& source) {
    if (rule == LeftOutRule::NeedsCdRate && rate != 44100) return true;
    const auto cbr = userNumber(source.cmbCbrText.value_or(QString()).left(3));
    if (!cbr) return std::nullopt;
    // Rates below 32 kHz cannot carry constant bitrates above 160 kbps.
    return rule == LeftOutRule::CbrNeedsFullRate &&
           setup.Options.startsWith(QLatin1String("--preset cbr")) && *cbr > 160 && rate < 32000;
}

// The coder of one job: a lossless decode takes the file's own decoder; a file with none of
// its own keeps the one the job before it used.
struct JobCoder {
    CoderSetup setup;
    CommandForm form;
};

JobCoder coderFor(const QString& fileName, CoderSetup& running, bool windowsNames) {
    if (IsLosslessSourceExt(running.SourceExt)) {
        if (const auto decoder = LosslessDecoderFor(fileName)) {
            running.ToolName = ToolFileName(decoder->tool, windowsNames);
            running.Options = decoder->options;
            running.SourceExt = decoder->sourceExt;
            return {running, decoder->form};
        }
    }
    return {running, FormForTarget(running.TargetExt)};
}

// Only a file with a name of its own is taken: on Windows names differ by more than case.
class TakenNames {
public:
    explicit TakenNames(PathFlavour flavour) : windows_(flavour == PathFlavour::Windows) {}
    void add(const QString& path) { names_.insert(key(path)); }
    bool has(const QString& path) const { return names_.contains(key(path)); }
    bool same(const QString& a, const QString& b) const { return key(a) == key(b); }

private:
    QString key(const QString& path) const { return windows_ ? path.toLower() : path; }
    bool windows_;
    QSet<QString> names_;
};

QString folderOf(const QString& path) {
    return path.left(
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// Form B lets the tool name its output beside the source; a job that writes under a work
// name names it with -o, which flac takes.
CommandForm namingOutput(CommandForm form) {
    return form == CommandForm::B ? CommandForm::C : form;
}

// Every job of one program run gets an id of its own for its work files.
QString workId(int job) {
    static std::atomic<int> batches{0};
    static const QString process = QString::number(QCoreApplication::applicationPid(), 36);
    if (job == 0) ++batches;
    return process + QLatin1Char('x') + QString::number(batches.load(), 36) + QLatin1Char('x') +
           QString::number(job, 36);
}

// The output's path by the batch's naming; nothing when its chosen folder is no full path.
// The tags are read only when the pattern names one of them.
std::optional<QString> namedOutput(const BatchSource& source, const JobPaths& paths,
                                   const CodecKindInfo* sourceKind, const QString& targetExt,
                                   const PathStyle& style) {
    if (source.naming.isPlain()) return paths.output;
    NamingSource named;
    named.fileName =
        paths.output.mid(source.listedFolder.size(),
                         paths.output.size() - source.listedFolder.size() - targetExt.size());
    if (sourceKind && PatternReadsTags(source.naming.pattern)) {
        if (const std::optional<TagSet> tags = ReadTags(paths.source, sourceKind->kind))
            named.tags = tags->fields;
    }
    return OutputPathFor(source.naming, source.listedFolder, named, targetExt, style);
}

// A job whose output goes to a folder of its own makes that folder first.
JobStep folderStep(const QString& folder, const QString& failureForm) {
    return {{}, [folder, failureForm] {
                return QDir().mkpath(folder) ? StepResult{}
                                             : StepResult{false, failureForm.arg(folder)};
            }};
}

}  // namespace

BatchPlan PlanBatch(const CoderSetup& setup, const BatchSource& source, const Platform& platform,
                    const TextEntries& texts, int maxSlots, const OutputFinisher& finisher) {
    BatchPlan plan;
    const CodecKindInfo* target = CodecKindOfExtension(setup.TargetExt);
    const LeftOutRule rule = target ? target->leftOut : LeftOutRule::None;
    if (rule != LeftOutRule::None) plan.leftOut.append({rule, 0});
    LeftOutCount ownSource{LeftOutRule::OutputIsSource, 0};
    LeftOutCount noFolder{LeftOutRule::NoOutputFolder, 0};
    const PathFlavour flavour = platform.pathStyle().flavour();
    const QString& wavExtension = InfoOf(CodecKind::Wav).extension;
    const bool encoding = setup.SourceExt == wavExtension;
    // No output of the batch takes the name of a chosen source or of an earlier output.
    TakenNames taken(flavour);
    for (const BatchFileRow& row : source.rows) {
        if (source.allFiles || row.checked) taken.add(source.listedFolder + row.fileName);
    }
    CoderSetup running = setup;
    for (const BatchFileRow& row : source.rows) {
        const bool chosen = source.allFiles || row.checked;
        const auto rate = userNumber(row.sampleRateText);
        const std::optional<bool> excluded =
            rate ? leftOutBy(rule, *rate, setup, source) : std::nullopt;
        if (!excluded) {
            plan.readable = false;
            return plan;
        }
        if (*excluded) {
            plan.leftOut.front().count += chosen ? 1 : 0;
            continue;
        }
        // A track is cut from its image by steps of its own, which no batch plans yet; its
        // name is no file to hand a coder.
        if (!chosen || row.track) continue;
        const CodecKindInfo* sourceKind = CodecKindOfFile(row.fileName);
        // Encoding a file that is not WAV decodes it to a work WAV first.
        const bool transcoding =
            encoding && sourceKind && sourceKind->kind != CodecKind::Wav && sourceKind->decoder;
        const JobCoder coder = coderFor(row.fileName, running, source.windowsToolNames);
        JobPlan job;
        job.paths = JobPathsFor(flavour, source.listedFolder, row.fileName,
                                transcoding ? sourceKind->extension : coder.setup.SourceExt,
                                coder.setup.TargetExt);
        const std::optional<QString> named =
            namedOutput(source, job.paths, sourceKind, coder.setup.TargetExt, platform.pathStyle());
        if (!named) {
            ++noFolder.count;
            continue;
        }
        job.paths.output = *named;
        if (taken.same(job.paths.output, job.paths.source)) {
            ++ownSource.count;
            continue;
        }
        const QString naturalOutput = job.paths.output;
        job.paths.output = FreeOutputPath(
            naturalOutput, [&taken](const QString& path) { return taken.has(path); });
        taken.add(job.paths.output);
        const QString folder = folderOf(job.paths.output);
        const QString outputName = job.paths.output.mid(folder.size());
        const QString id = workId(static_cast<int>(plan.jobs.size()));
        job.workOutput = folder + WorkFileName(id, outputName);
        if (!taken.same(folder, source.listedFolder))
            job.steps.append(folderStep(folder, texts.TxtJobFolderNotMade));
        QString encoderSource = job.paths.source;
        if (transcoding) {
            const QString wav =
                folder + WorkFileName(id, QFileInfo(outputName).completeBaseName() + wavExtension);
            job.scratch << wav;
            const CoderUse& decoder = *sourceKind->decoder;
            job.failureForms.insert(static_cast<int>(job.steps.size()), texts.TxtJobDecodingFailed);
            job.steps.append(
                {BuildCommandLine(
                     flavour,
                     source.toolFolder + ToolFileName(decoder.tool, source.windowsToolNames),
                     decoder.options, namingOutput(decoder.form), {job.paths.source, wav}),
                 {}});
            encoderSource = wav;
        }
        job.steps.append({BuildCommandLine(flavour, source.toolFolder + coder.setup.ToolName,
                                           coder.setup.Options, namingOutput(coder.form),
                                           {encoderSource, job.workOutput}),
                          {}});
        const CodecKindInfo* outputKind = CodecKindOfExtension(coder.setup.TargetExt);
        if (finisher && sourceKind && outputKind) {
            FinishRequest request{
                job.paths.source,          sourceKind->kind,          job.workOutput,
                outputKind->kind,          source.copyTags,           source.id3v2Version,
                texts.TxtJobOutputShorter, texts.TxtJobTagsNotWritten};
            job.taskNames.insert(static_cast<int>(job.steps.size()), texts.TxtLogFinishTask);
            job.steps.append({{}, [finisher, request] { return finisher(request); }});
        }
        ConversionJob listRow;
        listRow.fileName = row.fileName;
        listRow.sourceBytes = static_cast<double>(
            platform.fileSizeByName(source.listedFolder + row.fileName).value_or(0));
        listRow.sourceSize = KbText(listRow.sourceBytes / 1024.0, texts);
        plan.totalSourceKb += listRow.sourceBytes / 1024.0;
        listRow.replacesFile = platform.fileExists(job.paths.output);
        if (listRow.replacesFile) listRow.replacesText = texts.TxtJobReplacesFile;
        if (job.paths.output != naturalOutput)
            listRow.noteText = texts.TxtJobNameTaken.arg(outputName);
        plan.rows.append(listRow);
        plan.jobs.append(job);
    }
    if (ownSource.count > 0) plan.leftOut.append(ownSource);
    if (noFolder.count > 0) plan.leftOut.append(noFolder);
    plan.slotsInUse = encoding ? std::clamp(source.processorCount, 1, maxSlots) : 1;
    return plan;
}

}  // namespace kw
