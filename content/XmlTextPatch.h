#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Edits an XML document as the text it is: attributes are set inside the
// start tag of one of the root's direct children, or a new child is written
// before the root's end tag. Every other character of the text stays where
// it was (declaration, indentation, quotes, attribute order, line ends).
class XmlTextPatch
{
public:
    explicit XmlTextPatch(const QString& text) : content(text) {}

    // Sets each (name, value) on the first direct child element of the root
    // named tag: a value in place, keeping its quotes; an attribute the
    // element lacks after its last one. Without such a child, writes
    // <tag name="value" .../> as the root's last child, on a line of its own
    // indented like the child before it. False, with the text unchanged,
    // when the text is not a well-formed document.
    bool setAttributes(const QString& tag, const QList<QPair<QString, QString>>& attributes);

    const QString& text() const { return content; }

private:
    QString content;
};
