/*
 * Reduces a batch's jobs to a few counts and derives from those alone the progress share and the
 * notification's texts.
 */
#include "BatchNotice.h"

namespace kw {

BatchCounts CountBatch(const QList<ConversionJob>& jobs) {
    BatchCounts counts;
    counts.total = static_cast<int>(jobs.size());
    for (const ConversionJob& job : jobs) {
        if (job.status != JobStatus::Pending && job.status != JobStatus::InProgress) ++counts.ended;
        if (job.status == JobStatus::Done) ++counts.converted;
        if (job.status == JobStatus::Error || job.status == JobStatus::ReadOnly) ++counts.failed;
    }
    return counts;
}

double BatchProgress(const BatchCounts& counts) {
    // The cast comes before the division; between integers 3 of 4 would give 0.
    return counts.total > 0 ? static_cast<double>(counts.ended) / counts.total : 0.0;
}

BatchNotice BatchNoticeOf(const BatchCounts& counts, UiLanguage language) {
    // The remainder takes in each job that is neither Done, Error nor ReadOnly: 10 jobs with 7
    // converted and 1 failed leave 2.
    const int notStarted = counts.total - counts.converted - counts.failed;
    QString body =
        UiText(language, TextId::BatchNoticeCounts).arg(counts.converted).arg(counts.failed);
    if (notStarted > 0) body += UiText(language, TextId::BatchNoticeNotStarted).arg(notStarted);
    return {UiText(language, TextId::BatchNoticeSummary), body};
}

}  // namespace kw
