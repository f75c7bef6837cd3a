/*
 * Checks how AccountFormReader turns an AccountModel into an AccountForm and writes an edited form
 * back. Qt Test runs init before each test and each data row, so every one starts from freshly
 * written fixture files under root. The write-back tests load a model, take a filled form from it,
 * edit a copy and pass both to apply, which works from the difference between the two. Results are
 * then checked in the model, or in the bytes on disk after a save. Slots ending in _data supply
 * the rows for the slot of the same name.
 */
#include "AccountFixture.h"
#include "AccountFormReader.h"
#include "AccountModel.h"
#include "TestMain.h"

#include <QTemporaryDir>

// Writing the editor's values back into the model, without widgets: only
// what changed, and nothing at all when a changed value does not fit.
class tst_AccountFormReader : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Lies inside tmp, so the account files go away with the temporary directory when the test
    // object is destroyed.
    QString root;

    // Gives a test its own model, read from the files init wrote. It stops with qFatal because
    // QVERIFY expands to a plain return, which does not compile in a function that returns a
    // value.
    AccountModel loaded()
    {
        AccountModel m;
        // The root has to be set before load, which is given only the account name.
        m.setAccountRoot(root);
        if (!m.load(QStringLiteral("balten")))
            qFatal("fixture does not load: %s", qPrintable(m.lastError));
        return m;
    }

    // Saves the model and returns the five files.
    AccountFixture::Files saved(AccountModel& m)
    {
        QString error;
        if (!m.save(&error, false))
            qFatal("save failed: %s", qPrintable(error));
        // Reads the files back from disk, so callers compare what was really written and not the
        // model's own idea of it.
        return AccountFixture::read(AccountFixture::dir(root));
    }

