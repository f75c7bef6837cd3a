/*
 * Reads an XML file into a DOM and turns it back into UTF-8 text, carrying along what the DOM does
 * not give back: attribute order, the raw declaration and document type, and the byte order mark.
 * parse() fills these side fields together with doc; load() reads a file from disk for it, and
 * create() starts a new document instead. toText() walks doc and merges the side fields back in,
 * finding an element's attribute order by its position in the source. write() adds the checks that
 * can refuse a save and hands back bytes; putting them on disk is left to the caller.
 */
#include "InPlaceXmlDocument.h"

#include "SafeFile.h"

#include <QFileInfo>

#include <QDomNamedNodeMap>
#include <QXmlStreamReader>

#include <QSet>

#include <algorithm>

namespace {

qint64 positionKey(qint64 line, qint64 column)
{
    return (line << 32) | (column & 0xffffffff);
}

// Written for a document that has a declaration node but no kept declaration text: one made by
// create(), or a file that named an encoding other than UTF-8. It names no encoding, which XML
// reads as UTF-8, the encoding of the output.
const char kStandardDeclaration[] = "<?xml version=\"1.0\"?>";

// Escapes element text. A carriage return becomes a character reference because an XML reader
// turns a literal one into a line feed; escaping '>' keeps the sequence ]]> out of the text, where
// XML forbids it.
QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\r': out += QLatin1String("&#xd;"); break;
        default: out += c;
        }
    }
    return out;
}

// Attribute values: line breaks and tabs as character references, so a
// reader's attribute normalisation gives them back unchanged.
QString escapeAttribute(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\n': out += QLatin1String("&#xa;"); break;
        case '\r': out += QLatin1String("&#xd;"); break;
        case '\t': out += QLatin1String("&#x9;"); break;
        default: out += c;
        }
    }
    return out;
}

// The line of the first start tag with more than `limit` attributes, or 0.
// A plain pass over the bytes: comments, CDATA, instructions and the
// document type are stepped over, quoted values are not looked into.
int lineOfTooManyAttributes(const QByteArray& bytes, int limit)
{
    // Works on raw bytes, before any parser has seen them, so the input need not be well formed:
    // an unclosed construct simply runs to the end of the bytes.
    const qsizetype n = bytes.size();
    const char* d = bytes.constData();
    int line = 1;
    // Returns the index just past the next `end` at or after `from`, or n when there is none, and
    // adds the line feeds it passes to `line`, so that later tags still report the right line.
    auto skipTo = [&](qsizetype from, const char* end) {
        const qsizetype at = bytes.indexOf(end, from);
        const qsizetype stop = at < 0 ? n : at + qsizetype(qstrlen(end));
        for (qsizetype k = from; k < stop; ++k)
            line += d[k] == '\n';
        return stop;
    };
    qsizetype i = 0;
    while (i < n) {
        const char c = d[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        if (bytes.mid(i, 4) == "<!--") {
            i = skipTo(i, "-->");
        } else if (bytes.mid(i, 9) == "<![CDATA[") {
            i = skipTo(i, "]]>");
        } else if (i + 1 < n && d[i + 1] == '?') {
            i = skipTo(i, "?>");
        } else if (i + 1 < n && d[i + 1] == '!') {
            // A '[' before the first '>' means the document type has an internal subset. The
            // declarations in it have their own '>', so only "]>" can end the whole.
            const qsizetype close = bytes.indexOf('>', i);
            const qsizetype open = bytes.indexOf('[', i);
            i = skipTo(i, open >= 0 && (close < 0 || open < close) ? "]>" : ">");
        } else {
            const int tagLine = line;
            int count = 0;
            char quote = 0;
            ++i;
            for (; i < n; ++i) {
                const char t = d[i];
                if (t == '\n')
                    ++line;
                // Inside quotes only the matching quote counts. The tag a b="x>y=z" therefore has
                // one attribute, and the '>' in its value does not end it.
                if (quote) {
                    if (t == quote)
                        quote = 0;
                } else if (t == '"' || t == '\'') {
                    quote = t;
                } else if (t == '=') {
                    // One '=' outside quotes stands for one attribute. Exactly `limit` of them
                    // still pass; the next one returns the line on which the tag began, not the
                    // line reached by then.
                    if (++count > limit)
                        return tagLine;
                } else if (t == '>') {
                    ++i;
                    break;
                }
            }
        }
    }
    return 0;
}

// Tells writeNode() whether a child makes its parent's content sensitive to added blanks and line
// breaks.
bool isCharacterData(const QDomNode& node)
{
    return node.isText() || node.isCDATASection() || node.isEntityReference();
}

} // namespace

