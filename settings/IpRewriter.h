#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "IpReplaceResult.h"

// Rewrites IP addresses inside configuration files. Works on the raw bytes:
// only the matched addresses change, every other byte (encoding, line endings)
// is kept, and the file is replaced atomically through SafeFile.
class IpRewriter
{
public:
    // The address expression shared with the scanner: four groups of one to
    // three ASCII digits, between word boundaries.
    static QString addressPattern();

    // The distinct addresses the rewrite can find in content, in order of
    // first appearance: the same expression over the same bytes, so every
    // address listed here is one replaceInBytes replaces.
    static QStringList addressesIn(const QByteArray& content);

    // Replaces every address match whose text is one of `oldIps` by `newIp`.
    // `count` receives the number of replaced matches.
    static QByteArray replaceInBytes(const QByteArray& content, const QStringList& oldIps, const QString& newIp,
                                     int* count = nullptr);

    // Reads the file afresh, replaces and writes it only when something was
    // replaced.
    static IpReplaceResult replaceInFile(const QString& path, const QString& oldIp, const QString& newIp);
    static IpReplaceResult replaceInFile(const QString& path, const QStringList& oldIps, const QString& newIp);

    // A dotted IPv4 address: four decimal octets 0..255, no leading zeros,
    // nothing else around them.
    static bool isValidIpv4(const QString& text);
};
