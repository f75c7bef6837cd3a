#pragma once

#include "ClientConfig.h"

#include <QString>

// What the launcher remembers between runs, kept in the INI store
// "ZRProject"/"qel_launcher", plus the client's video options read from
// Config.bin. One process-wide object; callers read and write the fields
// directly and call save() to persist them.
class LauncherSettings
{
public:
    static LauncherSettings* instance();

    QString clientDir;
    QString clientExe = QStringLiteral("Qelvarin.exe");
    QString winePath;
    bool useWine = true;
    QString patchBaseUrl;
    QString serverName = QStringLiteral("ZRProject");
    QString serverIp = QStringLiteral("127.0.0.1");
    int serverGroup = 0;
    int serverChannel = 1;
    QString website;
    QString newsUrl;
    QString localVersion = QStringLiteral("1.0.0");
    ClientConfig clientConfig;

    void load();
    void save() const;

    QString configBinPath() const;
    QString serverListPath() const;
    QString noticePath() const;

    QString resolvedClientExe() const;
    QString resolvedWine() const;

private:
    LauncherSettings() = default;
};
