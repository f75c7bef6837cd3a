/*
 * Sets attributes on a direct child of the root by editing the text itself, so everything outside
 * the edit keeps its layout, comments and quotes. One pass with QXmlStreamReader checks the
 * document and records positions. Then one of four edits follows: patch the child's start tag,
 * open a self-closed root, insert before an end tag that shares its line, or insert a new line.
 * Each path changes content once and returns, because the positions are stale after that. When the
 * result is false, content is unchanged.
 */
#include "XmlTextPatch.h"

#include <QXmlStreamReader>

namespace {

// Only the quote that encloses the value is escaped: a"b becomes a&quot;b between double quotes
// and stays a"b between single ones. Line breaks and tabs become character references, since an
// XML parser would turn the raw characters into spaces.
QString escapeAttribute(const QString& value, QChar quote)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '"': out += quote == QLatin1Char('"') ? QLatin1String("&quot;") : QLatin1String("\""); break;
        case '\'': out += quote == QLatin1Char('\'') ? QLatin1String("&apos;") : QLatin1String("'"); break;
        case '\n': out += QLatin1String("&#xa;"); break;
        case '\r': out += QLatin1String("&#xd;"); break;
        case '\t': out += QLatin1String("&#x9;"); break;
        default: out += c;
        }
    }
    return out;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Positions count from the start of the tag text, and the value is the half-open range from
// valueStart to valueEnd. In <a b="cd"> they are 6 and 8.
struct Attribute
{
    QString name;
    int valueStart = 0; // first character of the value, after the quote
    int valueEnd = 0;   // the closing quote
    QChar quote;
};

// The attributes of a well-formed start tag, and where the last one ends.
QList<Attribute> attributesOf(const QString& tag, int* afterLast)
{
    QList<Attribute> out;
    // Starts behind the '<' and passes the element name. With no attributes afterLast stays there:
    // 2 for <a/>.
    int i = 1;
    while (i < tag.size() && !isBlank(tag.at(i)) && tag.at(i) != QLatin1Char('/') && tag.at(i) != QLatin1Char('>'))
        ++i;
    *afterLast = i;
    for (;;) {
        while (i < tag.size() && isBlank(tag.at(i)))
            ++i;
        if (i >= tag.size() || tag.at(i) == QLatin1Char('/') || tag.at(i) == QLatin1Char('>'))
            return out;
        const int nameStart = i;
        while (i < tag.size() && !isBlank(tag.at(i)) && tag.at(i) != QLatin1Char('='))
            ++i;
        Attribute a;
        a.name = tag.mid(nameStart, i - nameStart);
        // Takes the equals sign together with blanks on either side, so b = "cd" is read like
        // b="cd".
        while (i < tag.size() && (isBlank(tag.at(i)) || tag.at(i) == QLatin1Char('=')))
            ++i;
        if (i >= tag.size())
            return out;
        a.quote = tag.at(i);
        a.valueStart = i + 1;
        // The next quote of the same kind closes the value, as a well-formed value cannot hold its
        // own quote unescaped.
        a.valueEnd = int(tag.indexOf(a.quote, a.valueStart));
        if (a.valueEnd < 0)
            return out;
        i = a.valueEnd + 1;
        *afterLast = i;
        out.append(a);
    }
}

// The line end the text uses.
QString lineEnd(const QString& text)
{
    // A single CRLF anywhere selects CRLF for the inserted lines.
    return text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// The blanks from the start of the line up to position into blanks, when
// nothing else stands before it on its line.
bool blanksBefore(const QString& text, int position, QString* blanks)
{
    const int lineStart = int(text.lastIndexOf(QLatin1Char('\n'), position - 1)) + 1;
    const QString before = text.mid(lineStart, position - lineStart);
    for (const QChar c : before) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    *blanks = before;
    return true;
}

} // namespace

