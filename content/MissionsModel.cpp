#include "MissionsModel.h"

#include "InPlaceXmlEdit.h"
#include "InPlaceXmlDocument.h"
#include "SafeFile.h"

#include <QFileInfo>

namespace {

const QStringList& missionOrder()
{
    static const QStringList order = {QStringLiteral("id"),   QStringLiteral("name"),  QStringLiteral("type"),
                                      QStringLiteral("reqs"), QStringLiteral("quest"), QStringLiteral("rewards")};
    return order;
}

const QStringList& reqsOrder()
{
    static const QStringList order = {QStringLiteral("classes"), QStringLiteral("minLevel"), QStringLiteral("maxLevel")};
    return order;
}

const QStringList& questOrder()
{
    static const QStringList order = {QStringLiteral("mob"), QStringLiteral("drop")};
    return order;
}

const QStringList& rewardsOrder()
{
    static const QStringList order = {QStringLiteral("gold"), QStringLiteral("exp"), QStringLiteral("free"),
                                      QStringLiteral("pass")};
    return order;
}

const QStringList& itemAttributes()
{
    static const QStringList names = {QStringLiteral("index"), QStringLiteral("amount"), QStringLiteral("itemId"),
                                      QStringLiteral("ef0"),   QStringLiteral("efv0"),   QStringLiteral("ef1"),
                                      QStringLiteral("efv1"),  QStringLiteral("ef2"),    QStringLiteral("efv2")};
    return names;
}

const QStringList& mobAttributes()
{
    static const QStringList names = {QStringLiteral("index"), QStringLiteral("name"), QStringLiteral("total")};
    return names;
}

const QStringList& dropAttributes()
{
    static const QStringList names = {QStringLiteral("index"), QStringLiteral("id"), QStringLiteral("total")};
    return names;
}

QString num(qint64 v)
{
    return QString::number(v);
}

int intAttribute(const QDomElement& e, const QString& name, int fallback = 0)
{
    return e.hasAttribute(name) ? InPlaceXmlEdit::toInt(e.attribute(name)) : fallback;
}

// The attribute values of one list entry, in the order of its attribute names.
QStringList itemValues(const MissionRewardItem& i)
{
    return {num(i.index), num(i.amount), num(i.itemId), num(i.ef0), num(i.efv0),
            num(i.ef1),   num(i.efv1),   num(i.ef2),    num(i.efv2)};
}

QStringList mobValues(const MissionMobReq& m)
{
    return {num(m.index), m.name, num(m.total)};
}

QStringList dropValues(const MissionDropReq& d)
{
    return {num(d.index), num(d.id), num(d.total)};
}

QDomElement attributeElement(QDomDocument& doc, const QString& tag, const QStringList& names, const QStringList& values)
{
    QDomElement e = doc.createElement(tag);
    for (int i = 0; i < names.size(); ++i)
        e.setAttribute(names.at(i), values.at(i));
    return e;
}

// Brings the tag's direct children of parent from the entries `before` (as
// read) to `after`: the n-th element keeps everything but the attributes
// whose value changed; elements past the new end go; new entries are
// inserted after the last element of the tag (or where order places them).
void patchAttributeList(QDomElement parent, const QString& tag, const QStringList& names,
                        const QList<QStringList>& before, const QList<QStringList>& after, const QStringList& order)
{
    QDomDocument doc = parent.ownerDocument();
    const QList<QDomElement> elements = InPlaceXmlEdit::children(parent, tag);
    const int kept = int(qMin(elements.size(), after.size()));
    for (int i = 0; i < kept; ++i) {
        for (int a = 0; a < names.size(); ++a) {
            const bool known = i < before.size();
            if (!known || before.at(i).at(a) != after.at(i).at(a))
                elements.at(i).toElement().setAttribute(names.at(a), after.at(i).at(a));
        }
    }
    for (int i = kept; i < elements.size(); ++i)
        parent.removeChild(elements.at(i));
    QDomElement last = kept > 0 ? elements.at(kept - 1) : QDomElement();
    for (int i = kept; i < after.size(); ++i) {
        QDomElement e = attributeElement(doc, tag, names, after.at(i));
        if (!last.isNull())
            parent.insertAfter(e, last);
        else
            InPlaceXmlEdit::insertOrdered(parent, e, order);
        last = e;
    }
}

// Same for elements that carry their value as text (<class>2</class>).
void patchTextList(QDomElement parent, const QString& tag, const QList<int>& before, const QList<int>& after)
{
    QDomDocument doc = parent.ownerDocument();
    const QList<QDomElement> elements = InPlaceXmlEdit::children(parent, tag);
    const int kept = int(qMin(elements.size(), after.size()));
    for (int i = 0; i < kept; ++i) {
        if (i >= before.size() || before.at(i) != after.at(i))
            InPlaceXmlEdit::setText(elements.at(i), num(after.at(i)));
    }
    for (int i = kept; i < elements.size(); ++i)
        parent.removeChild(elements.at(i));
    QDomElement last = kept > 0 ? elements.at(kept - 1) : QDomElement();
    for (int i = kept; i < after.size(); ++i) {
        QDomElement e = InPlaceXmlEdit::textElement(doc, tag, num(after.at(i)));
        if (!last.isNull())
            parent.insertAfter(e, last);
        else
            parent.appendChild(e);
        last = e;
    }
}

template <typename T, typename F>
QList<QStringList> valuesOf(const QList<T>& list, F values)
{
    QList<QStringList> out;
    out.reserve(list.size());
    for (const T& entry : list)
        out.append(values(entry));
    return out;
}

} // namespace

