/*
 * Checks the bytes that ConfigBin and ServerList read and write in the client's folder, and what
 * happens when a write fails. Each test works in a temporary folder of its own, prepares a file
 * with TestFiles, calls load or save, and compares both the result and the file left on disk.
 * Config.bin is handled as 14 little-endian 16-bit words followed by two more bytes, 30 in all.
 */
#include "ConfigBin.h"
#include "FileSizeLimit.h"
#include "ServerList.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {
// Builds the contents of a Config.bin: word i lands at bytes 2i and 2i+1, so a 4 in word 1 gives
// 04 00 at offset 2. The default tail brings 14 words to the full 30 bytes, and its nonzero value
// shows whether a save carries it over.
QByteArray words(const QList<qint16>& w, QByteArray tail = QByteArray(2, '\x7f'))
{
    QByteArray out(2 * w.size(), '\0');
    for (int i = 0; i < w.size(); ++i)
        qToLittleEndian<qint16>(w[i], reinterpret_cast<uchar*>(out.data()) + 2 * i);
    return out + tail;
}

qint16 wordAt(const QByteArray& bytes, int i)
{
    return qFromLittleEndian<qint16>(reinterpret_cast<const uchar*>(bytes.constData()) + 2 * i);
}
}

class ClientFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void missingConfigLoadsDefaultsAndSavesThem_data();
    void missingConfigLoadsDefaultsAndSavesThem();
    void wrongSizeIsRefusedAndLeavesConfig_data();
    void wrongSizeIsRefusedAndLeavesConfig();
    void unknownWordsRoundTrip();
    void nullConfigIsRefused();
    void failedConfigWriteKeepsOldFile();
    void serverListFormat();
    void failedServerListWriteIsReported();
};

void ClientFilesTest::missingConfigLoadsDefaultsAndSavesThem_data()
{
    QTest::addColumn<bool>("windowed");
    QTest::newRow("fullscreen") << false;
    QTest::newRow("windowed") << true;
}

void ClientFilesTest::missingConfigLoadsDefaultsAndSavesThem()
{
    QFETCH(bool, windowed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.bin"));
    ClientConfig config;
    // Differs from the default of 2, so the check below proves that load() really filled the
    // config.
    config.resolutionIndex = 4;
    QString error = QStringLiteral("untouched");
    QVERIFY(ConfigBin::load(path, &config, &error));
    // A missing file counts as success, and success leaves the error text alone.
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(config.resolutionIndex, qint16(2));
    QCOMPARE(config.windowMode, qint16(0));
    QCOMPARE(config.rawWords.size(), 14);

    config.windowMode = windowed ? 1 : 0;
    QVERIFY(ConfigBin::save(path, config, &error));
    // Byte 2 is the low byte of word 1, the resolution, and byte 16 that of word 8, the window
    // mode. All else stays zero.
    QByteArray expected(30, '\0');
    expected[2] = 2;
    if (windowed)
        expected[16] = 1;
    QCOMPARE(TestFiles::read(path), expected);
}

void ClientFilesTest::wrongSizeIsRefusedAndLeavesConfig_data()
{
    QTest::addColumn<int>("size");
    // One byte on either side of the right size, then both extremes.
    QTest::newRow("29") << 29;
    QTest::newRow("31") << 31;
    QTest::newRow("empty") << 0;
    QTest::newRow("large") << 100000;
}

void ClientFilesTest::wrongSizeIsRefusedAndLeavesConfig()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.bin"));
    QVERIFY(TestFiles::write(path, QByteArray(size, '\x05')));
    ClientConfig config;
    // Neither the default 2 nor the 0x0505 that the file's bytes would give, so any write to the
    // config shows up.
    config.resolutionIndex = 3;
    QString error;
    QVERIFY(!ConfigBin::load(path, &config, &error));
    QCOMPARE(error, QStringLiteral("Config.bin invalido (%1 bytes, esperado 30).").arg(size));
    QCOMPARE(config.resolutionIndex, qint16(3));
    QVERIFY(config.rawWords.isEmpty());
}

