/*
 * Points the home and XDG variables of the process at one temporary folder, made on first use and
 * deleted at exit.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

static QTemporaryDir* homeDir()
{
    // Held by pointer, so the exit handler decides when the folder is removed; later calls return
    // the same object.
    static QTemporaryDir* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/qel-test-home-XXXXXX"));
    return dir;
}

void TestEnvironment::prepare()
{
    QTemporaryDir* dir = homeDir();
    const QByteArray home = dir->path().toLocal8Bit();
    const QByteArray config = home + "/.config";
    QDir().mkpath(QString::fromLocal8Bit(config));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The home folder goes when the test ends.
    std::atexit([] { delete homeDir(); });
}

QString TestEnvironment::home()
{
    return homeDir()->path();
}
