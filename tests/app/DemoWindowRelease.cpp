/*
 * Runs the demo writers one after the other under root and stops at the first failure. PATH and
 * the stored settings change only once all of them have succeeded.
 */
#include "DemoWindowRelease.h"

#include "DemoRelease.h"

#include <QSettings>
#include <QString>

bool DemoWindowRelease::writeAndUse(const QString& root, QString* error)
{
    DemoOptions options;
    options.root = root;
    using Writer = bool (*)(const DemoOptions&, QString*);
    for (const Writer write : {writeDemoServers, writeDemoAccounts, writeDemoGameData, writeDemoItemEditor,
                               writeDemoConfigs, writeDemoMobs, writeDemoEvents, writeDemoDrops, writeDemoMissions,
                               writeDemoServerFiles, writeDemoStandins})
        if (!write(options, error))
            return false;
    // Replaces PATH rather than extending it.
    qputenv("PATH", (root + QStringLiteral("/demo-bin:/usr/bin:/bin")).toLocal8Bit());
    QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
    // Drops whatever an earlier test stored, leaving releaseRoot as the only value.
    s.clear();
    s.setValue(QStringLiteral("releaseRoot"), root);
    s.sync();
    return true;
}
