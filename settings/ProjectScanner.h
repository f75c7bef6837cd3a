#pragma once

#include <QString>
#include <QStringList>

#include "IpReplaceResult.h"
#include "ProjectInfo.h"

// Looks through a release folder for its programs and for the configuration
// files that hold IP addresses. Keeps nothing between calls.
class ProjectScanner
{
public:
    void setBasePath(const QString& path) { basePath = path; }

    // "DB", "GS", "API", "CLIENT", "TOOL" or "OTHER", from the file name.
    static QString classifyBinary(const QString& path);
    // Program files below `base`, full paths sorted.
    QStringList findBinaries(const QString& base) const;
    // Known configuration files below `base`, full paths sorted.
    QStringList findConfigs(const QString& base) const;
    static bool isElfFile(const QString& path);
    // Distinct addresses of a file's bytes, in order of first appearance;
    // every one of them is an address replaceIpInFile finds in that file.
    static QStringList extractIps(const QString& path);
    ProjectInfo scanProject(const QString& base) const;
    // Replaces every occurrence of the address `oldIp` in the file by `newIp`
    // and tells whether it was found and whether the file was written.
    static IpReplaceResult replaceIpInFile(const QString& path, const QString& oldIp, const QString& newIp);
    // Same for several addresses at once: the file is read and written once.
    static IpReplaceResult replaceIpsInFile(const QString& path, const QStringList& oldIps, const QString& newIp);

private:
    QString basePath;
};
