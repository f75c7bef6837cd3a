#pragma once

#include <QByteArray>
#include <QString>

// Helpers shared by the launcher tests.
class LauncherTestUtil
{
public:
    // The INI file of the launcher's settings store in this run's home.
    static QString storePath();
    // Removes the store and reloads LauncherSettings from nothing.
    static void resetSettings();
    // Writes key=value pairs into the store ("group/key").
    static void writeStore(const QList<QPair<QString, QString>>& values);
    static QString storedValue(const QString& key);
    static bool storeHas(const QString& key);
};

// Restores an environment variable when the scope ends.
class EnvGuard
{
public:
    explicit EnvGuard(const char* name);
    ~EnvGuard();

private:
    QByteArray key;
    bool had;
    QByteArray old;
};
