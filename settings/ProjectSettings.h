#pragma once

#include <QString>

struct ProjectInfo;

// The ten project paths of the release this manager works on, kept in the
// settings store "ZRProject"/"QEL". One instance per process.
class ProjectSettings
{
public:
    static ProjectSettings* instance();

    QString releaseRoot() const { return m_releaseRoot; }
    QString dataServerBin() const { return m_dataServerBin; }
    QString dataServerDir() const { return m_dataServerDir; }
    QString gameServerBin() const { return m_gameServerBin; }
    QString gameServerDir() const { return m_gameServerDir; }
    QString accountCreaterBin() const { return m_accountCreaterBin; }
    QString accountDir() const { return m_accountDir; }
    QString clientExe() const { return m_clientExe; }
    QString winePath() const { return m_winePath; }
    // The derived GameServer data folder (not the stored override as such).
    QString gameServerPath() const;

    QString itemListPath() const;
    QString itemEffectPath() const;
    QString npcEventoPath() const;

    void setReleaseRoot(const QString& path);
    void setDataServerBin(const QString& path) { m_dataServerBin = path; }
    void setDataServerDir(const QString& path) { m_dataServerDir = path; }
    void setGameServerBin(const QString& path) { m_gameServerBin = path; }
    void setGameServerDir(const QString& path) { m_gameServerDir = path; }
    void setAccountCreaterBin(const QString& path) { m_accountCreaterBin = path; }
    void setAccountDir(const QString& path) { m_accountDir = path; }
    void setClientExe(const QString& path) { m_clientExe = path; }
    void setWinePath(const QString& path) { m_winePath = path; }
    void setGameServerPath(const QString& path);

    void load();
    // Returns false when the store could not be written.
    bool save();

    static QString findReleaseRoot();
    static QString pickBin(const QString& dir, const QString& name);
    void applyDefaultsFromReleaseRoot(const QString& root);

    // Scans the stored (or detected) release folder. Changes nothing here.
    ProjectInfo scanCurrentProject() const;

private:
    ProjectSettings() = default;

    // Fills winePath when empty and, when clientExe names nothing that
    // exists, the first client candidate around the release folder R.
    void completeClientAndWine(const QString& canonicalRoot);
    // The defaults of the release folder, for the values that are empty
    // only: a stored value is never replaced.
    void fillEmptyFromReleaseRoot(const QString& root);

    QString m_releaseRoot;
    QString m_dataServerBin;
    QString m_dataServerDir;
    QString m_gameServerBin;
    QString m_gameServerDir;
    QString m_accountCreaterBin;
    QString m_accountDir;
    QString m_clientExe;
    QString m_winePath;
    QString m_gameServerPathOverride;
};
