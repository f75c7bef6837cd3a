/*
 * Turns an account model into the form values the editor shows, and later merges the operator's
 * edits back into the model. The outward path goes from the account to each character and each
 * item slot, turning numbers into text where the editor uses text. The way back walks two forms in
 * step, compares them by position and sends each differing value through a range or text check.
 * Both forms must therefore stem from the same loaded account, or the positions would pair
 * unrelated values. Nothing is kept between calls; the helpers pass their reasons back through
 * string pointers that must not be null.
 */
#include "AccountFormReader.h"

#include "AccountModel.h"
#include "SkillTreeLayout.h"

#include <algorithm>

namespace {

// Names a character in error messages by its zero-based slot, with the name added when there is
// one: slot 2 gives "Char 2", or "Char 2 (Bob)" when the name is Bob. A name of blanks counts as
// no name.
QString characterLabel(int slot, const QString& name)
{
    const QString shown = name.trimmed();
    if (shown.isEmpty())
        return QStringLiteral("Char %1").arg(slot);
    return QStringLiteral("Char %1 (%2)").arg(QString::number(slot), shown);
}

// Skill-bar byte as the spin box shows it: 0xFF (the empty entry) and a
// byte the array does not hold show as -1.
int barValue(const QByteArray& bar, int k)
{
    // Only the upper end is checked, so k must not be negative; barValues counts up from 0.
    if (k >= bar.size())
        return -1;
    const int v = quint8(bar.at(k));
    return v == 0xff ? -1 : v;
}

// Gives exactly count entries whatever the length of the array. With 10 stored bytes and a count
// of 16, entries 10 to 15 are -1, and apply does not write those because it stops at the stored
// length.
QList<int> barValues(const QByteArray& bar, int count)
{
    QList<int> out;
    out.reserve(count);
    for (int k = 0; k < count; ++k)
        out.append(barValue(bar, k));
    return out;
}

QList<QStringList> rowsOf(const QList<AccountItemSlot>& slotList)
{
    QList<QStringList> rows;
    rows.reserve(slotList.size());
    for (const AccountItemSlot& s : slotList)
        rows.append(AccountFormReader::slotTexts(s));
    return rows;
}

// Writes one changed integer field; false with a reason when it does not fit.
bool takeInt(int filled, int now, int min, int max, int* field, QString* why)
{
    // An unchanged value passes before the range is looked at. A field read as -5 with a minimum
    // of 0 does not block the save while it stays -5, but a change to -4 is refused.
    if (filled == now)
        return true;
    if (now < min || now > max) {
        *why = QStringLiteral("%1 fora do intervalo %2 a %3").arg(now).arg(min).arg(max);
        return false;
    }
    *field = now;
    return true;
}

// The changed cells of an item table: ID within 0..6500, the six effect
// codes and values within 0..255.
bool takeRows(const QList<QStringList>& filled, const QList<QStringList>& now, QList<AccountItemSlot>* slotList,
              const QString& place, QString* error)
{
    // The shortest of the three lists sets the limit, so a table with missing rows leaves the
    // remaining slots as they were.
    const int rows = std::min({int(filled.size()), int(now.size()), int(slotList->size())});
    const QStringList& columns = AccountFormReader::itemColumnNames();
    for (int r = 0; r < rows; ++r) {
        AccountItemSlot& s = (*slotList)[r];
        // The order must match itemColumnNames and slotTexts, because k picks the text, the column
        // name and the target member alike.
        int* members[7] = {&s.itemId, &s.ef1, &s.v1, &s.ef2, &s.v2, &s.ef3, &s.v3};
        for (int k = 0; k < 7; ++k) {
            // value(k) gives an empty text for a cell that is not there. Missing on both sides
            // counts as unchanged; a number that was cleared counts as a change and is then
            // refused by parseInteger.
            const QString before = filled.at(r).value(k);
            const QString after = now.at(r).value(k);
            if (before == after)
                continue;
            // Column 0 is the item id and has its own limit; the other six columns are stored as
            // one byte each.
            const int max = k == 0 ? AccountModel::kMaxItemId : AccountFormReader::kByteMax;
            QString why;
            // On success this writes straight into the slot. Cells before a failing one are
            // already changed by then, which is harmless because apply passes in the lists of its
            // working copy.
            if (!AccountFormReader::parseInteger(after, 0, max, members[k], &why)) {
                *error = QStringLiteral("%1, slot %2, coluna %3: %4.").arg(place, QString::number(r), columns.at(k), why);
                return false;
            }
        }
    }
    return true;
}

} // namespace