// Replaces the whole document. On success doc and the side fields describe the same bytes; on
// failure doc is empty and message, line and column (each may be null) tell why. The orders given
// to setAttributeOrder() are not touched, so they hold across repeated parses. A true result does
// not yet mean the document can be saved: see entityProblem below.
bool InPlaceXmlDocument::parse(const QByteArray& bytes, QString* message, int* line, int* column)
{
    doc = QDomDocument();
    declaration.clear();
    doctype.clear();
    doctypePosition = 0;
    entityProblem.clear();
    byteOrderMark = false;
    parsedOrder.clear();

    // Common exit for all refusals: drops whatever was built so far, so no half-read document
    // stays behind.
    auto refuse = [&](const QString& why, qint64 errorLine, qint64 errorColumn) {
        doc = QDomDocument();
        parsedOrder.clear();
        doctype.clear();
        if (message)
            *message = why;
        if (line)
            *line = int(errorLine);
        if (column)
            *column = int(errorColumn);
        return false;
    };

    byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (const int tooMany = lineOfTooManyAttributes(bytes, kMaxAttributes))
        return refuse(QStringLiteral("um elemento com mais de %1 atributos; o arquivo nao foi lido").arg(kMaxAttributes),
                      tooMany, 1);
    // The stream reader goes first: it stops a hostile nesting before any
    // tree is built, and notes what the DOM forgets. The DOM builds its tree
    // from the same reader, so the start tags come in the same order and at
    // the same positions as the DOM's elements.
    QStringList entities;
    {
        QXmlStreamReader reader(bytes);
        int depth = 0;
        int topLevelNodes = 0; // top-level nodes of the DOM before the DTD
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartDocument: {
                // A declaration is a top-level node of the DOM too, so it counts towards the
                // position of the document type. With a declaration, one comment and then the
                // DOCTYPE, doctypePosition becomes 2, and toText() writes the DOCTYPE before the
                // third node.
                if (!reader.documentVersion().isEmpty())
                    ++topLevelNodes;
                const QString encoding = reader.documentEncoding().toString();
                // The declaration is kept byte for byte only when it agrees with UTF-8 output.
                // With another encoding it stays empty and writeNode() puts the standard one in
                // its place; keeping it would make the written file claim an encoding it no longer
                // has.
                if (encoding.isEmpty() || encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0) {
                    const int start = byteOrderMark ? 3 : 0;
                    const int end = bytes.indexOf("?>", start);
                    if (end > start)
                        declaration = bytes.mid(start, end + 2 - start);
                }
                break;
            }
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                // Stops counting once the DOCTYPE has been seen. Nodes inside the root are not
                // top-level, hence the depth test.
                if (depth == 0 && doctype.isEmpty())
                    ++topLevelNodes;
                break;
            case QXmlStreamReader::DTD: {
                const QString text = reader.text().toString();
                const qsizetype at = text.indexOf(QLatin1String("<!DOCTYPE"));
                doctype = at >= 0 ? text.mid(at) : text.trimmed();
                doctypePosition = topLevelNodes;
                // Only entities with their replacement text in the DOCTYPE itself are collected;
                // one with a system or public identifier is external and is left out.
                for (const QXmlStreamEntityDeclaration& e : reader.entityDeclarations()) {
                    if (e.systemId().isEmpty() && e.publicId().isEmpty())
                        entities.append(e.name().toString());
                }
                break;
            }
            case QXmlStreamReader::StartElement: {
                if (++depth > kMaxDepth)
                    return refuse(QStringLiteral("elementos aninhados em mais de %1 niveis; o arquivo nao foi lido")
                                      .arg(kMaxDepth),
                                  reader.lineNumber(), reader.columnNumber());
                const QXmlStreamAttributes attributes = reader.attributes();
                if (!attributes.isEmpty()) {
                    QStringList names;
                    names.reserve(attributes.size());
                    for (const QXmlStreamAttribute& a : attributes)
                        names.append(a.qualifiedName().toString());
                    // The key must be taken here, right after the start tag was read, because
                    // orderedAttributes() looks it up with the position the DOM stored for the
                    // element. Elements without attributes need no entry.
                    parsedOrder.insert(positionKey(reader.lineNumber(), reader.columnNumber()), names);
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
            }
        }
    }

    QString why;
    int errorLine = 0;
    int errorColumn = 0;
    // Malformed XML only ends the loop above, since atEnd() is true after an error. It is this
    // call that reports it, with its message and position.
    if (!doc.setContent(bytes, &why, &errorLine, &errorColumn))
        return refuse(why, errorLine, errorColumn);

    // The reader has put the text of the file's own entities in place of
    // every reference to them: writing would lose the references.
    if (!doctype.isEmpty() && !entities.isEmpty()) {
        const QByteArray dtd = doctype.toUtf8();
        const qsizetype dtdAt = bytes.indexOf(dtd);
        // The search starts behind the DOCTYPE, so an entity used only within another entity's
        // declaration is not taken for a reference in the content. When the DOCTYPE's UTF-8 form
        // is not found in the bytes, the search covers everything.
        const qsizetype from = dtdAt >= 0 ? dtdAt + dtd.size() : 0;
        static const QStringList predefined = {QStringLiteral("amp"), QStringLiteral("lt"), QStringLiteral("gt"),
                                               QStringLiteral("quot"), QStringLiteral("apos")};
        for (const QString& name : entities) {
            // A DOCTYPE may declare the five built-in entities again. Their characters need no
            // reference to be preserved: the escapes write a fresh one wherever the output needs
            // it.
            if (predefined.contains(name))
                continue;
            // This is a plain byte search, so the name inside a comment or CDATA section counts as
            // a reference as well. The first hit is enough: parse() still succeeds and the
            // document can be shown, but write() will refuse it.
            if (bytes.indexOf(QByteArray("&") + name.toUtf8() + ';', from) >= 0) {
                entityProblem =
                    QStringLiteral("O arquivo usa a entidade &%1; declarada no seu DOCTYPE. Ao ler, o texto dela ja "
                                   "tomou o lugar de cada &%1;, e gravar agora gravaria esse texto no lugar da "
                                   "referencia. Nada foi gravado: troque as referencias pelo texto no arquivo (ou "
                                   "remova a declaracao) e use Recarregar.")
                        .arg(name);
                break;
            }
        }
    }
    return true;
}

