#include "IpRewriter.h"

#include <QRegularExpression>

#include "SafeFile.h"

QString IpRewriter::addressPattern()
{
    return QStringLiteral("\\b(\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3})\\b");
}

namespace {

// Latin-1 maps every byte to one character of the same value, so match
// offsets are byte offsets and nothing of the file is re-encoded. The
// expression only looks at ASCII, so bytes of any other encoding (UTF-8
// sequences included) are plain non-word characters.
QRegularExpressionMatchIterator matchAddresses(const QString& latin1View)
{
    static const QRegularExpression expression(IpRewriter::addressPattern());
    return expression.globalMatch(latin1View);
}

} // namespace

QStringList IpRewriter::addressesIn(const QByteArray& content)
{
    const QString text = QString::fromLatin1(content);
    QStringList ips;
    QRegularExpressionMatchIterator it = matchAddresses(text);
    while (it.hasNext()) {
        const QString ip = it.next().captured(1);
        if (!ips.contains(ip))
            ips.append(ip);
    }
    return ips;
}

QByteArray IpRewriter::replaceInBytes(const QByteArray& content, const QStringList& oldIps, const QString& newIp,
                                      int* count)
{
    const QString text = QString::fromLatin1(content);
    const QByteArray replacement = newIp.toUtf8();

    QByteArray out;
    int replaced = 0;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = matchAddresses(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // A skipped match leaves copied alone, so its text goes out with the next unchanged run.
        if (!oldIps.contains(match.captured(1)))
            continue;
        if (replaced == 0)
            out.reserve(content.size() + 64);
        const qsizetype start = match.capturedStart(1);
        out.append(content.constData() + copied, start - copied);
        out.append(replacement);
        copied = match.capturedEnd(1);
        ++replaced;
    }
    if (count)
        *count = replaced;
    if (replaced == 0)
        return content;
    out.append(content.constData() + copied, content.size() - copied);
    return out;
}

IpReplaceResult IpRewriter::replaceInFile(const QString& path, const QString& oldIp, const QString& newIp)
{
    return replaceInFile(path, QStringList{oldIp}, newIp);
}

IpReplaceResult IpRewriter::replaceInFile(const QString& path, const QStringList& oldIps, const QString& newIp)
{
    IpReplaceResult result;
    QByteArray content;
    if (!SafeFile::read(path, &content, &result.error))
        return result;
    result.readOk = true;

    const QByteArray updated = replaceInBytes(content, oldIps, newIp, &result.replaced);
    if (result.replaced == 0)
        return result;

    // A failed write keeps the count, so found() and failed() can both be true while written stays
    // false.
    QString error;
    if (!SafeFile::write(path, updated, &error)) {
        result.error = error;
        return result;
    }
    result.written = true;
    return result;
}

bool IpRewriter::isValidIpv4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        // split keeps empty parts, so "1.2.3." has four parts and is turned away here; the
        // three-digit limit also keeps toInt below from overflowing.
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.size() > 1 && part.at(0) == QLatin1Char('0'))
            return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}
