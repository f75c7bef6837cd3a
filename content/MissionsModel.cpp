/*
 * Reads missions from an XML file into a list and writes edited missions back by patching the
 * document they came from. A load parses each mission element into a MissionInfo, records its
 * position as sourceIndex, and keeps the raw bytes plus an unedited copy of the list. A save
 * parses those bytes again, pairs missions with their elements by sourceIndex, and compares each
 * with its unedited copy to decide what to touch. Missions without a source are built from
 * nothing. The raw bytes and the unedited copy must describe the same load, or the positions would
 * point at the wrong elements.
 */
#include "MissionsModel.h"

#include "InPlaceXmlEdit.h"
#include "InPlaceXmlDocument.h"
#include "SafeFile.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Child order of a mission, used to place a part that an existing element lacks. Keep it in step
// with missionElement, which appends the same children in the same sequence.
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

// Monsters come before drops, as questElement also writes them.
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

// Paired by position with itemValues: name i labels value i. A name added or moved in one list
// alone would store numbers under the wrong attribute.
const QStringList& itemAttributes()
{
    static const QStringList names = {QStringLiteral("index"), QStringLiteral("amount"), QStringLiteral("itemId"),
                                      QStringLiteral("ef0"),   QStringLiteral("efv0"),   QStringLiteral("ef1"),
                                      QStringLiteral("efv1"),  QStringLiteral("ef2"),    QStringLiteral("efv2")};
    return names;
}

// Paired by position with mobValues, and also used in toXml as the attribute order of the tag.
const QStringList& mobAttributes()
{
    static const QStringList names = {QStringLiteral("index"), QStringLiteral("name"), QStringLiteral("total")};
    return names;
}

// Paired by position with dropValues.
const QStringList& dropAttributes()
{
    static const QStringList names = {QStringLiteral("index"), QStringLiteral("id"), QStringLiteral("total")};
    return names;
}

// Takes 64 bits so that gold and exp pass through unshortened; the int fields simply widen.
QString num(qint64 v)
{
    return QString::number(v);
}

// The fallback stands in for an absent attribute only. One that is present goes through the
// conversion, even when its text is empty.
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

// The loop runs over names, so values needs at least as many entries.
QDomElement attributeElement(QDomDocument& doc, const QString& tag, const QStringList& names, const QStringList& values)
{
    QDomElement e = doc.createElement(tag);
    for (int i = 0; i < names.size(); ++i)
        e.setAttribute(names.at(i), values.at(i));
    return e;
}

// Brings the tag's direct children of parent from the entries `before` (as
// read, entry i from the i-th element) to `after`: each entry is matched to
// the element it was read from (its sourceIndex), which keeps everything
// but the attributes whose value changed; elements no entry came from go;
// new entries are inserted after the element of the entry before them (or
// where order places them).
template <typename T, typename F>
void patchAttributeList(QDomElement parent, const QString& tag, const QStringList& names, const QList<T>& before,
                        const QList<T>& after, F values, const QStringList& order)
{
    // A QDomDocument is a shared handle, so elements created through this copy belong to the same
    // document as parent.
    QDomDocument doc = parent.ownerDocument();
    QList<int> sources;
    sources.reserve(after.size());
    // An index outside the entries read counts as new. With three entries read, and now the first,
    // the third and an added one, sources becomes 0, 2, -1: element 1 goes and the last entry is
    // created.
    for (const T& entry : after)
        sources.append(entry.sourceIndex >= 0 && entry.sourceIndex < before.size() ? entry.sourceIndex : -1);
    InPlaceXmlEdit::syncRecords(
        parent, tag, sources,
        [&](int r, QDomElement e) {
            // The comparison is with the value as read, not with the attribute in the file. An
            // item without an amount is read as 1; while it stays 1 no amount is added, and a
            // change to 5 sets that attribute alone.
            const QStringList was = values(before.at(sources.at(r)));
            const QStringList now = values(after.at(r));
            for (int a = 0; a < names.size(); ++a) {
                if (was.at(a) != now.at(a))
                    e.setAttribute(names.at(a), now.at(a));
            }
        },
        [&](int r) { return attributeElement(doc, tag, names, values(after.at(r))); }, order);
}