const QStringList& AccountFormReader::itemColumnNames()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList names = {QStringLiteral("ID"),        QStringLiteral("EF1 (cód)"), QStringLiteral("V1"),
                                      QStringLiteral("EF2 (cód)"), QStringLiteral("V2"),        QStringLiteral("EF3 (cód)"),
                                      QStringLiteral("V3")};
    return names;
}

// The form's table cells are compared as text with what is produced here, so the number format and
// the order of the seven values must match what the item tables are filled with.
QStringList AccountFormReader::slotTexts(const AccountItemSlot& s)
{
    return {QString::number(s.itemId), QString::number(s.ef1), QString::number(s.v1), QString::number(s.ef2),
            QString::number(s.v2),     QString::number(s.ef3), QString::number(s.v3)};
}

AccountFormCharacter AccountFormReader::characterForm(const AccountCharacter& c)
{
    AccountFormCharacter f;
    f.name = c.name;
    f.level = c.level;
    f.gold = c.gold;
    // Experience is 64 bits wide and would not fit the int used for the other numbers, so it
    // travels as text and comes back through parseExperience.
    f.exp = QString::number(c.exp);
    f.strength = c.strength;
    f.intelligence = c.intelligence;
    f.dexterity = c.dexterity;
    f.constitution = c.constitution;
    f.attack = c.attack;
    f.defense = c.defense;
    f.hp = c.hp;
    f.maxHp = c.maxHp;
    f.equip = rowsOf(c.equip);
    f.inventory = rowsOf(c.inventory);
    f.skills.reserve(AccountFormCharacter::kSkillCount);
    // The position in the list is the skill id, which lets apply hand the index directly to
    // setSkillLearned.
    for (int s = 0; s < AccountFormCharacter::kSkillCount; ++s)
        f.skills.append(SkillTreeLayout::isSkillLearned(c.learnedSkills, c.learnedSkillsExtra, s));
    f.skillBar = barValues(c.skillBar, AccountModel::kSkillBarSize);
    f.mobSkillBar = barValues(c.mobSkillBar, AccountModel::kMobSkillBarSize);
    return f;
}

AccountForm AccountFormReader::formFromModel(const AccountModel& model)
{
    AccountForm f;
    f.password = model.password;
    f.cash = model.cash;
    f.bankGold = model.bankGold;
    f.bank = rowsOf(model.bank);
    for (const AccountCharacter& c : model.characters)
        f.characters.append(characterForm(c));
    return f;
}

