/*
 * Checks how MobRecord reads and patches raw mob bytes, using buffers built by hand at known
 * offsets: the name in bytes 0 to 15, a little-endian level at 92 that setLevel also writes at 44,
 * and eight-byte drop slots from 284. Two rules run through the tests: a refused read leaves the
 * caller's values alone, and a write changes only its own bytes. The tests share no state and can
 * run in any order.
 */
#include "TestMain.h"

#include "MobRecord.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtEndian>

class tst_MobRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameAndLevel_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("name");
        // The lengths are given because the text holds zero bytes; without the 8, QByteArray would
        // stop after "Orc" and the junk behind the zero would go untested.
        QTest::newRow("zero-ended") << QByteArray("Orc\0junk", 8) << QStringLiteral("Orc");
        QTest::newRow("blanks kept") << QByteArray(" Orc \0", 6) << QStringLiteral(" Orc ");
        // Eighteen letters go in and the first 16 are used: a name that fills its field has no
        // closing zero.
        QTest::newRow("16 bytes whole") << QByteArray("ABCDEFGHIJKLMNOPQR") << QStringLiteral("ABCDEFGHIJKLMNOP");
        QTest::newRow("latin-1") << QByteArray("Cora\xe7\xe3o\0", 8) << QString::fromUtf8("Coração");
        QTest::newRow("first byte zero") << QByteArray("\0Orc", 4) << QString();
    }

    void nameAndLevel()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, name);
        QByteArray data(1040, '\0');
        // Both lengths are equal, so the buffer keeps its 1040 bytes and the level stays at offset
        // 92. A shorter or longer replacement would shift everything behind it.
        data.replace(0, qMin<int>(head.size(), 16), head.left(16));
        qToLittleEndian<qint32>(505, data.data() + 92);
        QCOMPARE(MobRecord::readName(data), name);
        QCOMPARE(MobRecord::readLevel(data), 505);
        // The level takes bytes 92 to 95, so 95 bytes are one too few and the result is 0.
        QCOMPARE(MobRecord::readLevel(data.left(95)), 0);
    }

    // Only the first 96 bytes are needed; a shorter file gives no level.
    void readHeaderFromFile()
    {
        QTemporaryDir dir;
        QByteArray data(96, '\0');
        data.replace(0, 3, "Bat");
        // A negative value shows that the level is read as signed.
        qToLittleEndian<qint32>(-7, data.data() + 92);
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("Bat")), data));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("short")), data.left(95)));
        QString name;
        int level = 0;
        QVERIFY(MobRecord::readHeader(dir.filePath(QStringLiteral("Bat")), &name, &level));
        QCOMPARE(name, QStringLiteral("Bat"));
        QCOMPARE(level, -7);
        // A marker: none of the three failing reads below, of a short file, a missing file and a
        // folder, may overwrite it.
        name = QStringLiteral("kept");
        QVERIFY(!MobRecord::readHeader(dir.filePath(QStringLiteral("short")), &name, &level));
        QVERIFY(!MobRecord::readHeader(dir.filePath(QStringLiteral("missing")), &name, &level));
        QVERIFY(!MobRecord::readHeader(dir.path(), &name, &level));
        QCOMPARE(name, QStringLiteral("kept"));
    }

    void setNameAndLevel()
    {
        // Filled with varied bytes, so that a stray write shows up where zeros could hide it.
        QByteArray data = TestFiles::pseudoRandom(824);
        const QByteArray before = data;
        MobRecord::setName(&data, QStringLiteral("Evento_NPC_1"));
        MobRecord::setLevel(&data, 503);
        // Twelve letters and four zeros: the rest of the field is cleared, or old bytes would
        // trail the new name.
        QCOMPARE(data.left(16), QByteArray("Evento_NPC_1\0\0\0\0", 16));
        // 503 is 0x01F7, stored low byte first as f7 01 00 00. The same value must appear at 44.
        QCOMPARE(data.mid(92, 4), QByteArray("\xf7\x01\0\0", 4));
        QCOMPARE(data.mid(44, 4), QByteArray("\xf7\x01\0\0", 4));
        // The three ranges between and after the written fields, 16 to 43, 48 to 91 and 96
        // onwards, must be unchanged.
        QCOMPARE(data.mid(16, 28), before.mid(16, 28));
        QCOMPARE(data.mid(48, 44), before.mid(48, 44));
        QCOMPARE(data.mid(96), before.mid(96));
        // Twenty letters are cut to 16 with no closing zero, and byte 16 belongs to the next
        // field.
        MobRecord::setName(&data, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        QCOMPARE(data.left(16), QByteArray("ABCDEFGHIJKLMNOP"));
        QCOMPARE(data.at(16), before.at(16));
    }

    // An untouched slot keeps its bytes, even values the write clamps would change.
    void dropSlotsPatchOnlyWhatChanged()
    {
        QByteArray data(1040, '\0');
        // Slot 3 starts at 284 + 24 = 308: the item id is in bytes 308 and 309.
        qToLittleEndian<quint16>(7000, data.data() + 284 + 8 * 3);
        data[284 + 8 * 3 + 2] = char(200);
        AccountItemSlot slot;
        QVERIFY(MobRecord::readDropSlot(data, 3, &slot));
        QCOMPARE(slot.itemId, 7000);
        const QByteArray before = data;
        QVERIFY(MobRecord::patchDropSlot(&data, 3, slot));
        QCOMPARE(data, before);
        // 300 does not fit in a byte, so 300 - 256 = 44 is stored. The id was not edited and keeps
        // its 7000.
        slot.v1 = 300;
        QVERIFY(MobRecord::patchDropSlot(&data, 3, slot));
        QCOMPARE(quint8(data.at(284 + 8 * 3 + 3)), quint8(44));
        QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 284 + 8 * 3), quint16(7000));
        // Now the id itself differs from the stored one, so the upper limit applies and 9000
        // becomes 6500.
        slot.itemId = 9000;
        QVERIFY(MobRecord::patchDropSlot(&data, 3, slot));
        QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 284 + 8 * 3), quint16(6500));
    }

    void dropSlotBounds()
    {
        AccountItemSlot slot;
        slot.itemId = 42;
        // 292 bytes are 284 + 8, just enough for slot 0. The 42 set before must give way to the
        // stored 0.
        QVERIFY(MobRecord::readDropSlot(QByteArray(292, '\0'), 0, &slot));
        QCOMPARE(slot.itemId, 0);
        slot.itemId = 42;
        QVERIFY(!MobRecord::readDropSlot(QByteArray(292, '\0'), 1, &slot));
        QVERIFY(!MobRecord::readDropSlot(QByteArray(291, '\0'), 0, &slot));
        // Slot 64 would end at byte 804, well inside 1040, so it is the index limit of 0 to 63
        // that refuses it, not the size.
        QVERIFY(!MobRecord::readDropSlot(QByteArray(1040, '\0'), 64, &slot));
        QVERIFY(!MobRecord::readDropSlot(QByteArray(1040, '\0'), -1, &slot));
        QCOMPARE(slot.itemId, 42);
    }

    void padding_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("after");
        // -1 stands for a refusal: the data is too short and keeps its size. From 816 to 823 it
        // grows to 824, and longer data stays as it is.
        QTest::newRow("815") << 815 << -1;
        QTest::newRow("816") << 816 << 824;
        QTest::newRow("823") << 823 << 824;
        QTest::newRow("824") << 824 << 824;
        QTest::newRow("1040") << 1040 << 1040;
    }

    void padding()
    {
        QFETCH(int, size);
        QFETCH(int, after);
        QByteArray data = TestFiles::pseudoRandom(size);
        const QByteArray before = data;
        QCOMPARE(MobRecord::padForSave(&data), after > 0);
        QCOMPARE(int(data.size()), after > 0 ? after : size);
        QCOMPARE(data.left(size), before);
        // Added bytes must be zero. Where nothing was added, both sides are empty.
        QCOMPARE(data.mid(size), QByteArray(data.size() - size, '\0'));
    }

    void plainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "Evento_NPC_1" << true;
        // A dot is refused only at the start, which covers "..", and hidden names.
        QTest::newRow("with dot inside") << "dragon.bak" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("dotdot") << ".." << false;
        QTest::newRow("dotdot inside") << "NPCEvento_x/../../t" << false;
        QTest::newRow("hidden") << ".x" << false;
        QTest::newRow("control") << "a\tb" << false;
        // The explicit length keeps the zero byte and the b behind it; otherwise the name would be
        // a plain "a".
        QTest::newRow("nul") << QString(QLatin1String("a\0b", 3)) << false;
    }

    void plainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(MobRecord::isPlainFileName(name), ok);
    }
};

QEL_TEST_MAIN(tst_MobRecord)
#include "tst_MobRecord.moc"