bool XmlTextPatch::setAttributes(const QString& tag, const QList<QPair<QString, QString>>& attributes)
{
    // Where the root starts and ends, and the child's start tag.
    int rootStart = -1;
    int rootStartEnd = -1;
    int rootEndStart = -1;
    int childStart = -1;
    int childEnd = -1;
    int lastChildStart = -1;
    {
        QXmlStreamReader reader(content);
        int depth = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                const int end = int(reader.characterOffset());
                // The reader stands just behind the tag. A raw '<' is not allowed in an attribute
                // value, so the nearest one before that point opens this tag.
                const int start = int(content.lastIndexOf(QLatin1Char('<'), end - 1));
                if (depth == 1) {
                    rootStart = start;
                    rootStartEnd = end;
                } else if (depth == 2) {
                    // Overwritten by each direct child, so the last one remains; its indentation
                    // serves as the pattern for a new child.
                    lastChildStart = start;
                    // The first child with this name wins; later ones of the same name are left
                    // alone.
                    if (childStart < 0 && reader.qualifiedName() == tag) {
                        childStart = start;
                        childEnd = end;
                    }
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 1) {
                    const int end = int(reader.characterOffset());
                    // For <configs/> the end is reported at the same offset as the start and there
                    // is no end tag to find, so -1 marks a self-closed root.
                    rootEndStart = end == rootStartEnd ? -1 : int(content.lastIndexOf(QLatin1String("</"), end - 1));
                }
                --depth;
            }
        }
        // An error anywhere in the document ends the loop and is caught here, before any edit.
        if (reader.hasError() || rootStart < 0)
            return false;
    }

    if (childStart >= 0) {
        QString startTag = content.mid(childStart, childEnd - childStart);
        for (const auto& [name, value] : attributes) {
            int afterLast = 0;
            // Parsed again for each attribute, because the previous change may have moved the
            // positions.
            const QList<Attribute> present = attributesOf(startTag, &afterLast);
            bool done = false;
            for (const Attribute& a : present) {
                if (a.name == name) {
                    startTag.replace(a.valueStart, a.valueEnd - a.valueStart, escapeAttribute(value, a.quote));
                    done = true;
                    break;
                }
            }
            if (!done) {
                // A new attribute takes the quote style of the first one present. It goes behind
                // the last attribute or, without any, behind the name: <a/> becomes <a b="1"/>.
                const QChar quote = present.isEmpty() ? QLatin1Char('"') : present.first().quote;
                startTag.insert(afterLast, QLatin1Char(' ') + name + QLatin1Char('=') + quote
                                               + escapeAttribute(value, quote) + quote);
            }
        }
        content.replace(childStart, childEnd - childStart, startTag);
        return true;
    }

    QString element = QLatin1Char('<') + tag;
    for (const auto& [name, value] : attributes)
        element += QLatin1Char(' ') + name + QStringLiteral("=\"") + escapeAttribute(value, QLatin1Char('"'))
                   + QLatin1Char('"');
    element += QLatin1String("/>");
    const QString newline = lineEnd(content);

    if (rootEndStart < 0) {
        // <configs/>: opened, the child on its line, and closed.
        const QString rootTag = content.mid(rootStart, rootStartEnd - rootStart);
        int nameEnd = 1;
        while (nameEnd < rootTag.size() && !isBlank(rootTag.at(nameEnd)) && rootTag.at(nameEnd) != QLatin1Char('/'))
            ++nameEnd;
        const QString rootName = rootTag.mid(1, nameEnd - 1);
        QString indent;
        // The result may be ignored: when other text precedes the root on its line, indent stays
        // empty.
        blanksBefore(content, rootStart, &indent);
        // In a self-closed tag the last slash is the one of "/>". Blanks before it are cut too, so
        // <configs /> opens as <configs>.
        const int slash = int(rootTag.lastIndexOf(QLatin1Char('/')));
        QString opened = rootTag.left(slash);
        while (!opened.isEmpty() && isBlank(opened.back()))
            opened.chop(1);
        opened += QLatin1Char('>') + newline + indent + QStringLiteral("  ") + element + newline + indent
                  + QLatin1String("</") + rootName + QLatin1Char('>');
        content.replace(rootStart, rootStartEnd - rootStart, opened);
        return true;
    }

    QString endIndent;
    if (!blanksBefore(content, rootEndStart, &endIndent)) {
        // The end tag follows other content on its line: no line of its own.
        content.insert(rootEndStart, element);
        return true;
    }
    QString indent;
    // Copies the last child's indentation if that child starts its line; otherwise it is the end
    // tag's plus two spaces.
    if (lastChildStart < 0 || !blanksBefore(content, lastChildStart, &indent))
        indent = endIndent + QStringLiteral("  ");
    // endIndent holds exactly the blanks before the end tag, so this is the start of its line.
    // Inserting there leaves the end tag's own indentation in place.
    const int lineStart = rootEndStart - int(endIndent.size());
    if (lineStart == 0 || content.at(lineStart - 1) != QLatin1Char('\n'))
        content.insert(rootEndStart, newline + indent + element + newline + endIndent);
    else
        content.insert(lineStart, indent + element + newline);
    return true;
}
