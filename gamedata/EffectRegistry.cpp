/*
 * Reads the EF_ constants of a C header and translates between their codes and names. Loading
 * scans the text line by line, keeps definitions whose value is a plain number from 0 to 255, and
 * fills two maps: byIndex from code to name, and byName from upper-cased name to code. The lookups
 * and description texts read these maps, so a load must come first; before it, a code gets a name
 * built from its number and a name search gives -1. Portuguese labels come from a fixed table
 * keyed by constant name, not by code.
 */
#include "EffectRegistry.h"

#include <QRegularExpression>

#include "SafeFile.h"
#include "TextLines.h"

#include <algorithm>

namespace {

// Portuguese labels by EF_ constant name (exact spelling).
const QMap<QString, QString> kFriendlyPt = {
    {QStringLiteral("EF_LEVEL"), QStringLiteral("Nível do item")},
    {QStringLiteral("EF_DAMAGE"), QStringLiteral("Dano físico")},
    {QStringLiteral("EF_AC"), QStringLiteral("Defesa (AC)")},
    {QStringLiteral("EF_HP"), QStringLiteral("HP")},
    {QStringLiteral("EF_MP"), QStringLiteral("MP")},
    {QStringLiteral("EF_EXP"), QStringLiteral("Experiência")},
    {QStringLiteral("EF_STR"), QStringLiteral("Força")},
    {QStringLiteral("EF_INT"), QStringLiteral("Inteligência")},
    {QStringLiteral("EF_DEX"), QStringLiteral("Destreza")},
    {QStringLiteral("EF_CON"), QStringLiteral("Constituição")},
    {QStringLiteral("EF_SPECIAL1"), QStringLiteral("Especial 1")},
    {QStringLiteral("EF_SPECIAL2"), QStringLiteral("Especial 2")},
    {QStringLiteral("EF_SPECIAL3"), QStringLiteral("Especial 3")},
    {QStringLiteral("EF_SPECIAL4"), QStringLiteral("Especial 4")},
    {QStringLiteral("EF_POS"), QStringLiteral("Posição de equip.")},
    {QStringLiteral("EF_CLASS"), QStringLiteral("Classe permitida")},
    {QStringLiteral("EF_R1SIDC"), QStringLiteral("Req. atributo 1")},
    {QStringLiteral("EF_R2SIDC"), QStringLiteral("Req. atributo 2")},
    {QStringLiteral("EF_WTYPE"), QStringLiteral("Tipo de arma")},
    {QStringLiteral("EF_REQ_STR"), QStringLiteral("Req. Força")},
    {QStringLiteral("EF_REQ_INT"), QStringLiteral("Req. Inteligência")},
    {QStringLiteral("EF_REQ_DEX"), QStringLiteral("Req. Destreza")},
    {QStringLiteral("EF_REQ_CON"), QStringLiteral("Req. Constituição")},
    {QStringLiteral("EF_ATTSPEED"), QStringLiteral("Velocidade de ataque")},
    {QStringLiteral("EF_RANGE"), QStringLiteral("Alcance")},
    {QStringLiteral("EF_RUNSPEED"), QStringLiteral("Velocidade de corrida")},
    {QStringLiteral("EF_SPELL"), QStringLiteral("Skill / magia")},
    {QStringLiteral("EF_DURATION"), QStringLiteral("Duração")},
    {QStringLiteral("EF_PARM2"), QStringLiteral("Parâmetro 2")},
    {QStringLiteral("EF_GRID"), QStringLiteral("Tamanho no inventário")},
    {QStringLiteral("EF_GROUND"), QStringLiteral("No chão")},
    {QStringLiteral("EF_CLAN"), QStringLiteral("Clã")},
    {QStringLiteral("EF_HWORDCOIN"), QStringLiteral("Gold (alto)")},
    {QStringLiteral("EF_LWORDCOIN"), QStringLiteral("Gold (baixo)")},
    {QStringLiteral("EF_VOLATILE"), QStringLiteral("Comportamento ao usar")},
    {QStringLiteral("EF_KEYID"), QStringLiteral("ID de chave")},
    {QStringLiteral("EF_PARRY"), QStringLiteral("Aparar")},
    {QStringLiteral("EF_HITRATE"), QStringLiteral("EventId (evento NPC)")},
    {QStringLiteral("EF_CRITICAL"), QStringLiteral("Crítico")},
    {QStringLiteral("EF_SANC"), QStringLiteral("Refino / Sanctuary (+N)")},
    {QStringLiteral("EF_SAVEMANA"), QStringLiteral("Economia de mana")},
    {QStringLiteral("EF_HPADD"), QStringLiteral("HP adicional")},
    {QStringLiteral("EF_MPADD"), QStringLiteral("MP adicional")},
    {QStringLiteral("EF_REGENHP"), QStringLiteral("Regeneração HP")},
    {QStringLiteral("EF_REGENMP"), QStringLiteral("Regeneração MP")},
    {QStringLiteral("EF_RESIST1"), QStringLiteral("Resistência 1")},
    {QStringLiteral("EF_RESIST2"), QStringLiteral("Resistência 2")},
    {QStringLiteral("EF_RESIST3"), QStringLiteral("Resistência 3")},
    {QStringLiteral("EF_RESIST4"), QStringLiteral("Resistência 4")},
    {QStringLiteral("EF_ACADD"), QStringLiteral("Defesa adicional")},
    {QStringLiteral("EF_RESISTALL"), QStringLiteral("Todas resistências")},
    {QStringLiteral("EF_BONUS"), QStringLiteral("Bônus")},
    {QStringLiteral("EF_HWORDGUILD"), QStringLiteral("Guilda (alto)")},
    {QStringLiteral("EF_LWORDGUILD"), QStringLiteral("Guilda (baixo)")},
    {QStringLiteral("EF_QUEST"), QStringLiteral("Quest")},
    {QStringLiteral("EF_UNIQUE"), QStringLiteral("Único")},
    {QStringLiteral("EF_MAGIC"), QStringLiteral("Mágico")},
    {QStringLiteral("EF_AMOUNT"), QStringLiteral("Quantidade / cargas")},
    {QStringLiteral("EF_HWORDINDEX"), QStringLiteral("Índice (alto)")},
    {QStringLiteral("EF_LWORDINDEX"), QStringLiteral("Índice (baixo)")},
    {QStringLiteral("EF_INIT1"), QStringLiteral("Inicialização 1")},
    {QStringLiteral("EF_INIT2"), QStringLiteral("Inicialização 2")},
    {QStringLiteral("EF_INIT3"), QStringLiteral("Inicialização 3")},
    {QStringLiteral("EF_DAMAGEADD"), QStringLiteral("Dano adicional")},
    {QStringLiteral("EF_MAGICADD"), QStringLiteral("Mágico adicional")},
    {QStringLiteral("EF_HPADD2"), QStringLiteral("HP adicional 2")},
    {QStringLiteral("EF_MPADD2"), QStringLiteral("MP adicional 2")},
    {QStringLiteral("EF_CRITICAL2"), QStringLiteral("Crítico 2")},
    {QStringLiteral("EF_ACADD2"), QStringLiteral("Defesa adicional 2")},
    {QStringLiteral("EF_DAMAGE2"), QStringLiteral("Dano 2")},
    {QStringLiteral("EF_SPECIALALL"), QStringLiteral("Todos especiais")},
    {QStringLiteral("EF_CURKILL"), QStringLiteral("Kills atuais")},
    {QStringLiteral("EF_LTOTKILL"), QStringLiteral("Kills total (low)")},
    {QStringLiteral("EF_HTOTKILL"), QStringLiteral("Kills total (high)")},
    {QStringLiteral("EF_INCUBATE"), QStringLiteral("Incubação")},
    {QStringLiteral("EF_MOUNTLIFE"), QStringLiteral("Vida da montaria")},
    {QStringLiteral("EF_MOUNTHP"), QStringLiteral("HP da montaria")},
    {QStringLiteral("EF_MOUNTSANC"), QStringLiteral("Refino montaria")},
    {QStringLiteral("EF_MOUNTFEED"), QStringLiteral("Alimentar montaria")},
    {QStringLiteral("EF_MOUNTKILL"), QStringLiteral("Kills montaria")},
    {QStringLiteral("EF_INCUDELAY"), QStringLiteral("Delay incubação")},
    {QStringLiteral("EF_SUBGUILD"), QStringLiteral("Sub-guilda")},
    {QStringLiteral("EF_MOBFACE"), QStringLiteral("Face do mob")},
    {QStringLiteral("EF_GRADE0"), QStringLiteral("Grau 0")},
    {QStringLiteral("EF_GRADE1"), QStringLiteral("Grau 1")},
    {QStringLiteral("EF_GRADE2"), QStringLiteral("Grau 2")},
    {QStringLiteral("EF_GRADE3"), QStringLiteral("Grau 3")},
    {QStringLiteral("EF_GRADE4"), QStringLiteral("Grau 4")},
    {QStringLiteral("EF_GRADE5"), QStringLiteral("Grau 5")},
    {QStringLiteral("EF_MOBTYPE"), QStringLiteral("Tipo de mob")},
    {QStringLiteral("EF_SELADO"), QStringLiteral("Selado")},
    {QStringLiteral("EF_ITEMTYPE"), QStringLiteral("Tipo de item")},
    {QStringLiteral("EF_NOREFINE"), QStringLiteral("Não refinável")},
    {QStringLiteral("EF_NOTRADE"), QStringLiteral("Não negociável")},
    {QStringLiteral("EF_LIFESTEAL"), QStringLiteral("Roubo de vida")},
    {QStringLiteral("EF_BONUSEXP"), QStringLiteral("Bônus EXP")},
    {QStringLiteral("EF_POTIONHEAL"), QStringLiteral("Cura de poção")},
    {QStringLiteral("EF_BONUSEXPIND"), QStringLiteral("Bônus EXP individual")},
    {QStringLiteral("EF_VAMPIRISM"), QStringLiteral("Vampirismo")},
    {QStringLiteral("EF_IGNORERESISTANCE"), QStringLiteral("Ignora resistência")},
    {QStringLiteral("EF_SLOW"), QStringLiteral("Lentidão")},
    {QStringLiteral("EF_RESISTANCE"), QStringLiteral("Resistência")},
};

// Captures the number and its tail as separate groups for readDefineValue to judge: "0x10u" splits
// into "0x10" and "u", "12abc" into "12" and "abc", "0.5" into "0" and ".5". The pattern is not
// tied to the start of the line, so blanks before #define are accepted. It is built once, on first
// use.
const QRegularExpression& defineExpression()
{
    // A decimal or hexadecimal value, and whatever word characters or points
    // follow it, so that a value such as 0x10, 12abc or 0.5 is never taken for
    // its leading digits.
    static const QRegularExpression re(
        QStringLiteral("#define\\s+(EF_\\w+)\\s+(0[xX][0-9A-Fa-f]+|\\d+)([\\w.]*)"));
    return re;
}

// Reads the value of a definition: decimal or 0x hexadecimal, optionally with a
// C integer suffix (u, l, ul, ll, ull in any case). Anything else is no value.
bool readDefineValue(const QString& digits, const QString& suffix, qint64* value)
{
    // An empty suffix passes, since the whole group is optional. Two l letters must share their
    // case, as in C: "ULL" and "ull" pass, "uLl" does not.
    static const QRegularExpression suffixRe(QStringLiteral("^(?:[uU](?:[lL]|ll|LL)?|(?:[lL]|ll|LL)[uU]?)?$"));
    if (!suffixRe.match(suffix).hasMatch())
        return false;
    bool ok = false;
    qint64 v = 0;
    // The size test keeps at(1) inside the string for one-digit values. The prefix is cut before
    // the conversion: "0x1F" becomes "1F", read in base 16 as 31. A bare "0x" was already refused
    // above, as "0" with the tail "x".
    if (digits.size() > 2 && (digits.at(1) == QLatin1Char('x') || digits.at(1) == QLatin1Char('X')))
        v = digits.mid(2).toLongLong(&ok, 16);
    else
        v = digits.toLongLong(&ok, 10);
    // A number too large for 64 bits fails the conversion and leaves *value untouched.
    if (!ok)
        return false;
    *value = v;
    return true;
}

} // namespace

