#include "InPlaceXmlDocument.h"

#include "SafeFile.h"

#include <QFileInfo>

#include <QDomNamedNodeMap>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

qint64 positionKey(qint64 line, qint64 column)
{
    return (line << 32) | (column & 0xffffffff);
}

const char kStandardDeclaration[] = "<?xml version=\"1.0\"?>";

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

bool isCharacterData(const QDomNode& node)
{
    return node.isText() || node.isCDATASection() || node.isEntityReference();
}

} // namespace

bool InPlaceXmlDocument::parse(const QByteArray& bytes, QString* message, int* line, int* column)
{
    doc = QDomDocument();
    declaration.clear();
    byteOrderMark = false;
    parsedOrder.clear();

    QString why;
    int errorLine = 0;
    int errorColumn = 0;
    if (!doc.setContent(bytes, &why, &errorLine, &errorColumn)) {
        doc = QDomDocument();
        if (message)
            *message = why;
        if (line)
            *line = errorLine;
        if (column)
            *column = errorColumn;
        return false;
    }

    byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    // The DOM builds its tree from the same reader, so the start tags come
    // in the same order and at the same positions as the DOM's elements.
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument: {
            const QString encoding = reader.documentEncoding().toString();
            if (encoding.isEmpty() || encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0) {
                const int start = byteOrderMark ? 3 : 0;
                const int end = bytes.indexOf("?>", start);
                if (end > start)
                    declaration = bytes.mid(start, end + 2 - start);
            }
            break;
        }
        case QXmlStreamReader::StartElement: {
            QStringList names;
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& a : attributes)
                names.append(a.qualifiedName().toString());
            if (!names.isEmpty())
                parsedOrder.insert(positionKey(reader.lineNumber(), reader.columnNumber()), names);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void InPlaceXmlDocument::create(const QString& rootName)
{
    doc = QDomDocument();
    declaration.clear();
    byteOrderMark = false;
    parsedOrder.clear();
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    doc.appendChild(doc.createElement(rootName));
}

void InPlaceXmlDocument::setAttributeOrder(const QString& tag, const QStringList& names)
{
    knownOrder.insert(tag, names);
}

QStringList InPlaceXmlDocument::orderedAttributes(const QDomElement& element) const
{
    const QDomNamedNodeMap map = element.attributes();
    QStringList present;
    for (int i = 0; i < map.count(); ++i)
        present.append(map.item(i).nodeName());

    QStringList out;
    if (element.lineNumber() >= 0) {
        const auto it = parsedOrder.constFind(positionKey(element.lineNumber(), element.columnNumber()));
        if (it != parsedOrder.constEnd()) {
            for (const QString& name : *it) {
                if (present.contains(name) && !out.contains(name))
                    out.append(name);
            }
        }
    }
    const auto known = knownOrder.constFind(element.tagName());
    if (known != knownOrder.constEnd()) {
        for (const QString& name : *known) {
            if (present.contains(name) && !out.contains(name))
                out.append(name);
        }
    }
    QStringList rest;
    for (const QString& name : present) {
        if (!out.contains(name))
            rest.append(name);
    }
    std::sort(rest.begin(), rest.end());
    return out + rest;
}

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
    case QDomNode::DocumentTypeNode: {
        const QDomDocumentType type = node.toDocumentType();
        out += QLatin1String("<!DOCTYPE ") + type.name();
        if (!type.publicId().isEmpty())
            out += QLatin1String(" PUBLIC \"") + type.publicId() + QLatin1String("\" \"") + type.systemId()
                   + QLatin1Char('"');
        else if (!type.systemId().isEmpty())
            out += QLatin1String(" SYSTEM \"") + type.systemId() + QLatin1Char('"');
        if (!type.internalSubset().isEmpty())
            out += QLatin1String(" [") + type.internalSubset() + QLatin1Char(']');
        out += QLatin1String(">\n");
        return;
    }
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

QByteArray InPlaceXmlDocument::toBytes() const
{
    QString out;
    for (QDomNode c = doc.firstChild(); !c.isNull(); c = c.nextSibling())
        writeNode(out, c, 0);
    QByteArray bytes = out.toUtf8();
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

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
    if (bytes)
        *bytes = data;
    return true;
}
