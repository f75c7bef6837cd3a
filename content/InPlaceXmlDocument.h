#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QStringList>

// An XML document read from a file's bytes, together with what QDomDocument
// itself forgets: the XML declaration as written, a UTF-8 byte order mark,
// and the order of every element's attributes. Edit `doc` in place and
// write it back with toBytes(): nodes nobody touched come out as they went
// in (comments, unknown elements and attributes included), with one blank
// of indentation per nesting level.
class InPlaceXmlDocument
{
public:
    // Parses the bytes into doc. False, with the parser's message, line and
    // column, when they are not well-formed XML; doc is empty then.
    bool parse(const QByteArray& bytes, QString* message = nullptr, int* line = nullptr, int* column = nullptr);

    // Reads and parses the file. False with a Portuguese text in error:
    // "Arquivo nao encontrado: %1" (and *missing true) when there is no file,
    // "Falha ao abrir %1" when it cannot be read, "XML invalido (l:c): ..."
    // when it is not well-formed. The bytes read go to bytes when given.
    bool load(const QString& path, QString* error, bool* missing = nullptr, QByteArray* bytes = nullptr);

    // Replaces doc by a new document: the declaration <?xml version="1.0"?>
    // and an empty root element of that name.
    void create(const QString& rootName);

    // Attribute order for elements of a tag, used for attributes the file
    // did not have (new elements, attributes added to old ones). Attributes
    // not listed anywhere follow in alphabetical order.
    void setAttributeOrder(const QString& tag, const QStringList& names);

    // The document as UTF-8 text.
    QByteArray toBytes() const;

    QDomDocument doc;

private:
    QStringList orderedAttributes(const QDomElement& element) const;
    void writeNode(QString& out, const QDomNode& node, int depth) const;
    void writeInline(QString& out, const QDomNode& node) const;
    void writeStartTag(QString& out, const QDomElement& element) const;

    QByteArray declaration; // the declaration as written; empty for the standard one
    bool byteOrderMark = false;
    QHash<qint64, QStringList> parsedOrder; // by (line << 32 | column) of the start tag
    QHash<QString, QStringList> knownOrder;
};
