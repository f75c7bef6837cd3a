/*
 * Holds the project paths in one process-wide object, loads them from QSettings and fills gaps
 * from the layout of a release folder. load() reads the store first, then looks for a release
 * folder if none is stored, or derives defaults again if the client is missing. Derived defaults
 * first overwrite the members, and the stored non-empty values are then put back from a copy.
 * Results stay in memory until save() is called. Scanning uses the same root, detected on the spot
 * when none is set, and leaves the settings unchanged.
 */
#include "ProjectSettings.h"

#include "ProjectInfo.h"
#include "ProjectScanner.h"
#include "WineLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {

// The settings store shared with the theme: organisation "ZRProject",
// application "QEL", native format.
QString organisation() { return QStringLiteral("ZRProject"); }
QString application() { return QStringLiteral("QEL"); }

// load() and save() share these keys; changing one makes the value stored under the old key read
// as empty.
const char kReleaseRoot[] = "releaseRoot";
const char kDataServerBin[] = "dataServerBin";
const char kDataServerDir[] = "dataServerDir";
const char kGameServerBin[] = "gameServerBin";
const char kGameServerDir[] = "gameServerDir";
const char kAccountCreaterBin[] = "accountCreaterBin";
const char kAccountDir[] = "accountDir";
const char kClientExe[] = "clientExe";
const char kWinePath[] = "winePath";
const char kGameServerPath[] = "gameServerPath";

// How many folders the detection tests from each start folder: the folder
// itself and its seven nearest ancestors.
const int kDetectionDepth = 8;

QString readText(const QSettings& store, const char* key)
{
    return store.value(QLatin1String(key), QString()).toString();
}

// QDir::canonicalPath, but a missing or empty folder gives the empty text
// (an empty path would otherwise mean the current working folder).
QString canonicalFolder(const QString& path)
{
    if (path.isEmpty())
        return QString();
    return QDir(path).canonicalPath();
}

} // namespace

ProjectSettings* ProjectSettings::instance()
{
    // Created on the first call and owned by this function, so callers must not delete the
    // pointer.
    static ProjectSettings settings;
    return &settings;
}

QString ProjectSettings::gameServerPath() const
{
    // The order is override, GameServer folder, release root, then a folder beside the program's
    // own. The last keeps its dots: /opt/app/bin gives /opt/app/bin/../GameServer.
    if (!m_gameServerPathOverride.isEmpty())
        return m_gameServerPathOverride;
    if (!m_gameServerDir.isEmpty())
        return m_gameServerDir;
    if (!m_releaseRoot.isEmpty())
        return QDir(m_releaseRoot).absoluteFilePath(QStringLiteral("GameServer"));
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../GameServer"));
}

QString ProjectSettings::itemListPath() const
{
    return QDir(gameServerPath()).absoluteFilePath(QStringLiteral("ItemList.csv"));
}

QString ProjectSettings::itemEffectPath() const
{
    return QDir(gameServerPath()).absoluteFilePath(QStringLiteral("ItemEffect.h"));
}

QString ProjectSettings::npcEventoPath() const
{
    return QDir(gameServerPath()).absoluteFilePath(QStringLiteral("Data/NPCEvento.txt"));
}

// A folder that does not exist clears the root too, because its canonical path is empty.
void ProjectSettings::setReleaseRoot(const QString& path)
{
    // An empty path stays empty: it must not turn into the working folder.
    m_releaseRoot = canonicalFolder(path);
}

void ProjectSettings::setGameServerPath(const QString& path)
{
    QString value = QFileInfo(path).canonicalFilePath();
    // Unlike the release root, a path that does not exist is kept as given.
    if (value.isEmpty())
        value = path;
    // gameServerPath() tests the override first, so setting the folder alone would leave an older
    // override in use.
    m_gameServerPathOverride = value;
    m_gameServerDir = value;
}