// True when the entries differ from those read, in value or in which
// element each came from.
template <typename T>
bool entriesChanged(const QList<T>& before, const QList<T>& after)
{
    if (before != after)
        return true;
    // Equal values can still sit on other elements: deleting the first of two identical entries
    // and adding the same one again gives sources 1 and -1. The lists have the same length here,
    // and the parser numbers entries from 0 in order, so an untouched list has sourceIndex equal
    // to i throughout.
    for (int i = 0; i < after.size(); ++i) {
        if (after.at(i).sourceIndex != i)
            return true;
    }
    return false;
}

// Sets the text of the elements the page edits, saying which field of which
// mission could not be written.
struct TextWriter
{
    // Held by reference, so the mission must outlive the writer. patchMission passes the edited
    // mission, which means the message shows the ID as it is now, not as it was read.
    const MissionInfo& mission;
    QString* error;

    bool set(QDomElement element, const QString& value)
    {
        if (InPlaceXmlEdit::setText(element, value))
            return true;
        // Keeps the first reason and accepts a null error; the false result is returned in either
        // case.
        if (error && error->isEmpty())
            *error = QStringLiteral("O campo \"%1\" da missao %2 esta, no arquivo, num elemento <%3> que contem outros "
                                    "elementos (<%4>); o valor lido e o texto de todos eles, e gravar o novo valor o "
                                    "misturaria ao deles. Nada foi gravado: desfaca essa alteracao, ou corrija o "
                                    "arquivo e use Recarregar.")
                         .arg(fieldLabel(element.tagName()), QString::number(mission.id), element.tagName(),
                              element.firstChildElement().tagName());
        return false;
    }

    static QString fieldLabel(const QString& tag)
    {
        static const QHash<QString, QString> labels = {
            {QStringLiteral("id"), QStringLiteral("ID")},
            {QStringLiteral("name"), QStringLiteral("Nome")},
            {QStringLiteral("type"), QStringLiteral("Tipo")},
            {QStringLiteral("class"), QStringLiteral("Classe")},
            {QStringLiteral("minLevel"), QStringLiteral("Level min")},
            {QStringLiteral("maxLevel"), QStringLiteral("Level max")},
            {QStringLiteral("gold"), QStringLiteral("Gold")},
            {QStringLiteral("exp"), QStringLiteral("Exp")}};
        // A tag without a label is shown under its own name.
        return labels.value(tag, tag);
    }
};

// Same for elements that carry their value as text (<class>2</class>).
bool patchTextList(TextWriter& writer, QDomElement parent, const QString& tag, const QList<int>& before,
                   const QList<int>& after)
{
    // Values are matched to elements by position, since plain numbers carry no sourceIndex. Going
    // from 1, 2, 3 to 1, 5 keeps the first element, sets the second to 5 and removes the third.
    QDomDocument doc = parent.ownerDocument();
    const QList<QDomElement> elements = InPlaceXmlEdit::children(parent, tag);
    const int kept = int(qMin(elements.size(), after.size()));
    for (int i = 0; i < kept; ++i) {
        // The size test comes first because before.at(i) must not be reached past the end of the
        // list. An element whose value is unchanged is not rewritten, so its text keeps the form
        // it has in the file.
        if ((i >= before.size() || before.at(i) != after.at(i)) && !writer.set(elements.at(i), num(after.at(i))))
            return false;
    }
    // The elements were collected into a list beforehand, so removing one does not disturb the
    // walk.
    for (int i = kept; i < elements.size(); ++i)
        parent.removeChild(elements.at(i));
    // New elements follow the last kept one instead of going to the end of parent, where other
    // nodes may stand. Going from 1 to 1, 2, 3 puts 2 after 1, then 3 after 2. With nothing kept,
    // the first new element is appended and the rest follow it.
    QDomElement last = kept > 0 ? elements.at(kept - 1) : QDomElement();
    for (int i = kept; i < after.size(); ++i) {
        QDomElement e = InPlaceXmlEdit::textElement(doc, tag, num(after.at(i)));
        if (!last.isNull())
            parent.insertAfter(e, last);
        else
            parent.appendChild(e);
        last = e;
    }
    return true;
}

} // namespace

