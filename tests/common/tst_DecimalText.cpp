/*
 * Checks the decimal reading of DecimalText against tables of texts and against Qt's own base-10
 * conversion. Each toInt row goes through readPlain, toInt and QStringView::toInt, so it fixes
 * both which texts the quick reader takes and what the full reader returns. The cell rows repeat
 * the reading with blanks around the number.
 */
#include "TestMain.h"

#include "DecimalText.h"

class tst_DecimalText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The quick road and Qt's conversion agree on every field kind.
    void toInt_data()
    {
        // The columns plain and ok differ: 2147483647 has ten digits, so readPlain refuses it, yet
        // toInt still parses it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << QStringLiteral("1234") << true << true << 1234;
        QTest::newRow("minus") << QStringLiteral("-56") << true << true << -56;
        QTest::newRow("plus") << QStringLiteral("+7") << true << true << 7;
        QTest::newRow("nine digits") << QStringLiteral("999999999") << true << true << 999999999;
        QTest::newRow("ten digits") << QStringLiteral("2147483647") << false << true << 2147483647;
        QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << false << false << 0;
        // Written as a subtraction because 2147483648 does not fit an int literal.
        QTest::newRow("lowest") << QStringLiteral("-2147483648") << false << true << int(-2147483647 - 1);
        QTest::newRow("sign only") << QStringLiteral("-") << false << false << 0;
        QTest::newRow("empty") << QString() << false << false << 0;
        QTest::newRow("text") << QStringLiteral("12a") << false << false << 0;
        QTest::newRow("leading zeros") << QStringLiteral("0007") << true << true << 7;
    }

    void toInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // No row holds -99, so finding it afterwards proves that a refusing readPlain left its
        // output untouched.
        int quick = -99;
        QCOMPARE(DecimalText::readPlain(text, &quick), plain);
        QCOMPARE(quick, plain ? value : -99);
        // Starts as the opposite of the expected flag, so toInt must write it on success and on
        // failure alike.
        bool parsed = !ok;
        QCOMPARE(DecimalText::toInt(text, &parsed), value);
        QCOMPARE(parsed, ok);
        bool qtOk = false;
        const int qt = QStringView(text).toInt(&qtOk, 10);
        QCOMPARE(qtOk, ok);
        if (ok)
            QCOMPARE(qt, value);
    }

    // A cell reads as toInt reads it with the blanks around it taken off.
    void cell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("blanks around") << QStringLiteral(" \t-7 ") << true << -7;
        QTest::newRow("ten digits, blank after") << QStringLiteral("2147483647 ") << true << 2147483647;
        QTest::newRow("blank inside") << QStringLiteral("1 2") << false << 0;
        QTest::newRow("blanks only") << QStringLiteral("   ") << false << 0;
    }

    void cell()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        bool parsed = !ok;
        QCOMPARE(DecimalText::cell(text, &parsed), value);
        QCOMPARE(parsed, ok);
        // The flag may be left out; the value must not change.
        QCOMPARE(DecimalText::cell(text), value);
    }
};

QEL_TEST_MAIN(tst_DecimalText)
#include "tst_DecimalText.moc"
