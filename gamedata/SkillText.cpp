/*
 * Turns the raw bytes of a skill text file into lines and then text, falling back to Latin-1,
 * which accepts every byte, where UTF-8 does not fit.
 */
#include "SkillText.h"

#include <QList>
#include <QStringDecoder>

QString SkillText::decodeLineLikeCatalog(const QByteArray& bytes)
{
    const QString utf8 = QString::fromUtf8(bytes);
    if (utf8.contains(QChar::ReplacementCharacter))
        return QString::fromLatin1(bytes);
    return utf8;
}

QString SkillText::decodeLine(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the line an error too, instead of holding
    // it for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString utf8 = decoder.decode(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return utf8;
}

QList<QByteArray> SkillText::splitLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool lastLine = end < 0;
        if (lastLine)
            end = data.size();
        qsizetype len = end - start;
        // A last line without LF loses a trailing CR too.
        if (len > 0 && data.at(start + len - 1) == '\r')
            --len;
        lines.append(data.mid(start, len));
        if (lastLine)
            break;
        start = end + 1;
    }
    return lines;
}
