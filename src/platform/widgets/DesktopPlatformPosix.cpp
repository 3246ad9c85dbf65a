#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <memory>

#include "DesktopPlatform.h"
#include "WavOutput.h"

namespace kw {

// QtPlatform has no sound of its own here: WAV files play through Qt Multimedia.
struct DesktopPlatform::Sound {
    WavOutput output;
};

DesktopPlatform::DesktopPlatform() : sound_(std::make_unique<Sound>()) {}

DesktopPlatform::~DesktopPlatform() = default;

bool DesktopPlatform::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopPlatform::openDocumentOr(const QString& path, std::function<void()> noViewer) {
    // QDesktopServices only knows whether xdg-open started; its exit status says whether a
    // viewer was found, so the opener is watched here. It keeps the program's environment,
    // which holds the desktop session it needs.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    auto answered = std::make_shared<bool>(false);
    const auto answer = [opener, answered, noViewer](bool found) {
        if (*answered) return;
        *answered = true;
        opener->deleteLater();
        if (!found) noViewer();
    };
    QObject::connect(opener, &QProcess::finished, opener,
                     [answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [answer](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) answer(false);
                     });
    opener->start();
}

bool DesktopPlatform::playWav(const QString& path) { return sound_->output.play(path); }

void DesktopPlatform::stopWav() { sound_->output.stop(); }

}  // namespace kw