bool EffectRegistry::loadFromHeader(const QString& path)
{
    // Emptied before reading, so that a failed read leaves no codes of an earlier load behind.
    byIndex.clear();
    byName.clear();

    QByteArray data;
    if (!SafeFile::read(path, &data))
        return false;
    return loadFromHeaderData(data);
}

bool EffectRegistry::loadFromHeaderData(const QByteArray& data)
{
    // Repeated so that a direct call also replaces the earlier content instead of adding to it.
    byIndex.clear();
    byName.clear();

    // LF, CR LF and a lone CR end a line; a CR never vanishes inside a name.
    const QRegularExpression& re = defineExpression();
    // The lines below are views into this string, so it must stay alive and unchanged until the
    // loop ends.
    const QString text = TextLines::decode(data);
    for (const QStringView line : TextLines::split(QStringView(text))) {
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        qint64 value = 0;
        if (!readDefineValue(m.captured(2), m.captured(3), &value))
            continue;
        // Codes that do not fit one byte are dropped, not cut down: 255 is kept, 256 is skipped.
        if (value < 0 || value > 255)
            continue;
        const QString name = m.captured(1);
        const int index = static_cast<int>(value);
        // A later definition wins. After "EF_A 5" and "EF_B 5", code 5 is named EF_B, yet byName
        // still leads from both names to 5. If one name is defined as 5 and then as 7, byName
        // gives 7 while byIndex holds the name under both codes.
        byIndex.insert(index, name);
        // Upper-cased to match indexForName; byIndex keeps the header's spelling, which the label
        // table needs.
        byName.insert(name.toUpper(), index);
    }
    return !byIndex.isEmpty();
}