// <items> with one <item> per entry, appended to parent (also when empty).
void appendItems(QDomDocument& doc, QDomElement parent, const QList<MissionRewardItem>& items)
{
    // This function and parseItems stand outside the unnamed namespaces and so have external
    // linkage; a changed signature can reach beyond this source file.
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
        // A missing amount means one piece, unlike the other attributes, which fall back to 0.
        item.amount = intAttribute(e, QStringLiteral("amount"), 1);
        item.itemId = intAttribute(e, QStringLiteral("itemId"));
        item.ef0 = intAttribute(e, QStringLiteral("ef0"));
        item.efv0 = intAttribute(e, QStringLiteral("efv0"));
        item.ef1 = intAttribute(e, QStringLiteral("ef1"));
        item.efv1 = intAttribute(e, QStringLiteral("efv1"));
        item.ef2 = intAttribute(e, QStringLiteral("ef2"));
        item.efv2 = intAttribute(e, QStringLiteral("efv2"));
        // The size before the append is this entry's position among the item elements, the number
        // patchAttributeList later uses to find its element again.
        item.sourceIndex = int(out.size());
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
    // Without a reqs element the classes and levels keep the defaults of MissionInfo. The unedited
    // copy holds the same defaults, so the absence alone never counts as a change.
    if (!reqs.isNull()) {
        const QDomElement classes = reqs.firstChildElement(QStringLiteral("classes"));
        for (const QDomElement& c : InPlaceXmlEdit::children(classes, QStringLiteral("class")))
            m.classes.append(InPlaceXmlEdit::toInt(c.text()));
        m.minLevel = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(reqs, QStringLiteral("minLevel")));
        m.maxLevel = InPlaceXmlEdit::toInt(InPlaceXmlEdit::childText(reqs, QStringLiteral("maxLevel")));
    }

    const QDomElement quest = e.firstChildElement(QStringLiteral("quest"));
    // Monsters and drops are numbered separately, each from 0 among the elements of its own tag.
    // How the two kinds are interleaved in the file is not recorded in the lists.
    for (const QDomElement& mob : InPlaceXmlEdit::children(quest, QStringLiteral("mob"))) {
        MissionMobReq r;
        r.index = intAttribute(mob, QStringLiteral("index"));
        r.name = mob.attribute(QStringLiteral("name"));
        r.total = intAttribute(mob, QStringLiteral("total"));
        r.sourceIndex = int(m.mobs.size());
        m.mobs.append(r);
    }
    for (const QDomElement& drop : InPlaceXmlEdit::children(quest, QStringLiteral("drop"))) {
        MissionDropReq r;
        r.index = intAttribute(drop, QStringLiteral("index"));
        r.id = intAttribute(drop, QStringLiteral("id"));
        r.total = intAttribute(drop, QStringLiteral("total"));
        r.sourceIndex = int(m.drops.size());
        m.drops.append(r);
    }

    const QDomElement rewards = e.firstChildElement(QStringLiteral("rewards"));
    if (!rewards.isNull()) {
        // Gold and exp are read as 64-bit numbers; the narrower conversion used for the other
        // fields would not hold their full range.
        m.gold = InPlaceXmlEdit::toInt64(InPlaceXmlEdit::childText(rewards, QStringLiteral("gold")));
        m.exp = InPlaceXmlEdit::toInt64(InPlaceXmlEdit::childText(rewards, QStringLiteral("exp")));
        // firstChildElement on a null element returns a null element, so a missing free or items
        // level ends in an empty list without a separate check.
        m.freeItems = parseItems(
            rewards.firstChildElement(QStringLiteral("free")).firstChildElement(QStringLiteral("items")));
        m.passItems = parseItems(
            rewards.firstChildElement(QStringLiteral("pass")).firstChildElement(QStringLiteral("items")));
    }
    return m;
}

// Builds all three children even when the class list is empty, in the sequence of reqsOrder. It
// serves both a new mission and a loaded one that had no reqs.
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

// Both item holders are written even when they have no items, so a mission built here has the free
// and pass branches in place.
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

// Makes sure both levels exist before the items are compared, so a first reward can be added to a
// mission whose free or pass branch is absent. Call it only when the list changed, as it may add
// elements to the document.
void patchRewardItems(QDomElement rewards, const QString& tag, const QList<MissionRewardItem>& before,
                      const QList<MissionRewardItem>& after)
{
    QDomElement holder = InPlaceXmlEdit::ensureChild(rewards, tag, rewardsOrder());
    QDomElement items = InPlaceXmlEdit::ensureChild(holder, QStringLiteral("items"), {QStringLiteral("items")});
    patchAttributeList(items, QStringLiteral("item"), itemAttributes(), before, after, itemValues,
                       {QStringLiteral("item")});
}

