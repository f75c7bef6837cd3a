/*
 * Gives the tests direct access to the launcher's INI store and puts shared state back. Each store
 * helper opens a QSettings of its own, so it works beside the LauncherSettings singleton and not
 * through it.
 */
#include "LauncherTestUtil.h"

#include "LauncherSettings.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QSettings>

namespace {
QSettings* store()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZRProject"),
                         QStringLiteral("qel_launcher"));
}
}

QString LauncherTestUtil::storePath()
{
    QScopedPointer<QSettings> s(store());
    return s->fileName();
}

void LauncherTestUtil::resetSettings()
{
    // The file goes first so that load() finds no keys. The second reset drops what load() put
    // into clientConfig.
    QFile::remove(storePath());
    LauncherSettings* s = LauncherSettings::instance();
    s->clientConfig = ClientConfig();
    s->load();
    s->clientConfig = ClientConfig();
}

void LauncherTestUtil::writeStore(const QList<QPair<QString, QString>>& values)
{
    QScopedPointer<QSettings> s(store());
    for (const auto& v : values)
        s->setValue(v.first, v.second);
    s->sync();
}

QString LauncherTestUtil::storedValue(const QString& key)
{
    QScopedPointer<QSettings> s(store());
    return s->value(key).toString();
}

bool LauncherTestUtil::storeHas(const QString& key)
{
    QScopedPointer<QSettings> s(store());
    return s->contains(key);
}

EnvGuard::EnvGuard(const char* name)
    : key(name)
    , had(qEnvironmentVariableIsSet(name))
    , old(qgetenv(name))
{
}

EnvGuard::~EnvGuard()
{
    if (had)
        qputenv(key.constData(), old);
    else
        qunsetenv(key.constData());
}
