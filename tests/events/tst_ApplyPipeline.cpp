/*
 * Checks how data files are replaced on disk, using real files in temporary folders. A write first
 * copies the old contents to a backup, either one with a timestamp in its name or a single one
 * that is reused, and then replaces the target. The result carries a success flag, a message and
 * the backup path, which the tests compare with what the disk holds. If either step fails, the old
 * file must survive. A separate table test covers the reload command suggested for each kind of
 * file.
 */
#include "TestMain.h"

#include "ApplyPipeline.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

class tst_ApplyPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reloadHints_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("hint");
        const QString evento = QStringLiteral("/admin +reload evento   (alias: +reload npcevento)");
        QTest::newRow("Evento") << "Evento" << evento;
        // Case is ignored and several spellings share one hint, so "EVENTO", "event" and
        // "npcevento" must all give the same text as "Evento".
        QTest::newRow("EVENTO") << "EVENTO" << evento;
        QTest::newRow("event") << "event" << evento;
        QTest::newRow("npcevento") << "npcevento" << evento;
        QTest::newRow("missions") << "missions" << "/admin +reload missions";
        QTest::newRow("mission") << "Mission" << "/admin +reload missions";
        QTest::newRow("scheduled") << "schedule" << "/admin +reload scheduled";
        QTest::newRow("christmas") << "christmas" << "/admin +reload christmasmission";
        QTest::newRow("christmasmission") << "christmasmission" << "/admin +reload christmasmission";
        QTest::newRow("quest") << "quest" << "/admin +reload npcquest";
        QTest::newRow("npcquest") << "npcquest" << "/admin +reload npcquest";
        QTest::newRow("drop") << "drop" << "/admin +reloadnpc";
        QTest::newRow("npc") << "npc" << "/admin +reloadnpc";
        // A kind that is not recognised, here the Portuguese word, gets the generic hint with dots
        // instead of an empty one; so does an empty kind.
        QTest::newRow("missoes") << "missoes" << "/admin +reload ...";
        QTest::newRow("empty") << "" << "/admin +reload ...";
    }

    void reloadHints()
    {
        QFETCH(QString, kind);
        QFETCH(QString, hint);
        QCOMPARE(ApplyPipeline::reloadHintFor(kind), hint);
    }

    void timestampFormat()
    {
        // The anchors allow nothing but eight digits, a dash and six digits, which keeps the
        // suffix free of characters such as colons that some file systems refuse.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}$")).match(ApplyPipeline::timestampSuffix()).hasMatch());
    }

    void newFileInNewFolderHasNoBackup()
    {
        QTemporaryDir dir;
        // Neither Data nor sub exists yet, so the write has to create the parent folders itself.
        const QString path = dir.filePath(QStringLiteral("Data/sub/Missions.xml"));
        const ApplyResult r = ApplyPipeline::writeWithBackup(path, "<a/>");
        QVERIFY2(r.ok, qPrintable(r.message));
        // With no old file there is nothing to copy, so the path stays empty and the message has
        // no backup line.
        QVERIFY(r.backupPath.isEmpty());
        QVERIFY(r.reloadHint.isEmpty());
        QCOMPARE(r.message, QStringLiteral("Salvo: %1").arg(path));
        QCOMPARE(TestFiles::read(path), QByteArray("<a/>"));
    }

    // Two saves within one second: the second backup gets a suffix instead
    // of failing, and each backup holds the file as it was before its save.
    void backupsKeepEveryOldVersion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Scheduled.xml"));
        QVERIFY(TestFiles::write(path, "v1"));
        const ApplyResult first = ApplyPipeline::writeWithBackup(path, "v2");
        const ApplyResult second = ApplyPipeline::writeWithBackup(path, "v3");
        QVERIFY2(first.ok, qPrintable(first.message));
        QVERIFY2(second.ok, qPrintable(second.message));
        QVERIFY(first.backupPath.startsWith(path + QStringLiteral(".bak.")));
        // Equal names would let the second save overwrite the copy of "v1". The chain must end
        // with "v1" and "v2" in the backups and "v3" in the file.
        QVERIFY(first.backupPath != second.backupPath);
        QCOMPARE(TestFiles::read(first.backupPath), QByteArray("v1"));
        QCOMPARE(TestFiles::read(second.backupPath), QByteArray("v2"));
        QCOMPARE(TestFiles::read(path), QByteArray("v3"));
        QCOMPARE(first.message, QStringLiteral("Salvo: %1\nBackup: %2").arg(path, first.backupPath));
    }

    void singleBackupIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("npc/Orc"));
        QVERIFY(TestFiles::write(path, "one"));
        QVERIFY(ApplyPipeline::writeWithSingleBackup(path, "two").ok);
        // The first write left "one" in the backup; this one must replace it with "two", the
        // contents just before the save.
        const ApplyResult r = ApplyPipeline::writeWithSingleBackup(path, "three");
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.backupPath, path + QStringLiteral(".bak"));
        QCOMPARE(TestFiles::read(r.backupPath), QByteArray("two"));
        QCOMPARE(TestFiles::read(path), QByteArray("three"));
        // The file and its backup are all that may remain, so a leftover temporary file would make
        // the count wrong.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("npc"))).entryList(QDir::Files).size(), 2);
    }

    // A backup that cannot be made stops the write: the file is untouched.
    void failedBackupStopsTheWrite_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("timestamped") << false;
        QTest::newRow("single") << true;
    }

    void failedBackupStopsTheWrite()
    {
        QFETCH(bool, single);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        // The 600 bytes exceed the limit of 100 set below, while the three bytes of new content
        // would fit. The failure can therefore come only from the backup copy.
        const QByteArray before = TestFiles::pseudoRandom(600);
        QVERIFY(TestFiles::write(path, before));
        // Declared outside the block so the result outlives the limit object, and the files are
        // read back after that object is gone.
        ApplyResult r;
        {
            // Too little room for the copy: the backup fails first.
            FileSizeLimit limit(100);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            r = single ? ApplyPipeline::writeWithSingleBackup(path, "new") : ApplyPipeline::writeWithBackup(path, "new");
        }
        QVERIFY(!r.ok);
        // The path is reported even though the backup failed, because the message names it; the
        // partial copy itself must be gone.
        QVERIFY(!r.backupPath.isEmpty());
        QVERIFY2(r.message.startsWith(QStringLiteral("Falha ao criar backup: %1").arg(r.backupPath)), qPrintable(r.message));
        QCOMPARE(TestFiles::read(path), before);
        QVERIFY(!QFile::exists(r.backupPath));
    }

    // A full disk: the write fails with its reason, the old file survives.
    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ChristmasMission.txt"));
        const QByteArray before = TestFiles::pseudoRandom(500);
        QVERIFY(TestFiles::write(path, before));
        ApplyResult r;
        {
            // The limit lies between the two sizes: the backup of 500 bytes fits under 1024, the
            // new content of 5000 does not. So the backup succeeds and the write of the target
            // fails.
            FileSizeLimit limit(1024);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            r = ApplyPipeline::writeWithBackup(path, TestFiles::pseudoRandom(5000, 3));
        }
        QVERIFY(!r.ok);
        QVERIFY2(r.message.startsWith(QStringLiteral("Falha ao salvar %1\n").arg(path)), qPrintable(r.message));
        QCOMPARE(TestFiles::read(path), before);
        // The backup made before the failed write is kept, and its path is still in the result.
        QCOMPARE(TestFiles::read(r.backupPath), before);
    }
    // A file that cannot even be opened for writing (a folder in its place)
    // is reported as such, nothing is written and no backup is made.
    void unopenableFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        QVERIFY(QDir().mkpath(path));
        const ApplyResult r = ApplyPipeline::writeWithBackup(path, "<a/>");
        QVERIFY(!r.ok);
        // The opening words differ from those of a write that breaks off midway, so the user can
        // tell a target that cannot be opened from a full disk.
        QVERIFY2(r.message.startsWith(QStringLiteral("Nao foi possivel gravar %1\n").arg(path)), qPrintable(r.message));
        QVERIFY(r.backupPath.isEmpty());
        QVERIFY(QFileInfo(path).isDir());
    }

    // A data file that is a link is written through it by default (the
    // other pages' files); the event files ask for the link to be replaced.
    void linkedFile_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("write through") << false;
        QTest::newRow("replace the link") << true;
    }

    void linkedFile()
    {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real.xml"));
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        QVERIFY(TestFiles::write(target, "old"));
        // The link holds a relative name, which the system resolves against the link's own folder,
        // so it leads to the file written above.
        QVERIFY(QFile::link(QStringLiteral("real.xml"), path));
        const ApplyResult r = replace ? ApplyPipeline::writeWithBackup(path, "new", StagedFile::ReplaceLink)
                                      : ApplyPipeline::writeWithBackup(path, "new");
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(TestFiles::read(path), QByteArray("new"));
        // With the link replaced, the new text lives in a regular file at the path and the former
        // target keeps "old". Written through, the target itself changes and the link remains.
        QCOMPARE(TestFiles::read(target), replace ? QByteArray("old") : QByteArray("new"));
        QCOMPARE(QFileInfo(path).isSymLink(), !replace);
        // In both modes the backup holds the contents the link led to before the save.
        QCOMPARE(TestFiles::read(r.backupPath), QByteArray("old"));
    }
};

QEL_TEST_MAIN(tst_ApplyPipeline)
#include "tst_ApplyPipeline.moc"