// <items> with one <item> per entry, appended to parent (also when empty).
void appendItems(QDomDocument& doc, QDomElement parent, const QList<MissionRewardItem>& items)
{
    QDomElement list = doc.createElement(QStringLiteral("items"));
    for (const MissionRewardItem& item : items)
        list.appendChild(attributeElement(doc, QStringLiteral("item"), itemAttributes(), itemValues(item)));
    parent.appendChild(list);
}

// The <item> children of an <items> element; a null element gives none.
QList<MissionRewardItem> parseItems(const QDomElement& items)
{
    QList<MissionRewardItem> out;
    for (const QDomElement& e : InPlaceXmlEdit::children(items, QStringLiteral("item"))) {
        MissionRewardItem item;
        item.index = intAttribute(e, QStringLiteral("index"));
        item.amount = intAttribute(e, QStringLiteral("amount"), 1);
        item.itemId = intAttribute(e, QStringLiteral("itemId"));
        item.ef0 = intAttribute(e, QStringLiteral("ef0"));
        item.efv0 = intAttribute(e, QStringLiteral("efv0"));
        item.ef1 = intAttribute(e, QStringLiteral("ef1"));
        item.efv1 = intAttribute(e, QStringLiteral("efv1"));
        item.ef2 = intAttribute(e, QStringLiteral("ef2"));
        item.efv2 = intAttribute(e, QStringLiteral("efv2"));
        out.append(item);
    }
    return out;
}

namespace {

MissionInfo parseMission(const QDomElement& e)
{
    MissionInfo m;
    m.id = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(e, QStringLiteral("id")));
    m.name = InPlaceXmlEdit::childText(e, QStringLiteral("name"));
    m.type = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(e, QStringLiteral("type")));

    const QDomElement reqs = e.firstChildElement(QStringLiteral("reqs"));
    if (!reqs.isNull()) {
        const QDomElement classes = reqs.firstChildElement(QStringLiteral("classes"));
        for (const QDomElement& c : InPlaceXmlEdit::children(classes, QStringLiteral("class")))
            m.classes.append(InPlaceXmlEdit::toInt(c.text()));
        m.minLevel = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(reqs, QStringLiteral("minLevel")));
        m.maxLevel = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(reqs, QStringLiteral("maxLevel")));
    }

    const QDomElement quest = e.firstChildElement(QStringLiteral("quest"));
    for (const QDomElement& mob : InPlaceXmlEdit::children(quest, QStringLiteral("mob"))) {
        MissionMobReq r;
        r.index = intAttribute(mob, QStringLiteral("index"));
        r.name = mob.attribute(QStringLiteral("name"));
        r.total = intAttribute(mob, QStringLiteral("total"));
        m.mobs.append(r);
    }
    for (const QDomElement& drop : InPlaceXmlEdit::children(quest, QStringLiteral("drop"))) {
        MissionDropReq r;
        r.index = intAttribute(drop, QStringLiteral("index"));
        r.id = intAttribute(drop, QStringLiteral("id"));
        r.total = intAttribute(drop, QStringLiteral("total"));
        m.drops.append(r);
    }

    const QDomElement rewards = e.firstChildElement(QStringLiteral("rewards"));
    if (!rewards.isNull()) {
        m.gold = InPlaceXmlEdit::toInt64(InPlaceXmlEdit::childText(rewards, QStringLiteral("gold")));
        m.exp = InPlaceXmlEdit::toInt64(InPlaceXmlEdit::childText(rewards, QStringLiteral("exp")));
        m.freeItems = parseItems(
            rewards.firstChildElement(QStringLiteral("free")).firstChildElement(QStringLiteral("items")));
        m.passItems = parseItems(
            rewards.firstChildElement(QStringLiteral("pass")).firstChildElement(QStringLiteral("items")));
    }
    return m;
}

