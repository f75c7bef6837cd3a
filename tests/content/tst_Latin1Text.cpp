/*
 * Checks the conversion between Latin-1 bytes and QString text in both directions, and the reading
 * of a file through it. Decoding turns each kind of line end into a line feed, so a round trip
 * gives the same bytes only for input without carriage returns. Encoding is all or nothing: one
 * character outside Latin-1 empties the output and gives an error with its position.
 */
#include "TestMain.h"

#include "Latin1Text.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <sys/stat.h>

class tst_Latin1Text : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("cr lf") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
        QTest::newRow("lf") << QByteArray("a\nb") << QStringLiteral("a\nb");
        // A CR on its own ends a line too: dropping it would join two lines.
        QTest::newRow("lone cr") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n");
        // The first CR stands alone and the second pairs with the LF, so three bytes become two
        // line feeds.
        QTest::newRow("cr cr lf") << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb");
        // The literal is split after \xa0 because the hex escape would otherwise swallow the "de"
        // that follows.
        QTest::newRow("latin-1") << QByteArray("Miss\xe3o\xa0" "de Natal \xe7\xff") << QString::fromUtf8("Missão\u00a0de Natal çÿ");
        // The length 5 is given because a constructor that looks for the terminator would stop at
        // the NUL after "a".
        QTest::newRow("nul and controls") << QByteArray("a\0b\t\x01", 5) << QString::fromLatin1("a\0b\t\x01", 5);
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Latin1Text::decode(bytes), text);
    }

    void everyByteButCrRoundTrips()
    {
        QByteArray all;
        // The counter is an int: a char could not reach 256 and the loop would not end.
        for (int b = 0; b < 256; ++b) {
            if (b != '\r')
                all.append(char(b));
        }
        QByteArray back;
        QVERIFY(Latin1Text::encode(Latin1Text::decode(all), &back));
        QCOMPARE(back, all);
    }

    void encodeRefusesWhatLatin1CannotHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // Lines and columns count from 1: "Reward_0=5 " takes 11 columns, so the euro sign stands
        // at 12.
        QTest::newRow("euro on line 3") << QString::fromUtf8("Id=1\nTitle=Natal\nReward_0=5 €\n") << QString::fromUtf8("€")
                                        << "20AC" << 3 << 12;
        QTest::newRow("first of two") << QString::fromUtf8("ok ç\n“aspas” e €") << QString::fromUtf8("“") << "201C" << 2 << 1;
        // The emoji takes two UTF-16 units but must be reported as one code point, not as a
        // surrogate.
        QTest::newRow("emoji") << QString::fromUtf8("x\ny🎄") << QString::fromUtf8("🎄") << "1F384" << 2 << 2;
    }

    void encodeRefusesWhatLatin1CannotHold()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, code);
        QFETCH(int, line);
        QFETCH(int, column);
        // Starts filled, so the check for empty proves that a refusal clears it.
        QByteArray bytes = "stale";
        QString error;
        QVERIFY(!Latin1Text::encode(text, &bytes, &error));
        QVERIFY(bytes.isEmpty());
        QCOMPARE(error, QStringLiteral("O caractere \"%1\" (U+%2) da linha %3, coluna %4, nao existe em Latin-1. "
                                       "Nada foi gravado: troque-o e salve de novo.")
                            .arg(shown, code)
                            .arg(line)
                            .arg(column));
    }

    void encodeKeepsNoBreakSpace()
    {
        QByteArray bytes;
        QVERIFY(Latin1Text::encode(QString::fromUtf8("a\u00a0b ç"), &bytes));
        QCOMPARE(bytes, QByteArray("a\xa0" "b \xe7"));
    }

    void documentTextKeepsNoBreakSpace()
    {
        const QString raw = QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("b") + QChar(QChar::ParagraphSeparator)
                            + QStringLiteral("c") + QChar(QChar::LineSeparator) + QStringLiteral("d");
        QCOMPARE(Latin1Text::fromDocumentText(raw), QString::fromUtf8("a\u00a0b\nc\nd"));
    }

    void readRefusesWhatIsNotAFile()
    {
        QTemporaryDir dir;
        QString text = QStringLiteral("stale");
        QString error;
        QVERIFY(!Latin1Text::read(dir.filePath(QStringLiteral("none.txt")), &text, &error));
        QVERIFY(text.isEmpty());
        QVERIFY(error.contains(dir.filePath(QStringLiteral("none.txt"))));
        const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // No writer has the pipe open, so a plain blocking open for reading would hang the test
        // here.
        QVERIFY(!Latin1Text::read(fifo, &text, &error)); // refused, never waited on
        QVERIFY(!Latin1Text::read(dir.path(), &text, &error));

        const QString file = dir.filePath(QStringLiteral("ok.txt"));
        QVERIFY(TestFiles::write(file, "a\r\n\xe7"));
        QVERIFY(Latin1Text::read(file, &text, &error));
        QCOMPARE(text, QString::fromUtf8("a\nç"));
    }
};

QEL_TEST_MAIN(tst_Latin1Text)
#include "tst_Latin1Text.moc"