void ProjectSettings::load()
{
    {
        const QSettings store(organisation(), application());
        m_releaseRoot = readText(store, kReleaseRoot);
        m_dataServerBin = readText(store, kDataServerBin);
        m_dataServerDir = readText(store, kDataServerDir);
        m_gameServerBin = readText(store, kGameServerBin);
        m_gameServerDir = readText(store, kGameServerDir);
        m_accountCreaterBin = readText(store, kAccountCreaterBin);
        m_accountDir = readText(store, kAccountDir);
        m_clientExe = readText(store, kClientExe);
        m_winePath = readText(store, kWinePath);
        m_gameServerPathOverride = readText(store, kGameServerPath);
    }

    if (m_releaseRoot.isEmpty()) {
        const QString found = findReleaseRoot();
        if (!found.isEmpty())
            fillEmptyFromReleaseRoot(found);
        return;
    }

    // A missing client re-derives the client (and Wine when unset), and the
    // release's defaults fill whatever the store left empty; a path the
    // operator stored stays as it was read.
    if (m_clientExe.isEmpty() || !QFile::exists(m_clientExe))
        fillEmptyFromReleaseRoot(m_releaseRoot);
}

void ProjectSettings::fillEmptyFromReleaseRoot(const QString& root)
{
    if (canonicalFolder(root).isEmpty()) {
        // A release folder that is gone has no defaults; Wine is still
        // looked for when none is set.
        completeClientAndWine(QString());
        return;
    }
    // The copy must be taken before the defaults overwrite the members. The client and Wine need
    // no keep() below, since completeClientAndWine leaves a set Wine path and an existing client
    // alone.
    const ProjectSettings stored = *this;
    applyDefaultsFromReleaseRoot(root);
    auto keep = [](QString* value, const QString& storedValue) {
        if (!storedValue.isEmpty())
            *value = storedValue;
    };
    keep(&m_releaseRoot, stored.m_releaseRoot);
    keep(&m_dataServerBin, stored.m_dataServerBin);
    keep(&m_dataServerDir, stored.m_dataServerDir);
    keep(&m_gameServerBin, stored.m_gameServerBin);
    keep(&m_gameServerDir, stored.m_gameServerDir);
    keep(&m_accountCreaterBin, stored.m_accountCreaterBin);
    keep(&m_accountDir, stored.m_accountDir);
    // The data folder follows a stored GameServer folder when no override
    // is stored; filling the override would put the release's folder in
    // its place.
    if (!stored.m_gameServerPathOverride.isEmpty() || !stored.m_gameServerDir.isEmpty())
        m_gameServerPathOverride = stored.m_gameServerPathOverride;
}

bool ProjectSettings::save()
{
    QSettings store(organisation(), application());
    store.setValue(QLatin1String(kReleaseRoot), m_releaseRoot);
    store.setValue(QLatin1String(kDataServerBin), m_dataServerBin);
    store.setValue(QLatin1String(kDataServerDir), m_dataServerDir);
    store.setValue(QLatin1String(kGameServerBin), m_gameServerBin);
    store.setValue(QLatin1String(kGameServerDir), m_gameServerDir);
    store.setValue(QLatin1String(kAccountCreaterBin), m_accountCreaterBin);
    store.setValue(QLatin1String(kAccountDir), m_accountDir);
    store.setValue(QLatin1String(kClientExe), m_clientExe);
    store.setValue(QLatin1String(kWinePath), m_winePath);
    store.setValue(QLatin1String(kGameServerPath), m_gameServerPathOverride);
    // setValue may only cache, so the status is meaningful after sync() has tried to write.
    store.sync();
    return store.status() == QSettings::NoError;
}

