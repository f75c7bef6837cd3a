#pragma once

#include "AccountForm.h"
#include "AccountItemSlot.h"

#include <QString>
#include <QStringList>

#include <climits>

class AccountModel;
struct AccountCharacter;

// Between the account model and the editor's widgets, without the widgets.
//
// formFromModel gives what the widgets are filled with. apply writes back
// into the model only what the operator changed: a value whose widget now
// differs from what it was filled with. Every changed value is checked
// against its field first; one that does not fit refuses the whole
// write-back with a message naming the place (character, table, slot,
// column), and the model is left as it was.
class AccountFormReader
{
public:
    // Widget ranges: the storage range of each field (values that the file
    // would store as something else are out of range).
    static constexpr int kCashMin = INT_MIN; // int32, written as it is
    static constexpr int kCashMax = INT_MAX;
    static constexpr int kPositiveMax = INT_MAX; // int32 fields that store a negative value as 0
    static constexpr int kAttributeMax = 65535;  // uint16 attributes
    static constexpr int kByteMax = 255;         // effect codes and values
    static constexpr int kSkillBarMin = -1;      // -1 shows the empty entry 0xFF
    static constexpr int kSkillBarMax = 255;
    static constexpr int kPasswordMaxLength = 35;
    static constexpr int kNameMaxLength = 15;

    // Columns of one item row, as in AccountFormCharacter::equip.
    static const QStringList& itemColumnNames();

    static AccountForm formFromModel(const AccountModel& model);
    static AccountFormCharacter characterForm(const AccountCharacter& c);
    static QStringList slotTexts(const AccountItemSlot& slot);

    // False, with the reason in error, when any changed value does not fit;
    // the model is then unchanged.
    static bool apply(const AccountForm& filled, const AccountForm& now, AccountModel* model, QString* error);

    // The field checks, with a reason (without the place) when they fail.
    static bool checkPassword(const QString& text, QString* why);
    static bool checkCharacterName(const QString& text, QString* why);
    static bool isLatin1(const QString& text);
    // A whole decimal integer within min..max (blanks around it allowed).
    static bool parseInteger(const QString& text, int min, int max, int* out, QString* why);
    static bool parseExperience(const QString& text, qint64* out, QString* why);
};
