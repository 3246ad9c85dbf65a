/*
 * Fills file lists from real and in-memory folders and checks what comes out: the model's rows,
 * the panel texts, the order of the host's calls and the progress reports. Data runs from the
 * platform's listing through the probe of each matching mask into the model, and from there into
 * totals and panels that the fake host records. TableProbe and ThreadedProbe replace the real
 * probes through the mask table; their state is static, so it outlives a test and has to be
 * cleared between uses. Further tests take the helpers alone: number texts, totals, the search for
 * audio in a folder, and sorting in the model.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <new>

#include "FakeFileListHost.h"
#include "FakePlatform.h"
#include "TempFolder.h"
#include "audioinfo/NumberText.h"
#include "audioinfo/Probes.h"
#include "browser/FileList.h"
#include "browser/FileListTotals.h"

namespace kw {
namespace {

using test::MakeWav;

// A probe table for tests: every mask keeps its real extension and order, and its probe
// records the call and answers from `facts` (nothing for a name not in it, or a full row
// for any name when `answerAll` is set).
struct TableProbe {
    // Rows keyed by file name. An entry here wins over `answerAll`, so a test can mix exact rows
    // with the general answer.
    static inline QHash<QString, AudioFileInfo> facts;
    static inline QStringList probed;
    static inline QStringList folders;
    static inline bool answerAll = false;
    // When set, each probe call also notes this list's progress value. It is a bare pointer to a
    // list owned by the test, so it must be cleared before another test probes.
    static inline const FileList* list = nullptr;
    static inline QList<int> progressAtCall;

    static std::optional<AudioFileInfo> probe(const QString& folder, const QString& name) {
        probed << name;
        folders << folder;
        if (list) progressAtCall << list->progress().value;
        if (facts.contains(name)) return facts.value(name);
        if (answerAll)
            return AudioFileInfo{name, 10, 60, 128, false, 44100, QStringLiteral("Stereo")};
        return std::nullopt;
    }
    // Starts from the real masks of the filter and swaps the probe only, so extensions and mask
    // order under test are the ones the program uses.
    static QList<MaskProbe> masks(TypeFilter filter) {
        QList<MaskProbe> table = MasksOf(filter);
        for (MaskProbe& mask : table) mask.probe = &TableProbe::probe;
        return table;
    }
    // Has to clear every static above, because a leftover entry would change the rows or the
    // recorded calls of the next test that uses the table.
    static void reset() {
        facts.clear();
        probed.clear();
        folders.clear();
        answerAll = false;
        list = nullptr;
        progressAtCall.clear();
    }
};

// Builds a row from size in KB, length in seconds and bitrate; sampling rate and channel text are
// fixed because the totals do not depend on them.
AudioFileInfo facts(const QString& name, qint32 sizeKb, qint32 seconds, qint32 kbps,
                    bool approximate = false) {
    return AudioFileInfo{name, sizeKb, seconds, kbps, approximate, 44100, QStringLiteral("Stereo")};
}

class FileListTest : public ::testing::Test {
protected:
    FileListTest() : platform(PathFlavour::Posix), list(platform, host) {
        platform.useRealFileSystem();
        TableProbe::reset();
    }
    // The reset also drops `TableProbe::list`, which may point at a list local to the test body
    // that is already gone. The default locale is global to the process, so a test that changed it
    // must not leave it behind.
    ~FileListTest() override {
        TableProbe::reset();
        QLocale::setDefault(savedLocale);
    }
    // The table probes record their calls, so they run one at a time.
    void useTableProbes() {
        list.setMaskTable(&TableProbe::masks);
        list.setProbeThreads(1);
    }
    void fill(const QString& folderPath) {
        list.setBrowseFolder(folderPath);
        list.FillFileList();
    }
    // Reads the cells in the model's present row order, so comparing a column checks the sorting
    // as well as the contents.
    QStringList column(int c) const {
        QStringList texts;
        for (int row = 0; row < list.model().count(); ++row) texts << list.model().cellText(row, c);
        return texts;
    }

    // A default-constructed QLocale takes the default locale in force at that moment, so this
    // holds the one to restore.
    QLocale savedLocale;
    test::TempFolder folder;
    test::FakePlatform platform;
    test::FakeFileListHost host;
    // Declared last because it is built from `platform` and `host`: members are constructed in
    // declaration order and destroyed in reverse.
    FileList list;
};

TEST_F(FileListTest, TotalsFollowTheLocaleDecimalSeparator) {
    useTableProbes();
    folder.writeFile("a.wav", {});
    folder.writeFile("b.wav", {});
    // 1024 + 512 KB are 1.5 MB, 180 + 3605 s are 3785 s or 1:03:05, and (192 + 128) / 2 is 160.
    // The average is per file, not weighted by length, and the approximate bitrate counts like an
    // exact one.
    TableProbe::facts = {{"a.wav", facts("a.wav", 1024, 180, 192)},
                         {"b.wav", facts("b.wav", 512, 3605, 128, true)}};
    struct Case {
        QLocale locale;
        const char* size;
    };
    for (const Case& c :
         {Case{QLocale::c(), "Size: 1.5 MB  "}, Case{QLocale(QLocale::German), "Size: 1,5 MB  "}}) {
        // Set before the fill, since the panel texts are made during it and are not redone when
        // the locale changes afterwards.
        QLocale::setDefault(c.locale);
        fill(folder.path());
        EXPECT_EQ(host.panels, QStringList({"Files: 2  ", c.size, "Duration: 1:03:05  ",
                                            "Average bitrate: 160 kbps  "}))
            << c.locale.name().toStdString();
    }
}

TEST_F(FileListTest, LocaleNumbersDropTrailingZerosAndGrouping) {
    struct Case {
        double value;
        int decimals;
        const char* c;
        const char* german;
    };
    // 0.25, 159.5 and 158.5 are exact in binary, so they are true ties, and ties go to the even
    // digit: 0.2, 160 and 158. 39.0625 is no tie and gives 39.1.
    const Case cases[] = {
        {12.0, 1, "12", "12"},    {39.0625, 1, "39.1", "39,1"},
        {0.25, 1, "0.2", "0,2"},  {1234.5, 1, "1234.5", "1234,5"},
        {159.5, 0, "160", "160"}, {158.5, 0, "158", "158"},
        {0.0, 1, "0", "0"},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(LocaleNumberText(c.value, c.decimals), c.c) << c.value;
        QLocale::setDefault(QLocale(QLocale::German));
        EXPECT_EQ(LocaleNumberText(c.value, c.decimals), c.german) << c.value;
    }
}

TEST_F(FileListTest, EmptyFolderWritesZeroPanels) {
    fill(folder.path());
    EXPECT_EQ(list.model().count(), 0);
    // With no rows there is nothing to divide by, and the average shows as 0. An empty folder
    // still counts as a successful fill, so the panels are written.
    EXPECT_EQ(host.panels, QStringList({"Files: 0  ", "Size: 0 MB  ", "Duration: 0:00:00  ",
                                        "Average bitrate: 0 kbps  "}));
}

TEST_F(FileListTest, FillCallsTheHostInOrder) {
    folder.writeFile("one.wav", MakeWav(2, 44100, 16, 176400));
    // Writes the bar's reports into the host's own log, which makes the order between signals and
    // host calls visible in one list.
    QObject::connect(&list, &FileList::progressChanged, [&] {
        host.log << (list.progress().visible ? QStringLiteral("bar shown")
                                             : QStringLiteral("bar hidden"));
    });
    fill(folder.path());
    // Keeps the first occurrence of each entry, so the comparison is about the order in which the
    // different steps first happen.
    host.log.removeDuplicates();  // the bar reports several times while shown
    EXPECT_EQ(host.log, QStringList({"StopPreview", "bar shown", "Panels", "UpdateSelectionStats",
                                     "bar hidden", "FreeSpace " + folder.path(), "PlayIndex 1"}));
    // The file is 44 header bytes plus 176400 data bytes, about 172 KB or 0.17 MB, shown as 0.2.
    // At 176400 bytes per second it lasts one second.
    EXPECT_EQ(host.panels, QStringList({"Files: 1  ", "Size: 0.2 MB  ", "Duration: 0:00:01  ",
                                        "Average bitrate: 1411 kbps  "}));
}

TEST_F(FileListTest, IncompleteRowEndsTheFillAndKeepsThePanels) {
    folder.writeFile("good.wav", MakeWav(2, 44100, 16, 176400));
    fill(folder.path());
    const QStringList before = host.panels;
    // Stops here if the first fill wrote no panels; otherwise the later comparison could pass on
    // two empty lists.
    ASSERT_EQ(before.size(), 4);

    // Sampling rate 0: the probe stops before the duration, leaving that cell empty.
    folder.writeFile("rate0.wav", MakeWav(2, 0, 16, 100));
    // Cleared so that the log holds the second fill alone. StopPreview as its single entry shows
    // that the fill ended before the panels, the statistics, the free space and the play index.
    host.log.clear();
    fill(folder.path());
    // Both rows stay listed: the empty duration stops the totals, not the listing.
    EXPECT_EQ(column(0), QStringList({"good.wav", "rate0.wav"}));
    EXPECT_EQ(host.panels, before);
    EXPECT_EQ(host.log, QStringList({"StopPreview"}));
    EXPECT_FALSE(list.progress().visible);
}

TEST_F(FileListTest, TotalsRefuseIncompleteRows) {
    const QStringList good = {"a.wav", "10", "0:01:00", "128", "44100", "Stereo"};
    struct Case {
        const char* what;
        QStringList row;
    };
    // The good row brings 60 s. 596523:13:08 is 2147483588 s, and the sum 2147483648 is one more
    // than a signed 32-bit integer holds. A lone "~" is refused because no digits follow the mark.
    const Case cases[] = {
        {"one colon", {"b", "10", "1:00", "128", "", ""}},
        {"empty duration", {"b", "10", "", "128", "", ""}},
        {"empty size", {"b", "", "0:01:00", "128", "", ""}},
        {"size not a number", {"b", "ten", "0:01:00", "128", "", ""}},
        {"empty bitrate", {"b", "10", "0:01:00", "", "", ""}},
        {"bitrate not a number", {"b", "10", "0:01:00", "~", "", ""}},
        {"duration sum beyond 32 bits", {"b", "10", "596523:13:08", "128", "", ""}},
    };
    FileListModel model;
    for (const Case& c : cases) {
        model.replaceRows({{good}, {c.row}});
        EXPECT_FALSE(ComputeTotals(model).has_value()) << c.what;
    }
    // One second less brings the sum to exactly 2147483647, the largest value accepted. "~128"
    // adds 128 to the bitrate sum, and the empty rate and channel cells do no harm, as the totals
    // do not read them.
    model.replaceRows({{good}, {{"b", "10", "596523:13:07", "~128", "", ""}}});
    const auto totals = ComputeTotals(model);
    ASSERT_TRUE(totals.has_value());
    EXPECT_EQ(totals->totalSeconds, 2147483647);
    EXPECT_EQ(totals->bitrateSum, 256);
}

TEST_F(FileListTest, LosslessMasksAreProbedInMaskOrderAndListedSorted) {
    useTableProbes();
    for (const char* name : {"b.flac", "c.tta", "a.flac", "d.wav", "e.ape"})
        folder.writeFile(name, {});
    // e.ape is left out on purpose: its probe answers nothing, so it is probed but not listed.
    TableProbe::facts = {{"a.flac", facts("a.flac", 300, 1, 1)},
                         {"b.flac", facts("b.flac", 100, 1, 1)},
                         {"c.tta", facts("c.tta", 200, 1, 1)}};
    list.setTypeFilter(TypeFilter::Lossless);
    list.lstMain_ColumnClick(1);  // sort by size; the sort column survives the fill
    fill(folder.path());
    // Names are sorted within a mask, and the masks follow their table order, so e.ape comes
    // before c.tta. d.wav belongs to no lossless mask and is never probed.
    EXPECT_EQ(TableProbe::probed, QStringList({"a.flac", "b.flac", "e.ape", "c.tta"}));
    EXPECT_EQ(column(0), QStringList({"b.flac", "c.tta", "a.flac"}));
    // Progress counts probed files, not listed rows: four probes, three rows.
    EXPECT_EQ(list.progress().value, 4);
}

// The Ogg filter lists both codecs of the Ogg family, each by its own probe; an Opus row's
// tooltip tells the rate its encoder was given.
TEST_F(FileListTest, TheOggFilterListsVorbisAndOpusFiles) {
    // The sources are encoded on the spot, so both command line encoders must be found on the
    // search path; otherwise the test is skipped, not failed.
    for (const char* tool : {"oggenc", "opusenc"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is missing";
    }
    // 44100 frames of 4 bytes for 3 seconds. The source lies in the listed folder too, but the Ogg
    // filter does not match it.
    const QString wav = folder.writeFile("src.wav", MakeWav(2, 44100, 16, 44100 * 4 * 3));
    for (const QStringList& command :
         {QStringList{"oggenc", "-Q", "-o", folder.filePath("a.ogg"), wav},
          QStringList{"opusenc", "--quiet", wav, folder.filePath("b.opus")}}) {
        QProcess coder;
        coder.start(command.first(), command.mid(1));
        // Covers a program that did not start, one still running after 60 seconds and one that
        // returned an error.
        ASSERT_TRUE(coder.waitForFinished(60000) && coder.exitCode() == 0)
            << command.join(' ').toStdString();
    }
    list.setTypeFilter(TypeFilter::Ogg);
    fill(folder.path());
    EXPECT_EQ(column(0), QStringList({"a.ogg", "b.opus"}));
    // `value(1)` gives an empty string when the second row is missing, so the check fails instead
    // of reading past the end. The mark shows that the Opus bitrate is approximate.
    EXPECT_EQ(column(3).value(1).left(1), "~");
    // The Opus row shows 48000 although the source had 44100 Hz; the tooltip checked below carries
    // the source's rate. The Vorbis row keeps 44100 in the cell and has no tooltip.
    EXPECT_EQ(column(4), QStringList({"44100", "48000"}));
    EXPECT_EQ(column(5), QStringList({"2", "2"}));
    const FileListModel& model = list.model();
    EXPECT_EQ(model.data(model.index(0, 4), Qt::ToolTipRole), QVariant());
    EXPECT_EQ(model.data(model.index(1, 4), Qt::ToolTipRole).toString(),
              "Input sampling rate: 44100 Hz");
}

TEST_F(FileListTest, BrowseFolderWithoutSeparatorListsTheSame) {
    folder.writeFile("x.wav", MakeWav(1, 8000, 16, 16000));
    QString bare = folder.path();
    // The temporary folder's path ends in a separator; this cuts it off to get the form without
    // one.
    bare.chop(1);
    fill(bare);
    EXPECT_EQ(list.ListedFolder(), folder.path());
    EXPECT_EQ(column(0), QStringList({"x.wav"}));
    fill(folder.path());
    EXPECT_EQ(list.ListedFolder(), folder.path());
    EXPECT_EQ(column(0), QStringList({"x.wav"}));
}

TEST(FileListWindowsStyle, ListedFolderGetsTheBackslash) {
    test::FakePlatform platform(PathFlavour::Windows);
    platform.addFile(QStringLiteral("C:\\Music\\a.wav"));
    test::FakeFileListHost host;
    FileList list(platform, host);
    // This test does not use the fixture, so it resets the table itself, here and at its end.
    TableProbe::reset();
    TableProbe::answerAll = true;
    list.setMaskTable(&TableProbe::masks);
    list.setProbeThreads(1);
    list.setBrowseFolder(QStringLiteral("C:\\Music"));
    list.FillFileList();
    EXPECT_EQ(list.ListedFolder(), QStringLiteral("C:\\Music\\"));
    EXPECT_EQ(TableProbe::folders, QStringList({"C:\\Music\\"}));
    TableProbe::reset();
}

TEST_F(FileListTest, ProgressAdvancesPerFileAndReportsAFewHundredTimes) {
    // Kept in memory so that 3000 files need not be written; only their names matter, because the
    // table answers for any name.
    test::FakePlatform memory(PathFlavour::Posix);
    const int files = 3000;
    for (int i = 0; i < files; ++i)
        memory.addFile(QStringLiteral("/m/%1.wav").arg(i, 4, 10, QLatin1Char('0')));
    FileList big(memory, host);
    big.setMaskTable(&TableProbe::masks);
    big.setProbeThreads(1);
    TableProbe::answerAll = true;
    // Lets each probe call note how far the bar stood when it began.
    TableProbe::list = &big;
    QList<int> reported;
    QObject::connect(&big, &FileList::progressChanged, [&] {
        if (big.progress().visible) reported << big.progress().value;
    });
    big.setBrowseFolder(QStringLiteral("/m"));
    big.FillFileList();

    // Must stop the test on a mismatch, because the loop below indexes the list up to `files`.
    ASSERT_EQ(TableProbe::progressAtCall.size(), files);
    // The call for file i sees i, the number of files finished before it: 0 at the first call,
    // 2999 at the last.
    for (int i = 0; i < files; ++i)
        ASSERT_EQ(TableProbe::progressAtCall[i], i) << "the value moves one per file";
    EXPECT_EQ(big.progress().maximum, files);
    EXPECT_EQ(big.progress().value, files);
    EXPECT_GT(reported.size(), 100);
    // The number of reports is bounded by the step count and not by the number of files, though
    // the value itself moves with each file.
    EXPECT_LE(reported.size(), FileList::kProgressSteps + 3);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.last(), files);
    EXPECT_EQ(big.model().count(), files);
}

// Everything a fill shows, recorded for comparing two fills.
struct FillRecord {
    QList<QStringList> rows;
    QStringList log;
    QStringList panels;
    QStringList progress;  // every report of the bar: visible, value / maximum
    QString listedFolder;
    // Compares member by member, so a field added to the record joins the comparison of the two
    // fills by itself.
    bool operator==(const FillRecord&) const = default;
};

// The WAV probe, except that a name holding "throw" fails as a failed allocation would;
// records the threads it ran on.
struct ThreadedProbe {
    // Guards `threads`, which several probe threads insert into at the same time.
    static inline std::mutex mutex;
    static inline QSet<Qt::HANDLE> threads;
    static std::optional<AudioFileInfo> probe(const QString& folder, const QString& name) {
        {
            // Held for the insertion alone. If the lock covered the probe as well, the probes
            // would run one after another and the parallel fill would not be exercised.
            const std::lock_guard<std::mutex> lock(mutex);
            threads.insert(QThread::currentThreadId());
        }
        if (name.contains(QLatin1String("throw"))) throw std::bad_alloc();
        return ProbeWav(folder, name);
    }
    static QList<MaskProbe> masks(TypeFilter filter) {
        QList<MaskProbe> table = MasksOf(filter);
        for (MaskProbe& mask : table) {
            // For the lossless filter every mask gets the WAV probe, so WAV data stored under
            // names like a.flac yields complete rows without real lossless files.
            if (mask.extension == QLatin1String(".wav") || filter == TypeFilter::Lossless)
                mask.probe = &ThreadedProbe::probe;
        }
        return table;
    }
};

// Builds a new platform, host and list for each call, so two records can differ only through the
// arguments. An empty `table` leaves the list's own masks in place.
FillRecord recordFill(const QString& folder, TypeFilter filter, int threads,
                      const FileList::MaskTable& table = {}) {
    test::FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    test::FakeFileListHost host;
    FileList list(platform, host);
    if (table) list.setMaskTable(table);
    list.setProbeThreads(threads);
    list.setAloneTime(std::chrono::microseconds(0));  // helpers from the first file on
    list.setTypeFilter(filter);
    FillRecord record;
    QObject::connect(&list, &FileList::progressChanged, [&] {
        const FillProgress& bar = list.progress();
        record.progress
            << QStringLiteral("%1 %2/%3").arg(bar.visible).arg(bar.value).arg(bar.maximum);
    });
    // A first fill of another (empty, private) folder, so that a failed fill shows what it
    // leaves standing whatever the shared temporary folder holds.
    static const QTemporaryDir before;
    list.setBrowseFolder(before.path());
    list.FillFileList();
    // Drops what the first fill logged and reported. The panels are not cleared: they show what a
    // failed second fill leaves standing.
    host.log.clear();
    record.progress.clear();
    list.setBrowseFolder(folder);
    list.FillFileList();
    for (int row = 0; row < list.model().count(); ++row) record.rows << list.model().cells(row);
    record.log = host.log;
    record.panels = host.panels;
    record.listedFolder = list.ListedFolder();
    return record;
}

TEST_F(FileListTest, ParallelFillShowsExactlyWhatTheSequentialFillShows) {
    // 600 WAV files of many shapes, some that fail the signature, in shuffled name order.
    const QString many = folder.makeFolder("many");
    // 7919 and 600 have no common factor, so the product modulo 600 takes each number from 0 to
    // 599 once: 000, 119, 238 and so on. Every third name has an upper-case extension.
    for (int i = 0; i < 600; ++i) {
        const QString name = QStringLiteral("many/%1 Track.%2")
                                 .arg((i * 7919) % 600, 3, 10, QLatin1Char('0'))
                                 .arg(i % 3 == 0 ? "WAV" : "wav");
        // i = 5, 22, 39 up to 583 get 60 bytes that are no WAV file. That makes 35 files, which
        // the expected count takes off the 600.
        folder.writeFile(name, i % 17 == 5 ? QByteArray(60, 'x')
                                           : MakeWav(1 + i % 2, 8000 + 100 * i, 16, 1000 * i));
    }
    // An incomplete row in the middle ends the totals.
    folder.makeFolder("incomplete");
    for (int i = 0; i < 50; ++i)
        folder.writeFile(QStringLiteral("incomplete/%1.wav").arg(i), MakeWav(2, 44100, 16, 4 * i));
    folder.writeFile("incomplete/25a.wav", MakeWav(2, 0, 16, 100));
    // A probe that fails outright ends the fill at that file: the rows before it stay.
    folder.makeFolder("failing");
    for (int i = 0; i < 80; ++i)
        folder.writeFile(QStringLiteral("failing/%1.wav").arg(i, 2, 10, QLatin1Char('0')),
                         MakeWav(2, 44100, 16, 4 * i));
    // Sorts after 39.wav and ahead of 40.wav, so exactly the 40 files 00 to 39 are listed before
    // the probe throws.
    folder.writeFile("failing/40 throw.wav", MakeWav(2, 44100, 16, 4));
    // Lossless: five masks, each probed completely before the next.
    folder.makeFolder("lossless");
    for (const char* name : {"b.flac", "a.flac", "c.tta", "d.wv", "e.ape", "f.tak", "g.wav"})
        folder.writeFile(QStringLiteral("lossless/") + name, MakeWav(2, 44100, 16, 400));

    struct Case {
        const char* folder;
        TypeFilter filter;
        FileList::MaskTable table;
        int expectedRows;
    };
    const FileList::MaskTable threaded = &ThreadedProbe::masks;
    // "incomplete" lists its 50 files and 25a.wav; "lossless" lists six of seven, as g.wav matches
    // no lossless mask. "missing" has no rows because the empty folder filled first stays shown.
    const Case cases[] = {
        {"many", TypeFilter::Wav, {}, 600 - 35},         {"many", TypeFilter::Mp3, {}, 0},
        {"incomplete", TypeFilter::Wav, {}, 51},         {"failing", TypeFilter::Wav, threaded, 40},
        {"lossless", TypeFilter::Lossless, threaded, 6}, {"missing", TypeFilter::Wav, {}, 0},
    };
    for (const Case& c : cases) {
        const QString path = folder.path() + c.folder;
        const FillRecord sequential = recordFill(path, c.filter, 1, c.table);
        // Cleared so that the set holds the threads of the parallel fill alone. It is filled only
        // in the cases that use ThreadedProbe.
        ThreadedProbe::threads.clear();
        const FillRecord parallel = recordFill(path, c.filter, 8, c.table);
        EXPECT_EQ(sequential.rows.size(), c.expectedRows) << c.folder;
        // Compares the listed folder as well; the checks below repeat single fields so that a
        // failure shows which part differs.
        EXPECT_TRUE(parallel == sequential) << c.folder;
        EXPECT_EQ(parallel.rows, sequential.rows) << c.folder;
        EXPECT_EQ(parallel.log, sequential.log) << c.folder;
        EXPECT_EQ(parallel.progress, sequential.progress) << c.folder;
        EXPECT_LE(ThreadedProbe::threads.size(), 8) << "the pool is bounded";
    }
    // The failure rules behind those cases.
    EXPECT_EQ(recordFill(folder.path() + "incomplete", TypeFilter::Wav, 8).log,
              QStringList({"StopPreview"}));
    const FillRecord failed = recordFill(folder.path() + "failing", TypeFilter::Wav, 8, threaded);
    EXPECT_EQ(failed.log, QStringList({"StopPreview"}));
    EXPECT_EQ(failed.rows.last().first(), "39.wav");
    // The bar is hidden (0) and stands at 40 of 81 files, 80 numbered ones and the one that
    // throws: the failing file is not counted as done.
    EXPECT_EQ(failed.progress.last(), "0 40/81");
}

TEST_F(FileListTest, FolderThatCannotBeOpenedKeepsWhatIsShown) {
    folder.writeFile("a.wav", MakeWav(2, 44100, 16, 176400));
    fill(folder.path());
    const QStringList panels = host.panels;
    // A folder that does not exist, and a path that names a file instead of a folder.
    QStringList unopenable = {folder.path() + "gone", folder.filePath("a.wav")};
    const QString locked = folder.makeFolder("locked");
    folder.writeFile("locked/b.wav", MakeWav(2, 44100, 16, 176400));
    // Without the read right the folder exists but its names cannot be listed.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QDir(locked).isReadable()) unopenable << locked;  // not when run by root
    for (const QString& path : unopenable) {
        host.log.clear();
        fill(path);
        EXPECT_EQ(column(0), QStringList({"a.wav"})) << path.toStdString();
        // The listed folder stays the one whose rows are shown, even though the browse folder has
        // already been set to the new path.
        EXPECT_EQ(list.ListedFolder(), folder.path());
        EXPECT_EQ(host.panels, panels);
        EXPECT_FALSE(list.progress().visible);
        EXPECT_EQ(host.log, QStringList({"StopPreview"}));
    }
    // Gives the rights back, since without the execute right the file inside could not be reached
    // or removed afterwards.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileListTest, FolderHoldsAudioStopsAtTheFirstAudioFile) {
    test::FakePlatform memory(PathFlavour::Posix);
    for (int i = 0; i < 1000; ++i) memory.addFile(QStringLiteral("/big/%1.wav").arg(i));
    for (int i = 0; i < 10; ++i) memory.addFile(QStringLiteral("/other/%1.txt").arg(i));
    memory.addFile(QStringLiteral("/flac/1.flac"));
    memory.addFolder(QStringLiteral("/empty"));
    EXPECT_TRUE(FolderHoldsAudio(memory, QStringLiteral("/big")));
    EXPECT_EQ(memory.visitedNames, 1);
    EXPECT_FALSE(FolderHoldsAudio(memory, QStringLiteral("/other")));
    EXPECT_TRUE(FolderHoldsAudio(memory, QStringLiteral("/flac")));
    EXPECT_FALSE(FolderHoldsAudio(memory, QStringLiteral("/empty")));
    EXPECT_FALSE(FolderHoldsAudio(memory, QStringLiteral("/missing")));
    memory.visitedNames = 0;
    // The result is the number of masks that match, not of files: 1000 WAV files count as 1. This
    // function goes through all names, and does so in a single pass, as the visit counter shows.
    EXPECT_EQ(FolderHasAudio(memory, QStringLiteral("/big")), 1);
    EXPECT_EQ(memory.visitedNames, 1000);
}

// The count knows four masks; the tree's audio picture takes every listed type.
TEST_F(FileListTest, FolderHasAudioCountsMasksWithoutLossless) {
    struct Case {
        const char* folder;
        QStringList files;
        int expected;
        bool audio;
    };
    // "two" holds three files but two kinds, hence 2. Extensions match in either case, names that
    // start with a dot are passed over, and a file called just "flac" has no extension to match.
    const Case cases[] = {
        {"lossless", {"a.flac", "b.wv", "c.ape", "d.tak", "e.tta"}, 0, true},
        {"flac", {"cover.jpg", "01.FLAC"}, 0, true},
        {"two", {"a.mp3", "b.wav", "c.mp3"}, 2, true},
        {"upper", {"A.MP3", "B.OGG", "C.Mpc", "D.WAV"}, 4, true},
        {"hidden", {".a.wav", ".b.flac"}, 0, false},
        {"other", {"cover.jpg", "notes.cue", "flac"}, 0, false},
        {"empty", {}, 0, false},
    };
    for (const Case& c : cases) {
        const QString sub = folder.makeFolder(c.folder);
        for (const QString& name : c.files) folder.writeFile(QString(c.folder) + "/" + name, {});
        EXPECT_EQ(list.FolderHasAudio(sub), c.expected) << c.folder;
        EXPECT_EQ(list.holdsAudio(sub), c.audio) << c.folder;
    }
    EXPECT_EQ(list.FolderHasAudio(folder.path() + "missing/"), 0);
}

class FileListSortTest : public ::testing::Test {
protected:
    // The model sorts the new rows at once by its current column and order, so the order given
    // here need not be the order shown.
    void setRows(const QList<QStringList>& rows) {
        QList<FileListRow> list;
        for (const QStringList& cells : rows) list.append({cells});
        model.replaceRows(list);
    }
    QStringList names() const {
        QStringList texts;
        for (int row = 0; row < model.count(); ++row) texts << model.fileName(row);
        return texts;
    }
    FileListModel model;
};

// Sizes, durations, bitrates and rates sort as values, a second click on the same header
// reverses the order, another header starts ascending again; cells that are no number
// come first, in their old order.
TEST_F(FileListSortTest, ValueColumnsSortAsNumbersAndASecondClickReverses) {
    // Read as text, "15895" would come before "2930" and "192000" before "44100". "~128" sorts as
    // 128, between 96 and 320.
    setRows({{"a", "15895", "1:02:03", "~128", "44100", "Stereo"},
             {"b", "2930", "0:09:59", "320", "8000", "Mono"},
             {"c", "9475", "0:10:00", "96", "", "stereo"},
             {"d", "", "", "", "192000", "mono"}});
    struct Case {
        int column;
        QStringList ascending;
    };
    // Column 0 comes last because a new model is already sorted by it, and a click on the current
    // column would reverse the order instead of starting ascending.
    const Case cases[] = {
        {5, {"b", "d", "a", "c"}}, {1, {"d", "b", "c", "a"}}, {2, {"d", "b", "c", "a"}},
        {3, {"d", "c", "a", "b"}}, {4, {"c", "b", "a", "d"}}, {0, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        model.ColumnClick(c.column);
        EXPECT_EQ(names(), c.ascending) << c.column;
        EXPECT_EQ(model.sortOrder(), Qt::AscendingOrder);
        model.ColumnClick(c.column);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        // A plain reversal would give c, a, d, b. The descending sort is stable too, so a stays
        // before c and b before d.
        if (c.column == 5) descending = {"a", "c", "b", "d"};  // equal texts keep their order
        EXPECT_EQ(names(), descending) << c.column;
        EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);
        EXPECT_EQ(model.sortColumn(), c.column);
    }
    model.ColumnClick(0);
    EXPECT_EQ(names(), QStringList({"a", "b", "c", "d"})) << "a third click, ascending again";
}

TEST_F(FileListSortTest, SortIgnoresCaseAndKeepsTheOrderOfEqualTexts) {
    setRows({{"b.wav", "", "", "", "", "Stereo"},
             {"C.wav", "", "", "", "", "mono"},
             {"A.wav", "", "", "", "", "MONO"}});
    // Sorted by name without any click, with upper and lower case treated alike.
    EXPECT_EQ(names(), QStringList({"A.wav", "b.wav", "C.wav"}));
    model.ColumnClick(5);
    EXPECT_EQ(names(), QStringList({"A.wav", "C.wav", "b.wav"}));
}

TEST_F(FileListSortTest, SortedModeOffIgnoresClicksAndResortsWhenOn) {
    setRows({{"a", "", "", "320"}, {"b", "", "", "96"}});
    model.setSortedMode(false);
    model.ColumnClick(3);
    EXPECT_EQ(names(), QStringList({"a", "b"}));
    // A click that is ignored does not change the sort column either, so nothing is left over to
    // take effect once sorting is on again.
    EXPECT_EQ(model.sortColumn(), 0);
    model.setSortedMode(true);
    model.ColumnClick(3);
    EXPECT_EQ(names(), QStringList({"b", "a"}));
}

TEST_F(FileListSortTest, SelectionAndMarksMoveWithTheirRow) {
    setRows({{"a", "", "", "320"}, {"b", "", "", "128"}, {"c", "", "", "96"}});
    model.setSelectedRow(0);
    model.setBold(0, true);
    model.setCheckState(0, Qt::Checked);
    model.ColumnClick(3);
    // By bitrate the order is 96, 128, 320, so row a moves from index 0 to 2. The checks below
    // look for its selection and marks there, and for none left at index 0.
    ASSERT_EQ(names(), QStringList({"c", "b", "a"}));
    EXPECT_EQ(model.selectedRow(), 2);
    EXPECT_TRUE(model.isBold(2));
    EXPECT_TRUE(model.isChecked(2));
    EXPECT_FALSE(model.isChecked(0));
}

TEST_F(FileListTest, UserCheckClickUpdatesTheStatistics) {
    useTableProbes();
    TableProbe::answerAll = true;
    folder.writeFile("a.wav", {});
    fill(folder.path());
    // The fill logs UpdateSelectionStats itself, so the log must be empty before the click is
    // counted.
    host.log.clear();
    FileListModel& model = list.model();
    // `setData` with the check role is the way a view passes on a user's click. It is accepted in
    // the first column and refused in the others.
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.isChecked(0));
    EXPECT_EQ(host.log, QStringList({"UpdateSelectionStats"}));
    EXPECT_FALSE(model.setData(model.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    model.setCheckState(0, Qt::Unchecked);  // a programmatic change is no click
    EXPECT_EQ(host.log, QStringList({"UpdateSelectionStats"}));
}

TEST_F(FileListTest, FillTurnsSortedModeOnAndDropsChecks) {
    useTableProbes();
    TableProbe::answerAll = true;
    folder.writeFile("a.wav", {});
    fill(folder.path());
    list.model().setCheckState(0, Qt::Checked);
    list.model().setSortedMode(false);
    // The same file is listed again, yet its check is gone: a fill makes new rows and carries no
    // marks over by name.
    fill(folder.path());
    EXPECT_TRUE(list.model().sortedMode());
    EXPECT_FALSE(list.model().isChecked(0));
}

}  // namespace
}  // namespace kw