void ClientFilesTest::unknownWordsRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.bin"));
    // Negative words and the lowest 16-bit value check that the sign survives; -3 is stored as FD
    // FF.
    QList<qint16> w{-3, 7, 11, 12, 13, 14, 15, -16, 5, 19, 20, 21, 22, -32768};
    QVERIFY(TestFiles::write(path, words(w)));
    ClientConfig config;
    QVERIFY(ConfigBin::load(path, &config, nullptr));
    QCOMPARE(config.word0, qint16(-3));
    QCOMPARE(config.resolutionIndex, qint16(7)); // outside the presets, kept
    QCOMPARE(config.windowMode, qint16(5));
    QCOMPARE(config.rawWords, w);

    QVERIFY(ConfigBin::save(path, config, nullptr));
    const QByteArray back = TestFiles::read(path);
    QCOMPARE(back.size(), 30);
    w[8] = 1; // window mode is written as 0 or 1
    QCOMPARE(back.left(28), words(w, QByteArray()));
    // The last two bytes are written as zero, although the loaded file had 7F there.
    QCOMPARE(back.mid(28), QByteArray(2, '\0'));
    QCOMPARE(wordAt(back, 1), qint16(7));
}

void ClientFilesTest::nullConfigIsRefused()
{
    QString error;
    // A missing file alone would load the defaults and succeed, so this refusal comes from the
    // null config.
    QVERIFY(!ConfigBin::load(QStringLiteral("/nonexistent/Config.bin"), nullptr, &error));
    QCOMPARE(error, QStringLiteral("Config invalido."));
    // The order matters, because Config.bin stores the index: the default 2 means 1280 x 960.
    QCOMPARE(ConfigBin::resolutionOptions(),
             QStringList({"800 x 600", "1024 x 768", "1280 x 960", "1360 x 768", "1920 x 1080"}));
}

void ClientFilesTest::failedConfigWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.bin"));
    const QByteArray old = words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    QVERIFY(TestFiles::write(path, old));
    ClientConfig config;
    config.resolutionIndex = 4;
    QString error;
    {
        FileSizeLimit limit(10); // a disk that fills after 10 bytes
        QVERIFY(limit.isActive());
        QVERIFY(!ConfigBin::save(path, config, &error));
    }
    QVERIFY2(error.contains(path), qPrintable(error));
    // The old file must survive byte for byte, and the listing after it shows that no partial file
    // stays behind.
    QCOMPARE(TestFiles::read(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Config.bin")});

    // A folder in the file's place cannot be replaced either.
    const QString blocked = dir.filePath(QStringLiteral("sub/Config.bin"));
    // Creates a folder that is itself named Config.bin.
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(!ConfigBin::save(blocked, config, &error));
    QVERIFY(!error.isEmpty());
}

void ClientFilesTest::serverListFormat()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serverlist.txt"));
    // Longer than the new list, so leftovers of the old contents would show at the end.
    QVERIFY(TestFiles::write(path, QByteArray(500, 'x')));
    // The entries are out of group order and must be written as given. The empty name must leave
    // no trailing space, and the accented one must come out as UTF-8.
    QList<ServerEntry> entries{{0, 1, QStringLiteral("127.0.0.1"), QStringLiteral("ZRProject")},
                               {2, 10, QStringLiteral("10.0.0.5"), QString()},
                               {1, 3, QStringLiteral("host"), QStringLiteral("São Paulo")}};
    QString error;
    QVERIFY(ServerList::save(path, entries, &error));
    QCOMPARE(TestFiles::read(path), QByteArray("# serverlist.txt - gerado pelo QEL Launcher\n"
                                               "# formato: grupo canal ip [nome]\n"
                                               "0 1 127.0.0.1 ZRProject\n"
                                               "2 10 10.0.0.5\n"
                                               "1 3 host S\xc3\xa3o Paulo\n"));
}

void ClientFilesTest::failedServerListWriteIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serverlist.txt"));
    QVERIFY(TestFiles::write(path, QByteArray("0 1 old\n")));
    QString error;
    {
        // Twenty bytes run out inside the first header line, which has 43 characters.
        FileSizeLimit limit(20);
        QVERIFY(limit.isActive());
        QVERIFY(!ServerList::save(path, {{0, 1, QStringLiteral("127.0.0.1"), QStringLiteral("ZRProject")}}, &error));
    }
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(TestFiles::read(path), QByteArray("0 1 old\n"));
}

QEL_TEST_MAIN(ClientFilesTest)
#include "tst_ClientFiles.moc"