// Checks run in a fixed order: account fields, bank, then each character in turn. The first value
// that does not fit ends the call, so the operator gets one message at a time. A null model gives
// false without a message.
bool AccountFormReader::apply(const AccountForm& filled, const AccountForm& now, AccountModel* model, QString* error)
{
    if (!model)
        return false;
    // All edits go into this copy, and the model is replaced in one step at the end. A failure in
    // the last character therefore also drops the changes already taken for the first.
    AccountModel next = *model;
    QString why;
    QString failure;
    // Reads why when it is called, so the failing check must have set it just before. The returned
    // false lets callers report and leave in one statement.
    auto fail = [&](const QString& place) {
        failure = QStringLiteral("%1: %2.").arg(place, why);
        if (error)
            *error = failure;
        return false;
    };

    if (now.password != filled.password) {
        if (!checkPassword(now.password, &why))
            return fail(QStringLiteral("Conta, Senha"));
        next.password = now.password;
    }
    if (!takeInt(filled.cash, now.cash, kCashMin, kCashMax, &next.cash, &why))
        return fail(QStringLiteral("Conta, Cash"));
    if (!takeInt(filled.bankGold, now.bankGold, kCashMin, kCashMax, &next.bankGold, &why))
        return fail(QStringLiteral("Conta, Gold banco"));
    // takeRows builds the full message itself, with slot and column, and writes it without a null
    // check. It gets the local string because the caller's error pointer may be null.
    if (!takeRows(filled.bank, now.bank, &next.bank, QStringLiteral("Banco"), &failure)) {
        if (error)
            *error = failure;
        return false;
    }

    const int count = std::min({int(filled.characters.size()), int(now.characters.size()), int(next.characters.size())});
    for (int c = 0; c < count; ++c) {
        const AccountFormCharacter& f = filled.characters.at(c);
        const AccountFormCharacter& n = now.characters.at(c);
        AccountCharacter& ch = next.characters[c];
        // The label uses the name held by the model, not the edited one, so a message about a
        // refused new name still shows which character is meant.
        const QString who = characterLabel(c, model->characters.at(c).name);
        auto place = [&](const QString& field) { return QStringLiteral("%1, Dados, %2").arg(who, field); };

        if (n.name != f.name) {
            if (!checkCharacterName(n.name, &why))
                return fail(place(QStringLiteral("Nome")));
            ch.name = n.name;
        }
        if (!takeInt(f.level, n.level, 0, kPositiveMax, &ch.level, &why))
            return fail(place(QStringLiteral("Level")));
        if (!takeInt(f.gold, n.gold, 0, kPositiveMax, &ch.gold, &why))
            return fail(place(QStringLiteral("Gold")));
        if (n.exp != f.exp) {
            if (!parseExperience(n.exp, &ch.exp, &why))
                return fail(place(QStringLiteral("Exp")));
        }
        // Each row points at a field of the working copy, so the loop below writes there directly.
        // Attributes stop at 65535 because they are stored in 16 bits.
        const struct
        {
            const char* label;
            int filled;
            int now;
            int max;
            int* field;
        } numbers[] = {
            {"STR", f.strength, n.strength, kAttributeMax, &ch.strength},
            {"INT", f.intelligence, n.intelligence, kAttributeMax, &ch.intelligence},
            {"DEX", f.dexterity, n.dexterity, kAttributeMax, &ch.dexterity},
            {"CON", f.constitution, n.constitution, kAttributeMax, &ch.constitution},
            {"ATK", f.attack, n.attack, kPositiveMax, &ch.attack},
            {"DEF", f.defense, n.defense, kPositiveMax, &ch.defense},
            {"HP atual", f.hp, n.hp, kPositiveMax, &ch.hp},
            {"HP max", f.maxHp, n.maxHp, kPositiveMax, &ch.maxHp},
        };
        for (const auto& v : numbers) {
            if (!takeInt(v.filled, v.now, 0, v.max, v.field, &why))
                return fail(place(QLatin1String(v.label)));
        }

        if (!takeRows(f.equip, n.equip, &ch.equip, QStringLiteral("%1, Equip").arg(who), &failure)
            || !takeRows(f.inventory, n.inventory, &ch.inventory, QStringLiteral("%1, Inventario").arg(who), &failure)) {
            if (error)
                *error = failure;
            return false;
        }

        // A skill whose box changed sets or clears its bit; the bits of the
        // boxes left alone, bit 31 and the second word stay as read.
        const int skills = std::min(int(f.skills.size()), int(n.skills.size()));
        for (int s = 0; s < skills; ++s) {
            if (f.skills.at(s) != n.skills.at(s))
                SkillTreeLayout::setSkillLearned(&ch.learnedSkills, &ch.learnedSkillsExtra, s, n.skills.at(s));
        }

        const struct
        {
            const char* label;
            const QList<int>* filled;
            const QList<int>* now;
            QByteArray* bytes;
        } bars[] = {
            {"Barra skills", &f.skillBar, &n.skillBar, &ch.skillBar},
            {"SkillBar mob", &f.mobSkillBar, &n.mobSkillBar, &ch.mobSkillBar},
        };
        for (const auto& bar : bars) {
            // The length of the stored bytes also limits the loop, since the write below indexes
            // them directly.
            const int entries = std::min({int(bar.filled->size()), int(bar.now->size()), int(bar.bytes->size())});
            for (int k = 0; k < entries; ++k) {
                const int v = bar.now->at(k);
                if (v == bar.filled->at(k))
                    continue;
                // Within the range, -1 is stored as 0xFF and any other value as its own byte, so
                // 12 becomes 0x0C.
                if (v < kSkillBarMin || v > kSkillBarMax) {
                    why = QStringLiteral("%1 fora do intervalo %2 a %3").arg(v).arg(kSkillBarMin).arg(kSkillBarMax);
                    return fail(QStringLiteral("%1, Skills, %2 %3").arg(who, QLatin1String(bar.label), QString::number(k)));
                }
                (*bar.bytes)[k] = char(v < 0 ? 0xff : v);
            }
        }
    }

    *model = next;
    return true;
}

