// The batch log through the whole window: real batches of Debian's coders, one job failing
// for real, read back through the Log button's panel as a user would copy or save it, and
// every command line it shows run again by the shell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "ConversionE2E.h"
#include "TestSystem.h"
#include "app/MainWindowLogic.h"
#include "app/StatusBar.h"
#include "app/widgets/MainWindow.h"

namespace kw::test {
namespace {

bool WaitUntil(const std::function<bool()>& done, int deadlineMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < deadlineMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// One job of the log's text as a reader finds it.
struct LoggedStep {
    QString head;     // "Step 1, 10:00:00, 0.3 s: exit code 0"
    QString clock;    // "10:00:00", empty for a step that did not run
    QString seconds;  // "0.3", empty for a step that did not end
    QString outcome;  // "exit code 0", "done"
    QString line;     // the command line, or what the program's own step does
    QStringList errorLines;
    bool coder = false;  // a coder of the codec folder, not a step of the program's own
    bool ran() const { return !clock.isEmpty(); }
};
struct LoggedJob {
    QString name;
    QString status;
    QList<LoggedStep> steps;
    QStringList notes;  // the lines after the steps: the work name and the rename
    QString commandLines() const {
        QStringList lines;
        for (const LoggedStep& step : steps)
            if (step.coder) lines << step.line;
        return lines.join(" && ");
    }
};

// Reads the log's text back into its jobs; `step` is "Step" or "Шаг". Coder steps start
// with a program of `codecFolder`, bare or quoted.
QList<LoggedJob> ParseLog(const QString& text, const QString& step, const QString& codecFolder) {
    const QRegularExpression jobHead(QString::fromUtf8("^(\\d+)\\. (.*) — (.*)$"));
    const QRegularExpression stepHead(
        "^   " + step + " \\d+(?:, (\\d\\d:\\d\\d:\\d\\d)(?:, ([\\d.]+) s)?)?: (.*)$");
    QList<LoggedJob> jobs;
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (const auto m = jobHead.match(line); m.hasMatch()) {
            jobs.append({m.captured(2), m.captured(3), {}, {}});
        } else if (const auto s = stepHead.match(line); s.hasMatch() && !jobs.isEmpty()) {
            LoggedStep logged{line.mid(3), s.captured(1), s.captured(2), s.captured(3), {},
                              {},          false};
            if (i + 1 < lines.size()) logged.line = lines[++i].mid(3);
            logged.coder =
                logged.line.startsWith(codecFolder) || logged.line.startsWith("'" + codecFolder);
            while (i + 1 < lines.size() && lines[i + 1].startsWith("   | "))
                logged.errorLines << lines[++i].mid(5);
            jobs.last().steps.append(logged);
        } else if (line.startsWith("   ") && !jobs.isEmpty()) {
            jobs.last().notes << line.mid(3);
        }
    }
    return jobs;
}

struct ShellRun {
    int exitCode = -1;
    bool normalExit = false;
    QByteArray errorOutput;
};

// The line as a user pastes it into a terminal, in a scratch folder of its own.
ShellRun RunInShell(const QString& line, const QString& folder) {
    QProcess sh;
    sh.setWorkingDirectory(folder);
    sh.start("/bin/sh", {"-c", line});
    EXPECT_TRUE(sh.waitForFinished(120000)) << line.toStdString();
    return {sh.exitCode(), sh.exitStatus() == QProcess::NormalExit, sh.readAllStandardError()};
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LogWindow : public ::testing::Test {
protected:
    void SetUp() override {
        KW_SKIP_ON_WINDOWS("Debian's coders and sh");
        if (const QString why = RealCodersMissing({"flac", "lame"}); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FillCodecFolder(folder));
        folder.writeNoiseWav("one.wav", 1.5);
        folder.writeNoiseWav("it's two $HOME.wav", 1.0);
        ASSERT_TRUE(MakeCodedFile(folder, music() + "three & four.flac", 2.0));
        // A FLAC file cut off in its audio frames, as a broken download leaves it.
        ASSERT_TRUE(MakeCodedFile(folder, music() + "broken.flac", 3.0));
        QFile broken(music() + "broken.flac");
        ASSERT_TRUE(broken.resize(broken.size() / 2));
    }
    void TearDown() override {
        window.reset();
        logic.reset();
    }
    QString music() const { return folder.musicFolder(); }

    void show() {
        const QString top = music().chopped(6);  // the folder that holds music/
        logic = std::make_unique<MainWindowLogic>(
            platform, ProgramPaths{top, folder.codecFolder(), top + "help/rus/index.htm", top});
        logic->setTerminate([] {});
        logic->setStartRequest(StartRequest{music(), {}, 0});
        logic->start();
        window = std::make_unique<MainWindow>(*logic);
        window->show();
        ASSERT_TRUE(WaitUntil([this] { return window->placed(); }));
    }

    // Presses the filter and All files, clicks the encoder button and waits for the end.
    void convert(int filterButton, int encoderButton) {
        window->toolbarButton(filterButton)->click();
        if (!logic->toolbar().allFilesPressed())
            window->toolbarButton(ToolbarState::kAllFiles)->click();
        ASSERT_TRUE(logic->toolbar().allFilesPressed());
        window->toolbarButton(encoderButton)->click();
        ASSERT_TRUE(logic->runner().isRunning() || logic->runner().model().jobCount() > 0);
        ASSERT_TRUE(WaitUntil([this] { return !logic->runner().isRunning(); })) << "the batch ends";
        QApplication::processEvents();
    }

    // The window's button of that accessible name.
    template <typename Widget>
    Widget* named(QWidget* parent, const QString& name) const {
        for (Widget* widget : parent->findChildren<Widget*>()) {
            if (widget->accessibleName() == name && widget->isVisible()) return widget;
        }
        return nullptr;
    }

    // What the row's "Copy command line" puts on the clipboard, through its context menu.
    QString copyCommandLineOf(int row, const QString& caption) {
        auto* list = window->findChild<QTreeView*>("lstCode");
        EXPECT_NE(list, nullptr);
        if (!list) return {};
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QGuiApplication::clipboard()->clear();
        QString offered;
        bool enabled = false;
        QTimer picker;
        picker.setInterval(20);
        QObject::connect(&picker, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            picker.stop();
            for (QAction* action : menu->actions()) {
                offered = action->text();
                enabled = action->isEnabled();
                if (action->text() == caption) menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        picker.start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                                list->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list->viewport(), &event);
        EXPECT_EQ(offered.toStdString(), caption.toStdString());
        EXPECT_TRUE(enabled);
        return QGuiApplication::clipboard()->text();
    }

    // Save… through the panel's own file dialog, given a file name as a user types one.
    void saveThroughDialog(QPushButton* save, const QString& path) {
        QTimer typer;
        typer.setInterval(20);
        bool typed = false;
        bool asked = false;
        QObject::connect(&typer, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    ADD_FAILURE() << "the dialog asks: " << box->text().toStdString();
                    asked = true;
                    box->reject();
                    return;
                }
                auto* dialog = qobject_cast<QFileDialog*>(top);
                if (!dialog || !dialog->isVisible()) continue;
                if (asked) dialog->reject();
                if (typed) continue;
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setText(path);
                typed = true;
                // Pressed once this handler has returned, so it sees any question that follows.
                QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
                return;
            }
        });
        typer.start();
        save->click();
        typer.stop();
        EXPECT_TRUE(typed) << "no file dialog came up";
    }