// Starts a document with a declaration and an empty root. All side fields are reset, so nothing of
// a file read earlier reaches the new text; the known attribute orders stay.
void InPlaceXmlDocument::create(const QString& rootName)
{
    doc = QDomDocument();
    declaration.clear();
    doctype.clear();
    doctypePosition = 0;
    entityProblem.clear();
    byteOrderMark = false;
    parsedOrder.clear();
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    doc.appendChild(doc.createElement(rootName));
}

// Sets the order for attributes that the file did not place itself, for every element with this
// tag. A second call for the same tag replaces the first list.
void InPlaceXmlDocument::setAttributeOrder(const QString& tag, const QStringList& names)
{
    knownOrder.insert(tag, names);
}

// The file's order, then the known order of the tag, then the rest in
// alphabetical order. Linear in the number of attributes: the DOM's map is
// only walked for an element that gained attributes the file did not have.
QStringList InPlaceXmlDocument::orderedAttributes(const QDomElement& element) const
{
    // For example, the file had b, a; the known order is a, c, b; the element has since gained z
    // and c. The file's order gives b, a, the known order adds c, and the rest adds z: b, a, c, z.
    const QDomNamedNodeMap map = element.attributes();
    const int count = map.count();
    QStringList out;
    if (count == 0)
        return out;
    out.reserve(count);
    QSet<QString> placed;
    // Appends those names the element still has and that are not placed yet. Attributes removed
    // since parsing drop out here, and the early return ends the walk once all are placed.
    auto take = [&](const QStringList& names) {
        for (const QString& name : names) {
            if (out.size() == count)
                return;
            if (element.hasAttribute(name) && !placed.contains(name)) {
                placed.insert(name);
                out.append(name);
            }
        }
    };
    // Elements created in code have line number -1 and so no order from the file.
    if (element.lineNumber() >= 0) {
        const auto it = parsedOrder.constFind(positionKey(element.lineNumber(), element.columnNumber()));
        if (it != parsedOrder.constEnd())
            take(*it);
    }
    if (out.size() < count) {
        const auto known = knownOrder.constFind(element.tagName());
        if (known != knownOrder.constEnd())
            take(*known);
    }
    if (out.size() < count) {
        QStringList rest;
        for (int i = 0; i < count; ++i) {
            const QString name = map.item(i).nodeName();
            if (!placed.contains(name))
                rest.append(name);
        }
        // The DOM's map has no defined order, so sorting keeps the output the same from one save
        // to the next. The comparison is by character code: 'Z' comes before 'a'.
        std::sort(rest.begin(), rest.end());
        out += rest;
    }
    return out;
}

