/*
 * Keeps the launcher's settings in one shared object, stored in a per-user INI file, and derives
 * paths from them. load() has to run before the stored values can be used; it also reads the
 * client's Config.bin into clientConfig. save() writes only the INI settings, so a changed
 * clientConfig has to be written through ConfigBin separately. The resolve methods look at the
 * disk on each call and store nothing.
 */
#include "LauncherSettings.h"

#include "ConfigBin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopedPointer>
#include <QSettings>
#include <QStandardPaths>

namespace {
// The caller owns the result; load() and save() hold it in a QScopedPointer.
QSettings* openStore()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZRProject"),
                         QStringLiteral("qel_launcher"));
}

int readInt(const QSettings& store, const QString& key, int fallback)
{
    // The fallback serves only a missing key: a stored " 7 " gives 7, while "abc" gives 0.
    if (!store.contains(key))
        return fallback;
    return store.value(key).toString().trimmed().toInt(); // not a number reads as 0
}
}

LauncherSettings* LauncherSettings::instance()
{
    static LauncherSettings settings;
    return &settings;
}

void LauncherSettings::load()
{
    // A fresh object supplies the fallbacks, so a repeated load() does not take the current values
    // for defaults.
    const LauncherSettings defaults;
    QScopedPointer<QSettings> store(openStore());
    clientDir = store->value(QStringLiteral("client/dir"), defaults.clientDir).toString();
    clientExe = store->value(QStringLiteral("client/exe"), defaults.clientExe).toString();
    winePath = store->value(QStringLiteral("client/wine"), defaults.winePath).toString();
    useWine = store->value(QStringLiteral("client/useWine"), defaults.useWine).toBool();
    patchBaseUrl = store->value(QStringLiteral("patch/baseUrl"), defaults.patchBaseUrl).toString();
    serverName = store->value(QStringLiteral("server/name"), defaults.serverName).toString();
    serverIp = store->value(QStringLiteral("server/ip"), defaults.serverIp).toString();
    serverGroup = readInt(*store, QStringLiteral("server/group"), defaults.serverGroup);
    serverChannel = readInt(*store, QStringLiteral("server/channel"), defaults.serverChannel);
    website = store->value(QStringLiteral("links/website"), defaults.website).toString();
    newsUrl = store->value(QStringLiteral("links/news"), defaults.newsUrl).toString();
    localVersion = store->value(QStringLiteral("patch/localVersion"), defaults.localVersion).toString();

    // An empty folder setting is filled from a fixed place relative to the program, if that
    // exists; the next save() then stores it.
    if (clientDir.isEmpty()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../QELVARIN"));
        if (QFileInfo::exists(beside))
            clientDir = QFileInfo(beside).absoluteFilePath();
    }
    // Comes after clientDir is settled, since the path is built from it. A failure goes unreported
    // and leaves clientConfig as it was.
    ConfigBin::load(configBinPath(), &clientConfig, nullptr);
}

void LauncherSettings::save() const
{
    QScopedPointer<QSettings> store(openStore());
    store->setValue(QStringLiteral("client/dir"), clientDir);
    store->setValue(QStringLiteral("client/exe"), clientExe);
    store->setValue(QStringLiteral("client/wine"), winePath);
    store->setValue(QStringLiteral("client/useWine"), useWine);
    store->setValue(QStringLiteral("patch/baseUrl"), patchBaseUrl);
    store->setValue(QStringLiteral("server/name"), serverName);
    store->setValue(QStringLiteral("server/ip"), serverIp);
    store->setValue(QStringLiteral("server/group"), serverGroup);
    store->setValue(QStringLiteral("server/channel"), serverChannel);
    store->setValue(QStringLiteral("links/website"), website);
    store->setValue(QStringLiteral("links/news"), newsUrl);
    store->setValue(QStringLiteral("patch/localVersion"), localVersion);
    store->sync();
}

QString LauncherSettings::configBinPath() const
{
    return QDir(clientDir).filePath(QStringLiteral("Config.bin"));
}

QString LauncherSettings::serverListPath() const
{
    return QDir(clientDir).filePath(QStringLiteral("serverlist.txt"));
}

QString LauncherSettings::noticePath() const
{
    return QDir(clientDir).filePath(QStringLiteral("notice.txt"));
}

QString LauncherSettings::resolvedClientExe() const
{
    // The configured name is tried first as a path of its own, absolute or relative to the working
    // directory, then inside clientDir.
    if (!clientExe.isEmpty()) {
        const QFileInfo own(clientExe);
        if (own.isFile())
            return own.absoluteFilePath();
    }
    const QDir dir(clientDir);
    const QString joined = dir.filePath(clientExe);
    if (!clientExe.isEmpty() && QFileInfo(joined).isFile())
        return QFileInfo(joined).absoluteFilePath();
    for (const QString& name : {QStringLiteral("Qelvarin.exe"), QStringLiteral("QEL IP 14.exe"),
                                QStringLiteral("QELLauncher.exe")}) {
        const QFileInfo candidate(dir.filePath(name));
        // With clientDir empty, dir is the working directory, and a match there does not count.
        if (!clientDir.isEmpty() && candidate.isFile())
            return candidate.absoluteFilePath();
    }
    // Reached when no file was found, so callers cannot take the result for an existing program.
    return joined;
}

QString LauncherSettings::resolvedWine() const
{
    if (!winePath.isEmpty() && QFileInfo(winePath).isFile())
        return winePath;
    for (const QString& candidate : {QStringLiteral("/usr/bin/wine"), QStringLiteral("/usr/bin/wine64"),
                                     QStringLiteral("wine")}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
        // For the bare name this searches PATH; an absolute candidate is only checked at its own
        // place.
        const QString found = QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty())
            return found;
    }
    // The result is never empty: the bare name leaves the search to whatever starts it.
    return QStringLiteral("wine");
}