private Q_SLOTS:
    // Writes the fixture anew each time, because tests such as onlyThePasswordChanges save over
    // it. Without this, a later test would start from changed files.
    void init()
    {
        root = tmp.path() + QStringLiteral("/account");
        QVERIFY(AccountFixture::write(root, AccountFixture::balten()));
    }

    void formShowsTheStoredValues()
    {
        // The fixture holds awkward values on purpose: a password ending in a blank, negative cash
        // and gold, and 65535 for strength. The form must show them as stored, neither trimmed nor
        // clamped.
        const AccountModel m = loaded();
        const AccountForm f = AccountFormReader::formFromModel(m);
        QCOMPARE(f.password, QStringLiteral("s3nha "));
        QCOMPARE(f.cash, -500);
        QCOMPARE(f.bankGold, 2100000000);
        QCOMPARE(f.bank.size(), 128);
        QCOMPARE(f.bank.at(3), QStringList({"1539", "2", "30", "0", "0", "0", "0"}));
        // 7000 is more than the 6500 that refusedValues_data allows for an equip ID, yet reading
        // shows it as it is.
        QCOMPARE(f.bank.at(5).first(), QStringLiteral("7000"));
        QCOMPARE(f.characters.size(), 4);
        const AccountFormCharacter& c = f.characters.at(0);
        QCOMPARE(c.level, 1200);
        // Experience travels as text because 123456789012 does not fit a 32-bit int.
        QCOMPARE(c.exp, QStringLiteral("123456789012"));
        QCOMPARE(c.strength, 65535);
        // Boxes 5, 29, 53 and 77 lie 24 apart and share one bit, so that single bit ticks all
        // four. See skillBitsOfChangedBoxesOnly.
        for (int s : {5, 29, 53, 77, 97})
            QVERIFY2(c.skills.at(s), qPrintable(QString::number(s)));
        QVERIFY(!c.skills.at(6));
        // In the form, -1 marks an empty slot; in the model that slot is the byte 0xff, as
        // skillBars shows.
        QCOMPARE(c.skillBar.mid(0, 3), QList<int>({10, -1, 200}));
        QCOMPARE(c.mobSkillBar, QList<int>({200, -1, 0, 1}));
        QCOMPARE(f.characters.at(1).gold, -7);
    }

    // Nothing changed: every byte of every file stays.
    void unchangedFormKeepsEveryByte()
    {
        const AccountFixture::Files before = AccountFixture::read(AccountFixture::dir(root));
        AccountModel m = loaded();
        const AccountForm f = AccountFormReader::formFromModel(m);
        QString error;
        // The same form serves as filled and as edited, so apply finds no difference to write.
        QVERIFY(AccountFormReader::apply(f, f, &m, &error));
        const AccountFixture::Files after = saved(m);
        QCOMPARE(after.account, before.account);
        QCOMPARE(after.chars, before.chars);
    }

    // A new password alone: level 1200, cash -500 and gold above 2e9 (and
    // every other byte) stay as they were.
    void onlyThePasswordChanges()
    {
        const AccountFixture::Files before = AccountFixture::read(AccountFixture::dir(root));
        AccountModel m = loaded();
        const AccountForm filled = AccountFormReader::formFromModel(m);
        AccountForm now = filled;
        now.password = QStringLiteral("nova");
        QString error;
        QVERIFY2(AccountFormReader::apply(filled, now, &m, &error), qPrintable(error));
        const AccountFixture::Files after = saved(m);
        // The window of 36 bytes is the whole password field: up to 35 characters and the closing
        // zero.
        QVERIFY(AccountFixture::onlyWithin(before.account, after.account,
                                           {{AccountModel::kPasswordOffset, AccountModel::kPasswordOffset + 36}}));
        // The explicit length 5 keeps the zero in the expected bytes. The old password was longer,
        // so this also proves that its fifth character was overwritten by the terminator.
        QCOMPARE(after.account.mid(AccountModel::kPasswordOffset, 5), QByteArray("nova\0", 5));
        QCOMPARE(after.chars, before.chars);
    }

    // What the spin boxes cannot show (a negative gold shows as 0) stays as
    // read while the box is left alone.
    void clampedDisplayStaysAsRead()
    {
        AccountModel m = loaded();
        const AccountForm filled = AccountFormReader::formFromModel(m);
        AccountForm shown = filled;
        // The first form given to apply must be what the boxes showed, not what the model holds.
        // Here gold is 0 in both forms and -7 in the model, so it counts as unchanged and -7
        // survives; only level differs and is written.
        shown.characters[1].gold = 0; // the spin box's minimum
        AccountForm now = shown;
        now.characters[1].level = 3;
        QVERIFY(AccountFormReader::apply(shown, now, &m, nullptr));
        QCOMPARE(m.characters.at(1).gold, -7);
        QCOMPARE(m.characters.at(1).level, 3);
    }

    void refusedValues_data()
    {
        // The first column says where the text goes: a field name alone, or place, slot and
        // column. "bank 3 6" is bank slot 3, column 6, which the message calls V3.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("bank id with dots") << "bank 3 0" << "1.000.000"
                                           << "Banco, slot 3, coluna ID: \"1.000.000\" não é um número inteiro.";
        QTest::newRow("inventory 12a") << "inv 2 2" << "12a"
                                       << "Char 0 (Brasa), Inventario, slot 2, coluna V1: \"12a\" não é um número inteiro.";
        QTest::newRow("id above the limit") << "equip 4 0" << "6501"
                                            << "Char 0 (Brasa), Equip, slot 4, coluna ID: 6501 fora do intervalo 0 a 6500.";
        QTest::newRow("V1 300") << "inv 2 2" << "300"
                                << "Char 0 (Brasa), Inventario, slot 2, coluna V1: 300 fora do intervalo 0 a 255.";
        QTest::newRow("negative EF") << "bank 3 1" << "-1" << "Banco, slot 3, coluna EF1 (cód): -1 fora do intervalo 0 a 255.";
        QTest::newRow("empty cell") << "bank 3 6" << "" << "Banco, slot 3, coluna V3: \"\" não é um número inteiro.";
        QTest::newRow("exp with dots") << "exp" << "1.000.000"
                                       << "Char 0 (Brasa), Dados, Exp: \"1.000.000\" não é um número inteiro de 64 bits.";
        QTest::newRow("exp 12a") << "exp" << "12a" << "Char 0 (Brasa), Dados, Exp: \"12a\" não é um número inteiro de 64 bits.";
        QTest::newRow("exp beyond 64 bits") << "exp" << "99999999999999999999"
                                            << "Char 0 (Brasa), Dados, Exp: \"99999999999999999999\" não é um número inteiro de 64 bits.";
        QTest::newRow("name of 16") << "name" << "ABCDEFGHIJKLMNOP"
                                    << "Char 0 (Brasa), Dados, Nome: o nome tem 16 caracteres (máximo 15).";
        // The ë fits Latin-1 and passes; the message names only the € that does not.
        QTest::newRow("name not Latin-1") << "name" << "Zoë€"
                                          << "Char 0 (Brasa), Dados, Nome: o caractere \"€\" não cabe no arquivo (só caracteres Latin-1).";
        QTest::newRow("empty password") << "password" << "" << "Conta, Senha: a senha não pode ficar vazia.";
        QTest::newRow("password of 36") << "password" << QString(36, QLatin1Char('x'))
                                        << "Conta, Senha: a senha tem 36 caracteres (máximo 35).";
        QTest::newRow("password not Latin-1") << "password" << "senha☃"
                                              << "Conta, Senha: o caractere \"☃\" não cabe no arquivo (só caracteres Latin-1).";
    }

    // A value that does not fit stops the whole write-back; the model and,
    // with it, every file stay as they were.
    void refusedValues()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QFETCH(QString, message);
        AccountModel m = loaded();
        // A copy taken before apply, to compare the model with after the refusal.
        const AccountModel untouched = m;
        const AccountForm filled = AccountFormReader::formFromModel(m);
        AccountForm now = filled;
        // Level 77 would be accepted by itself, so finding the old level afterwards shows that
        // nothing is written once one value is refused.
        now.characters[3].level = 77; // a fitting change beside the bad one
        const QStringList parts = what.split(QLatin1Char(' '));
        if (what == QLatin1String("exp"))
            now.characters[0].exp = text;
        else if (what == QLatin1String("name"))
            now.characters[0].name = text;
        else if (what == QLatin1String("password"))
            now.password = text;
        else if (parts.first() == QLatin1String("bank"))
            now.bank[parts.at(1).toInt()][parts.at(2).toInt()] = text;
        else if (parts.first() == QLatin1String("inv"))
            now.characters[0].inventory[parts.at(1).toInt()][parts.at(2).toInt()] = text;
        else
            now.characters[0].equip[parts.at(1).toInt()][parts.at(2).toInt()] = text;

        QString error;
        QVERIFY(!AccountFormReader::apply(filled, now, &m, &error));
        QCOMPARE(error, message);
        QCOMPARE(m.characters.at(3).level, untouched.characters.at(3).level);
        QCOMPARE(m.password, untouched.password);
        QCOMPARE(m.characters.at(0).exp, untouched.characters.at(0).exp);
        QCOMPARE(m.characters.at(0).inventory, untouched.characters.at(0).inventory);
        QCOMPARE(m.bank, untouched.bank);
    }

    void fittingTexts_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("passwordBytes");
        QTest::addColumn<QByteArray>("nameBytes");
        // The lengths 5 and 6 count the closing zero. In "\xe3o" the escape ends before o, which
        // is no hex digit; a letter from a to f there would be swallowed by it.
        QTest::newRow("blanks kept") << "abc " << " Ação" << QByteArray("abc \0", 5) << QByteArray(" A\xe7\xe3o\0", 6);
        QTest::newRow("longest") << QString(35, QLatin1Char('p')) << QString(15, QLatin1Char('n'))
                                 << QByteArray(35, 'p') + '\0' << QByteArray(15, 'n') + '\0';
    }

    // Texts within their field: the password as typed (blanks included),
    // names in Latin-1.
    void fittingTexts()
    {
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(QByteArray, passwordBytes);
        QFETCH(QByteArray, nameBytes);
        AccountModel m = loaded();
        const AccountForm filled = AccountFormReader::formFromModel(m);
        AccountForm now = filled;
        now.password = password;
        now.characters[0].name = name;
        QString error;
        QVERIFY2(AccountFormReader::apply(filled, now, &m, &error), qPrintable(error));
        const AccountFixture::Files after = saved(m);
        QCOMPARE(after.account.mid(AccountModel::kPasswordOffset, passwordBytes.size()), passwordBytes);
        QCOMPARE(after.chars.at(0).mid(0, nameBytes.size()), nameBytes);
        // Loads again so that the password compared comes from disk and not from the edit still in
        // memory. The capitals show that the same account is found whatever the case of the name.
        QVERIFY(m.load(QStringLiteral("BALTEN")));
        QCOMPARE(m.password, password);
    }

    // The boxes that share a bit changed together: the bit is cleared; bits
    // of untouched boxes, bit 31 and the second word stay.
    void skillBitsOfChangedBoxesOnly()
    {
        AccountModel m = loaded();
        const AccountForm filled = AccountFormReader::formFromModel(m);
        AccountForm now = filled;
        // All four boxes of bit 5 are cleared together, and below all four of bit 6 are set, so
        // the boxes sharing a bit agree on its value.
        for (int s : {5, 29, 53, 77})
            now.characters[0].skills[s] = false;
        for (int s : {6, 30, 54, 78})
            now.characters[0].skills[s] = true;
        QVERIFY(AccountFormReader::apply(filled, now, &m, nullptr));
        // Bit 5 has gone and bit 6 is new, while 25 and 31 were set before and stay. The constants
        // are unsigned because bit 31 is the sign bit of a 32-bit int.
        QCOMPARE(m.characters.at(0).learnedSkills, (1u << 6) | (1u << 25) | (1u << 31));
        QCOMPARE(m.characters.at(0).learnedSkillsExtra, 0xDEADBEEFu);
    }

    void skillBars()
    {
        AccountModel m = loaded();
        const QByteArray before = m.characters.at(0).skillBar;
        const AccountForm filled = AccountFormReader::formFromModel(m);
        AccountForm now = filled;
        now.characters[0].skillBar[0] = -1;  // 10 -> empty
        now.characters[0].skillBar[1] = 0;   // empty -> 0
        now.characters[0].mobSkillBar[3] = 255;
        QVERIFY(AccountFormReader::apply(filled, now, &m, nullptr));
        const QByteArray after = m.characters.at(0).skillBar;
        // Cast to quint8 because plain char may be signed, and 0xff would then compare as -1.
        QCOMPARE(quint8(after.at(0)), quint8(0xff));
        QCOMPARE(quint8(after.at(1)), quint8(0));
        QCOMPARE(after.mid(2), before.mid(2));
        // 200 is 0xc8, the empty slot stays 0xff, 0 stays 0, and the new 255 is stored as 0xff.
        // The length 4 is needed because the data contains a zero byte.
        QCOMPARE(m.characters.at(0).mobSkillBar, QByteArray("\xc8\xff\x00\xff", 4));
    }

    void parseInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        // The bounds 0 and 255 are themselves accepted, and 256 and -1 are the first values
        // outside. In refused rows the value column is not used.
        QTest::newRow("plain") << "255" << true << 255;
        QTest::newRow("blanks around") << " 12 " << true << 12;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("one above") << "256" << false << 0;
        QTest::newRow("negative") << "-1" << false << 0;
        QTest::newRow("dots") << "1.0" << false << 0;
        QTest::newRow("comma") << "1,0" << false << 0;
        QTest::newRow("letters") << "12a" << false << 0;
        QTest::newRow("hex") << "0x10" << false << 0;
        QTest::newRow("blank") << "  " << false << 0;
        QTest::newRow("huge") << "99999999999999999999" << false << 0;
    }

    void parseInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // -5 lies outside 0 to 255, so finding it afterwards proves that a refused text leaves the
        // output untouched.
        int out = -5;
        QString why;
        QCOMPARE(AccountFormReader::parseInteger(text, 0, 255, &out, &why), ok);
        QCOMPARE(out, ok ? value : -5);
        // The reason is filled in exactly when the text is refused.
        QCOMPARE(why.isEmpty(), ok);
    }
};

// The .moc include after this line brings in the meta-object code. It is needed because the
// Q_OBJECT class is defined in a .cpp file, and it must come after the class.
QEL_TEST_MAIN(tst_AccountFormReader)
#include "tst_AccountFormReader.moc"