// Updates a loaded <mission> from `was` (as read) to `now`: only the parts
// that differ are touched. False, with the reason in error, when a changed
// value cannot be written faithfully.
bool patchMission(QDomElement e, const MissionInfo& was, const MissionInfo& now, QString* error)
{
    QDomDocument doc = e.ownerDocument();
    TextWriter text{now, error};
    // ensureChild can add the element, so the callers below compare first and rely on && to skip
    // this call. Evaluated unconditionally, it would put empty elements into missions nobody
    // edited.
    auto child = [](QDomElement parent, const char* tag, const QStringList& order) {
        return InPlaceXmlEdit::ensureChild(parent, QLatin1String(tag), order);
    };
    // An early return can leave this element partly patched. That does no harm to the model,
    // because toXml works on a document parsed for that one call and discards it on failure.
    if (now.id != was.id && !text.set(child(e, "id", missionOrder()), num(now.id)))
        return false;
    if (now.name != was.name && !text.set(child(e, "name", missionOrder()), now.name))
        return false;
    if (now.type != was.type && !text.set(child(e, "type", missionOrder()), num(now.type)))
        return false;

    if (now.classes != was.classes || now.minLevel != was.minLevel || now.maxLevel != was.maxLevel) {
        QDomElement reqs = e.firstChildElement(QStringLiteral("reqs"));
        // With no reqs to patch, the whole group is written at once from the current values.
        // Raising only minLevel to 50 therefore also writes classes and maxLevel as they stand in
        // the model.
        if (reqs.isNull()) {
            InPlaceXmlEdit::insertOrdered(e, reqsElement(doc, now), missionOrder());
        } else {
            if (now.classes != was.classes) {
                QDomElement classes = child(reqs, "classes", reqsOrder());
                if (!patchTextList(text, classes, QStringLiteral("class"), was.classes, now.classes))
                    return false;
            }
            if (now.minLevel != was.minLevel && !text.set(child(reqs, "minLevel", reqsOrder()), num(now.minLevel)))
                return false;
            if (now.maxLevel != was.maxLevel && !text.set(child(reqs, "maxLevel", reqsOrder()), num(now.maxLevel)))
                return false;
        }
    }

    const bool mobsChanged = entriesChanged(was.mobs, now.mobs);
    const bool dropsChanged = entriesChanged(was.drops, now.drops);
    // The two lists share one quest element but are patched apart, so editing a monster leaves the
    // drop elements alone. Only when quest is absent are both written together.
    if (mobsChanged || dropsChanged) {
        QDomElement quest = e.firstChildElement(QStringLiteral("quest"));
        if (quest.isNull()) {
            InPlaceXmlEdit::insertOrdered(e, questElement(doc, now), missionOrder());
        } else {
            if (mobsChanged)
                patchAttributeList(quest, QStringLiteral("mob"), mobAttributes(), was.mobs, now.mobs, mobValues,
                                   questOrder());
            if (dropsChanged)
                patchAttributeList(quest, QStringLiteral("drop"), dropAttributes(), was.drops, now.drops, dropValues,
                                   questOrder());
        }
    }

    const bool freeChanged = entriesChanged(was.freeItems, now.freeItems);
    const bool passChanged = entriesChanged(was.passItems, now.passItems);
    // One test covers the four reward parts so that a missing rewards element is built once,
    // complete, and an unchanged mission does not reach the branch at all.
    if (now.gold != was.gold || now.exp != was.exp || freeChanged || passChanged) {
        QDomElement rewards = e.firstChildElement(QStringLiteral("rewards"));
        if (rewards.isNull()) {
            InPlaceXmlEdit::insertOrdered(e, rewardsElement(doc, now), missionOrder());
        } else {
            if (now.gold != was.gold && !text.set(child(rewards, "gold", rewardsOrder()), num(now.gold)))
                return false;
            if (now.exp != was.exp && !text.set(child(rewards, "exp", rewardsOrder()), num(now.exp)))
                return false;
            if (freeChanged)
                patchRewardItems(rewards, QStringLiteral("free"), was.freeItems, now.freeItems);
            if (passChanged)
                patchRewardItems(rewards, QStringLiteral("pass"), was.passItems, now.passItems);
        }
    }
    return true;
}

