/*
 * Walks a release folder twice, once for programs and once for known configuration files, and
 * gathers both into a ProjectInfo. Programs are sorted into lists by keywords in their names,
 * while configuration files count only when their bytes hold an address. Both walks match
 * lower-cased names and return sorted paths, which fixes the list order and which file is named as
 * the source of an address. Address replacement is handed straight to IpRewriter, so listing and
 * replacing follow one expression.
 */
#include "ProjectScanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

#include "IpRewriter.h"
#include "SafeFile.h"

namespace {

// Keywords are searched for in a lower-cased name, so they must be written in lower case.
struct KeywordGroup
{
    const char* type;
    QList<const char*> keywords;
};

// Walks every file below base (hidden entries skipped, folder links not
// followed) and keeps the full paths whose lower-cased file name passes.
template <typename Accept>
QStringList walk(const QString& base, Accept accept)
{
    QStringList found;
    if (base.isEmpty())
        return found;
    QDirIterator it(base, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // next() must come first: fileName() describes the entry it has just stepped to.
        const QString path = it.next();
        if (accept(it.fileName().toLower()))
            found.append(path);
    }
    // The iterator promises no order. QString's own comparison is case-sensitive, so "Z.txt" comes
    // before "a.txt".
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

QString ProjectScanner::classifyBinary(const QString& path)
{
    // The first group with a match wins, so the order matters: "dataserver_editor.exe" holds
    // keywords of DB and TOOL and becomes DB.
    static const QList<KeywordGroup> groups = {
        {"DB", {"dbsrv", "bisrv", "dataserver", "datasrv", "logserver"}},
        {"GS", {"zrsrv", "gameserver", "qelserver", "korlenn"}},
        {"API", {"accountapi", "accserver"}},
        {"CLIENT", {"qel.exe", "qel2.exe", "qelvarin.exe", "qellauncher.exe"}},
        {"TOOL", {"accountcreater", "accountcreator", "criaracc", "editor", "droptool"}},
    };
    const QString name = QFileInfo(path).fileName().toLower();
    for (const KeywordGroup& group : groups) {
        for (const char* keyword : group.keywords) {
            if (name.contains(QLatin1String(keyword)))
                return QLatin1String(group.type);
        }
    }
    return QStringLiteral("OTHER");
}

QStringList ProjectScanner::findBinaries(const QString& base) const
{
    // Programs without the .exe ending are matched by whole name, so "dbsrv_old" is not picked up
    // although classifyBinary would call it DB.
    static const QStringList names = {
        QStringLiteral("dbsrv_linux"), QStringLiteral("zrsrv_linux"), QStringLiteral("dbsrv"),
        QStringLiteral("zrsrv"), QStringLiteral("accountcreater"), QStringLiteral("accountcreater_linux"),
        QStringLiteral("qelserver"), QStringLiteral("korlenn"),
    };
    return walk(base, [](const QString& lower) {
        return lower.endsWith(QLatin1String(".exe")) || names.contains(lower);
    });
}

QStringList ProjectScanner::findConfigs(const QString& base) const
{
    static const QStringList names = {
        QStringLiteral("serverlist.txt"), QStringLiteral("biserver.txt"),   QStringLiteral("localip.txt"),
        QStringLiteral("serverip.txt"),   QStringLiteral("dataserver.txt"), QStringLiteral("server.txt"),
        QStringLiteral("sql.ini"),        QStringLiteral("config.json"),    QStringLiteral("gameconfig.ini"),
        QStringLiteral("configuration.ini"), QStringLiteral("gameconfig.txt"), QStringLiteral("config.txt"),
    };
    return walk(base, [](const QString& lower) { return names.contains(lower); });
}

bool ProjectScanner::isElfFile(const QString& path)
{
    QByteArray head;
    if (!SafeFile::read(path, &head, nullptr, 4))
        return false;
    // The literal is split because E is a hex digit and would be read as part of the \x7f escape.
    // The comparison needs all four bytes, so a shorter file gives false.
    return head == QByteArray("\x7f" "ELF", 4);
}

QStringList ProjectScanner::extractIps(const QString& path)
{
    // The file's own bytes, matched as the rewrite matches them: an address
    // is listed only where "Trocar IP" can find it. A JSON file is not
    // re-serialised first: its Unicode escapes would turn into digits the
    // file does not hold as written.
    QByteArray bytes;
    if (!SafeFile::read(path, &bytes))
        return {};
    return IpRewriter::addressesIn(bytes);
}

ProjectInfo ProjectScanner::scanProject(const QString& base) const
{
    ProjectInfo info;
    info.name = QDir(base).dirName();
    info.basePath = base;

    for (const QString& path : findBinaries(base)) {
        ServerBinary binary;
        binary.path = path;
        binary.fileName = QFileInfo(path).fileName();
        binary.type = classifyBinary(path);
        binary.isElf = isElfFile(path);
        // OTHER matches no branch, so an unrelated .exe is found but left out of the project.
        if (binary.type == QLatin1String("DB") || binary.type == QLatin1String("GS")
            || binary.type == QLatin1String("API"))
            info.servers.append(binary);
        else if (binary.type == QLatin1String("CLIENT"))
            info.clients.append(binary);
        else if (binary.type == QLatin1String("TOOL"))
            info.tools.append(binary);
    }

    for (const QString& path : findConfigs(base)) {
        ConfigFile config;
        config.path = path;
        config.ips = extractIps(path);
        // An unreadable file gives an empty list too, so it is dropped just like one without
        // addresses.
        if (config.ips.isEmpty())
            continue;
        for (const QString& ip : config.ips) {
            if (!info.ipSources.contains(ip))
                info.ipSources.insert(ip, path);
        }
        info.configs.append(config);
    }
    return info;
}

IpReplaceResult ProjectScanner::replaceIpInFile(const QString& path, const QString& oldIp, const QString& newIp)
{
    return IpRewriter::replaceInFile(path, oldIp, newIp);
}

IpReplaceResult ProjectScanner::replaceIpsInFile(const QString& path, const QStringList& oldIps, const QString& newIp)
{
    return IpRewriter::replaceInFile(path, oldIps, newIp);
}
