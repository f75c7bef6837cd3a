/*
 * Checks the order in which WineLocator tries its candidates, which of them it accepts, and what
 * find() returns when none is accepted. The tests steer it through PATH and the current folder,
 * both shared by the whole process, so init() saves them and cleanup() puts them back around every
 * test.
 */
#include "TestMain.h"

#include "TestFiles.h"
#include "WineLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class tst_WineLocator : public QObject
{
    Q_OBJECT

private:
    QByteArray savedPath;
    QString savedCwd;

private Q_SLOTS:
    void init()
    {
        savedPath = qgetenv("PATH");
        savedCwd = QDir::currentPath();
    }

    // Qt Test calls this after a failed or skipped test too, so a changed PATH cannot leak into
    // the next one.
    void cleanup()
    {
        qputenv("PATH", savedPath);
        QDir::setCurrent(savedCwd);
    }

    void candidateOrder()
    {
        // Order matters: absolute paths come first and the bare name last, as find() falls back to
        // it.
        QCOMPARE(WineLocator::candidates(),
                 (QStringList{"/usr/bin/wine", "/usr/local/bin/wine", "/usr/bin/wine64", "/usr/local/bin/wine64",
                              "wine"}));
    }

    // A path counts only as an executable file; a bare name only on the
    // search path, never in the current folder.
    void acceptRule()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::writeScript(dir.filePath(QStringLiteral("bin/wine")), "exit 0\n"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("plain/wine")), "not executable"));
        // Folders normally carry execute permission, so a check of that bit alone would accept
        // this one.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder/wine"))));
        QVERIFY(TestFiles::writeScript(dir.filePath(QStringLiteral("cwd/wine")), "exit 0\n"));

        const QString onPath = dir.filePath(QStringLiteral("bin/wine"));
        QCOMPARE(WineLocator::accept(onPath), onPath);
        QCOMPARE(WineLocator::accept(dir.filePath(QStringLiteral("plain/wine"))), QString());
        QCOMPARE(WineLocator::accept(dir.filePath(QStringLiteral("folder/wine"))), QString());
        QCOMPARE(WineLocator::accept(dir.filePath(QStringLiteral("missing/wine"))), QString());
        QCOMPARE(WineLocator::accept(QString()), QString());

        QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("cwd"))));
        // The current folder holds an executable wine, but PATH names only a folder whose wine is
        // itself a folder, so nothing qualifies.
        qputenv("PATH", dir.filePath(QStringLiteral("folder")).toLocal8Bit());
        QCOMPARE(WineLocator::accept(QStringLiteral("wine")), QString());
        // The unusable entry comes first: the search must pass over it and go on to bin, returning
        // the full path.
        qputenv("PATH", (dir.filePath(QStringLiteral("folder")) + QLatin1Char(':') + dir.filePath(QStringLiteral("bin")))
                            .toLocal8Bit());
        QCOMPARE(WineLocator::accept(QStringLiteral("wine")), onPath);
    }

    void findFallsBackToTheBareName()
    {
        // An installed absolute candidate would be found before the bare name and change both
        // results below.
        for (const QString& c : WineLocator::candidates()) {
            if (c.startsWith(QLatin1Char('/')) && QFile::exists(c))
                QSKIP("a Wine is installed in a standard place on this machine");
        }
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        QVERIFY(TestFiles::writeScript(dir.filePath(QStringLiteral("wine")), "exit 0\n"));
        qputenv("PATH", QByteArray("/nonexistent"));
        // Nothing is accepted here, not even the script in the current folder, so the name comes
        // back without a path.
        QCOMPARE(WineLocator::find(), QStringLiteral("wine"));
        QVERIFY(TestFiles::writeScript(dir.filePath(QStringLiteral("bin/wine")), "exit 0\n"));
        qputenv("PATH", dir.filePath(QStringLiteral("bin")).toLocal8Bit());
        QCOMPARE(WineLocator::find(), dir.filePath(QStringLiteral("bin/wine")));
    }
};

QEL_TEST_MAIN(tst_WineLocator)
#include "tst_WineLocator.moc"
