/*
 * Forwards path lookups, the path setter, load and save to the ProjectSettings singleton, deriving
 * two NPC paths from the game server path.
 */
#include "AppSettings.h"

#include "ProjectSettings.h"

#include <QDir>

AppSettings* AppSettings::instance()
{
    // Built on the first call and owned here, so callers must not delete the pointer.
    static AppSettings settings;
    return &settings;
}

QString AppSettings::gameServerPath() const
{
    return ProjectSettings::instance()->gameServerPath();
}

void AppSettings::setGameServerPath(const QString& path)
{
    ProjectSettings::instance()->setGameServerPath(path);
}

QString AppSettings::itemListPath() const
{
    return ProjectSettings::instance()->itemListPath();
}

QString AppSettings::itemEffectPath() const
{
    return ProjectSettings::instance()->itemEffectPath();
}

QString AppSettings::npcEventoPath() const
{
    return ProjectSettings::instance()->npcEventoPath();
}

QString AppSettings::npcGenerPath() const
{
    // Computed per call, so a changed server path shows at once: "/srv/game" gives
    // "/srv/game/NPCGener.txt", an empty path one relative to the current directory.
    return QDir(gameServerPath()).filePath(QStringLiteral("NPCGener.txt"));
}

QString AppSettings::npcMobDir() const
{
    return QDir(gameServerPath()).filePath(QStringLiteral("npc"));
}

void AppSettings::load()
{
    ProjectSettings::instance()->load();
}

bool AppSettings::save()
{
    return ProjectSettings::instance()->save();
}