// Leaves the tag open: the caller adds the closing '>' or "/>" depending on whether the element
// has children.
void InPlaceXmlDocument::writeStartTag(QString& out, const QDomElement& element) const
{
    out += QLatin1Char('<');
    out += element.tagName();
    for (const QString& name : orderedAttributes(element)) {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        out += escapeAttribute(element.attribute(name));
        out += QLatin1Char('"');
    }
}

// A node written without line breaks or indentation: used inside elements
// that mix text with other nodes, where added blanks would change the text.
void InPlaceXmlDocument::writeInline(QString& out, const QDomNode& node) const
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        writeStartTag(out, element);
        if (!element.hasChildNodes()) {
            out += QLatin1String("/>");
            return;
        }
        out += QLatin1Char('>');
        for (QDomNode c = element.firstChild(); !c.isNull(); c = c.nextSibling())
            writeInline(out, c);
        out += QLatin1String("</") + element.tagName() + QLatin1Char('>');
        return;
    }
    case QDomNode::TextNode:
        out += escapeText(node.nodeValue());
        return;
    case QDomNode::CDATASectionNode:
        // A CDATA section cannot contain its own end mark, so the value is split there. The value
        // a]]>b becomes two adjacent sections, one holding a]] and the next holding >b, which
        // together read as the original.
        out += QLatin1String("<![CDATA[")
               + node.nodeValue().replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"))
               + QLatin1String("]]>");
        return;
    case QDomNode::EntityReferenceNode:
        out += QLatin1Char('&') + node.nodeName() + QLatin1Char(';');
        return;
    case QDomNode::CommentNode:
        out += QLatin1String("<!--") + node.nodeValue() + QLatin1String("-->");
        return;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        out += QLatin1String("<?") + pi.target();
        if (!pi.data().isEmpty())
            out += QLatin1Char(' ') + pi.data();
        out += QLatin1String("?>");
        return;
    }
    default:
        return;
    }
}

// Writes a node on lines of its own, indented by one blank per level. The file's own indentation
// is not reproduced.
void InPlaceXmlDocument::writeNode(QString& out, const QDomNode& node, int depth) const
{
    const QString indent(depth, QLatin1Char(' '));
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        out += indent;
        writeStartTag(out, element);
        if (!element.hasChildNodes()) {
            out += QLatin1String("/>\n");
            return;
        }
        // By default setContent() drops text nodes made only of whitespace, so a file's
        // indentation does not make an element count as mixed. A single real text, CDATA or entity
        // reference child is enough to put the whole element on one line.
        bool anyText = false;
        for (QDomNode c = element.firstChild(); !c.isNull() && !anyText; c = c.nextSibling())
            anyText = isCharacterData(c);
        out += QLatin1Char('>');
        if (anyText) {
            // Text, or text mixed with other nodes: all on one line, as is.
            for (QDomNode c = element.firstChild(); !c.isNull(); c = c.nextSibling())
                writeInline(out, c);
            out += QLatin1String("</") + element.tagName() + QLatin1String(">\n");
            return;
        }
        out += QLatin1Char('\n');
        for (QDomNode c = element.firstChild(); !c.isNull(); c = c.nextSibling())
            writeNode(out, c, depth + 1);
        out += indent + QLatin1String("</") + element.tagName() + QLatin1String(">\n");
        return;
    }
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        // The DOM holds the declaration as a processing instruction named xml. Its node data is
        // ignored in favour of the kept bytes or the standard declaration.
        if (depth == 0 && pi.target() == QLatin1String("xml")) {
            out += declaration.isEmpty() ? QString::fromLatin1(kStandardDeclaration) : QString::fromUtf8(declaration);
            out += QLatin1Char('\n');
            return;
        }
        out += indent;
        writeInline(out, node);
        out += QLatin1Char('\n');
        return;
    }
    case QDomNode::DocumentTypeNode:
        // Written as the file had it, by toText().
        return;
    // An element with character data writes its children through writeInline(), so the blanks and
    // line feed added here never end up inside such text.
    case QDomNode::CommentNode:
    case QDomNode::TextNode:
    case QDomNode::CDATASectionNode:
    case QDomNode::EntityReferenceNode:
        out += indent;
        writeInline(out, node);
        out += QLatin1Char('\n');
        return;
    default:
        return;
    }
}