QDomElement reqsElement(QDomDocument& doc, const MissionInfo& m)
{
    QDomElement reqs = doc.createElement(QStringLiteral("reqs"));
    QDomElement classes = doc.createElement(QStringLiteral("classes"));
    for (int c : m.classes)
        classes.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("class"), num(c)));
    reqs.appendChild(classes);
    reqs.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("minLevel"), num(m.minLevel)));
    reqs.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("maxLevel"), num(m.maxLevel)));
    return reqs;
}

QDomElement questElement(QDomDocument& doc, const MissionInfo& m)
{
    QDomElement quest = doc.createElement(QStringLiteral("quest"));
    for (const MissionMobReq& r : m.mobs)
        quest.appendChild(attributeElement(doc, QStringLiteral("mob"), mobAttributes(), mobValues(r)));
    for (const MissionDropReq& r : m.drops)
        quest.appendChild(attributeElement(doc, QStringLiteral("drop"), dropAttributes(), dropValues(r)));
    return quest;
}

QDomElement rewardsElement(QDomDocument& doc, const MissionInfo& m)
{
    QDomElement rewards = doc.createElement(QStringLiteral("rewards"));
    rewards.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("gold"), num(m.gold)));
    rewards.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("exp"), num(m.exp)));
    QDomElement free = doc.createElement(QStringLiteral("free"));
    appendItems(doc, free, m.freeItems);
    rewards.appendChild(free);
    QDomElement pass = doc.createElement(QStringLiteral("pass"));
    appendItems(doc, pass, m.passItems);
    rewards.appendChild(pass);
    return rewards;
}

// A mission in the full form, every child written.
QDomElement missionElement(QDomDocument& doc, const MissionInfo& m)
{
    QDomElement e = doc.createElement(QStringLiteral("mission"));
    e.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("id"), num(m.id)));
    e.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("name"), m.name));
    e.appendChild(InPlaceXmlEdit::textElement(doc, QStringLiteral("type"), num(m.type)));
    e.appendChild(reqsElement(doc, m));
    e.appendChild(questElement(doc, m));
    e.appendChild(rewardsElement(doc, m));
    return e;
}

void patchRewardItems(QDomElement rewards, const QString& tag, const QList<MissionRewardItem>& before,
                      const QList<MissionRewardItem>& after)
{
    QDomElement holder = InPlaceXmlEdit::ensureChild(rewards, tag, rewardsOrder());
    QDomElement items = InPlaceXmlEdit::ensureChild(holder, QStringLiteral("items"), {QStringLiteral("items")});
    patchAttributeList(items, QStringLiteral("item"), itemAttributes(), valuesOf(before, itemValues),
                       valuesOf(after, itemValues), {QStringLiteral("item")});
}

