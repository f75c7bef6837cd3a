#pragma once

#include "AccountFormCharacter.h"

#include <QList>
#include <QString>
#include <QStringList>

// The whole account editor as values: the "Conta" fields, the bank table
// (rows of the seven editable cells, as in AccountFormCharacter) and the
// four characters.
struct AccountForm
{
    QString password;
    int cash = 0;
    int bankGold = 0;
    QList<QStringList> bank;
    QList<AccountFormCharacter> characters;
};
