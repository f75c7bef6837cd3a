#include "ScheduledModel.h"

#include "InPlaceXmlEdit.h"
#include "InPlaceXmlDocument.h"
#include "SafeFile.h"

#include <QFileInfo>

namespace {

const QStringList& commandOrder()
{
    static const QStringList order = {QStringLiteral("month"), QStringLiteral("day"), QStringLiteral("hour"),
                                      QStringLiteral("min"), QStringLiteral("commandline")};
    return order;
}

QDomElement commandElement(QDomDocument& doc, const ScheduledCommand& c)
{
    QDomElement e = doc.createElement(QStringLiteral("command"));
    e.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("month"), QString::number(c.month)));
    e.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("day"), QString::number(c.day)));
    e.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("hour"), QString::number(c.hour)));
    e.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("min"), QString::number(c.min)));
    e.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("commandline"), c.commandline));
    return e;
}

void patchNumber(QDomElement e, const QString& tag, int was, int now)
{
    if (now != was)
        InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(e, tag, commandOrder()), QString::number(now));
}

void patchCommand(QDomElement e, const ScheduledCommand& was, const ScheduledCommand& now)
{
    patchNumber(e, QStringLiteral("month"), was.month, now.month);
    patchNumber(e, QStringLiteral("day"), was.day, now.day);
    patchNumber(e, QStringLiteral("hour"), was.hour, now.hour);
    patchNumber(e, QStringLiteral("min"), was.min, now.min);
    if (now.commandline != was.commandline)
        InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(e, QStringLiteral("commandline"), commandOrder()), now.commandline);
}

} // namespace

bool ScheduledModel::load(const QString& path)
{
    lastError.clear();
    commands.clear();
    sourceBytes.clear();
    sourceCommands.clear();
    fileMissing = false;

    InPlaceXmlDocument file;
    QByteArray bytes;
    if (!file.load(path, &lastError, &fileMissing, &bytes))
        return false;
    const QList<QDomElement> elements = InPlaceXmlEdit::children(file.doc.documentElement(), QStringLiteral("command"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement& e = elements.at(i);
        ScheduledCommand c;
        c.month = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(e, QStringLiteral("month")));
        c.day = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(e, QStringLiteral("day")));
        c.hour = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(e, QStringLiteral("hour")));
        c.min = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(e, QStringLiteral("min")));
        c.commandline = InPlaceXmlEdit::childText(e, QStringLiteral("commandline"));
        c.sourceIndex = i;
        commands.append(c);
    }
    sourceCommands = commands;
    sourceBytes = bytes;
    return true;
}

QByteArray ScheduledModel::toXml() const
{
    InPlaceXmlDocument file;
    if (sourceBytes.isEmpty() || !file.parse(sourceBytes))
        file.create(QStringLiteral("scheduled"));

    QDomDocument& doc = file.doc;
    QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("scheduled"))
        root.setTagName(QStringLiteral("scheduled"));

    QList<int> sources;
    for (const ScheduledCommand& c : commands)
        sources.append(c.sourceIndex < sourceCommands.size() ? c.sourceIndex : -1);
    InPlaceXmlEdit::syncRecords(
        root, QStringLiteral("command"), sources,
        [&](int r, QDomElement e) { patchCommand(e, sourceCommands.at(sources.at(r)), commands.at(r)); },
        [&](int r) { return commandElement(doc, commands.at(r)); });
    return file.toBytes();
}

bool ScheduledModel::save(const QString& path, QString* error) const
{
    return SafeFile::write(path, toXml(), error);
}
