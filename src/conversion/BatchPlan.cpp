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
#include "conversion/WavCut.h"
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

// Whether a target's rule leaves out a source of `rate` Hz. The cmbCbr number `cbr` counts for
// every file the rate alone does not exclude, whatever the target: nothing when it is none.
std::optional<bool> leftOutBy(LeftOutRule rule, double rate, const CoderSetup& setup,
                              const std::optional<double>& cbr) {
    if (rule == LeftOutRule::NeedsCdRate && rate != 44100) return true;
    if (!cbr) return std::nullopt;
    // Rates below 32 kHz cannot carry constant bitrates above 160 kbps.
    return rule == LeftOutRule::CbrNeedsFullRate &&
           setup.Options.startsWith(QLatin1String("--preset cbr")) && *cbr > 160 && rate < 32000;
}

// The coder of one job: decoding a filter of several kinds takes the file's own decoder; a
// file with none of its own keeps the one the job before it used.
struct JobCoder {
    CoderSetup setup;
    CommandForm form;
};

JobCoder coderFor(const QString& fileName, CoderSetup& running, bool windowsNames) {
    if (const auto decoder = DecoderOfFile(fileName, running.SourceExt)) {
        running.ToolName = ToolFileName(decoder->tool, windowsNames);
        running.Options = decoder->options;
        running.SourceExt = decoder->sourceExt;
        return {running, decoder->form};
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

// Every batch of one program run gets an id of its own ("<pid>_<batch>_"), and each of its
// jobs one within it, so the work files of a batch are known by the start of their names.
// The numbers are base 36, so '_' parts them unambiguously.
QString nextBatchId() {
    static std::atomic<int> batches{0};
    static const QString process = QString::number(QCoreApplication::applicationPid(), 36);
    return process + QLatin1Char('_') + QString::number(++batches, 36) + QLatin1Char('_');
}

// The output's path by the batch's naming; nothing when its chosen folder is no full path.
// The tags are read only when the pattern names one of them.
std::optional<QString> namedOutput(const BatchSource& source, const JobPaths& paths,
                                   const CodecKindInfo* sourceKind, const QString& targetExt,
                                   const PathStyle& style) {
    if (source.naming.isPlain()) return paths.output;
    // A row of a list with subfolders names its folders too ("Artist/Album/01.flac").
    const QString rowStem =
        paths.output.mid(source.listedFolder.size(),
                         paths.output.size() - source.listedFolder.size() - targetExt.size());
    QMap<QString, QStringList> tags;
    if (sourceKind && PatternReadsTags(source.naming.pattern)) {
        if (const std::optional<TagSet> read = ReadTags(paths.source, sourceKind->kind))
            tags = read->fields;
    }
    return OutputPathOfRow(source.naming, source.listedFolder, rowStem, tags, targetExt, style);
}

// An output that was written after its source was last changed. A stopped job leaves only its
// work name behind, so an output of the final name is always whole.
bool isUpToDate(const Platform& platform, const QString& output, const QString& source) {
    const std::optional<qint64> written = platform.modifiedTime(output);
    const std::optional<qint64> changed = platform.modifiedTime(source);
    return written && changed && *written > *changed;
}

// A job whose output goes to a folder of its own makes that folder first.
JobStep folderStep(const QString& folder, const QString& failureForm) {
    return {{}, [folder, failureForm] {
                return QDir().mkpath(folder) ? StepResult{}
                                             : StepResult{false, failureForm.arg(folder)};
            }};
}

QString stemOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

// The ffmpeg sample format that keeps the image's samples as they are.
QString pcmCodec(int sampleBits) {
    switch (sampleBits) {
        case 8:
            return QStringLiteral("pcm_u8");
        case 24:
            return QStringLiteral("pcm_s24le");
        case 32:
            return QStringLiteral("pcm_s32le");
        default:
            return QStringLiteral("pcm_s16le");
    }
}

// The step that cuts a track out of its image into the WAV file `wav`, exact to the sample:
// flac and wvunpack skip to the track's first sample and stop before its end, ffmpeg trims
// by sample numbers (APE, TAK, TTA), and a WAV image is cut by the program itself.
std::optional<JobStep> cutStep(const BatchTrack& track, CodecKind kind, const QString& image,
                               const QString& wav, const BatchSource& source, PathFlavour flavour,
                               const QString& failureForm) {
    const QString skip = QStringLiteral(" --skip=%1").arg(track.start);
    const QString until = track.end ? QStringLiteral(" --until=%1").arg(*track.end) : QString();
    const auto tool = [&source](CoderTool coder) {
        return source.toolFolder + ToolFileName(coder, source.windowsToolNames);
    };
    switch (kind) {
        case CodecKind::Wav:
            return JobStep{{}, [image, wav, track, failureForm]() -> StepResult {
                               const QString failure = CutWav(image, track.start, track.end, wav);
                               if (failure.isEmpty()) return {};
                               return {false, failureForm.arg(failure)};
                           }};
        case CodecKind::Flac:
            return JobStep{BuildCommandLine(flavour, tool(CoderTool::Flac),
                                            QStringLiteral("-d -f --silent") + skip + until,
                                            CommandForm::C, {image, wav}),
                           {}};
        case CodecKind::Wavpack:
            return JobStep{BuildCommandLine(flavour, tool(CoderTool::Wvunpack),
                                            QStringLiteral("-l -q -y") + skip + until,
                                            CommandForm::A, {image, wav}),
                           {}};
        case CodecKind::Ape:
        case CodecKind::Tak:
        case CodecKind::Tta: {
            const QString format = InfoOf(kind).extension.mid(1);
            const QString trim = track.end
                                     ? QStringLiteral("atrim=start_sample=%1:end_sample=%2")
                                           .arg(track.start)
                                           .arg(*track.end)
                                     : QStringLiteral("atrim=start_sample=%1").arg(track.start);
            const QString input =
                QStringLiteral("-nostdin -hide_banner -loglevel error -y -f %1 -i").arg(format);
            const QString output =
                QStringLiteral(
                    "-map 0:a:0 -map_metadata -1 -af %1 -c:a %2 -fflags +bitexact "
                    "-flags:a +bitexact -f wav")
                    .arg(trim, pcmCodec(track.sampleBits));
            ProcessRequest request =
                BuildCommandLine(flavour, tool(CoderTool::Ffmpeg), input, CommandForm::A,
                                 {QStringLiteral("file:") + image, QStringLiteral("file:") + wav});
            // Form A ends with S D; the output's options go between them.
            if (flavour == PathFlavour::Windows) {
                const QString target = QStringLiteral(" \"file:") + wav + QLatin1Char('"');
                request.commandLine.chop(target.size());
                request.commandLine += QLatin1Char(' ') + output + target;
            } else {
                const QString target = request.arguments.takeLast();
                request.arguments += SplitOptions(output);
                request.arguments << target;
            }
            return JobStep{request, {}};
        }
        default:
            return std::nullopt;
    }
}

// The albums of a plan being built: album key → its group, and per group the members whose
// gain its task writes.
struct AlbumGroups {
    QMap<QString, int> groupOf;
    QList<QList<AlbumMember>> members;
};

// Puts the job about to be appended to the plan into its album's group, made for the album's
// first job; a job without an album key stays alone.
void joinAlbum(BatchPlan& plan, AlbumGroups& albums, const QString& key, int job,
               AlbumMember member) {
    if (key.isEmpty()) return;
    if (!albums.groupOf.contains(key)) {
        albums.groupOf.insert(key, static_cast<int>(plan.groups.size()));
        plan.groups.append(JobGroup{});
        albums.members.append(QList<AlbumMember>{});
    }
    const int g = albums.groupOf.value(key);
    plan.groups[g].jobs << job;
    albums.members[g] << std::move(member);
}

// The album tasks that write each group's gain once its jobs have ended.
void makeAlbumTasks(BatchPlan& plan, const AlbumGroups& albums, const TextEntries& texts) {
    const AlbumTexts albumTexts{texts.TxtNoteAlbumGain, texts.TxtNoteAlbumGainTrackOnly,
                                texts.TxtNoteAlbumGainNotWritten};
    for (qsizetype g = 0; g < plan.groups.size(); ++g) {
        plan.groups[g].task = [members = albums.members[g], albumTexts](const QList<bool>& done) {
            QList<AlbumMember> ended = members;
            for (qsizetype i = 0; i < ended.size() && i < done.size(); ++i) ended[i].done = done[i];
            return WriteAlbumGain(ended, albumTexts);
        };
    }
}

// What every plan ends with: the folders its work files go to, for the batch's journal, and
// the album tasks.
void finishPlan(BatchPlan& plan, const AlbumGroups& albums, const TextEntries& texts) {
    QSet<QString> workFolders;
    for (const JobPlan& job : plan.jobs) {
        const QString folder = folderOf(job.workOutput);
        if (!workFolders.contains(folder)) {
            workFolders.insert(folder);
            plan.workFolders.append(folder);
        }
    }
    makeAlbumTasks(plan, albums, texts);
}

// Plans the job of a track's row: the cut to a work WAV (or, for a WAV target, to the work
// output), the encoder, and the finish held to the track's length.
void planTrack(BatchPlan& plan, const BatchFileRow& row, const CoderSetup& setup,
               const BatchSource& source, const Platform& platform, const PathStyle& style,
               const TextEntries& texts, const OutputFinisher& finisher, TakenNames& taken,
               int& ownSourceCount, int& noFolderCount, const QString& batchId, int jobIndex) {
    const PathFlavour flavour = style.flavour();
    const BatchTrack& cut = *row.cut;
    const CodecKindInfo* imageKind = CodecKindOfFile(cut.imageName);
    const CodecKindInfo* outputKind = CodecKindOfExtension(setup.TargetExt);
    if (!imageKind || !imageKind->cueImage || !outputKind) return;
    JobPlan job;
    job.paths.source = source.listedFolder + cut.imageName;
    // A track's own name ("01 Title") is what %filename% gives in a pattern; the sheet's tags
    // give the other fields.
    const QString trackName = TrackOutputName(cut.number, cut.title, flavour);
    QString naturalOutput = source.listedFolder + trackName + outputKind->extension;
    if (!source.naming.isPlain()) {
        const std::optional<QString> named =
            OutputPathFor(source.naming, source.listedFolder, NamingSource{trackName, cut.tags},
                          outputKind->extension, style);
        if (!named) {
            ++noFolderCount;
            return;
        }
        naturalOutput = *named;
    }
    if (taken.same(naturalOutput, job.paths.source)) {
        ++ownSourceCount;
        return;
    }
    job.paths.output =
        FreeOutputPath(naturalOutput, [&taken](const QString& path) { return taken.has(path); });
    taken.add(job.paths.output);
    const QString folder = folderOf(job.paths.output);
    const QString outputName = job.paths.output.mid(folder.size());
    const QString id = batchId + QString::number(jobIndex, 36);
    job.workOutput = folder + WorkFileName(id, outputName);
    if (!taken.same(folder, source.listedFolder))
        job.steps.append(folderStep(folder, texts.TxtJobFolderNotMade));
    // A WAV target is the cut itself; any other is encoded from a work WAV.
    const bool encodes = outputKind->kind != CodecKind::Wav;
    QString wav = job.workOutput;
    if (encodes) {
        wav = folder + WorkFileName(id, stemOf(outputName) + InfoOf(CodecKind::Wav).extension);
        job.scratch << wav;
    }
    const std::optional<JobStep> cutting = cutStep(cut, imageKind->kind, job.paths.source, wav,
                                                   source, flavour, texts.TxtJobCuttingFailed);
    if (!cutting) return;
    job.failureForms.insert(static_cast<int>(job.steps.size()), texts.TxtJobCuttingFailed);
    job.steps.append(*cutting);
    if (encodes) {
        job.steps.append(
            {BuildCommandLine(flavour, source.toolFolder + setup.ToolName, setup.Options,
                              namingOutput(FormForTarget(setup.TargetExt)), {wav, job.workOutput}),
             {}});
    }
    if (finisher) {
        FinishRequest request{job.paths.source,
                              imageKind->kind,
                              job.workOutput,
                              outputKind->kind,
                              source.copyTags,
                              source.id3v2Version,
                              texts.TxtJobOutputShorter,
                              texts.TxtJobTagsNotWritten,
                              {},
                              {},
                              {},
                              cut.seconds(),
                              cut.tags};
        request.skipTexts = TagSkipTextsOf(texts);
        job.steps.append({{}, [finisher, request] { return finisher(request); }});
    }
    ConversionJob listRow;
    listRow.fileName = row.fileName;
    // The track's share of its image's size.
    const double imageBytes =
        static_cast<double>(platform.fileSizeByName(job.paths.source).value_or(0));
    const qint64 length = cut.end.value_or(cut.imageSamples) - cut.start;
    listRow.sourceBytes =
        cut.imageSamples > 0
            ? imageBytes * std::clamp(static_cast<double>(length) / cut.imageSamples, 0.0, 1.0)
            : imageBytes;
    listRow.sourceSize = KbText(listRow.sourceBytes / 1024.0, texts);
    plan.totalSourceKb += listRow.sourceBytes / 1024.0;
    listRow.replacesFile = platform.fileExists(job.paths.output);
    if (listRow.replacesFile) listRow.replacesText = texts.TxtJobReplacesFile;
    if (job.paths.output != naturalOutput) listRow.noteText = texts.TxtJobNameTaken.arg(outputName);
    plan.rows.append(listRow);
    plan.jobs.append(job);
}

}  // namespace

QString TrackOutputName(int number, const QString& title, PathFlavour flavour) {
    QString name = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    if (!title.trimmed().isEmpty()) name += QLatin1Char(' ') + title.trimmed();
    // A title is text, not a path: no separator, and on Windows none of the characters its
    // names cannot hold, nor a final dot or blank.
    const QString banned =
        flavour == PathFlavour::Windows ? QStringLiteral("/\\:*?\"<>|") : QStringLiteral("/");
    for (QChar& c : name) {
        if (banned.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    }
    if (flavour == PathFlavour::Windows) {
        while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
    }
    return name;
}

// What a batch's planning carries from one row to the next.
struct BatchPlanner::State {
    State(const CoderSetup& setup, BatchSource source, const Platform& platform,
          const TextEntries& texts, int maxSlots, OutputFinisher finisher)
        : setup(setup),
          source(std::move(source)),
          platform(platform),
          texts(texts),
          finisher(std::move(finisher)),
          // Read once: on POSIX it reads the mount table, which costs the window's thread
          // milliseconds on a system with many mounts.
          style(platform.pathStyle()),
          flavour(style.flavour()),
          encoding(setup.SourceExt == wavExtension),
          taken(flavour),
          running(setup),
          batchId(nextBatchId()),
          cbr(userNumber(this->source.cmbCbrText.value_or(QString()).left(3))) {
        const CodecKindInfo* target = CodecKindOfExtension(setup.TargetExt);
        rule = target ? target->leftOut : LeftOutRule::None;
        if (rule != LeftOutRule::None) plan.leftOut.append({rule, 0});
        plan.workPrefix = WorkFileName(batchId, {});
        plan.workPrefix.chop(1);  // the '-' before a file name
        plan.slotsInUse = encoding ? std::clamp(this->source.processorCount, 1, maxSlots) : 1;
        // No output of the batch takes the name of a chosen source or of an earlier output.
        for (const BatchFileRow& row : this->source.rows) {
            if (!isChosen(row)) continue;
            if (row.cut)
                taken.add(this->source.listedFolder + row.cut->imageName);
            else if (!row.track)
                taken.add(this->source.listedFolder + row.fileName);
        }
        // Every row's sample rate is read before any is planned, so a batch that would stop
        // at an unreadable row is known before its first job.
        for (const BatchFileRow& row : this->source.rows) {
            if (!excludedBy(row)) {
                readable = false;
                break;
            }
        }
    }

    bool isChosen(const BatchFileRow& row) const {
        return source.allFiles ? !row.coveredImage : row.checked;
    }
    // A list holds few distinct rates: each text is read once.
    std::optional<bool> excludedBy(const BatchFileRow& row) {
        auto known = rates.constFind(row.sampleRateText);
        if (known == rates.constEnd())
            known = rates.insert(row.sampleRateText, userNumber(row.sampleRateText));
        return *known ? leftOutBy(rule, **known, setup, cbr) : std::nullopt;
    }
    void noteJob(const JobPlan& job) {
        ++jobCount;
        const QString folder = folderOf(job.workOutput);
        if (!workFolders.contains(folder)) {
            workFolders.insert(folder);
            plan.workFolders.append(folder);
        }
    }
    void planRow(const BatchFileRow& row);
    void finish() {
        finished = true;
        makeAlbumTasks(plan, albums, texts);
        if (ownSource.count > 0) plan.leftOut.append(ownSource);
        if (noFolder.count > 0) plan.leftOut.append(noFolder);
        if (upToDate.count > 0) plan.leftOut.append(upToDate);
    }

    const QString& wavExtension = InfoOf(CodecKind::Wav).extension;
    const CoderSetup setup;
    const BatchSource source;
    const Platform& platform;
    const TextEntries texts;
    const OutputFinisher finisher;
    const PathStyle style;
    const PathFlavour flavour;
    const bool encoding;
    TakenNames taken;
    CoderSetup running;
    const QString batchId;
    const std::optional<double> cbr;
    LeftOutRule rule = LeftOutRule::None;
    QHash<QString, std::optional<double>> rates;
    bool readable = true;
    BatchPlan plan;  // what was planned since the last take
    AlbumGroups albums;
    int jobCount = 0;
    QSet<QString> workFolders;
    LeftOutCount ownSource{LeftOutRule::OutputIsSource, 0};
    LeftOutCount noFolder{LeftOutRule::NoOutputFolder, 0};
    LeftOutCount upToDate{LeftOutRule::OutputUpToDate, 0};
    qsizetype nextRow = 0;
    bool finished = false;
};

void BatchPlanner::State::planRow(const BatchFileRow& row) {
    const bool chosen = isChosen(row);
    const std::optional<bool> excluded = excludedBy(row);
    if (!excluded) {
        plan.readable = false;
        finished = true;
        return;
    }
    if (*excluded) {
        plan.leftOut.front().count += chosen ? 1 : 0;
        return;
    }
    if (!chosen) return;
    // A track is cut from its image by a step of its own; its name is no file.
    if (row.track) {
        if (!row.cut) return;
        const qsizetype rows = plan.rows.size();
        planTrack(plan, row, setup, source, platform, style, texts, finisher, taken,
                  ownSource.count, noFolder.count, batchId, jobCount);
        if (plan.rows.size() > rows) noteJob(plan.jobs.back());
        return;
    }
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
        namedOutput(source, job.paths, sourceKind, coder.setup.TargetExt, style);
    if (!named) {
        ++noFolder.count;
        return;
    }
    job.paths.output = *named;
    if (taken.same(job.paths.output, job.paths.source)) {
        ++ownSource.count;
        return;
    }
    const QString naturalOutput = job.paths.output;
    job.paths.output =
        FreeOutputPath(naturalOutput, [this](const QString& path) { return taken.has(path); });
    taken.add(job.paths.output);
    // The name stays taken: a later source that maps to it gets " (2)" as in the batch
    // that wrote the output.
    if (source.skipExisting && isUpToDate(platform, job.paths.output, job.paths.source)) {
        ++upToDate.count;
        return;
    }
    const QString folder = folderOf(job.paths.output);
    const QString outputName = job.paths.output.mid(folder.size());
    const QString id = batchId + QString::number(jobCount, 36);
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
                 flavour, source.toolFolder + ToolFileName(decoder.tool, source.windowsToolNames),
                 decoder.options, namingOutput(decoder.form), {job.paths.source, wav}),
             {}});
        encoderSource = wav;
    }
    const CodecKindInfo* outputKind = CodecKindOfExtension(coder.setup.TargetExt);
    // The PCM the job has anyway is measured: the WAV the encoder reads, beside the
    // encoder, or a decoded output before its tags are written.
    SharedLoudness loudness;
    if (source.loudness.isOn() && finisher && sourceKind && outputKind &&
        CanWriteTags(outputKind->kind))
        loudness = std::make_shared<JobLoudness>();
    if (loudness && encoding) {
        JobStep measure{{}, MeasureStep(encoderSource, source.loudness.peak, loudness)};
        measure.alongside = true;
        job.steps.append(measure);
    }
    job.steps.append(
        {BuildCommandLine(flavour, source.toolFolder + coder.setup.ToolName, coder.setup.Options,
                          namingOutput(coder.form), {encoderSource, job.workOutput}),
         {}});
    if (loudness && !encoding)
        job.steps.append({{}, MeasureStep(job.workOutput, source.loudness.peak, loudness)});
    if (finisher && sourceKind && outputKind) {
        FinishRequest request{job.paths.source,
                              sourceKind->kind,
                              job.workOutput,
                              outputKind->kind,
                              source.copyTags,
                              source.id3v2Version,
                              texts.TxtJobOutputShorter,
                              texts.TxtJobTagsNotWritten,
                              loudness,
                              texts.TxtJobGainNotMeasured,
                              texts.TxtJobGainSilent};
        request.skipTexts = TagSkipTextsOf(texts);
        job.taskNames.insert(static_cast<int>(job.steps.size()), texts.TxtLogFinishTask);
        job.steps.append({{}, [finisher = finisher, request] { return finisher(request); }});
    }
    if (loudness && source.loudness.mode == ReplayGainMode::TrackAndAlbum) {
        joinAlbum(plan, albums,
                  AlbumKeyOf(job.paths.source, sourceKind->kind, source.loudness.grouping),
                  jobCount,
                  AlbumMember{job.paths.output, job.workOutput, outputKind->kind,
                              source.id3v2Version, loudness, false});
    }
    ConversionJob listRow;
    listRow.fileName = row.fileName;
    listRow.sourceBytes = static_cast<double>(
        platform.fileSizeByName(source.listedFolder + row.fileName).value_or(0));
    listRow.sourceSize = KbText(listRow.sourceBytes / 1024.0, texts);
    plan.totalSourceKb += listRow.sourceBytes / 1024.0;
    listRow.replacesFile = platform.fileExists(job.paths.output);
    if (listRow.replacesFile) listRow.replacesText = texts.TxtJobReplacesFile;
    if (job.paths.output != naturalOutput) listRow.noteText = texts.TxtJobNameTaken.arg(outputName);
    plan.rows.append(listRow);
    plan.jobs.append(job);
    noteJob(plan.jobs.back());
}