// The texts the operator types (a mission's name, a monster's name) hold
// only characters an XML file can carry.
bool checkCharacters(const MissionInfo& m, QString* error)
{
    // Always returns false, so a caller can report the problem and leave in one statement.
    auto refuse = [&](const QString& field, const QString& value, qsizetype at) {
        if (error)
            *error = QStringLiteral("O campo \"%1\" da missao %2 contem o caractere de controle %3, que o XML nao "
                                    "aceita. Nada foi gravado: apague-o e salve de novo.")
                         .arg(field, QString::number(m.id), InPlaceXmlDocument::characterCode(value, at));
        return false;
    };
    qsizetype at = InPlaceXmlDocument::forbiddenCharacter(m.name);
    if (at >= 0)
        return refuse(QStringLiteral("Nome"), m.name, at);
    // The message counts table rows from 1: the monster at position 0 is reported as row 1.
    for (int i = 0; i < m.mobs.size(); ++i) {
        at = InPlaceXmlDocument::forbiddenCharacter(m.mobs.at(i).name);
        if (at >= 0)
            return refuse(QStringLiteral("Nome do monstro (linha %1)").arg(i + 1), m.mobs.at(i).name, at);
    }
    return true;
}

} // namespace

// Everything is cleared before reading, so after a failure no missions or bytes of an earlier file
// remain to be mixed into the next save.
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
    // Copied after the sourceIndex values are set and before any edit. Entry i must stay the i-th
    // mission element of sourceBytes; change these two members only together.
    sourceMissions = missions;
    sourceBytes = bytes;
    return true;
}

// Drops the reason for a failure; use the other overload when it has to be shown.
QByteArray MissionsModel::toXml() const
{
    QByteArray bytes;
    toXml(&bytes, nullptr);
    return bytes;
}

// Changes nothing in the model. Each call starts again from the bytes of the last load, so a
// second save after further edits applies the earlier edits and the new ones together.
bool MissionsModel::toXml(QByteArray* bytes, QString* error) const
{
    if (bytes)
        bytes->clear();
    // Checks the whole list before any document is built, including missions that were not edited.
    for (const MissionInfo& m : missions) {
        if (!checkCharacters(m, error))
            return false;
    }

    InPlaceXmlDocument file;
    file.setAttributeOrder(QStringLiteral("item"), itemAttributes());
    file.setAttributeOrder(QStringLiteral("mob"), mobAttributes());
    file.setAttributeOrder(QStringLiteral("drop"), dropAttributes());
    // With no loaded bytes the document starts as an empty missions root. The unedited copy is
    // empty then too, so no mission has a source and each is written in full.
    if (sourceBytes.isEmpty() || !file.parse(sourceBytes))
        file.create(QStringLiteral("missions"));

    QDomDocument& doc = file.doc;
    QDomElement root = doc.documentElement();
    // Renaming the root in place keeps its children and attributes.
    if (root.tagName() != QLatin1String("missions"))
        root.setTagName(QStringLiteral("missions"));

    QList<int> sources;
    // An index past the loaded missions becomes -1, and a negative one passes through as it is;
    // both mean a new mission. Removing the second of three loaded missions and adding one gives
    // 0, 2, -1.
    for (const MissionInfo& m : missions)
        sources.append(m.sourceIndex < sourceMissions.size() ? m.sourceIndex : -1);
    // The callbacks return nothing to syncRecords, so a failure travels out through this string.
    QString why;
    InPlaceXmlEdit::syncRecords(
        root, QStringLiteral("mission"), sources,
        [&](int r, QDomElement e) {
            // After the first failure the other missions are skipped, since the document will be
            // thrown away and only one reason is reported.
            if (why.isEmpty())
                patchMission(e, sourceMissions.at(sources.at(r)), missions.at(r), &why);
        },
        [&](int r) { return missionElement(doc, missions.at(r)); });
    // The output was cleared on entry, so the caller gets no partly patched document.
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return file.write(bytes, error);
}

// The document is complete in memory before the path is touched, so a mission that cannot be
// written leaves the existing file as it was.
bool MissionsModel::save(const QString& path, QString* error) const
{
    QByteArray bytes;
    if (!toXml(&bytes, error))
        return false;
    return SafeFile::write(path, bytes, error);
}