// Tests UTF-16 units, so a character above 0xFF, including one made of a surrogate pair, gives
// false. An empty text gives true.
bool AccountFormReader::isLatin1(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 0xff; });
}

namespace {

// Once each character is known to be at most 0xFF, the text takes one byte per character in
// Latin-1. The length in characters is then also the length in bytes that writeText will need.
bool checkText(const QString& text, int maxLength, const QString& what, QString* why)
{
    if (text.size() > maxLength) {
        *why = QStringLiteral("%1 tem %2 caracteres (máximo %3)").arg(what).arg(text.size()).arg(maxLength);
        return false;
    }
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff) {
            *why = QStringLiteral("o caractere \"%1\" não cabe no arquivo (só caracteres Latin-1)").arg(ch);
            return false;
        }
    }
    return true;
}

} // namespace

bool AccountFormReader::checkPassword(const QString& text, QString* why)
{
    if (text.isEmpty()) {
        *why = QStringLiteral("a senha não pode ficar vazia");
        return false;
    }
    return checkText(text, kPasswordMaxLength, QStringLiteral("a senha"), why);
}

// Unlike the password, an empty name is accepted.
bool AccountFormReader::checkCharacterName(const QString& text, QString* why)
{
    return checkText(text, kNameMaxLength, QStringLiteral("o nome"), why);
}

bool AccountFormReader::parseInteger(const QString& text, int min, int max, int* out, QString* why)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Reading 64 bits first separates two kinds of error: 3000000000 is reported as out of range,
    // while "12a" is reported as not a number. Base 10 is fixed, so "0x10" is refused.
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok || t.isEmpty()) {
        *why = QStringLiteral("\"%1\" não é um número inteiro").arg(text);
        return false;
    }
    if (v < min || v > max) {
        *why = QStringLiteral("%1 fora do intervalo %2 a %3").arg(t).arg(min).arg(max);
        return false;
    }
    *out = int(v);
    // The cast cannot lose anything, because v already lies between two int limits. On failure out
    // keeps its old value.
    return true;
}

// The whole signed 64-bit range is accepted, negative values included; a number beyond it fails
// the conversion.
bool AccountFormReader::parseExperience(const QString& text, qint64* out, QString* why)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok || t.isEmpty()) {
        *why = QStringLiteral("\"%1\" não é um número inteiro de 64 bits").arg(text);
        return false;
    }
    *out = v;
    return true;
}