// A code without a definition gets a name built from its number, such as EF_200, so callers have
// text to show. This does not add the name to byName, so indexForName may not lead back to the
// code.
QString EffectRegistry::nameForIndex(int index) const
{
    const auto it = byIndex.constFind(index);
    if (it != byIndex.constEnd())
        return it.value();
    return QStringLiteral("EF_%1").arg(index);
}

// Blanks around the name and its letter case do not matter: " ef_damage " finds EF_DAMAGE. An
// unknown name gives -1, which cannot be mistaken for a code, since loaded codes start at 0.
int EffectRegistry::indexForName(const QString& name) const
{
    return byName.value(name.trimmed().toUpper(), -1);
}

QString EffectRegistry::friendlyLabel(int index) const
{
    const QString name = nameForIndex(index);
    // The lookup goes by name, so a constant renumbered in the header keeps its label. Letter case
    // must match too.
    const auto it = kFriendlyPt.constFind(name);
    if (it != kFriendlyPt.constEnd())
        return it.value();
    // Names from the loader and from the fallback of nameForIndex both begin with "EF_", so
    // dropping three characters leaves the telling part: EF_MY_CODE becomes "MY CODE", and an
    // undefined code 200 becomes "200".
    QString bare = name.mid(3);
    bare.replace(QLatin1Char('_'), QLatin1Char(' '));
    return bare;
}

QString EffectRegistry::describe(int index, int value) const
{
    // With code 2 defined as EF_DAMAGE, a value of 50 gives "EF_DAMAGE [2]: 50".
    return QStringLiteral("%1 [%2]: %3").arg(nameForIndex(index), QString::number(index), QString::number(value));
}

QString EffectRegistry::describeDetailed(int index, int value) const
{
    return QStringLiteral("%1 \u2014 %2 \u2014 valor %3")
        .arg(nameForIndex(index), friendlyLabel(index), QString::number(value));
}

QList<int> EffectRegistry::sortedIndices() const
{
    return byIndex.keys(); // QMap keys are already ascending
}

QStringList EffectRegistry::allNames() const
{
    QStringList names = byIndex.values();
    // The map lists names in the order of their codes, hence the sort. It compares characters, not
    // numbers, so EF_X10 comes before EF_X2, and a name held under two codes appears twice.
    std::sort(names.begin(), names.end());
    return names;
}
