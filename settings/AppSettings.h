/*
 * Declares a singleton without fields of its own: the private constructor makes callers use
 * instance(), and there is no cached copy to refresh.
 */
#pragma once

#include <QString>

// Facade over ProjectSettings for the content tools.
class AppSettings
{
public:
    static AppSettings* instance();

    QString gameServerPath() const;
    void setGameServerPath(const QString& path);
    QString itemListPath() const;
    QString itemEffectPath() const;
    QString npcEventoPath() const;
    QString npcGenerPath() const;
    QString npcMobDir() const;
    void load();
    bool save();

private:
    AppSettings() = default;
};
