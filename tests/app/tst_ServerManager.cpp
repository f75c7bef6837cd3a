#include "TestMain.h"

#include "ClientPanel.h"
#include "GameToolsPanel.h"
#include "ProjectSettings.h"
#include "ServerManager.h"
#include "ServerPanel.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>

#include <memory>

namespace {
// A server stand-in: prints a start line, writes "<tag> term" to the events
// file when asked to end, takes `grace` seconds to "save", then exits 0.
QByteArray serverBody(const QByteArray& tag, const QByteArray& eventsFile, const QByteArray& grace = "0.2")
{
    return "trap 'echo \"" + tag + " term $(date +%s%N)\" >> \"" + eventsFile + "\"; sleep " + grace
           + "; echo \"" + tag + " saved\" >> \"" + eventsFile + "\"; exit 0' TERM\n"
             "echo \"" + tag + " up\"\n"
             "while true; do sleep 0.2 & wait $!; done\n";
}

QStringList logLines(ServerManager& w)
{
    return w.generalLog()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
}

class tst_ServerManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempRelease> release;
    QString eventsFile;
    QString binDir;

    // Stores the release's paths, so the window's own load reads them.
    void storeRelease()
    {
        QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
        s.clear();
        s.setValue(QStringLiteral("releaseRoot"), release->root());
        s.setValue(QStringLiteral("dataServerBin"), release->dataServer() + QStringLiteral("/dbsrv"));
        s.setValue(QStringLiteral("dataServerDir"), release->dataServer());
        s.setValue(QStringLiteral("gameServerBin"), release->gameServer() + QStringLiteral("/zrsrv"));
        s.setValue(QStringLiteral("gameServerDir"), release->gameServer());
        s.setValue(QStringLiteral("clientExe"), release->path(QStringLiteral("QEL.exe")));
        s.setValue(QStringLiteral("winePath"), binDir + QStringLiteral("/wine"));
        s.sync();
    }