// Builds the text from doc as it is now, without the checks of write(). `position` counts
// top-level nodes the way parse() counted them for doctypePosition.
QString InPlaceXmlDocument::toText() const
{
    QString out;
    int position = 0;
    auto writeDoctype = [&] {
        if (!doctype.isEmpty()) {
            out += doctype;
            out += QLatin1Char('\n');
        }
    };
    for (QDomNode c = doc.firstChild(); !c.isNull(); c = c.nextSibling(), ++position) {
        if (position == doctypePosition)
            writeDoctype();
        writeNode(out, c, 0);
    }
    // The loop has written the DOCTYPE only if it reached its position. When fewer nodes are left,
    // for instance after top-level nodes were removed, it goes at the end, so it is written
    // exactly once either way.
    if (position <= doctypePosition)
        writeDoctype();
    return out;
}

// Encodes without checking; entityProblem and forbidden characters are looked at only by write().
QByteArray InPlaceXmlDocument::toBytes() const
{
    QByteArray bytes = toText().toUtf8();
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// Produces the bytes to save, or false with the reason in error. bytes is cleared first, so after
// a refusal it is empty and holds no earlier result. Both pointers may be null; with bytes null
// the call only checks whether the document can be saved.
bool InPlaceXmlDocument::write(QByteArray* bytes, QString* error) const
{
    if (bytes)
        bytes->clear();
    if (!entityProblem.isEmpty()) {
        if (error)
            *error = entityProblem;
        return false;
    }
    const QString text = toText();
    // The escapes never make such a character: it came from a value.
    const qsizetype bad = forbiddenCharacter(text);
    // The check runs over the finished text, so it covers names, comments and the DOCTYPE as well
    // as values.
    if (bad >= 0) {
        if (error) {
            // On the first line lastIndexOf() returns -1, and adding 1 gives the start of the
            // text. The message shows at most 80 characters of the line, enough to find the place.
            const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), bad) + 1;
            const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), bad);
            const QString context = text.mid(lineStart, (lineEnd < 0 ? text.size() : lineEnd) - lineStart).trimmed();
            *error = QStringLiteral("Um valor contem o caractere de controle %1, que o XML nao aceita (em: %2). "
                                    "Nada foi gravado: apague-o e salve de novo.")
                         .arg(characterCode(text, bad), context.left(80));
        }
        return false;
    }
    if (bytes) {
        *bytes = text.toUtf8();
        if (byteOrderMark)
            bytes->prepend("\xEF\xBB\xBF");
    }
    return true;
}

// Returns the index of the first UTF-16 unit that XML 1.0 does not allow, or -1. Below 0x20 only
// tab, line feed and carriage return pass. Surrogates must come as a high one followed by a low
// one; a lone half is reported at its own index.
qsizetype InPlaceXmlDocument::forbiddenCharacter(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20) {
            if (c != 0x09 && c != 0x0A && c != 0x0D)
                return i;
        } else if (c == 0xFFFE || c == 0xFFFF) {
            return i;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return i;
            // Steps over the low half of a valid pair, which the next round would otherwise report
            // as a lone one.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return i;
        }
    }
    return -1;
}

// Names the unit at i as a code of at least four digits: 0x0B becomes "b", then "B", then "000B",
// giving U+000B. An index outside the text gives an empty string.
QString InPlaceXmlDocument::characterCode(const QString& text, qsizetype i)
{
    if (i < 0 || i >= text.size())
        return QString();
    return QStringLiteral("U+%1").arg(QString::number(text.at(i).unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// Reads and parses a file. missing becomes true only when the path does not exist, so a caller can
// tell an absent file from one that is unreadable or invalid. In the absent and unreadable cases
// parse() is not reached and the document held before stays; invalid XML leaves it empty.
bool InPlaceXmlDocument::load(const QString& path, QString* error, bool* missing, QByteArray* bytes)
{
    if (missing)
        *missing = false;
    if (!QFileInfo::exists(path)) {
        if (missing)
            *missing = true;
        if (error)
            *error = QStringLiteral("Arquivo nao encontrado: %1").arg(path);
        return false;
    }
    QByteArray data;
    if (!SafeFile::read(path, &data)) {
        if (error)
            *error = QStringLiteral("Falha ao abrir %1").arg(path);
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!parse(data, &message, &line, &column)) {
        if (error)
            *error = QStringLiteral("XML invalido (%1:%2): %3").arg(line).arg(column).arg(message);
        return false;
    }
    // Handed out only after a successful parse, so bytes is unchanged on every failure. It is the
    // file's content as read, which can differ from what toBytes() gives.
    if (bytes)
        *bytes = data;
    return true;
}
