/*
 * Writes small C headers to temporary files, loads each into an EffectRegistry and checks which
 * EF_ names and indices come out. The registry keeps two maps, index to name and name to index,
 * and the tests look at both, since they disagree on purpose when a name or value is repeated. A
 * load succeeds only if it finds at least one usable definition, so many fixtures carry an extra
 * EF_OK line. Later tests cover labels, line ends and what is left after a failed load.
 */
#include <QTemporaryDir>

#include <cstdlib>
#include <QTest>

#include "EffectRegistry.h"
#include "TestFiles.h"
#include "TestMain.h"

class tst_EffectRegistry : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    int counter = 0;

    // Each call gets a new file name from the counter, so a test can write two headers without the
    // second replacing the first. A failed write ends the run through qFatal, because QVERIFY
    // returns without a value and cannot be used in a function that returns a string.
    QString writeHeader(const QByteArray& text)
    {
        const QString path = tmp.filePath(QStringLiteral("ItemEffect_%1.h").arg(++counter));
        if (!TestFiles::write(path, text))
            qFatal("cannot write fixture");
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void definitions_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");       // -1: the name is not defined
        QTest::addColumn<QString>("zeroName"); // what index 0 is called afterwards

        // An index without a definition is still given a name, built as EF_ plus the number.
        // Seeing EF_0 here therefore means that nothing was stored at index 0.
        const QString noZero = QStringLiteral("EF_0");
        QTest::newRow("plain") << QByteArray("#define EF_DAMAGE 2\n") << "EF_DAMAGE" << 2 << noZero;
        QTest::newRow("zero is stored") << QByteArray("#define EF_NONE 0\n") << "EF_NONE" << 0 << "EF_NONE";
        QTest::newRow("255 is stored") << QByteArray("#define EF_TOP 255\n") << "EF_TOP" << 255 << noZero;
        // EF_OK is there so that the load itself succeeds; the row then shows that only the value
        // above 255 was left out.
        QTest::newRow("300 skipped") << QByteArray("#define EF_BIG 300\n#define EF_OK 1\n") << "EF_BIG" << -1
                                     << noZero;
        // Too long for any integer type, so the value must be rejected rather than wrapped or
        // clamped into 0 to 255.
        QTest::newRow("huge skipped") << QByteArray("#define EF_BIG 99999999999999999999999\n#define EF_OK 1\n")
                                      << "EF_BIG" << -1 << noZero;
        // A commented-out define still counts: the name must be found with index 7.
        QTest::newRow("inside a comment") << QByteArray("// #define EF_OLD 7\n") << "EF_OLD" << 7 << noZero;
        QTest::newRow("text around") << QByteArray("  /* x */ #define   EF_A\t3 // ataque\n") << "EF_A" << 3
                                     << noZero;
        QTest::newRow("crlf") << QByteArray("#define EF_A 3\r\n#define EF_B 4\r\n") << "EF_B" << 4 << noZero;
        QTest::newRow("lower-case prefix ignored") << QByteArray("#define ef_damage 2\n#define EF_OK 1\n")
                                                   << "ef_damage" << -1 << noZero;
        QTest::newRow("mixed-case name kept") << QByteArray("#define EF_damage 2\n") << "EF_damage" << 2 << noZero;
        // A value that is not a plain decimal number is never read as its leading
        // digits: hexadecimal gives its value, anything else is skipped.
        QTest::newRow("hex read as value") << QByteArray("#define EF_X 0x10\n") << "EF_X" << 16 << noZero;
        // Reading 0x10 only up to the x would give 0 and overwrite EF_ZERO. The last column
        // catches that.
        QTest::newRow("hex keeps index 0") << QByteArray("#define EF_ZERO 0\n#define EF_X 0x10\n") << "EF_X" << 16
                                           << "EF_ZERO";
        QTest::newRow("upper-case hex") << QByteArray("#define EF_X 0XfF\n") << "EF_X" << 255 << noZero;
        QTest::newRow("hex with suffix") << QByteArray("#define EF_X 0x0Au\n") << "EF_X" << 10 << noZero;
        // 0x100 is 256, the first value past the top of the range; 0XfF above is 255, the last one
        // accepted.
        QTest::newRow("hex too large") << QByteArray("#define EF_X 0x100\n#define EF_OK 1\n") << "EF_X" << -1
                                       << noZero;
        QTest::newRow("integer suffix") << QByteArray("#define EF_X 12u\n") << "EF_X" << 12 << noZero;
        QTest::newRow("long suffix") << QByteArray("#define EF_X 12UL // x\n") << "EF_X" << 12 << noZero;
        QTest::newRow("junk after digits") << QByteArray("#define EF_X 12abc\n#define EF_OK 1\n") << "EF_X" << -1
                                           << noZero;
        QTest::newRow("binary literal") << QByteArray("#define EF_X 0b11\n#define EF_OK 1\n") << "EF_X" << -1
                                        << noZero;
        // Cutting 0.5 at the point would give 0 and take index 0 away from EF_ZERO.
        QTest::newRow("decimal point keeps index 0") << QByteArray("#define EF_ZERO 0\n#define EF_X 0.5\n") << "EF_X"
                                                     << -1 << "EF_ZERO";
        QTest::newRow("float skipped") << QByteArray("#define EF_X 12.0f\n#define EF_OK 1\n") << "EF_X" << -1
                                       << noZero;
        QTest::newRow("bad hex") << QByteArray("#define EF_ZERO 0\n#define EF_X 0xZZ\n") << "EF_X" << -1
                                 << "EF_ZERO";
    }

    void definitions()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, zeroName);

        EffectRegistry reg;
        QVERIFY(reg.loadFromHeader(writeHeader(header)));
        QCOMPARE(reg.indexForName(name), index);
        // The way back from index to name is checked only for defined names, since -1 stands for
        // "not found" and is no index.
        if (index >= 0)
            QCOMPARE(reg.nameForIndex(index), name);
        QCOMPARE(reg.nameForIndex(0), zeroName);
        for (int key : reg.byIndex.keys())
            QVERIFY(key >= 0 && key <= 255);
    }

    void nonDecimalValuesNeverBecomeCodes()
    {
        EffectRegistry reg;
        // Leading digits alone would give 0 for the first and 7 for the second. With both refused
        // nothing usable is left, so the load as a whole must report failure.
        QVERIFY(!reg.loadFromHeader(writeHeader("#define EF_X 0xZZ\n#define EF_Y 7abc\n")));
        QVERIFY(reg.byIndex.isEmpty());
        QCOMPARE(reg.indexForName(QStringLiteral("EF_X")), -1);
        QCOMPARE(reg.indexForName(QStringLiteral("EF_Y")), -1);
    }

    void caseInsensitiveLookupAndExactLabel()
    {
        EffectRegistry reg;
        QVERIFY(reg.loadFromHeader(writeHeader("#define EF_damage 2\n")));
        // Lookup trims blanks and tabs and ignores case, while the label below keeps the spelling
        // of the header.
        QCOMPARE(reg.indexForName(QStringLiteral("  ef_DAMAGE \t")), 2);
        QCOMPARE(reg.friendlyLabel(2), QStringLiteral("damage"));
        QCOMPARE(reg.indexForName(QStringLiteral("EF_NOPE")), -1);
    }

    void duplicateValueKeepsBothNames()
    {
        EffectRegistry reg;
        QVERIFY(reg.loadFromHeader(writeHeader("#define EF_A 5\n#define EF_B 5\n")));
        QCOMPARE(reg.indexForName(QStringLiteral("EF_A")), 5);
        QCOMPARE(reg.indexForName(QStringLiteral("EF_B")), 5);
        // Index 5 holds one name, the one defined last, while both names still lead to 5.
        // allNames() follows the index side, so EF_A is missing from it although it can be looked
        // up.
        QCOMPARE(reg.sortedIndices(), QList<int>{5});
        QCOMPARE(reg.allNames(), QStringList{QStringLiteral("EF_B")});
    }

    void labelsAndDescriptions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("detailed");

        QTest::newRow("table label") << 2 << QStringLiteral("Dano físico")
                                     << QStringLiteral("EF_DAMAGE — Dano físico — valor 30");
        QTest::newRow("last table entry") << 3 << QStringLiteral("Resistência")
                                          << QStringLiteral("EF_RESISTANCE — Resistência — valor 30");
        // The label comes from the table and not from the macro name, which would have given
        // HITRATE.
        QTest::newRow("npc event id") << 4 << QStringLiteral("EventId (evento NPC)")
                                      << QStringLiteral("EF_HITRATE — EventId (evento NPC) — valor 30");
        // Without a table entry the label is the name less its EF_ prefix, with underscores turned
        // into blanks: EF_MY_CODE becomes MY CODE.
        QTest::newRow("no table entry") << 9 << QStringLiteral("MY CODE")
                                        << QStringLiteral("EF_MY_CODE — MY CODE — valor 30");
        QTest::newRow("undefined") << 200 << QStringLiteral("200") << QStringLiteral("EF_200 — 200 — valor 30");
        // An index above 255 can never be defined, but describing it must still give readable
        // text, built from the bare number.
        QTest::newRow("out of range") << 300 << QStringLiteral("300")
                                      << QStringLiteral("EF_300 — 300 — valor 30");
    }

    void labelsAndDescriptions()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QString, detailed);

        EffectRegistry reg;
        QVERIFY(reg.loadFromHeader(writeHeader("#define EF_DAMAGE 2\n#define EF_RESISTANCE 3\n"
                                               "#define EF_HITRATE 4\n#define EF_MY_CODE 9\n")));
        QCOMPARE(reg.friendlyLabel(index), label);
        QCOMPARE(reg.describeDetailed(index, 30), detailed);
    }

    void describe()
    {
        EffectRegistry reg;
        QVERIFY(reg.loadFromHeader(writeHeader("#define EF_DAMAGE 2\n")));
        QCOMPARE(reg.describe(2, 30), QStringLiteral("EF_DAMAGE [2]: 30"));
        // An undefined index gets the EF_ plus number name here too, and a negative value is
        // printed with its sign.
        QCOMPARE(reg.describe(7, -4), QStringLiteral("EF_7 [7]: -4"));
        QCOMPARE(reg.describeDetailed(300, 5), QStringLiteral("EF_300 — 300 — valor 5"));
    }

    void lists()
    {
        EffectRegistry reg;
        // EF_A is defined twice with different values. Both indices, 40 and 1, keep the name,
        // while the lookup by name follows the later line and gives 1.
        QVERIFY(reg.loadFromHeader(writeHeader("#define EF_b 9\n#define EF_A 40\n#define EF_C 3\n#define EF_A 1\n")));
        QCOMPARE(reg.sortedIndices(), (QList<int>{1, 3, 9, 40}));
        // Sorted by code units: upper case before lower case; a name under two indices twice.
        QCOMPARE(reg.allNames(), (QStringList{QStringLiteral("EF_A"), QStringLiteral("EF_A"),
                                              QStringLiteral("EF_C"), QStringLiteral("EF_b")}));
        QCOMPARE(reg.indexForName(QStringLiteral("EF_A")), 1);
    }

    void failedReloadEmptiesRegistry()
    {
        EffectRegistry reg;
        QVERIFY(reg.loadFromHeader(writeHeader("#define EF_DAMAGE 2\n")));
        // A failed load must not leave the previous definitions behind, or the caller would go on
        // working with codes from another header. Both maps have to be emptied together.
        QVERIFY(!reg.loadFromHeader(tmp.filePath(QStringLiteral("missing.h"))));
        QVERIFY(reg.byIndex.isEmpty());
        QVERIFY(reg.byName.isEmpty());
        QCOMPARE(reg.indexForName(QStringLiteral("EF_DAMAGE")), -1);
        QCOMPARE(reg.nameForIndex(2), QStringLiteral("EF_2"));

        // Loading again proves that a failure does not spoil the object, and gives the next check
        // something to clear.
        QVERIFY(reg.loadFromHeader(writeHeader("#define EF_DAMAGE 2\n")));
        // This file can be read but holds no EF_ define, which counts as a failure just like a
        // missing file.
        QVERIFY(!reg.loadFromHeader(writeHeader("// nada aqui\n#define OTHER 3\n")));
        QVERIFY(reg.byIndex.isEmpty());
    }

    // LF, CR LF and a lone CR all end a line; a CR is never dropped, so it
    // cannot join two pieces of text into a name the header does not hold.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QStringList>("names"); // byIndex values, by ascending index

        // The CR splits the text into "#define EF_A" and "B 2", neither of which is a full
        // definition. Dropping the CR would instead make EF_AB with value 2, which the test looks
        // for by name.
        QTest::newRow("CR inside a name") << QByteArray("#define EF_X 1\n#define EF_A\rB 2\n")
                                          << QStringList{QStringLiteral("EF_X")};
        // The last define has no line end at all and must still be read.
        QTest::newRow("CR-only line ends") << QByteArray("#define EF_A 1\r#define EF_B 2\r#define EF_C 3")
                                           << QStringList{QStringLiteral("EF_A"), QStringLiteral("EF_B"),
                                                          QStringLiteral("EF_C")};
        QTest::newRow("mixed line ends") << QByteArray("#define EF_A 1\r\n#define EF_B 2\r#define EF_C 3\n\r\n")
                                         << QStringList{QStringLiteral("EF_A"), QStringLiteral("EF_B"),
                                                        QStringLiteral("EF_C")};
        // The value 7 falls on the next line, so EF_A has none and is skipped; a parser that
        // treats CR as plain white space would accept it.
        QTest::newRow("CR before the value") << QByteArray("#define EF_A\r 7\n#define EF_B 8\n")
                                             << QStringList{QStringLiteral("EF_B")};
    }

    void lineEnds()
    {
        QFETCH(QByteArray, header);
        QFETCH(QStringList, names);
        EffectRegistry reg;
        QCOMPARE(reg.loadFromHeader(writeHeader(header)), !names.isEmpty());
        QCOMPARE(reg.byIndex.values(), names);
        QCOMPARE(reg.indexForName(QStringLiteral("EF_AB")), -1);
    }

    void fifoIsRefusedNotWaitedOn()
    {
        const QString path = tmp.filePath(QStringLiteral("fifo.h"));
        // The exit status is checked because without the FIFO the load would fail merely for a
        // missing file, and the test would pass for the wrong reason.
        QCOMPARE(::system(qPrintable(QStringLiteral("mkfifo '%1'").arg(path))), 0);
        EffectRegistry reg;
        // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
        // here. The loader has to refuse the path before such an open, or this test hangs.
        QVERIFY(!reg.loadFromHeader(path));
    }
};

QEL_TEST_MAIN(tst_EffectRegistry)
#include "tst_EffectRegistry.moc"
