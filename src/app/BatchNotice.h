#pragma once

#include <QList>
#include <QString>

#include "conversion/ConversionJob.h"
#include "texts/UiTexts.h"

namespace kw {

// How a batch stands, counted from its rows.
struct BatchCounts {
    int total = 0;
    int ended = 0;      // no longer pending or running
    int converted = 0;  // Done
    int failed = 0;     // Error, or the output could not be replaced (ReadOnly)
};

BatchCounts CountBatch(const QList<ConversionJob>& jobs);
// Ended jobs as a share of all, 0..1 (0 for an empty batch).
double BatchProgress(const BatchCounts& counts);

// The desktop notification of a batch that has ended.
struct BatchNotice {
    QString summary;
    QString body;
};
BatchNotice BatchNoticeOf(const BatchCounts& counts, UiLanguage language);

}  // namespace kw
