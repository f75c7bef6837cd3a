/*
 * Helpers that change a loaded DOM tree directly: QDomElement is a handle to a shared node, so
 * elements passed by value still edit the caller's document. syncRecords is the largest, taking
 * its snapshot from children and falling back on insertOrdered, which also places what ensureChild
 * creates. The number readers turn unreadable text into 0, so callers cannot tell it from a
 * written zero.
 */
#include "InPlaceXmlEdit.h"

QList<QDomElement> InPlaceXmlEdit::children(const QDomElement& parent, const QString& tag)
{
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        out.append(e);
    return out;
}

QString InPlaceXmlEdit::childText(const QDomElement& parent, const QString& tag)
{
    return parent.firstChildElement(tag).text();
}

int InPlaceXmlEdit::toInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

qint64 InPlaceXmlEdit::toInt64(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? v : 0;
}

bool InPlaceXmlEdit::hasChildElements(const QDomElement& element)
{
    return !element.firstChildElement().isNull();
}

// Given x, a comment and y as children, setting z leaves z followed by the comment.
bool InPlaceXmlEdit::setText(QDomElement element, const QString& value)
{
    if (hasChildElements(element))
        return false;
    QDomNode first;
    // Extra text nodes are collected first and removed after the loop, because a removed node no
    // longer leads to its next sibling.
    QList<QDomNode> extra;
    for (QDomNode c = element.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!c.isText() && !c.isCDATASection())
            continue;
        if (first.isNull())
            first = c;
        else
            extra.append(c);
    }
    for (QDomNode& c : extra)
        element.removeChild(c);
    if (first.isNull()) {
        if (!value.isEmpty())
            element.appendChild(element.ownerDocument().createTextNode(value));
        return true;
    }
    if (value.isEmpty())
        element.removeChild(first);
    else
        first.setNodeValue(value);
    return true;
}

// With order a, b, c and a parent holding a and c, a new b has rank 1: a sets after, c sets
// before, and b goes after a. A tag missing from order has rank -1 and is appended.
QDomElement InPlaceXmlEdit::insertOrdered(QDomElement parent, QDomElement child, const QStringList& order)
{
    const int rank = order.indexOf(child.tagName());
    QDomElement after;
    QDomElement before;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const int r = order.indexOf(e.tagName());
        if (r < 0)
            continue;
        if (r <= rank)
            after = e;
        else if (before.isNull())
            before = e;
    }
    if (rank >= 0 && !after.isNull())
        parent.insertAfter(child, after);
    else if (rank >= 0 && !before.isNull())
        parent.insertBefore(child, before);
    else
        parent.appendChild(child);
    return child;
}

QDomElement InPlaceXmlEdit::ensureChild(QDomElement parent, const QString& tag, const QStringList& order)
{
    QDomElement e = parent.firstChildElement(tag);
    if (!e.isNull())
        return e;
    return insertOrdered(parent, parent.ownerDocument().createElement(tag), order);
}

QDomElement InPlaceXmlEdit::textElement(QDomDocument& doc, const QString& tag, const QString& value)
{
    QDomElement e = doc.createElement(tag);
    if (!value.isEmpty())
        e.appendChild(doc.createTextNode(value));
    return e;
}

void InPlaceXmlEdit::syncRecords(QDomElement root, const QString& tag, const QList<int>& sources,
                          const std::function<void(int, QDomElement)>& patch,
                          const std::function<QDomElement(int)>& create, const QStringList& order)
{
    // A snapshot taken before any change, so sources keep meaning the positions as read while
    // elements move.
    const QList<QDomElement> elements = children(root, tag);
    QList<bool> used(elements.size(), false);
    QDomElement previous;   // the element of the record before, once placed
    int lastInPlace = -1;   // highest source position left where it was
    for (int r = 0; r < sources.size(); ++r) {
        const int s = sources.at(r);
        QDomElement e;
        // A source that is negative, past the end or already used by an earlier record falls
        // through to create, so no element serves two records.
        if (s >= 0 && s < elements.size() && !used.at(s)) {
            used[s] = true;
            e = elements.at(s);
            patch(r, e);
            // Sources 2, 0, 1 leave element 2 in place, then move 0 after 2 and 1 after 0. The
            // move needs previous to be set, and it is: lastInPlace only reaches 0 or more once a
            // record has been placed.
            if (s > lastInPlace)
                lastInPlace = s;
            else
                root.insertAfter(e, previous);
        } else {
            e = create(r);
            if (!previous.isNull())
                root.insertAfter(e, previous);
            else if (!elements.isEmpty())
                root.insertBefore(e, elements.first());
            else if (!order.isEmpty())
                insertOrdered(root, e, order);
            else
                root.appendChild(e);
        }
        previous = e;
    }
    // Removal comes last because elements.first() may be the anchor for a new leading record, even
    // when no record claims it.
    for (int i = 0; i < elements.size(); ++i) {
        if (!used.at(i))
            root.removeChild(elements.at(i));
    }
}