    // Opens the log, reads it through Copy and Save…, checks every job against the shell.
    // `failing` is the one job that failed for real, or empty.
    void checkLog(const QString& captionOfLog, const QStringList& panelTexts,
                  const QString& failing) {
        // The panel's title, its Copy, Save… and Close buttons, and the word of its steps.
        const QString &title = panelTexts[0], &copyCaption = panelTexts[1],
                      &saveCaption = panelTexts[2], &closeCaption = panelTexts[3],
                      &step = panelTexts[4];
        auto* logButton = named<QPushButton>(window.get(), captionOfLog);
        ASSERT_NE(logButton, nullptr) << "no visible button named " << captionOfLog.toStdString();
        logButton->click();
        QWidget* panel = window->findChild<QWidget*>("frmLog");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowTitle().toStdString(), title.toStdString());
        QPushButton* close = named<QPushButton>(panel, closeCaption);
        ASSERT_NE(close, nullptr);
        QPushButton* copy = named<QPushButton>(panel, copyCaption);
        QPushButton* save = named<QPushButton>(panel, saveCaption);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(save, nullptr);
        QGuiApplication::clipboard()->clear();
        copy->click();
        const QString text = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(text == panel->findChild<QPlainTextEdit*>("txtLog")->toPlainText());
        const QString saved = scratch.filePath(QString("log %1.txt").arg(++logsSaved));
        saveThroughDialog(save, saved);
        EXPECT_EQ(Contents(saved), text.toUtf8()) << "Save… writes the text as UTF-8";
        if (qEnvironmentVariableIsSet("KW_SHOW_LOG")) qInfo().noquote() << text;

