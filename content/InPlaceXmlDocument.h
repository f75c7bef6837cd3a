#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QStringList>

// An XML document read from a file's bytes, together with what QDomDocument
// itself forgets: the XML declaration and the document type declaration as
// written, a UTF-8 byte order mark, and the order of every element's
// attributes. Edit `doc` in place and
// write it back with toBytes(): nodes nobody touched come out as they went
// in (comments, unknown elements and attributes included), with one blank
// of indentation per nesting level.
class InPlaceXmlDocument
{
public:
    // Elements nested deeper than this are refused: no data file of the
    // server comes near it, and a document that does is not one of them.
    static constexpr int kMaxDepth = 256;
    // Nor more attributes on one element than this (the stream reader's
    // check for repeated names grows with the square of their number).
    static constexpr int kMaxAttributes = 1024;

    // Parses the bytes into doc. False, with the parser's message, line and
    // column, when they are not well-formed XML, nest elements deeper than
    // kMaxDepth or give an element more than kMaxAttributes attributes; doc
    // is empty then.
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

    // toBytes() after the checks that the bytes will read back as the same
    // document: false, with a Portuguese text saying why and nothing in
    // bytes, when a text or attribute holds a character XML does not allow,
    // or when the file's own entities could not be kept (unwritableReason).
    bool write(QByteArray* bytes, QString* error = nullptr) const;

    // Why the document as read cannot be written back faithfully: the file
    // uses entities its DOCTYPE declares, which the reader has already
    // replaced by their text. Empty when it can.
    QString unwritableReason() const { return entityProblem; }

    // Index of the first character of text that XML 1.0 does not allow
    // (control characters other than tab, line feed and carriage return,
    // U+FFFE, U+FFFF, a lone surrogate); -1 when there is none.
    static qsizetype forbiddenCharacter(const QString& text);

    // "U+0001", the code of the character at index i of text.
    static QString characterCode(const QString& text, qsizetype i);

    QDomDocument doc;

private:
    QString toText() const;
    QStringList orderedAttributes(const QDomElement& element) const;
    void writeNode(QString& out, const QDomNode& node, int depth) const;
    void writeInline(QString& out, const QDomNode& node) const;
    void writeStartTag(QString& out, const QDomElement& element) const;

    QByteArray declaration; // the declaration as written; empty for the standard one
    QString doctype;        // the document type declaration as written; empty when none
    int doctypePosition = 0; // how many top-level nodes of doc come before it
    QString entityProblem;  // see unwritableReason()
    bool byteOrderMark = false;
    QHash<qint64, QStringList> parsedOrder; // by (line << 32 | column) of the start tag
    QHash<QString, QStringList> knownOrder;
};