BatchPlanner::BatchPlanner(const CoderSetup& setup, BatchSource source, const Platform& platform,
                           const TextEntries& texts, int maxSlots, OutputFinisher finisher)
    : d_(std::make_unique<State>(setup, std::move(source), platform, texts, maxSlots,
                                 std::move(finisher))) {}

BatchPlanner::~BatchPlanner() = default;

bool BatchPlanner::readable() const { return d_->readable; }
bool BatchPlanner::finished() const { return d_->finished; }
int BatchPlanner::jobCount() const { return d_->jobCount; }

void BatchPlanner::planRows(const std::function<bool()>& enough) {
    while (!d_->finished) {
        if (d_->nextRow >= d_->source.rows.size()) {
            d_->finish();
            break;
        }
        d_->planRow(d_->source.rows.at(d_->nextRow++));
        if (enough && enough()) break;
    }
}

BatchPlan BatchPlanner::takePlanned() {
    BatchPlan piece;
    BatchPlan& plan = d_->plan;
    piece.rows = std::move(plan.rows);
    piece.jobs = std::move(plan.jobs);
    plan.rows.clear();
    plan.jobs.clear();
    piece.slotsInUse = plan.slotsInUse;
    piece.totalSourceKb = plan.totalSourceKb;
    piece.readable = plan.readable;
    piece.workPrefix = plan.workPrefix;
    piece.workFolders = plan.workFolders;
    // The album groups and the counts of files left out are whole only at the end.
    if (d_->finished) {
        piece.leftOut = plan.leftOut;
        piece.groups = std::move(plan.groups);
        plan.groups.clear();
    }
    return piece;
}