        const QList<LoggedJob> jobs = ParseLog(text, step, folder.codecFolder());
        const ConversionListModel& rows = logic->runner().model();
        ASSERT_EQ(jobs.size(), rows.jobCount()) << text.toStdString();
        const QStringList leftBehind =
            QDir(music()).entryList({".kw-*"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(leftBehind.isEmpty()) << leftBehind.join(' ').toStdString();
        bool failureSeen = false;
        for (int j = 0; j < jobs.size(); ++j) {
            const LoggedJob& job = jobs[j];
            SCOPED_TRACE(job.name.toStdString());
            ASSERT_EQ(job.name.toStdString(), rows.job(j).fileName.toStdString());
            ASSERT_FALSE(job.steps.isEmpty());
            for (const LoggedStep& logged : job.steps) {
                // A done job ran every coder; each coder that ran says when, how long and how
                // it ended, and at most the last 2 KiB of what it wrote to its error stream.
                if (rows.job(j).status == JobStatus::Done && logged.coder) {
                    EXPECT_TRUE(logged.ran()) << logged.head.toStdString();
                }
                if (!logged.coder || !logged.ran()) continue;
                EXPECT_FALSE(logged.seconds.isEmpty()) << logged.head.toStdString();
                EXPECT_TRUE(logged.outcome.contains(QRegularExpression("\\d+$")))
                    << logged.head.toStdString();
                EXPECT_LE(logged.errorLines.join('\n').toUtf8().size(), 2048);
            }
            const QString lines = job.commandLines();
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(copyCommandLineOf(j, copyCaptionOfRow).toStdString(), lines.toStdString())
                << "the row's menu copies the log's lines";

            const ShellRun again = RunInShell(lines, scratch.path());
            if (job.name == failing) {
                failureSeen = true;
                EXPECT_EQ(rows.job(j).status, JobStatus::Error);
                // The job stopped at its failed coder; the shell stops there too, with the
                // same status and the same last words.
                const auto failed = std::find_if(
                    job.steps.begin(), job.steps.end(),
                    [](const auto& s) { return s.coder && s.ran() && !s.outcome.endsWith(" 0"); });
                ASSERT_NE(failed, job.steps.end()) << text.toStdString();
                EXPECT_TRUE(again.normalExit);
                EXPECT_EQ(failed->outcome.section(' ', -1).toInt(), again.exitCode)
                    << failed->head.toStdString();
                EXPECT_NE(again.exitCode, 0);
                ASSERT_GE(failed->errorLines.size(), 2) << text.toStdString();
                const QString shellError = QString::fromLocal8Bit(again.errorOutput);
                for (const QString& last : failed->errorLines.mid(failed->errorLines.size() - 2))
                    EXPECT_TRUE(shellError.contains(last.trimmed()))
                        << last.toStdString() << "\nnot in\n"
                        << shellError.toStdString();
                EXPECT_TRUE(
                    job.notes.join('\n').contains(QFileInfo(rows.job(j).outputPath).fileName()));
                // The row's tooltip ends with the same last words, and no control character
                // of the coder's progress is left in it.
                const QString tip = rows.data(rows.index(j, 0), Qt::ToolTipRole).toString();
                EXPECT_TRUE(tip.endsWith(failed->errorLines.last())) << tip.toStdString();
                EXPECT_FALSE(tip.contains(QRegularExpression("[\\x00-\\x09\\x0b-\\x1f\\x7f]")))
                    << tip.toStdString();
            } else {
                EXPECT_EQ(rows.job(j).status, JobStatus::Done);
                EXPECT_EQ(again.exitCode, 0) << again.errorOutput.toStdString();
                // The coders write under the work name the log gives; the program's own step
                // checked and tagged that file before it took the final name.
                ASSERT_FALSE(job.notes.isEmpty());
                const QString finalName = QFileInfo(rows.job(j).outputPath).fileName();
                const QString escaped = QRegularExpression::escape(finalName);
                const auto m =
                    QRegularExpression("(\\.kw-[^ ]+?-" + escaped + ")\\b.* " + escaped + "$")
                        .match(job.notes.last());
                ASSERT_TRUE(m.hasMatch()) << job.notes.last().toStdString();
                const QString final = music() + finalName;
                const QByteArray made = Contents(music() + m.captured(1));
                EXPECT_GT(made.size(), 4096) << m.captured(1).toStdString();
                EXPECT_TRUE(made == Contents(final))
                    << "the shell wrote other bytes than the batch";
            }
            // What the shell left behind: the work files of this run, nothing else.
            for (const QString& work :
                 QDir(music()).entryList({".kw-*"}, QDir::Files | QDir::Hidden))
                QFile::remove(music() + work);
        }
        EXPECT_EQ(failureSeen, !failing.isEmpty());
        close->click();
        EXPECT_FALSE(panel->isVisible());
    }

    PortableFolder folder;
    TempFolder scratch;
    QtPlatform platform;
    std::unique_ptr<MainWindowLogic> logic;
    std::unique_ptr<MainWindow> window;
    QString copyCaptionOfRow = "Copy command line";
    int logsSaved = 0;
};

// FLAC files (one cut off half way) to MP3, each decoded first, then WAVs to FLAC after a
// switch of the language: both logs hold what ran, and the shell repeats it.
TEST_F(LogWindow, TheLogsLinesRepeatEveryJobInTheShell) {
    show();
    ASSERT_EQ(logic->language(), UiLanguage::English);
    const int lossless = ToolbarState::buttonOfFilter(TypeFilter::Lossless);
    convert(lossless, 1);
    ASSERT_EQ(logic->runner().model().jobCount(), 2);
    checkLog("Log", {"Kestrelwave: batch log", "Copy", QString::fromUtf8("Save…"), "Close", "Step"},
             "broken.flac");
    window->findChild<QPushButton*>("cmbEncode_1")->click();  // Close
    ASSERT_TRUE(WaitUntil([this] { return !logic->conversionAreaVisible(); }));

    QTest::mouseClick(
        window->findChild<QLabel*>(QString("stbMain_%1").arg(StatusBarState::kLanguagePanel)),
        Qt::LeftButton);
    ASSERT_EQ(logic->language(), UiLanguage::Russian);
    copyCaptionOfRow = QString::fromUtf8("Копировать командную строку");
    convert(ToolbarState::buttonOfFilter(TypeFilter::Wav), 2);
    ASSERT_EQ(logic->runner().model().jobCount(), 2);
    checkLog(
        QString::fromUtf8("Журнал"),
        {QString::fromUtf8("Kestrelwave: журнал преобразования"), QString::fromUtf8("Копировать"),
         QString::fromUtf8("Сохранить…"), QString::fromUtf8("Закрыть"), QString::fromUtf8("Шаг")},
        {});
}

}  // namespace
}  // namespace kw::test
