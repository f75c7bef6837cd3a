#pragma once

#include "AccountItemSlot.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Account folders for the account page tests, in the game's layout, built
// over pseudo-random bytes so that every byte the program does not know can
// be checked after a save.
//
// The account BALTEN (see write()):
//   Account.bin (2000 bytes): login BALTEN, password "s3nha " (trailing
//   blank), cash -500, bank gold 2100000000, bank slot 3 = 1539 EF 2/30,
//   bank slot 5 = id 7000 (above the catalogue's limit, as read).
//   Chars/0.bin (1904): "Brasa", level 1200, gold 2100000000, exp
//   123456789012, STR 65535 INT 70 DEX 80 CON 90, ATK 500 DEF 300 HP 900/1000,
//   face 13 (Foema), inventory slot 2 = 1539 EF 2/30, learned bits 5, 25 and
//   31, second word 0xDEADBEEF, skill bar 10, 255, 200 then random, mob bar
//   200, 255, 0, 1.
//   Chars/1.bin (2100): "Corvo", gold -7, face 0.
//   Chars/2.bin (1904): a blank name, face 21 (Beastmaster).
//   Chars/3.bin (1904): "Ipe", level 5, face 31 (Huntress).
namespace AccountFixture {

struct Files
{
    QByteArray account;
    QList<QByteArray> chars;
};

Files balten();
// Writes the files below root/B/BALTEN (or the given folder name); false on failure.
bool write(const QString& root, const Files& files, const QString& folderName = QStringLiteral("BALTEN"));
Files read(const QString& accountDir);
QString dir(const QString& root, const QString& name = QStringLiteral("BALTEN"));

// The catalogue files in folder: ItemList.csv, ItemEffect.h, skilldata.csv.
// Items 13 Escudo, 1539 Lanca_Azul, 5009 Livro_da_Furia, 6501 Alem; codes
// EF_NONE 0, EF_DAMAGE 2, EF_AC 3, EF_ATTSPEED 26; skills "id,x,Nome_id".
bool writeCatalogues(const QString& folder);

// Offsets where two byte arrays differ.
QList<int> differences(const QByteArray& a, const QByteArray& b);
// True when every differing offset lies in one of the ranges [start, end).
bool onlyWithin(const QByteArray& before, const QByteArray& after, const QList<QPair<int, int>>& ranges);

} // namespace AccountFixture
