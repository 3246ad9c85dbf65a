#include "BatchPlan.h"

#include <QLocale>
#include <algorithm>

#include "conversion/BatchTexts.h"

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

}  // namespace

BatchPlan PlanBatch(const CoderSetup& setup, const BatchSource& source, const Platform& platform,
                    const TextEntries& texts, int maxSlots) {
    BatchPlan plan;
    const CodecKindInfo* target = CodecKindOfExtension(setup.TargetExt);
    const LeftOutRule rule = target ? target->leftOut : LeftOutRule::None;
    if (rule != LeftOutRule::None) plan.leftOut.append({rule, 0});
    const PathFlavour flavour = platform.pathStyle().flavour();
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
        const JobCoder coder = coderFor(row.fileName, running, source.windowsToolNames);
        JobPlan job;
        job.paths = JobPathsFor(flavour, source.listedFolder, row.fileName, coder.setup.SourceExt,
                                coder.setup.TargetExt);
        job.steps.append({BuildCommandLine(flavour, source.toolFolder + coder.setup.ToolName,
                                           coder.setup.Options, coder.form, job.paths),
                          {}});
        ConversionJob listRow;
        listRow.fileName = row.fileName;
        listRow.sourceBytes = static_cast<double>(
            platform.fileSizeByName(source.listedFolder + row.fileName).value_or(0));
        listRow.sourceSize = KbText(listRow.sourceBytes / 1024.0, texts);
        plan.totalSourceKb += listRow.sourceBytes / 1024.0;
        listRow.replacesFile =
            job.paths.output != job.paths.source && platform.fileExists(job.paths.output);
        if (listRow.replacesFile) listRow.replacesText = texts.TxtJobReplacesFile;
        plan.rows.append(listRow);
        plan.jobs.append(job);
    }
    plan.slotsInUse = setup.SourceExt == InfoOf(CodecKind::Wav).extension
                          ? std::clamp(source.processorCount, 1, maxSlots)
                          : 1;
    return plan;
}

}  // namespace kw