// Updates a loaded <mission> from `was` (as read) to `now`: only the parts
// that differ are touched.
void patchMission(QDomElement e, const MissionInfo& was, const MissionInfo& now)
{
    QDomDocument doc = e.ownerDocument();
    if (now.id != was.id)
        InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(e, QStringLiteral("id"), missionOrder()), num(now.id));
    if (now.name != was.name)
        InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(e, QStringLiteral("name"), missionOrder()), now.name);
    if (now.type != was.type)
        InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(e, QStringLiteral("type"), missionOrder()), num(now.type));

    if (now.classes != was.classes || now.minLevel != was.minLevel || now.maxLevel != was.maxLevel) {
        QDomElement reqs = e.firstChildElement(QStringLiteral("reqs"));
        if (reqs.isNull()) {
            InPlaceXmlEdit::insertOrdered(e, reqsElement(doc, now), missionOrder());
        } else {
            if (now.classes != was.classes) {
                QDomElement classes = InPlaceXmlEdit::ensureChild(reqs, QStringLiteral("classes"), reqsOrder());
                patchTextList(classes, QStringLiteral("class"), was.classes, now.classes);
            }
            if (now.minLevel != was.minLevel)
                InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(reqs, QStringLiteral("minLevel"), reqsOrder()), num(now.minLevel));
            if (now.maxLevel != was.maxLevel)
                InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(reqs, QStringLiteral("maxLevel"), reqsOrder()), num(now.maxLevel));
        }
    }

    if (now.mobs != was.mobs || now.drops != was.drops) {
        QDomElement quest = e.firstChildElement(QStringLiteral("quest"));
        if (quest.isNull()) {
            InPlaceXmlEdit::insertOrdered(e, questElement(doc, now), missionOrder());
        } else {
            if (now.mobs != was.mobs)
                patchAttributeList(quest, QStringLiteral("mob"), mobAttributes(), valuesOf(was.mobs, mobValues),
                                   valuesOf(now.mobs, mobValues), questOrder());
            if (now.drops != was.drops)
                patchAttributeList(quest, QStringLiteral("drop"), dropAttributes(), valuesOf(was.drops, dropValues),
                                   valuesOf(now.drops, dropValues), questOrder());
        }
    }

    if (now.gold != was.gold || now.exp != was.exp || now.freeItems != was.freeItems
        || now.passItems != was.passItems) {
        QDomElement rewards = e.firstChildElement(QStringLiteral("rewards"));
        if (rewards.isNull()) {
            InPlaceXmlEdit::insertOrdered(e, rewardsElement(doc, now), missionOrder());
        } else {
            if (now.gold != was.gold)
                InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(rewards, QStringLiteral("gold"), rewardsOrder()), num(now.gold));
            if (now.exp != was.exp)
                InPlaceXmlEdit::setText(InPlaceXmlEdit::ensureChild(rewards, QStringLiteral("exp"), rewardsOrder()), num(now.exp));
            if (now.freeItems != was.freeItems)
                patchRewardItems(rewards, QStringLiteral("free"), was.freeItems, now.freeItems);
            if (now.passItems != was.passItems)
                patchRewardItems(rewards, QStringLiteral("pass"), was.passItems, now.passItems);
        }
    }
}

} // namespace

bool MissionsModel::load(const QString& path)
{
    lastError.clear();
    missions.clear();
    sourceBytes.clear();
    sourceMissions.clear();
    fileMissing = false;

    InPlaceXmlDocument file;
    QByteArray bytes;
    if (!file.load(path, &lastError, &fileMissing, &bytes))
        return false;
    const QList<QDomElement> elements = InPlaceXmlEdit::children(file.doc.documentElement(), QStringLiteral("mission"));
    for (int i = 0; i < elements.size(); ++i) {
        MissionInfo m = parseMission(elements.at(i));
        m.sourceIndex = i;
        missions.append(m);
    }
    sourceMissions = missions;
    sourceBytes = bytes;
    return true;
}

QByteArray MissionsModel::toXml() const
{
    InPlaceXmlDocument file;
    file.setAttributeOrder(QStringLiteral("item"), itemAttributes());
    file.setAttributeOrder(QStringLiteral("mob"), mobAttributes());
    file.setAttributeOrder(QStringLiteral("drop"), dropAttributes());
    if (sourceBytes.isEmpty() || !file.parse(sourceBytes))
        file.create(QStringLiteral("missions"));

    QDomDocument& doc = file.doc;
    QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("missions"))
        root.setTagName(QStringLiteral("missions"));

    QList<int> sources;
    for (const MissionInfo& m : missions)
        sources.append(m.sourceIndex < sourceMissions.size() ? m.sourceIndex : -1);
    InPlaceXmlEdit::syncRecords(
        root, QStringLiteral("mission"), sources,
        [&](int r, QDomElement e) { patchMission(e, sourceMissions.at(sources.at(r)), missions.at(r)); },
        [&](int r) { return missionElement(doc, missions.at(r)); });
    return file.toBytes();
}

bool MissionsModel::save(const QString& path, QString* error) const
{
    return SafeFile::write(path, toXml(), error);
}
