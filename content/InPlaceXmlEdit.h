#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

// Small in-place edits of a loaded DOM, and the number reading shared by the
// XML data files: everything not named here stays where it was.
class InPlaceXmlEdit
{
public:
    // The direct child elements with the tag, in document order.
    static QList<QDomElement> children(const QDomElement& parent, const QString& tag);

    // Text (all character data inside) of the first direct child element
    // with the tag; empty when none.
    static QString childText(const QDomElement& parent, const QString& tag);

    // Base-10 integer of a text, blanks around it allowed; 0 when the text is
    // not one or does not fit.
    static int toInt(const QString& text);
    static qint64 toInt64(const QString& text);

    // Sets the element's own text: the first text or CDATA child takes the
    // value, further ones go; comments stay. False, with the element left as
    // it was, when it holds child elements: what a reader takes for its value
    // (all the text inside, childText) is then not its own text, and a value
    // written beside the children would read back mixed with theirs.
    static bool setText(QDomElement element, const QString& value);

    // True when the element has a child element.
    static bool hasChildElements(const QDomElement& element);

    // Inserts child into parent among the elements named in order: after the
    // last one of its own or an earlier rank, else before the first of a
    // later rank, else at the end. Returns child.
    static QDomElement insertOrdered(QDomElement parent, QDomElement child, const QStringList& order);

    // The first direct child with the tag, created by insertOrdered when
    // there is none.
    static QDomElement ensureChild(QDomElement parent, const QString& tag, const QStringList& order);

    // Brings the root's direct `tag` children in line with a list of records,
    // record r having been read from the sources[r]-th of them (-1 for a new
    // record): the element of each old record is patched in place and stays
    // where it is unless the records were reordered; a new record's element
    // (from create) goes after the element of the record before it; elements
    // no record came from are removed. Other children of root stay. When
    // root has no `tag` child at all, new elements go where insertOrdered
    // places them by order (at the end when order is empty).
    static void syncRecords(QDomElement root, const QString& tag, const QList<int>& sources,
                            const std::function<void(int record, QDomElement element)>& patch,
                            const std::function<QDomElement(int record)>& create,
                            const QStringList& order = QStringList());

    // <tag>value</tag>
    static QDomElement textElement(QDomDocument& doc, const QString& tag, const QString& value);

private:
    InPlaceXmlEdit() = delete;
};