QString ProjectSettings::findReleaseRoot()
{
    const QStringList starts = {
        QCoreApplication::applicationDirPath(),
        QDir::current().absolutePath(),
    };
    for (const QString& start : starts) {
        if (start.isEmpty())
            continue;
        QString dir = start;
        // From /a/b/c the loop tests /a/b/c, /a/b, /a and /, then stops early because the parent
        // of / is / itself.
        for (int level = 0; level < kDetectionDepth; ++level) {
            const QDir d(dir);
            if (QFile::exists(d.filePath(QStringLiteral("Release/DataServer/dbsrv"))))
                return QDir(d.filePath(QStringLiteral("Release"))).canonicalPath();
            if (QFile::exists(d.filePath(QStringLiteral("DataServer/dbsrv")))
                || QFile::exists(d.filePath(QStringLiteral("DataServer/dbsrv_linux"))))
                return d.canonicalPath();
            const QString parent = QFileInfo(dir).absolutePath();
            if (parent == dir)
                break;
            dir = parent;
        }
    }
    return QString();
}

QString ProjectSettings::pickBin(const QString& dir, const QString& name)
{
    const QString plain = dir + QLatin1Char('/') + name;
    if (QFile::exists(plain))
        return plain;
    const QString linuxBuild = plain + QStringLiteral("_linux");
    if (QFile::exists(linuxBuild))
        return linuxBuild;
    // With neither file present the plain name is still returned, so a non-empty result does not
    // prove that the program exists.
    return plain;
}

void ProjectSettings::applyDefaultsFromReleaseRoot(const QString& root)
{
    // load() passes m_releaseRoot itself by way of fillEmptyFromReleaseRoot, so root may change
    // when the member is assigned; the code below uses only r.
    const QString r = canonicalFolder(root);
    // A folder that does not exist has no defaults; deriving them from the
    // empty text would point every server path at the file-system root.
    if (r.isEmpty())
        return;

    m_releaseRoot = r;
    const QString ds = r + QStringLiteral("/DataServer");
    const QString gs = r + QStringLiteral("/GameServer");
    m_dataServerBin = pickBin(ds, QStringLiteral("dbsrv"));
    m_dataServerDir = ds;
    m_gameServerBin = pickBin(gs, QStringLiteral("zrsrv"));
    m_gameServerDir = gs;
    m_accountCreaterBin = pickBin(ds, QStringLiteral("accountcreater"));
    m_accountDir = ds + QStringLiteral("/account");
    // For /srv/Release this gives /srv/Release/GameServer, the same as m_gameServerDir, so
    // gameServerPath() follows the new root.
    m_gameServerPathOverride = gs;
    completeClientAndWine(r);
}

void ProjectSettings::completeClientAndWine(const QString& canonicalRoot)
{
    // Wine does not depend on the release folder, so it is handled before the return for an empty
    // root.
    if (m_winePath.isEmpty())
        m_winePath = WineLocator::find();

    if (!m_clientExe.isEmpty() && QFile::exists(m_clientExe))
        return;
    if (canonicalRoot.isEmpty())
        return;
    const QStringList candidates = {
        canonicalRoot + QStringLiteral("/../QELVARIN/QEL.exe"),
        canonicalRoot + QStringLiteral("/../QELVARIN/Qelvarin.exe"),
        canonicalRoot + QStringLiteral("/../Source cliente/Qelvarin.exe"),
        canonicalRoot + QStringLiteral("/QEL.exe"),
        canonicalRoot + QStringLiteral("/Qelvarin.exe"),
    };
    // The first existing candidate wins, folders beside the root before the root itself. If none
    // exists, m_clientExe keeps its old value, even when that file is gone.
    for (const QString& candidate : candidates) {
        if (QFile::exists(candidate)) {
            // The canonical form removes the dots: /srv/Release/../QELVARIN/QEL.exe becomes
            // /srv/QELVARIN/QEL.exe when no links are involved.
            m_clientExe = QFileInfo(candidate).canonicalFilePath();
            return;
        }
    }
}

ProjectInfo ProjectSettings::scanCurrentProject() const
{
    QString base = releaseRoot();
    if (base.isEmpty())
        base = findReleaseRoot();
    // QDir takes an empty path as the current folder, so scanning it would give a name to a
    // project that is not there.
    if (base.isEmpty())
        return ProjectInfo();
    return ProjectScanner().scanProject(base);
}
