/*
 * Checks the fixed tables and rules that tie skill ids to classes, lineages, learn bits, books,
 * faces and labels. The functions under test keep no state, so a case passes plain numbers and
 * compares the result with the row's expected value. The lineage cases compare addresses against
 * the shared table, while the learn bit cases work on words of their own and also check the bits
 * that must stay unchanged.
 */
#include <QTest>

#include <limits>

#include "SkillTreeLayout.h"
#include "TestMain.h"

// Nearly every rule has a _data slot listing its boundary values, and the slot of the same name
// without the suffix runs once for each of those rows.
class tst_SkillTreeLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The twelve rows are four classes of three lineages with eight skills each, covering ids 0 to
    // 95 without a gap. Row r starts at skill r * 8, so row 5 runs from 40 to 47.
    void table_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("classId");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("lineageName");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");

        QTest::newRow("0") << 0 << 0 << "TransKnight (TK)" << "Confiança" << 0 << 7;
        QTest::newRow("1") << 1 << 0 << "TransKnight (TK)" << "Trans" << 8 << 15;
        QTest::newRow("2") << 2 << 0 << "TransKnight (TK)" << "Espada Mágica" << 16 << 23;
        QTest::newRow("3") << 3 << 1 << "Foema (FM)" << "Magia Branca" << 24 << 31;
        QTest::newRow("4") << 4 << 1 << "Foema (FM)" << "Magia Negra" << 32 << 39;
        QTest::newRow("5") << 5 << 1 << "Foema (FM)" << "Magia Especial" << 40 << 47;
        QTest::newRow("6") << 6 << 2 << "Beastmaster (BM)" << "Sobrevivência" << 48 << 55;
        QTest::newRow("7") << 7 << 2 << "Beastmaster (BM)" << "Evocação" << 56 << 63;
        QTest::newRow("8") << 8 << 2 << "Beastmaster (BM)" << "Natureza" << 64 << 71;
        QTest::newRow("9") << 9 << 3 << "Huntress (HT)" << "Elemental" << 72 << 79;
        QTest::newRow("10") << 10 << 3 << "Huntress (HT)" << "Troca" << 80 << 87;
        QTest::newRow("11") << 11 << 3 << "Huntress (HT)" << "Captura" << 88 << 95;
    }

    void table()
    {
        QFETCH(int, row);
        QCOMPARE(SkillTreeLayout::lineageCount(), 12);
        const SkillLineage& l = SkillTreeLayout::lineages()[row];
        // Compares addresses, not contents: lineage() has to return a reference into the table,
        // not a copy. Row 5 is class 5 / 3 = 1 and lineage 5 % 3 = 2.
        QCOMPARE(&SkillTreeLayout::lineage(row / 3, row % 3), &l);
        QCOMPARE(&SkillTreeLayout::kLineages[row], &l);
        QTEST(l.classId, "classId");
        QTEST(QString::fromUtf8(l.className), "className");
        QTEST(QString::fromUtf8(l.lineageName), "lineageName");
        QTEST(l.firstSkillId, "first");
        QTEST(l.lastSkillId, "last");
    }

    // The row is classId * 3 + k, and only that result is checked against 0 to 11, not the two
    // parts. So 0,3 gives row 3 and 1,-1 gives row 2, while 3,3 gives 12 and falls back to row 0.
    void lineageRowRules_data()
    {
        QTest::addColumn<int>("classId");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("row");
        QTest::newRow("class 4") << 4 << 0 << 0;
        QTest::newRow("class -1") << -1 << 0 << 0;
        QTest::newRow("1,2") << 1 << 2 << 5;
        QTest::newRow("0,3 is row 3") << 0 << 3 << 3;
        QTest::newRow("3,3 beyond") << 3 << 3 << 0;
        QTest::newRow("0,-1") << 0 << -1 << 0;
        QTest::newRow("1,-1 is row 2") << 1 << -1 << 2;
        // For the extreme values the true row lies far outside int, and signed overflow is
        // undefined in C++. They must still end at row 0.
        QTest::newRow("largest class") << std::numeric_limits<int>::max() << 0 << 0;
        QTest::newRow("smallest class") << std::numeric_limits<int>::min() << std::numeric_limits<int>::min() << 0;
        QTest::newRow("largest k") << 1 << std::numeric_limits<int>::max() << 0;
    }

    void lineageRowRules()
    {
        QFETCH(int, classId);
        QFETCH(int, k);
        QFETCH(int, row);
        QCOMPARE(&SkillTreeLayout::lineage(classId, k), &SkillTreeLayout::kLineages[row]);
    }

    // Skills 0 to 95 use the remainder of 24, so 30 gives bit 6 and 95 gives bit 23. From 96 to
    // 102 the bit is the skill minus 72, which fills bits 24 to 30. Other ids have no bit and give
    // -1.
    void learnBits_data()
    {
        QTest::addColumn<int>("skill");
        QTest::addColumn<int>("bit");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("6") << 6 << 6;
        QTest::newRow("23") << 23 << 23;
        QTest::newRow("24") << 24 << 0;
        QTest::newRow("30") << 30 << 6;
        QTest::newRow("95") << 95 << 23;
        QTest::newRow("96") << 96 << 24;
        QTest::newRow("97") << 97 << 25;
        QTest::newRow("102") << 102 << 30;
        QTest::newRow("103") << 103 << -1;
        QTest::newRow("-1") << -1 << -1;
        QTest::newRow("1000") << 1000 << -1;
    }

    void learnBits()
    {
        QFETCH(int, skill);
        QFETCH(int, bit);
        QCOMPARE(SkillTreeLayout::learnBitForSkill(skill), bit);

        // An arbitrary pattern in the second word, so that a write to it would show in the
        // comparison below.
        quint32 second = 0xA5A5A5A5u;
        quint32 word = 0;
        SkillTreeLayout::setSkillLearned(&word, &second, skill, true);
        // The bit is tested first because shifting by -1 is undefined. A skill without a bit must
        // leave the word as it was.
        QCOMPARE(word, bit < 0 ? 0u : (quint32(1) << bit));
        QCOMPARE(SkillTreeLayout::isSkillLearned(word, 0, skill), bit >= 0);
        // Clearing takes only the skill's own bit.
        word = 0xFFFFFFFFu;
        SkillTreeLayout::setSkillLearned(&word, &second, skill, false);
        QCOMPARE(word, bit < 0 ? 0xFFFFFFFFu : ~(quint32(1) << bit));
        QCOMPARE(second, 0xA5A5A5A5u);
        // The second word is passed with every bit set, so the result is false only if it is
        // ignored.
        QVERIFY(!SkillTreeLayout::isSkillLearned(word, 0xFFFFFFFFu, skill));
    }

    // Skills 6, 30 and 54 lie 24 apart and share bit 6. The word alone can't tell which class
    // learned the skill, so callers must know the class.
    void sharedBitsAndNullWord()
    {
        quint32 word = 0;
        SkillTreeLayout::setSkillLearned(&word, nullptr, 30, true);
        QVERIFY(SkillTreeLayout::isSkillLearned(word, 0, 6));
        QVERIFY(SkillTreeLayout::isSkillLearned(word, 0, 54));
        // The word goes in as the second argument here; it must not receive bit 5 when the first
        // is null.
        SkillTreeLayout::setSkillLearned(nullptr, &word, 5, true); // nothing to change, no crash
        QCOMPARE(word, quint32(1) << 6);
        QVERIFY(!SkillTreeLayout::isSkillLearned(0, 0xFFFFFFFFu, 6)); // second word is not read
    }

    // Ids 9 to 12 are book skills, with item 5000 + skill. Skill 33 shares learn bit 9 with skill
    // 9 but has no book, so the rule goes by the id and not by the bit.
    void books_data()
    {
        QTest::addColumn<int>("skill");
        QTest::addColumn<bool>("book");
        QTest::addColumn<int>("item");
        QTest::newRow("8") << 8 << false << 0;
        QTest::newRow("9") << 9 << true << 5009;
        QTest::newRow("10") << 10 << true << 5010;
        QTest::newRow("11") << 11 << true << 5011;
        QTest::newRow("12") << 12 << true << 5012;
        QTest::newRow("13") << 13 << false << 0;
        QTest::newRow("33") << 33 << false << 0;
    }

    void books()
    {
        QFETCH(int, skill);
        QTEST(SkillTreeLayout::isBookSkill(skill), "book");
        QTEST(SkillTreeLayout::bookItemIdForSkill(skill), "item");
    }

    // The tens of the face id give the class, so 19 is class 1 and 31 is class 3. Multiples of
    // five give -1, as do negative ids and those from 40 on.
    void faceClass_data()
    {
        QTest::addColumn<int>("face");
        QTest::addColumn<int>("classId");
        const QList<QPair<int, int>> rows{{0, -1},  {1, 0},   {4, 0},   {5, -1},  {6, 0},   {9, 0},  {10, -1},
                                          {11, 1},  {15, -1}, {19, 1},  {20, -1}, {21, 2},  {25, -1}, {29, 2},
                                          {30, -1}, {31, 3},  {35, -1}, {39, 3},  {40, -1}, {-3, -1}};
        for (const auto& r : rows)
            QTest::newRow(qPrintable(QString::number(r.first))) << r.first << r.second;
    }

    void faceClass()
    {
        QFETCH(int, face);
        QTEST(SkillTreeLayout::classFromFaceId(face), "classId");
    }

    void labels()
    {
        QCOMPARE(SkillTreeLayout::classLabel(0), QStringLiteral("TransKnight (TK)"));
        QCOMPARE(SkillTreeLayout::classLabel(3), QStringLiteral("Huntress (HT)"));
        QCOMPARE(SkillTreeLayout::classLabel(4), QStringLiteral("Desconhecida"));
        QCOMPARE(SkillTreeLayout::classLabel(-1), QStringLiteral("Desconhecida"));
        QCOMPARE(SkillTreeLayout::skillCheckboxLabel(9, QStringLiteral("Fúria")),
                 QStringLiteral("9 — Fúria [Livro 5009]"));
        QCOMPARE(SkillTreeLayout::skillCheckboxLabel(13, QStringLiteral("Golpe")), QStringLiteral("13 — Golpe"));
        QCOMPARE(SkillTreeLayout::formatSkillLabel(20, QStringLiteral("Golpe"), QStringLiteral("x")),
                 QStringLiteral("20 — Golpe [x]"));
        // The name contains %1 itself. It must come out unchanged, which chained arg() calls could
        // spoil by filling it with a later value. The empty last argument adds no brackets.
        QCOMPARE(SkillTreeLayout::formatSkillLabel(20, QStringLiteral("Golpe %1"), QString()),
                 QStringLiteral("20 — Golpe %1"));
    }
};

QEL_TEST_MAIN(tst_SkillTreeLayout)
#include "tst_SkillTreeLayout.moc"