BatchPlan PlanBatch(const CoderSetup& setup, const BatchSource& source, const Platform& platform,
                    const TextEntries& texts, int maxSlots, const OutputFinisher& finisher) {
    BatchPlanner planner(setup, source, platform, texts, maxSlots, finisher);
    planner.planRows();
    return planner.takePlanned();
}

BatchPlan PlanLoudnessBatch(const BatchSource& source, const Platform& platform,
                            const TextEntries& texts, int maxSlots) {
    BatchPlan plan;
    LeftOutCount untaggable{LeftOutRule::CannotTag, 0};
    const PathFlavour flavour = platform.pathStyle().flavour();
    const QString& wavExtension = InfoOf(CodecKind::Wav).extension;
    AlbumGroups albums;
    const GainCopyTexts copyTexts{texts.TxtJobGainNotMeasured, texts.TxtJobGainSilent,
                                  texts.TxtJobTagsNotWritten};
    // Its copies are work files like a batch's, noted in the journal the same way.
    const QString batchId = nextBatchId();
    plan.workPrefix = WorkFileName(batchId, {});
    plan.workPrefix.chop(1);  // the '-' before a file name
    for (const BatchFileRow& row : source.rows) {
        if (!(source.allFiles || row.checked) || row.track) continue;
        const CodecKindInfo* kind = CodecKindOfFile(row.fileName);
        if (!kind) continue;
        if (!CanWriteTags(kind->kind) || (kind->kind != CodecKind::Wav && !kind->decoder)) {
            ++untaggable.count;
            continue;
        }
        JobPlan job;
        job.paths.source = source.listedFolder + row.fileName;
        job.paths.output = job.paths.source;
        const QString id = batchId + QString::number(plan.jobs.size(), 36);
        job.workOutput = source.listedFolder + WorkFileName(id, row.fileName);
        QString wav = job.paths.source;
        if (kind->kind != CodecKind::Wav) {
            wav = source.listedFolder +
                  WorkFileName(id, QFileInfo(row.fileName).completeBaseName() + wavExtension);
            job.scratch << wav;
            const CoderUse& decoder = *kind->decoder;
            job.failureForms.insert(0, texts.TxtJobDecodingFailed);
            job.steps.append(
                {BuildCommandLine(
                     flavour,
                     source.toolFolder + ToolFileName(decoder.tool, source.windowsToolNames),
                     decoder.options, namingOutput(decoder.form), {job.paths.source, wav}),
                 {}});
        }
        const auto loudness = std::make_shared<JobLoudness>();
        job.steps.append({{}, MeasureStep(wav, source.loudness.peak, loudness)});
        job.steps.append(
            {{},
             [file = job.paths.source, work = job.workOutput, k = kind->kind, loudness, copyTexts] {
                 return WriteGainCopy(file, work, k, *loudness, copyTexts);
             }});
        if (source.loudness.mode == ReplayGainMode::TrackAndAlbum) {
            joinAlbum(plan, albums,
                      AlbumKeyOf(job.paths.source, kind->kind, source.loudness.grouping),
                      static_cast<int>(plan.jobs.size()),
                      AlbumMember{job.paths.output, job.workOutput, kind->kind, source.id3v2Version,
                                  loudness, false});
        }
        ConversionJob listRow;
        listRow.fileName = row.fileName;
        listRow.sourceBytes =
            static_cast<double>(platform.fileSizeByName(job.paths.source).value_or(0));
        listRow.sourceSize = KbText(listRow.sourceBytes / 1024.0, texts);
        plan.totalSourceKb += listRow.sourceBytes / 1024.0;
        // The file itself goes to the trash when its tagged copy takes its name.
        listRow.replacesFile = true;
        listRow.replacesText = texts.TxtJobReplacesFile;
        plan.rows.append(listRow);
        plan.jobs.append(job);
    }
    finishPlan(plan, albums, texts);
    if (untaggable.count > 0) plan.leftOut.append(untaggable);
    plan.slotsInUse = std::clamp(source.processorCount, 1, maxSlots);
    return plan;
}

}  // namespace kw