    bool eventsContain(const QString& line) const
    {
        return QString::fromUtf8(TestFiles::read(eventsFile)).contains(line);
    }

private Q_SLOTS:
    void init()
    {
        release = std::make_unique<TempRelease>();
        eventsFile = release->path(QStringLiteral("events.txt"));
        // Outside programs the window's pages may start: stand-ins first on PATH.
        binDir = release->path(QStringLiteral("bin"));
        for (const char* tool : {"docker", "wine", "wine64", "pkill"})
            TestFiles::writeScript(binDir + QLatin1Char('/') + QLatin1String(tool), "exit 1\n");
        qputenv("PATH", (binDir + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
        TestFiles::write(release->path(QStringLiteral("QEL.exe")), "MZ");
        release->addScript(QStringLiteral("DataServer/dbsrv"), serverBody("ds", eventsFile.toUtf8()));
        release->addScript(QStringLiteral("GameServer/zrsrv"), serverBody("gs", eventsFile.toUtf8()));
        storeRelease();
        Dialogs::clear();
    }

    void cleanup()
    {
        release.reset();
    }

    void pageKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("servers") << "servers" << 0;
        QTest::newRow("unknown") << "whatever" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("accounts") << "accounts" << 1;
        QTest::newRow("Contas upper") << "Contas" << 1;
        QTest::newRow("contas leading blank") << " contas" << 0;
        QTest::newRow("client") << "client" << 2;
        QTest::newRow("cliente") << "cliente" << 2;
        QTest::newRow("items") << "items" << 3;
        QTest::newRow("itens") << "itens" << 3;
        QTest::newRow("itemlist") << "itemlist" << 3;
        for (const char* k : {"game", "jogo", "events", "eventos", "drop", "npc"})
            QTest::newRow(k) << k << 4;
        for (const char* k : {"skills", "skill", "skilldata"})
            QTest::newRow(k) << k << 5;
        for (const char* k : {"edititems", "itemedit", "edit_item"})
            QTest::newRow(k) << k << 6;
        QTest::newRow("docker") << "docker" << 7;
        QTest::newRow("containers") << "CONTAINERS" << 7;
        for (const char* k : {"config", "settings", "configuracao"})
            QTest::newRow(k) << k << 8;
    }

    void pageKeys()
    {
        QFETCH(QString, key);
        QFETCH(int, page);
        QCOMPARE(ServerManager::pageForKey(key), page);
    }

    void showPageSelectsHubSection()
    {
        ServerManager w;
        QCOMPARE(w.currentPageIndex(), 0);
        QCOMPARE(w.pages()->count(), 9);

        w.showPage(QStringLiteral("drop"));
        QCOMPARE(w.pages()->currentIndex(), 4);
        QCOMPARE(w.eventsHub()->currentSection(), 8);
        QCOMPARE(w.eventsHub()->sectionTitle(), QStringLiteral("Drop de monstros"));

        w.showPage(QStringLiteral("game"));
        QCOMPARE(w.pages()->currentIndex(), 4);
        QCOMPARE(w.eventsHub()->currentSection(), 8); // unchanged

        w.showPage(QStringLiteral("NPC"));
        QCOMPARE(w.eventsHub()->currentSection(), 1);
        w.showPage(QStringLiteral("eventos"));
        QCOMPARE(w.eventsHub()->currentSection(), 0);

        w.showPage(QStringLiteral("config"));
        QCOMPARE(w.currentPageIndex(), 8);
        QCOMPARE(w.pages()->currentIndex(), 8);
    }

    void sidebarButtonsSelectPages()
    {
        ServerManager w;
        QCOMPARE(w.navButton(0)->text(), QStringLiteral("  Servidores"));
        QCOMPARE(w.navButton(8)->text(), QStringLiteral("  Configuração"));
        for (int i = 8; i >= 0; --i) {
            w.navButton(i)->click();
            QCOMPARE(w.currentPageIndex(), i);
            QCOMPARE(w.pages()->currentIndex(), i);
        }
        // The highlighted button differs from the others only by its style.
        QVERIFY(w.navButton(0)->styleSheet() != w.navButton(1)->styleSheet());
        QCOMPARE(w.navButton(1)->styleSheet(), w.navButton(2)->styleSheet());
    }

    void logLineFormat()
    {
        ServerManager w;
        w.generalLog()->clear();
        w.onLogMessage(QStringLiteral("Fonte"), QString());
        QVERIFY(w.generalLog()->toPlainText().isEmpty());

        w.onLogMessage(QStringLiteral("Fonte"), QStringLiteral("  texto com <b>tag</b>  \n"));
        w.onLogMessage(QStringLiteral("Outra"), QStringLiteral("   "));
        const QStringList lines = w.generalLog()->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] Fonte: texto com <b>tag</b>$"))
                    .match(lines.value(0))
                    .hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] Outra: $")).match(lines.value(1)).hasMatch());
    }

    void generalLogIsBounded()
    {
        ServerManager w;
        for (int i = 0; i < 8200; ++i)
            w.onLogMessage(QStringLiteral("S"), QStringLiteral("linha %1").arg(i));
        QVERIFY(w.generalLog()->document()->blockCount() <= 8001);
        QVERIFY(w.generalLog()->toPlainText().contains(QStringLiteral("linha 8199")));
        QVERIFY(!w.generalLog()->toPlainText().contains(QStringLiteral("linha 10\n")));
    }

    void startAllThenStopAllInOrder()
    {
        ServerManager w;
        QElapsedTimer clock;
        clock.start();
        w.onStartAll();
        QTRY_VERIFY_WITH_TIMEOUT(w.dataServer()->isRunning(), 5000);
        QVERIFY(!w.gameServer()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(w.gameServer()->isRunning(), 8000);
        QVERIFY(clock.elapsed() >= 1400);

        const QStringList started = logLines(w);
        QVERIFY(started.filter(QStringLiteral("DataServer (dbsrv): ONLINE")).size() == 1);
        QVERIFY(started.filter(QStringLiteral("GameServer (zrsrv): ONLINE")).size() == 1);
        QTRY_VERIFY_WITH_TIMEOUT(logLines(w).filter(QStringLiteral("GameServer (zrsrv): gs up")).size() == 1, 5000);

        w.onStopAll();
        QTRY_VERIFY_WITH_TIMEOUT(!w.gameServer()->isRunning() && !w.dataServer()->isRunning(), 10000);
        const QStringList events = QString::fromUtf8(TestFiles::read(eventsFile)).split(QLatin1Char('\n'));
        const int gsTerm = events.indexOf(QRegularExpression(QStringLiteral("^gs term.*")));
        const int dsTerm = events.indexOf(QRegularExpression(QStringLiteral("^ds term.*")));
        QVERIFY(gsTerm >= 0 && dsTerm > gsTerm);
        const qint64 gsNs = events.at(gsTerm).section(QLatin1Char(' '), 2).toLongLong();
        const qint64 dsNs = events.at(dsTerm).section(QLatin1Char(' '), 2).toLongLong();
        QVERIFY2((dsNs - gsNs) / 1000000 >= 1100, qPrintable(QString::number((dsNs - gsNs) / 1000000)));
        QTRY_VERIFY_WITH_TIMEOUT(logLines(w).filter(QStringLiteral("DataServer (dbsrv): OFFLINE")).size() == 1, 5000);
    }

    void startAllTriesGameServerWhenDataServerIsMissing()
    {
        QFile::remove(release->dataServer() + QStringLiteral("/dbsrv"));
        ServerManager w;
        w.onStartAll();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Erro"));
        QTRY_VERIFY_WITH_TIMEOUT(w.gameServer()->isRunning(), 8000);
        QVERIFY(!w.dataServer()->isRunning());
        w.gameServer()->stopAndWait(5000);
    }

    void crashShowsInGeneralLog()
    {
        release->addScript(QStringLiteral("GameServer/zrsrv"), "echo boom; exit 3\n");
        ServerManager w;
        w.gameServer()->startServer();
        QTRY_VERIFY_WITH_TIMEOUT(logLines(w).filter(QStringLiteral("GameServer (zrsrv): OFFLINE")).size() == 1, 8000);
        QVERIFY(!w.gameServer()->isRunning());
    }

    void quietCloseSavesDetectedPaths()
    {
        {
            QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
            s.clear();
            s.sync();
        }
        const QString oldCwd = QDir::currentPath();
        QDir::setCurrent(release->root());
        {
            ServerManager w;
            QCloseEvent ev;
            QCoreApplication::sendEvent(&w, &ev);
            QVERIFY(ev.isAccepted());
        }
        QDir::setCurrent(oldCwd);
        QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
        QCOMPARE(s.value(QStringLiteral("releaseRoot")).toString(), QDir(release->root()).canonicalPath());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void closeWithServerRunningAnsweredNo()
    {
        ServerManager w;
        int quits = 0;
        w.setQuitHandler([&quits] { ++quits; });
        w.dataServer()->startServer();
        QTRY_VERIFY_WITH_TIMEOUT(w.dataServer()->isRunning(), 5000);

        Dialogs::queueButton(QMessageBox::No);
        QCloseEvent ev;
        QCoreApplication::sendEvent(&w, &ev);
        QVERIFY(!ev.isAccepted());
        QCOMPARE(Dialogs::last().title, QStringLiteral("Sair"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Parar servidores e fechar?"));
        QCOMPARE(Dialogs::last().defaultButton, QMessageBox::No);
        QTest::qWait(1500);
        QVERIFY(w.dataServer()->isRunning());
        QCOMPARE(quits, 0);
        w.dataServer()->stopAndWait(5000);
    }

    // A DataServer that needs 3 s to write its files gets them: the quit
    // waits for both servers, not a fixed 2 s.
    void closeAnsweredYesQuitsWhenServersEnded()
    {
        release->addScript(QStringLiteral("DataServer/dbsrv"), serverBody("ds", eventsFile.toUtf8(), "3"));
        ServerManager w;
        bool quit = false;
        QElapsedTimer clock;
        w.setQuitHandler([&] { quit = true; });
        w.dataServer()->startServer();
        w.gameServer()->startServer();
        QTRY_VERIFY_WITH_TIMEOUT(w.dataServer()->isRunning() && w.gameServer()->isRunning(), 5000);

        Dialogs::queueButton(QMessageBox::Yes);
        QCloseEvent ev;
        clock.start();
        QCoreApplication::sendEvent(&w, &ev);
        QVERIFY(!ev.isAccepted());
        QTRY_VERIFY_WITH_TIMEOUT(quit, 15000);
        QVERIFY(clock.elapsed() >= 1200 + 2900);
        QVERIFY(eventsContain(QStringLiteral("ds saved")));
        QVERIFY(eventsContain(QStringLiteral("gs saved")));
        QVERIFY(!w.dataServer()->isRunning());
        // Nothing was saved on this path.
        QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
        QCOMPARE(s.value(QStringLiteral("releaseRoot")).toString(), release->root());
    }

    void closeAnsweredYesSavesNothing_data()
    {
        QTest::addColumn<bool>("withServers");
        QTest::addColumn<bool>("withClient");
        QTest::newRow("servers running") << true << false;
        QTest::newRow("only the client running") << false << true;
    }

    // The quit after "Sim" closes the window once more, as QApplication's
    // quit does; that close must let the window go (a refused close cancels
    // the quit) and must not save the paths, though nothing runs any more.
    void closeAnsweredYesSavesNothing()
    {
        QFETCH(bool, withServers);
        QFETCH(bool, withClient);
        TestFiles::writeScript(binDir + QStringLiteral("/wine"),
                               "trap 'exit 0' TERM\nwhile :; do sleep 0.2 & wait $!; done\n");
        ServerManager w;
        bool quit = false;
        bool secondCloseAccepted = false;
        w.setQuitHandler([&] {
            QCloseEvent again;
            QCoreApplication::sendEvent(&w, &again);
            secondCloseAccepted = again.isAccepted();
            quit = true;
        });
        if (withServers) {
            w.dataServer()->startServer();
            w.gameServer()->startServer();
            QTRY_VERIFY_WITH_TIMEOUT(w.dataServer()->isRunning() && w.gameServer()->isRunning(), 5000);
        }
        if (withClient) {
            w.client()->startServer();
            QVERIFY(w.client()->isRunning());
        }
        // A value changed in memory only: a save would put it in the store.
        ProjectSettings::instance()->setAccountDir(QStringLiteral("/so/na/memoria"));

        Dialogs::queueButton(QMessageBox::Yes);
        QCloseEvent ev;
        QCoreApplication::sendEvent(&w, &ev);
        QVERIFY(!ev.isAccepted());
        QTRY_VERIFY_WITH_TIMEOUT(quit, 15000);
        QVERIFY(secondCloseAccepted);
        QVERIFY(!w.dataServer()->isRunning());
        QVERIFY(!w.gameServer()->isRunning());
        QCOMPARE(Dialogs::shown().size(), 1);
        QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
        QCOMPARE(s.value(QStringLiteral("accountDir")).toString(), QString());
        if (withClient)
            w.client()->stopAndWait(5000);
    }

    void destructorGivesServersTheirGrace()
    {
        release->addScript(QStringLiteral("DataServer/dbsrv"), serverBody("ds", eventsFile.toUtf8(), "1"));
        auto w = std::make_unique<ServerManager>();
        w->dataServer()->startServer();
        QTRY_VERIFY_WITH_TIMEOUT(w->dataServer()->isRunning(), 5000);
        w.reset();
        QVERIFY(eventsContain(QStringLiteral("ds saved")));
    }

    void rescanWithoutRelease()
    {
        {
            QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
            s.clear();
        }
        const QString oldCwd = QDir::currentPath();
        QDir::setCurrent(QDir::tempPath());
        ServerManager w;
        w.onRescan();
        QDir::setCurrent(oldCwd);
        QVERIFY(logLines(w).filter(QStringLiteral("Scan: Nenhuma Release encontrada.")).size() == 1);
    }

    void rescanFindsReleaseAndSaves()
    {
        {
            QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
            s.clear();
        }
        const QString oldCwd = QDir::currentPath();
        ServerManager w;
        QDir::setCurrent(release->root());
        w.onRescan();
        QDir::setCurrent(oldCwd);
        const QString root = QDir(release->root()).canonicalPath();
        QVERIFY(logLines(w).filter(QStringLiteral("Scan: Binários re-detectados em ") + root).size() == 1);
        QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
        QCOMPARE(s.value(QStringLiteral("releaseRoot")).toString(), root);
        QCOMPARE(s.value(QStringLiteral("dataServerBin")).toString(), root + QStringLiteral("/DataServer/dbsrv"));
    }

    void applySettingsLogsOnce()
    {
        ServerManager w;
        w.applySettings();
        QCOMPARE(logLines(w).filter(QStringLiteral("Config: Caminhos atualizados.")).size(), 1);
    }

    void editIpsWithoutRelease()
    {
        {
            QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
            s.clear();
        }
        const QString oldCwd = QDir::currentPath();
        QDir::setCurrent(QDir::tempPath());
        ServerManager w;
        w.onEditIps();
        QDir::setCurrent(oldCwd);
        QCOMPARE(Dialogs::last().title, QStringLiteral("IPs"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Configure a pasta Release primeiro."));
    }
};

QEL_TEST_MAIN(tst_ServerManager)
#include "tst_ServerManager.moc"
