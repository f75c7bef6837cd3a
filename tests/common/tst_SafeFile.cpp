/*
 * Exercises SafeFile against real files in a fresh temporary folder per test: whole writes, writes
 * that create folders, full and prefix reads, copies, and reading a file's head through an open
 * folder descriptor. Contents are prepared and checked with TestFiles, so SafeFile is not judged
 * by its own reads. Failure cases look at the message as well as the returned value, and several
 * check that the old bytes or the folder listing are unchanged.
 */
#include "TestMain.h"

#include "FileSizeLimit.h"
#include "SafeFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row, so
// temporary folders are built again for every row.
class tst_SafeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.bin"));
        QString error;
        QVERIFY(SafeFile::write(path, QByteArray("first"), &error));
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end. The 0xff and the CR LF pair would show any text conversion on the way to
        // disk.
        QVERIFY(SafeFile::write(path, QByteArray("\0\xff\r\n", 4), &error));
        QCOMPARE(TestFiles::read(path), QByteArray("\0\xff\r\n", 4));
        QVERIFY(error.isEmpty());
        // Empty data is a valid write: it leaves an empty file in place of the four bytes.
        QVERIFY(SafeFile::write(path, QByteArray(), &error));
        QCOMPARE(TestFiles::read(path), QByteArray());
    }

    void failingTargets_data()
    {
        QTest::addColumn<QString>("relative");
        // The test makes "blocker" a regular file, so no folder can exist there to hold x.txt.
        QTest::newRow("parent is a file") << "blocker/x.txt";
        QTest::newRow("target is a folder") << "folder";
    }

    void failingTargets()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("blocker")), "x"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = dir.filePath(relative);
        QString error;
        QVERIFY(!SafeFile::write(path, QByteArray("data"), &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!SafeFile::write(QString(), QByteArray("data"), &error));
        QVERIFY(!error.isEmpty());
    }

    // A full disk must never pass for a complete file: the old file stays.
    void fullDiskKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Account.bin"));
        // Written before the limit is lowered, since 3000 bytes would not fit under 1024 either.
        const QByteArray before = TestFiles::pseudoRandom(3000);
        QVERIFY(TestFiles::write(path, before));
        QString error;
        bool ok = true;
        {
            // The inner block ends the limit's life before the checks. The 5000 bytes cannot fit
            // in 1024, so the write must fail partway, as on a full disk.
            FileSizeLimit limit(1024);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            ok = SafeFile::write(path, TestFiles::pseudoRandom(5000, 7), &error);
        }
        QVERIFY(!ok);
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(TestFiles::read(path), before);
        // Hidden files are listed too, so a temporary copy left behind under a dot name would fail
        // the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Account.bin")});
    }

    void createsMissingFolder()
    {
        QTemporaryDir dir;
        // Neither a nor a/b exists yet, so two levels have to be created.
        const QString path = dir.filePath(QStringLiteral("a/b/c.txt"));
        QString error;
        QVERIFY(SafeFile::writeCreatingDir(path, QByteArray("ok"), &error));
        QCOMPARE(TestFiles::read(path), QByteArray("ok"));
    }

    void readsWholeFileOrPrefix()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mob"));
        const QByteArray bytes = TestFiles::pseudoRandom(1040);
        QVERIFY(TestFiles::write(path, bytes));
        QByteArray data;
        QString error;
        QVERIFY(SafeFile::read(path, &data, &error));
        QCOMPARE(data, bytes);
        // The last argument caps the bytes read: 96 gives the first 96 of 1040, while 5000 is past
        // the end and gives all 1040 without an error.
        QVERIFY(SafeFile::read(path, &data, &error, 96));
        QCOMPARE(data, bytes.left(96));
        QVERIFY(SafeFile::read(path, &data, &error, 5000));
        QCOMPARE(data, bytes);
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("empty")), QByteArray()));
        // data still holds 1040 bytes from the read before, so finding it empty shows that a
        // successful read replaces the old content.
        QVERIFY(SafeFile::read(dir.filePath(QStringLiteral("empty")), &data, &error));
        QVERIFY(data.isEmpty());
    }

    void readRefusesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        // A plain blocking open of a FIFO waits for a writer, and none ever comes here, so a
        // regression would hang the test instead of failing it.
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("empty path") << "";
    }

    void readRefusesWhatIsNotAFile()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
        // An empty row has to stay an empty path; dir.filePath() would turn it into one based on
        // the temporary folder.
        const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
        // Filled beforehand to prove that a refused read clears the buffer and leaves no stale
        // bytes for the caller.
        QByteArray data("left over");
        QString error;
        QVERIFY(!SafeFile::read(path, &data, &error));
        QVERIFY(data.isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("Nao foi possivel abrir")), qPrintable(error));
    }

    // The backup copy: the bytes as they are, a target replaced, and a FIFO
    // refused at once (never waited on).
    void copyChecksEveryStep()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a.txt"));
        const QString target = dir.filePath(QStringLiteral("a.txt.bak"));
        QVERIFY(TestFiles::write(source, QByteArray("linha\r\n\xe7", 8)));
        // The old target has 19 bytes and the source 8, so a copy that did not cut the file would
        // leave a visible tail.
        QVERIFY(TestFiles::write(target, "antigo e mais longo"));
        QString error;
        QVERIFY2(SafeFile::copy(source, target, &error), qPrintable(error));
        QCOMPARE(TestFiles::read(target), QByteArray("linha\r\n\xe7", 8));

        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!SafeFile::copy(fifo, dir.filePath(QStringLiteral("fifo.bak")), &error));
        QCOMPARE(error, QStringLiteral("Nao foi possivel abrir %1").arg(fifo));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("fifo.bak"))));
        // A missing source must fail before the existing target is touched.
        QVERIFY(!SafeFile::copy(dir.filePath(QStringLiteral("nada")), target, &error));
        QCOMPARE(TestFiles::read(target), QByteArray("linha\r\n\xe7", 8)); // untouched
    }

    // The head of a file of an open folder: what the folder's scans read.
    void readHeadAt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("knownRegular");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("longer file") << "long" << false << 4 << QByteArray("abcd");
        QTest::newRow("listed as regular") << "long" << true << 4 << QByteArray("abcd");
        QTest::newRow("shorter file") << "short" << false << 2 << QByteArray("xy");
        QTest::newRow("empty file") << "empty" << false << 0 << QByteArray();
        QTest::newRow("link to a file") << "link" << false << 4 << QByteArray("abcd");
        // -2 is expected where there is no regular file to read, and -1 for a regular file that is
        // there but cannot be opened. An empty file is neither: it gives 0.
        QTest::newRow("dangling link") << "dangling" << false << -2 << QByteArray();
        QTest::newRow("missing") << "nada" << false << -2 << QByteArray();
        QTest::newRow("folder") << "folder" << false << -2 << QByteArray();
        QTest::newRow("fifo, never waited on") << "fifo" << false << -2 << QByteArray();
        QTest::newRow("unreadable") << "locked" << false << -1 << QByteArray();
    }

    void readHeadAt()
    {
        QFETCH(QString, name);
        QFETCH(bool, knownRegular);
        QFETCH(int, result);
        QFETCH(QByteArray, head);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("long")), "abcdefgh"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("short")), "xy"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("empty")), ""));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("locked")), "abcd"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("long")), dir.filePath(QStringLiteral("link"))));
        // "gone" is never created, which makes this link dangle.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
        // Permissions are dropped only after the content is written. The name is relative to the
        // folder descriptor in the call below, not to the current folder.
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("locked"))).constData(), 0), 0);
        if (name == QLatin1String("locked") && ::geteuid() == 0)
            QSKIP("root reads a file without read permission");

        const int folderFd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folderFd >= 0);
        // Exactly as large as the count asked for, with no room for a terminator, so the length
        // must come from the result.
        char out[4] = {};
        const int read = SafeFile::readHeadAt(folderFd, QFile::encodeName(name).constData(), out, 4, knownRegular);
        ::close(folderFd);
        QCOMPARE(read, result);
        // A failure such as -2 becomes length 0, because QByteArray takes a negative size to mean
        // a zero-terminated string. The "short" row gives 2 and compares just "xy".
        QCOMPARE(QByteArray(out, qMax(read, 0)), head);
    }
};

QEL_TEST_MAIN(tst_SafeFile)
#include "tst_SafeFile.moc"
