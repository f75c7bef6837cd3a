/*
 * Converts between Latin-1 bytes and editable text whose lines end in LF. read passes file bytes
 * through decode, while fromDocumentText prepares an editor's raw text so that encode can turn it
 * into bytes. Encoding is all or nothing.
 */
#include "Latin1Text.h"

#include "SafeFile.h"

bool Latin1Text::read(const QString& path, QString* text, QString* error)
{
    if (text)
        text->clear();
    QByteArray bytes;
    if (!SafeFile::read(path, &bytes, error))
        return false;
    if (text)
        *text = decode(bytes);
    return true;
}

QString Latin1Text::decode(const QByteArray& bytes)
{
    QString text = QString::fromLatin1(bytes);
    // CR LF pairs must go first; replacing single CRs before them would turn each pair into two
    // line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool Latin1Text::encode(const QString& text, QByteArray* bytes, QString* error)
{
    if (bytes)
        bytes->clear();
    // Built aside and handed over only at the end, so a failure midway leaves bytes empty.
    QByteArray out;
    out.reserve(text.size());
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF) {
            out.append(char(c.unicode()));
            if (c == QLatin1Char('\n')) {
                ++line;
                column = 1;
            } else {
                ++column;
            }
            continue;
        }
        char32_t code = c.unicode();
        QString shown(c);
        // A surrogate pair is reported as one character: D83D DE00 is shown whole as U+1F600.
        // Shorter codes are padded to four digits, as in U+0100.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            shown.append(text.at(i + 1));
        }
        if (error)
            *error = QStringLiteral("O caractere \"%1\" (U+%2) da linha %3, coluna %4, nao existe em Latin-1. "
                                    "Nada foi gravado: troque-o e salve de novo.")
                         .arg(shown, QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                         .arg(line)
                         .arg(column);
        return false;
    }
    if (bytes)
        *bytes = out;
    return true;
}

QString Latin1Text::fromDocumentText(const QString& rawText)
{
    QString text = rawText;
    for (QChar& c : text) {
        // Both separators lie above 0xFF, so encode would refuse any text that still held them.
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    // Frame markers of a rich document never belong to the text.
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    return text;
}
