/*
 * Checks that swapping one IPv4 address for another changes the address and no other byte, first
 * on byte arrays in memory and then on real files. The in-memory tests pin down where an address
 * may begin and end and how matches are counted. The file tests write known bytes, run the
 * replacement, then check both the result's fields and the bytes read back. Two tests also go
 * through the scanner, because an address that it lists must be one that the rewrite finds. Each
 * file test makes its own temporary folder, so the tests share no state.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "IpRewriter.h"
#include "ProjectScanner.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "FileSizeLimit.h"


class TestIpRewriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceInBytes_data();
    void replaceInBytes();
    void replaceSeveralAtOnce();
    void latin1AndCrlfBytesKept();
    void utf8WithBomKept();
    void agreesWithScanNextToNonAscii();
    void noWriteWhenAbsent();
    void unreadableFile();
    void fullDiskLeavesFileWhole();
    void linkedFileStaysLinked();
    void scannerForwardsResult();
    void validIpv4_data();
    void validIpv4();
};

void TestIpRewriter::replaceInBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("oldIp");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("count");
    QTest::newRow("longer neighbour kept") << QByteArray("a=10.0.0.10\nb=10.0.0.1\n") << "10.0.0.1"
                                           << QByteArray("a=10.0.0.10\nb=192.0.2.8\n") << 1;
    QTest::newRow("prefix digit kept") << QByteArray("110.0.0.1 10.0.0.1") << "10.0.0.1"
                                       << QByteArray("110.0.0.1 192.0.2.8") << 1;
    // A dot after the address does not block a match: the first four groups are replaced and ".5"
    // stays.
    QTest::newRow("five groups") << QByteArray("10.0.0.1.5") << "10.0.0.1" << QByteArray("192.0.2.8.5") << 1;
    QTest::newRow("letter before") << QByteArray("a10.0.0.1") << "10.0.0.1" << QByteArray("a10.0.0.1") << 0;
    // The old address is the first three digits of the octet: only the
    // boundary after the address keeps it from matching there.
    QTest::newRow("four digit octet") << QByteArray("10.0.0.1234") << "10.0.0.123" << QByteArray("10.0.0.1234") << 0;
    // Semicolon, colon, comma and both ends of the content all count as boundaries.
    QTest::newRow("every occurrence") << QByteArray("10.0.0.1;10.0.0.1:80,10.0.0.1") << "10.0.0.1"
                                      << QByteArray("192.0.2.8;192.0.2.8:80,192.0.2.8") << 3;
    // The old address is matched by its shape, not its range. validIpv4 refuses this same text, so
    // a bad address in a file can still be replaced by a good one.
    QTest::newRow("octets above 255") << QByteArray("x 999.1.2.3 y") << "999.1.2.3" << QByteArray("x 192.0.2.8 y") << 1;
    QTest::newRow("empty") << QByteArray() << "10.0.0.1" << QByteArray() << 0;
    // The lengths are given because a plain literal would stop at the first NUL: 1+1+8+1+1 bytes
    // make 12, and the new address is one byte longer. The literal is split after \x01 so that the
    // digits are not read as part of the hex escape.
    QTest::newRow("nul bytes kept") << QByteArray("\0\x01" "10.0.0.1\0\xff", 12) << "10.0.0.1"
                                    << QByteArray("\0\x01" "192.0.2.8\0\xff", 13) << 1;
}

void TestIpRewriter::replaceInBytes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, oldIp);
    QFETCH(QByteArray, expected);
    QFETCH(int, count);
    // Starts at -1 so that a call that never sets the count fails even in the rows that expect 0.
    int replaced = -1;
    QCOMPARE(IpRewriter::replaceInBytes(content, {oldIp}, QStringLiteral("192.0.2.8"), &replaced), expected);
    QCOMPARE(replaced, count);
}

void TestIpRewriter::replaceSeveralAtOnce()
{
    int replaced = 0;
    const QByteArray out = IpRewriter::replaceInBytes("1.1.1.1 2.2.2.2 3.3.3.3 1.1.1.1",
                                                      {QStringLiteral("1.1.1.1"), QStringLiteral("3.3.3.3")},
                                                      QStringLiteral("127.0.0.1"), &replaced);
    QCOMPARE(out, QByteArray("127.0.0.1 2.2.2.2 127.0.0.1 127.0.0.1"));
    QCOMPARE(replaced, 3);
}

void TestIpRewriter::latin1AndCrlfBytesKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serverlist.txt"));
    // Latin-1 accents (not valid UTF-8), CRLF endings, no final newline.
    const QByteArray before("# Servidor S\xe3o Jo\xe3o \xb7 a\xe7\xe3o\r\n"
                            "1\tMundo \xc1gua\t10.0.0.1\t8281\r\n"
                            "2\tMundo Fogo\t10.0.0.10\t8282\r\n"
                            "\r\n\xff\xfe\x80 end");
    // Only the first address differs from the bytes above. Decoding the file as UTF-8 and encoding
    // it again would damage the accents and the \xff\xfe\x80 bytes, so the comparison is made on
    // raw bytes.
    const QByteArray after("# Servidor S\xe3o Jo\xe3o \xb7 a\xe7\xe3o\r\n"
                           "1\tMundo \xc1gua\t192.0.2.25\t8281\r\n"
                           "2\tMundo Fogo\t10.0.0.10\t8282\r\n"
                           "\r\n\xff\xfe\x80 end");
    QVERIFY(TestFiles::write(path, before));
    const IpReplaceResult result = IpRewriter::replaceInFile(path, QStringLiteral("10.0.0.1"), QStringLiteral("192.0.2.25"));
    QVERIFY(result.readOk);
    QCOMPARE(result.replaced, 1);
    QVERIFY(result.written);
    QVERIFY(result.error.isEmpty());
    QCOMPARE(TestFiles::read(path), after);
}

void TestIpRewriter::utf8WithBomKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.txt"));
    // Begins with the UTF-8 byte order mark, which a text decoder may drop without notice; it has
    // to come back with the rest.
    const QByteArray before("\xef\xbb\xbfservidor=\xe2\x80\x9cS\xc3\xa3o\xe2\x80\x9d\nip=127.0.0.1\n");
    QVERIFY(TestFiles::write(path, before));
    QVERIFY(IpRewriter::replaceInFile(path, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")).written);
    QCOMPARE(TestFiles::read(path), QByteArray("\xef\xbb\xbfservidor=\xe2\x80\x9cS\xc3\xa3o\xe2\x80\x9d\nip=127.0.0.2\n"));
}

void TestIpRewriter::agreesWithScanNextToNonAscii()
{
    // An address glued to a letter outside ASCII is listed by the scan, so the
    // rewrite must find it as well, in Latin-1 and in UTF-8.
    QTemporaryDir dir;
    const QString latin = dir.filePath(QStringLiteral("a/server.txt"));
    const QString utf8 = dir.filePath(QStringLiteral("b/server.txt"));
    QVERIFY(TestFiles::write(latin, "ip\xe9" "10.0.0.1\xe9"));
    QVERIFY(TestFiles::write(utf8, "ip\xc3\xa9" "10.0.0.1\xc3\xa9"));
    for (const QString& path : {latin, utf8}) {
        // Runs before the rewrite, on the same file, so both calls judge the same bytes.
        QCOMPARE(ProjectScanner::extractIps(path), QStringList{"10.0.0.1"});
        QCOMPARE(IpRewriter::replaceInFile(path, QStringLiteral("10.0.0.1"), QStringLiteral("192.0.2.2")).replaced, 1);
    }
    QCOMPARE(TestFiles::read(latin), QByteArray("ip\xe9" "192.0.2.2\xe9"));
    QCOMPARE(TestFiles::read(utf8), QByteArray("ip\xc3\xa9" "192.0.2.2\xc3\xa9"));
}

void TestIpRewriter::noWriteWhenAbsent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("localip.txt"));
    QVERIFY(TestFiles::write(path, "10.0.0.10\n110.0.0.1\n"));
    // A date far in the past shows up any write, even one that puts back identical bytes, because
    // writing would move the file time to now.
    const QDateTime old = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        // The time can only be set on an open file. The block closes it again before the rewrite
        // runs.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const IpReplaceResult result = IpRewriter::replaceInFile(path, QStringLiteral("10.0.0.1"), QStringLiteral("192.0.2.1"));
    QVERIFY(result.readOk);
    QVERIFY(!result.found());
    QVERIFY(!result.written);
    // An address that is not there is a normal outcome, not a failure: the file was read, nothing
    // was found and nothing was written.
    QVERIFY(!result.failed());
    QCOMPARE(QFileInfo(path).lastModified(), old);
    QCOMPARE(TestFiles::read(path), QByteArray("10.0.0.10\n110.0.0.1\n"));
}

void TestIpRewriter::unreadableFile()
{
    QTemporaryDir dir;
    // A folder with the name of a configuration file: the path exists but cannot be read as a
    // file. The loop below expects the same result for it as for a missing path.
    const QString folder = dir.filePath(QStringLiteral("serverlist.txt"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& path : {folder, dir.filePath(QStringLiteral("missing.txt"))}) {
        const IpReplaceResult result = IpRewriter::replaceInFile(path, QStringLiteral("10.0.0.1"), QStringLiteral("192.0.2.1"));
        QVERIFY(!result.readOk);
        QVERIFY(!result.written);
        QVERIFY(result.failed());
        QVERIFY2(result.error.contains(path), qPrintable(result.error));
    }
    QVERIFY(QFileInfo(folder).isDir());
}

void TestIpRewriter::fullDiskLeavesFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gameconfig.txt"));
    QByteArray before = "ip=10.0.0.1\n";
    // The filler makes the file too big for the limit set below, so saving has to fail. Hex digits
    // contain no dots, so they add no second address to the count.
    before += TestFiles::pseudoRandom(4000).toHex();
    QVERIFY(TestFiles::write(path, before));

    IpReplaceResult result;
    {
        // The limit lives only in this block, around the rewrite. The result is declared outside
        // so that it can be checked afterwards.
        FileSizeLimit limit(1024);
        if (!limit.isActive())
            QSKIP("the file size limit cannot be lowered here");
        result = IpRewriter::replaceInFile(path, QStringLiteral("10.0.0.1"), QStringLiteral("192.0.2.1"));
    }
    QVERIFY(result.readOk);
    // The count tells what was found, not what was saved: here it is 1 although nothing was
    // written. A caller has to look at written or failed().
    QCOMPARE(result.replaced, 1);
    QVERIFY(!result.written);
    QVERIFY(result.failed());
    QVERIFY2(result.error.contains(path), qPrintable(result.error));
    QCOMPARE(TestFiles::read(path), before);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"gameconfig.txt"});
}

void TestIpRewriter::linkedFileStaysLinked()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("shared/serverip.txt"));
    const QString link = dir.filePath(QStringLiteral("serverip.txt"));
    QVERIFY(TestFiles::write(target, "127.0.0.1\n"));
    QVERIFY(QFile::link(target, link));
    // The rewrite gets the link's path. Putting a new file in place of that path would turn the
    // link into a plain file and leave the shared target with the old address.
    QVERIFY(IpRewriter::replaceInFile(link, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.9")).written);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(TestFiles::read(target), QByteArray("127.0.0.9\n"));
}

void TestIpRewriter::scannerForwardsResult()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("biserver.txt"));
    QVERIFY(TestFiles::write(path, "127.0.0.1 8895\n"));
    const IpReplaceResult result = ProjectScanner::replaceIpInFile(path, QStringLiteral("127.0.0.1"), QStringLiteral("192.0.2.3"));
    QVERIFY(result.written);
    QCOMPARE(TestFiles::read(path), QByteArray("192.0.2.3 8895\n"));
    // The first call removed the old address, so a second one for it must find nothing.
    QVERIFY(!ProjectScanner::replaceIpInFile(path, QStringLiteral("127.0.0.1"), QStringLiteral("192.0.2.4")).found());
}

void TestIpRewriter::validIpv4_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "192.0.2.1" << true;
    QTest::newRow("zeros") << "0.0.0.0" << true;
    QTest::newRow("max") << "255.255.255.255" << true;
    QTest::newRow("octet 256") << "192.0.2.256" << false;
    QTest::newRow("octet 999") << "999.1.2.3" << false;
    QTest::newRow("three groups") << "10.0.1" << false;
    QTest::newRow("five groups") << "10.0.0.1.5" << false;
    QTest::newRow("empty group") << "10..0.1" << false;
    QTest::newRow("trailing dot") << "10.0.0.1." << false;
    // An octet with a leading zero is refused although its value, 10, is in range.
    QTest::newRow("leading zero") << "010.0.0.1" << false;
    QTest::newRow("letters") << "localhost" << false;
    QTest::newRow("host name") << "a.b.c.d" << false;
    // Number parsers such as QString::toInt accept a sign and leading spaces, so this row and the
    // next need a check on the characters themselves.
    QTest::newRow("sign") << "+1.2.3.4" << false;
    QTest::newRow("space inside") << "10.0. 0.1" << false;
    QTest::newRow("four digit") << "1000.0.0.1" << false;
    // A digit in the Unicode sense but not an ASCII one; a test with QChar::isDigit would let it
    // pass.
    QTest::newRow("non-ascii digit") << QString::fromUtf8("\xd9\xa1.2.3.4") << false;
    QTest::newRow("with port") << "10.0.0.1:80" << false;
    QTest::newRow("empty") << "" << false;
}

void TestIpRewriter::validIpv4()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IpRewriter::isValidIpv4(text), valid);
}

QEL_TEST_MAIN(TestIpRewriter)
#include "tst_IpRewriter.moc"
