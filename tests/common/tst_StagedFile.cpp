#include "TestMain.h"

#include "FileSizeLimit.h"
#include "StagedFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class tst_StagedFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stageThenCommitReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Account.bin"));
        QVERIFY(TestFiles::write(path, "old"));
        StagedFile file(path);
        QString error;
        QVERIFY(file.stage(QByteArray("new\0bytes", 9), &error));
        // Staged but not committed: the original is still there as it was.
        QCOMPARE(TestFiles::read(path), QByteArray("old"));
        QVERIFY(file.commit(&error));
        QCOMPARE(TestFiles::read(path), QByteArray("new\0bytes", 9));
        QVERIFY(error.isEmpty());
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Account.bin")});
    }

    void cancelledOrDroppedLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("0.bin"));
        QVERIFY(TestFiles::write(path, "old"));
        {
            StagedFile file(path);
            QVERIFY(file.stage("never committed"));
        }
        StagedFile file(path);
        QVERIFY(file.stage("cancelled"));
        file.cancel();
        QString error;
        QVERIFY(!file.commit(&error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(TestFiles::read(path), QByteArray("old"));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("0.bin")});
    }

    // A full disk while staging: the stage reports it, nothing is replaced,
    // and no half-written copy is left beside the original.
    void fullDiskKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Account.bin"));
        const QByteArray before = TestFiles::pseudoRandom(3000);
        QVERIFY(TestFiles::write(path, before));
        StagedFile file(path);
        QString error;
        bool staged = true;
        {
            FileSizeLimit limit(1024);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            staged = file.stage(TestFiles::pseudoRandom(5000, 7), &error);
        }
        QVERIFY(!staged);
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao gravar ")) && error.contains(path), qPrintable(error));
        QVERIFY(!file.commit());
        QCOMPARE(TestFiles::read(path), before);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Account.bin")});
    }

    // The reason to stage: several files are written first and committed
    // only when every one of them was written; one that does not fit leaves
    // all of them as they were.
    void severalFilesAllOrNothing()
    {
        QTemporaryDir dir;
        const QStringList names = {QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")};
        for (const QString& n : names)
            QVERIFY(TestFiles::write(dir.filePath(n), "old " + n.toLatin1()));
        const QList<QByteArray> data = {QByteArray(500, 'a'), QByteArray(4000, 'b'), QByteArray(500, 'c')};
        bool allStaged = true;
        {
            std::vector<std::unique_ptr<StagedFile>> staged;
            FileSizeLimit limit(1024);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            for (int i = 0; i < names.size() && allStaged; ++i) {
                staged.push_back(std::make_unique<StagedFile>(dir.filePath(names.at(i))));
                allStaged = staged.back()->stage(data.at(i));
            }
        }
        QVERIFY(!allStaged);
        for (const QString& n : names)
            QCOMPARE(TestFiles::read(dir.filePath(n)), "old " + n.toLatin1());
        QCOMPARE(filesIn(dir.path()), names);
    }

    void unwritableTarget()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        StagedFile file(dir.filePath(QStringLiteral("folder")));
        QString error;
        QVERIFY(!file.stage("x", &error));
        QVERIFY2(error.contains(dir.filePath(QStringLiteral("folder"))), qPrintable(error));
        StagedFile empty{QString()};
        QVERIFY(!empty.stage("x", &error));
        QVERIFY(!error.isEmpty());
    }
    // A path that is a symbolic link: by default the new bytes go to the
    // file it points to and the link stays; with ReplaceLink the link itself
    // becomes a regular file and its old target keeps its bytes.
    void linkPolicies_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("write through the link") << false;
        QTest::newRow("replace the link") << true;
    }

    void linkPolicies()
    {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(TestFiles::write(target, "target"));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(QFile::link(QStringLiteral("target.txt"), link));
        StagedFile file(link, replace ? StagedFile::ReplaceLink : StagedFile::WriteThroughLink);
        QString error;
        QVERIFY2(file.stage("new", &error), qPrintable(error));
        // Staged only: both files as they were.
        QCOMPARE(TestFiles::read(target), QByteArray("target"));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY2(file.commit(&error), qPrintable(error));
        QCOMPARE(file.failedStep(), StagedFile::NoFailure);
        QCOMPARE(TestFiles::read(link), QByteArray("new"));
        QCOMPARE(QFileInfo(link).isSymLink(), !replace);
        QCOMPARE(TestFiles::read(target), replace ? QByteArray("target") : QByteArray("new"));
        // The file put in the link's place reads and writes as its target did.
        QCOMPARE(QFileInfo(link).permissions() & 0x0fff, QFileInfo(target).permissions() & 0x0fff);
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("link.txt"), QStringLiteral("target.txt")}));
    }

    // A link replaced but never committed leaves the link and no staged copy.
    void replacedLinkNotCommitted()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("target.txt")), "target"));
        QVERIFY(QFile::link(QStringLiteral("target.txt"), link));
        {
            StagedFile file(link, StagedFile::ReplaceLink);
            QVERIFY(file.stage("never committed"));
        }
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::read(link), QByteArray("target"));
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("link.txt"), QStringLiteral("target.txt")}));
    }

    // Which step failed, so a caller can word an unopenable file apart.
    void failedSteps()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        StagedFile folder(dir.filePath(QStringLiteral("folder")));
        QVERIFY(!folder.stage("x"));
        QCOMPARE(folder.failedStep(), StagedFile::OpenFailed);
        StagedFile big(dir.filePath(QStringLiteral("big.bin")));
        bool staged = true;
        {
            FileSizeLimit limit(1024);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            staged = big.stage(TestFiles::pseudoRandom(5000, 7));
        }
        QVERIFY(!staged);
        QCOMPARE(big.failedStep(), StagedFile::WriteFailed);
    }
};

QEL_TEST_MAIN(tst_StagedFile)
#include "tst_StagedFile.moc"
