/*
 * Reads the GM commands of a scheduled XML file into a plain list and turns the edited list back
 * into XML by patching the bytes kept from the load. load() fills commands and keeps two
 * snapshots, the raw bytes and the commands as read. toXml() parses those bytes again, pairs each
 * current command with its loaded one through sourceIndex, and changes just the fields that
 * differ. save() writes once toXml() has succeeded. Both are const: the snapshots stay as loaded,
 * so a second save compares with the loaded state again.
 */
#include "ScheduledModel.h"

#include "InPlaceXmlEdit.h"
#include "InPlaceXmlDocument.h"
#include "SafeFile.h"

#include <QFileInfo>
#include <QHash>

namespace {

// The same order in which commandElement() appends the children; patchText() hands it to
// ensureChild together with the tag it needs.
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

// Column name for the error texts; a tag without an entry comes back as it is.
QString fieldLabel(const QString& tag)
{
    static const QHash<QString, QString> labels = {{QStringLiteral("month"), QStringLiteral("Mes")},
                                                   {QStringLiteral("day"), QStringLiteral("Dia")},
                                                   {QStringLiteral("hour"), QStringLiteral("Hora")},
                                                   {QStringLiteral("min"), QStringLiteral("Min")},
                                                   {QStringLiteral("commandline"), QStringLiteral("Comando")}};
    return labels.value(tag, tag);
}

// Sets the text of one child of the command; false, with the reason, when
// that element holds other elements (see InPlaceXmlEdit::setText).
bool patchText(QDomElement e, const QString& tag, const QString& value, int row, QString* error)
{
    QDomElement child = InPlaceXmlEdit::ensureChild(e, tag, commandOrder());
    if (InPlaceXmlEdit::setText(child, value))
        return true;
    if (error)
        *error = QStringLiteral("O campo \"%1\" da linha %2 esta, no arquivo, num elemento <%3> que contem outros "
                                "elementos (<%4>); o valor lido e o texto de todos eles, e gravar o novo valor o "
                                "misturaria ao deles. Nada foi gravado: desfaca essa alteracao, ou corrija o arquivo "
                                "e use Recarregar.")
                     .arg(fieldLabel(tag), QString::number(row + 1), tag, child.firstChildElement().tagName());
    return false;
}

// Stops at the first field that is refused. Comparing values rather than text keeps the file's own
// spelling: a month stored as "08" reads as 8, and while it stays 8 the element is not touched. e
// is passed by value, but a QDomElement shares its node, so the edits reach the document.
bool patchCommand(QDomElement e, const ScheduledCommand& was, const ScheduledCommand& now, int row, QString* error)
{
    const struct
    {
        const char* tag;
        int was;
        int now;
    } numbers[] = {{"month", was.month, now.month}, {"day", was.day, now.day}, {"hour", was.hour, now.hour},
                   {"min", was.min, now.min}};
    for (const auto& n : numbers) {
        if (n.now != n.was && !patchText(e, QLatin1String(n.tag), QString::number(n.now), row, error))
            return false;
    }
    if (now.commandline != was.commandline
        && !patchText(e, QStringLiteral("commandline"), now.commandline, row, error))
        return false;
    return true;
}

} // namespace

bool ScheduledModel::load(const QString& path)
{
    // An earlier load is forgotten before anything can fail, so a failed load leaves no old bytes
    // for toXml() to merge into.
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
        // The position among the command elements is the command's identity; it travels with the
        // command when rows above it are removed.
        c.sourceIndex = i;
        commands.append(c);
    }
    // Taken while sourceIndex still equals the list position, so sourceCommands.at(sourceIndex) is
    // the command as it was read, whatever happens to commands later.
    sourceCommands = commands;
    sourceBytes = bytes;
    return true;
}

QByteArray ScheduledModel::toXml() const
{
    QByteArray bytes;
    toXml(&bytes, nullptr);
    return bytes;
}

bool ScheduledModel::toXml(QByteArray* bytes, QString* error) const
{
    if (bytes)
        bytes->clear();
    // Only commandline is free text; the other four fields are written by QString::number. The
    // check runs before a document is built, and the message counts rows from 1.
    for (int r = 0; r < commands.size(); ++r) {
        const QString& text = commands.at(r).commandline;
        const qsizetype at = InPlaceXmlDocument::forbiddenCharacter(text);
        if (at >= 0) {
            if (error)
                *error = QStringLiteral("O campo \"Comando\" da linha %1 contem o caractere de controle %2, que o XML "
                                        "nao aceita. Nada foi gravado: apague-o e salve de novo.")
                             .arg(QString::number(r + 1), InPlaceXmlDocument::characterCode(text, at));
            return false;
        }
    }

    InPlaceXmlDocument file;
    // Each call parses the loaded bytes anew, so patches from an earlier call are not carried
    // over. Without usable bytes the document starts empty.
    if (sourceBytes.isEmpty() || !file.parse(sourceBytes))
        file.create(QStringLiteral("scheduled"));

    QDomDocument& doc = file.doc;
    QDomElement root = doc.documentElement();
    // Renaming the root, instead of replacing it, keeps its attributes and children.
    if (root.tagName() != QLatin1String("scheduled"))
        root.setTagName(QStringLiteral("scheduled"));

    QList<int> sources;
    // An index beyond the snapshot becomes -1: with three loaded commands, 2 stays 2 and 3 becomes
    // -1. The patch callback below indexes sourceCommands with this number, so it must run only
    // for rows whose source is not negative.
    for (const ScheduledCommand& c : commands)
        sources.append(c.sourceIndex < sourceCommands.size() ? c.sourceIndex : -1);
    QString why;
    InPlaceXmlEdit::syncRecords(
        root, QStringLiteral("command"), sources,
        [&](int r, QDomElement e) {
            // The first reason wins and later rows are left unpatched. The half-patched document
            // is local and is dropped below.
            if (why.isEmpty())
                patchCommand(e, sourceCommands.at(sources.at(r)), commands.at(r), r, &why);
        },
        [&](int r) { return commandElement(doc, commands.at(r)); });
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return file.write(bytes, error);
}

bool ScheduledModel::save(const QString& path, QString* error) const
{
    QByteArray bytes;
    if (!toXml(&bytes, error))
        return false;
    return SafeFile::write(path, bytes, error);
}
