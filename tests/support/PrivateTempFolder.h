#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace kw::test {

// Gives each test case a temporary folder of its own under the build folder. The folder tree
// rebuilds itself when a folder vanishes while it is being read, so a walk through a shared
// /tmp, where other test processes remove their folders at any moment, could end anywhere.
// The folder is named after the case and kept (empty) between runs, so no sibling vanishes.
inline void UsePrivateTempFolder(int argc, char** argv) {
    const QString build = qEnvironmentVariable("KW_BUILD_DIR");
    if (build.isEmpty()) return;
    QString name = QString::number(QCoreApplication::applicationPid());
    const QByteArray filterOption = "--gtest_filter=";
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith(filterOption))
            name = QString::fromUtf8(argument.mid(filterOption.size()));
    }
    // A short name keeps socket paths made inside it under the system's limit of 108 bytes.
    const QByteArray key =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    const QString folder = build + "/t/" + QString::fromLatin1(key);
    if (QDir().mkpath(folder)) qputenv("TMPDIR", QFile::encodeName(folder));
}

}  // namespace kw::test
