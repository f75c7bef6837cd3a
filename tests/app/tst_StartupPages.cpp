#include "TestMain.h"

#include "AccountEditorWidget.h"
#include "AccountPanel.h"
#include "ClientPanel.h"
#include "DemoWindowRelease.h"
#include "DockerPanel.h"
#include "EventListWidget.h"
#include "EvolutionMapWidget.h"
#include "GameToolsPanel.h"
#include "MissionsEditorWidget.h"
#include "NpcEventEditorWidget.h"
#include "QelTheme.h"
#include "ServerEventsWidget.h"
#include "ProjectSettings.h"
#include "ServerManager.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QImage>
#include <QTextBrowser>
#include <QTextEdit>

namespace {

// What a page shows, widget by widget in the order they were made: texts,
// states, table cells and list rows.
QStringList shown(const QWidget* page)
{
    QStringList out;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        // The limits a page sets on its parts (tables fitted to their rows).
        const QString kind = QStringLiteral("%1 [%2x%3..%4x%5]: ")
                                 .arg(QLatin1String(w->metaObject()->className()))
                                 .arg(w->minimumWidth())
                                 .arg(w->minimumHeight())
                                 .arg(w->maximumWidth())
                                 .arg(w->maximumHeight());
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            out << kind + label->text() + QLatin1Char(' ') + label->styleSheet();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            out << kind + button->text() + (button->isEnabled() ? QString() : QStringLiteral(" (off)"))
                       + (button->isChecked() ? QStringLiteral(" [x]") : QString());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            out << kind + edit->text();
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            out << kind + spin->text();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            out << kind + combo->currentText() + QStringLiteral(" of %1").arg(combo->count());
        } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
            out << kind + QStringLiteral("%1x%2 at %3").arg(table->rowCount()).arg(table->columnCount()).arg(table->currentRow());
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem* item = table->item(r, c))
                        out << QStringLiteral("  %1,%2 %3").arg(r).arg(c).arg(item->text());
        } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            out << kind + QStringLiteral("%1 at %2").arg(list->count()).arg(list->currentRow());
            for (int r = 0; r < list->count(); ++r)
                out << QStringLiteral("  ") + list->item(r)->text();
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            out << kind + QStringLiteral("%1x%2").arg(model->rowCount()).arg(model->columnCount());
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    out << QStringLiteral("  %1,%2 %3").arg(r).arg(c).arg(model->index(r, c).data().toString());
        } else if (const auto* text = qobject_cast<const QTextEdit*>(w)) {
            out << kind + text->toPlainText();
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
            out << kind + plain->toPlainText();
        }
    }
    return out;
}

} // namespace

// The main window makes the events hub's sections without their widgets and
// builds each when it is first shown, from what it read at start-up; built
// so, every section shows exactly what it shows when built at once.
class tst_StartupPages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QString error;
        QVERIFY2(DemoWindowRelease::writeAndUse(folder.filePath(QStringLiteral("release")), &error), qPrintable(error));
    }

    void hubSectionsBuiltOnFirstShowShowWhatTheyRead()
    {
        ServerManager window;
        GameToolsPanel* hub = window.eventsHub();
        QWidget* const waiting[] = {hub->findChild<EventListWidget*>(),    hub->findChild<NpcEventEditorWidget*>(),
                                    hub->findChild<MissionsEditorWidget*>(), hub->findChild<EvolutionMapWidget*>(),
                                    hub->findChild<ServerEventsWidget*>()};
        for (QWidget* section : waiting) {
            QVERIFY(section);
            QVERIFY2(section->findChildren<QWidget*>().isEmpty(), section->metaObject()->className());
        }

        GameToolsPanel builtAtOnce;
        QVERIFY(!builtAtOnce.findChild<MissionsEditorWidget*>()->findChildren<QWidget*>().isEmpty());
        QCOMPARE(hub->statusText(), builtAtOnce.statusText());
        QCOMPARE(hub->eventModel().blocks.size(), builtAtOnce.eventModel().blocks.size());
        // The spawns (scanned ahead on a worker thread for the window) too.
        QCOMPARE(hub->spawns().spawns.size(), builtAtOnce.spawns().spawns.size());
        QVERIFY(hub->spawns().spawns.size() > 0);
        for (int i = 0; i < hub->spawns().spawns.size(); ++i)
            QCOMPARE(hub->spawns().spawns.at(i).startX, builtAtOnce.spawns().spawns.at(i).startX);
        QVERIFY(hub->eventModel().blocks.size() > 0);

        window.showPage(QStringLiteral("events"));
        window.show();
        builtAtOnce.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitForWindowExposed(&builtAtOnce));
        // At the same size: a section lays itself out for the room it has.
        builtAtOnce.resize(hub->size());
        QTRY_COMPARE(builtAtOnce.size(), hub->size());
        auto* stack = hub->findChild<QStackedWidget*>();
        auto* otherStack = builtAtOnce.findChild<QStackedWidget*>();
        // The sections still waiting do not make the hub any smaller, so
        // the window is laid out as it is with all of them built.
        QCOMPARE(stack->minimumSizeHint(), otherStack->minimumSizeHint());
        QCOMPARE(hub->minimumSizeHint(), builtAtOnce.minimumSizeHint());
        for (int section = 0; section < stack->count(); ++section) {
            hub->setNavIndex(section);
            builtAtOnce.setNavIndex(section);
            QCoreApplication::processEvents();
            const QStringList later = shown(stack->widget(section));
            QVERIFY2(!later.isEmpty(), qPrintable(QString::number(section)));
            QCOMPARE(later, shown(otherStack->widget(section)));
        }
        for (QWidget* section : waiting)
            QVERIFY(!section->findChildren<QWidget*>().isEmpty());
        QCOMPARE(hub->statusText(), builtAtOnce.statusText());
    }

    // The hub builds, when first shown, only the sections that set its size
    // besides the one it shows; the others wait for their own showing. The
    // window is laid out as with all of them built: the hub needs the same
    // least size and asks for the same height (which the page column shares
    // with the general log; its width is whatever the sidebar leaves).
    void hubFirstShowBuildsOnlyWhatSizesIt()
    {
        ServerManager window;
        GameToolsPanel* hub = window.eventsHub();
        window.showPage(QStringLiteral("events"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        GameToolsPanel builtAtOnce;
        builtAtOnce.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builtAtOnce));

        auto* stack = hub->findChild<QStackedWidget*>();
        auto* otherStack = builtAtOnce.findChild<QStackedWidget*>();
        QCOMPARE(stack->sizeHint().height(), otherStack->sizeHint().height());
        QCOMPARE(stack->minimumSizeHint(), otherStack->minimumSizeHint());
        QCOMPARE(hub->sizeHint().height(), builtAtOnce.sizeHint().height());
        QCOMPARE(hub->minimumSizeHint(), builtAtOnce.minimumSizeHint());
        // Overview shown; editor, evolution, agenda, Christmas and quests wait.
        for (int section : {1, 2, 4, 5, 6})
            QVERIFY2(stack->widget(section)->findChildren<QWidget*>().isEmpty(), qPrintable(QString::number(section)));
        for (int section : {0, 3, 7, 8})
            QVERIFY2(!stack->widget(section)->findChildren<QWidget*>().isEmpty(), qPrintable(QString::number(section)));
    }

    // Built late, the evolution help and the runtime command list show as
    // built with the hub: the help from its start, the list's scroll bar
    // over the same range and page.
    void hubSectionsBuiltLateScrollAsBuiltAtOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << int(QelTheme::Dark);
        QTest::newRow("light") << int(QelTheme::Light);
    }

    void hubSectionsBuiltLateScrollAsBuiltAtOnce()
    {
        QFETCH(int, mode);
        QelTheme::apply(*qApp, QelTheme::Mode(mode));
        ServerManager window;
        GameToolsPanel* hub = window.eventsHub();
        window.showPage(QStringLiteral("events"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // As in the window before it builds late: what the made page posts
        // to itself is handled before it is shown.
        GameToolsPanel builtAtOnce;
        QCoreApplication::processEvents();
        builtAtOnce.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builtAtOnce));
        builtAtOnce.resize(hub->size());
        QTRY_COMPARE(builtAtOnce.size(), hub->size());

        const int evolution = GameToolsPanel::sectionForKey(QStringLiteral("evo"));
        const int runtime = GameToolsPanel::sectionForKey(QStringLiteral("runtime"));
        for (GameToolsPanel* panel : {hub, &builtAtOnce}) {
            panel->setNavIndex(evolution);
            QCoreApplication::processEvents();
            panel->setNavIndex(runtime);
            QCoreApplication::processEvents();
        }
        auto* help = hub->findChild<EvolutionMapWidget*>()->findChild<QTextBrowser*>();
        auto* otherHelp = builtAtOnce.findChild<EvolutionMapWidget*>()->findChild<QTextBrowser*>();
        QVERIFY(help && otherHelp);
        QCOMPARE(help->verticalScrollBar()->value(), 0);
        QCOMPARE(help->verticalScrollBar()->value(), otherHelp->verticalScrollBar()->value());

        auto* commands = hub->findChild<ServerEventsWidget*>()->findChild<QListWidget*>();
        auto* otherCommands = builtAtOnce.findChild<ServerEventsWidget*>()->findChild<QListWidget*>();
        QVERIFY(commands && otherCommands);
        const QScrollBar* bar = commands->verticalScrollBar();
        const QScrollBar* otherBar = otherCommands->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->maximum(), otherBar->maximum());
        QCOMPARE(bar->pageStep(), otherBar->pageStep());
        QCOMPARE(bar->value(), otherBar->value());
    }

    // The accounts and docker pages of the window build their widgets when
    // first shown, from what they read at start-up (the accounts, the
    // catalogues, the docker poll); built so, they show what the same pages
    // built at once show.
    void windowPagesBuiltOnFirstShowShowWhatTheyRead()
    {
        ServerManager window;
        auto* accounts = qobject_cast<AccountPanel*>(window.page(ServerManager::pageForKey(QStringLiteral("accounts"))));
        auto* docker = qobject_cast<DockerPanel*>(window.page(ServerManager::pageForKey(QStringLiteral("docker"))));
        QVERIFY(accounts && docker);
        // Only the editor, itself still without widgets, waiting for its tab.
        auto* editor = accounts->findChild<AccountEditorWidget*>();
        QVERIFY(editor);
        QCOMPARE(accounts->findChildren<QWidget*>(), QList<QWidget*>{editor});
        QVERIFY(editor->findChildren<QWidget*>().isEmpty());
        QVERIFY(docker->findChildren<QWidget*>().isEmpty());
        // The client page holds only its card, the card no widget yet; the
        // window asks it whether the client runs.
        QWidget* clientPage = window.page(ServerManager::pageForKey(QStringLiteral("client")));
        auto* client = clientPage->findChild<ClientPanel*>();
        QVERIFY(client);
        QCOMPARE(clientPage->findChildren<QWidget*>(), QList<QWidget*>{client});
        QVERIFY(client->findChildren<QWidget*>().isEmpty());
        QVERIFY(!client->isRunning());
        // The accounts were read and said so in the log.
        const QString log = window.findChild<QPlainTextEdit*>(QStringLiteral("generalLog"))->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Contas: 6 contas")), qPrintable(log));

        const ProjectSettings* ps = ProjectSettings::instance();
        AccountPanel accountsAtOnce;
        accountsAtOnce.setAccountRoot(ps->accountDir());
        accountsAtOnce.setAccountCreaterPath(ps->accountCreaterBin());
        accountsAtOnce.reloadCatalogs();
        DockerPanel dockerAtOnce;

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showPage(QStringLiteral("accounts"));
        accountsAtOnce.show();
        QVERIFY(QTest::qWaitForWindowExposed(&accountsAtOnce));
        auto* createTab = accounts->findChild<QTabWidget*>(QStringLiteral("accountTabs"))->widget(0);
        QCOMPARE(shown(createTab), shown(accountsAtOnce.findChild<QTabWidget*>(QStringLiteral("accountTabs"))->widget(0)));
        // The editor waits for its tab.
        QVERIFY(editor->findChildren<QWidget*>().isEmpty());
        for (AccountPanel* panel : {accounts, &accountsAtOnce})
            panel->findChild<QTabWidget*>(QStringLiteral("accountTabs"))->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(!editor->findChildren<QWidget*>().isEmpty());
        QCOMPARE(shown(accounts), shown(&accountsAtOnce));
        QVERIFY(accounts->findChild<QListWidget*>(QStringLiteral("accountList"))->count() == 6);

        ClientPanel clientAtOnce;
        clientAtOnce.setWinePath(ps->winePath());
        clientAtOnce.setClientExe(ps->clientExe());
        window.showPage(QStringLiteral("client"));
        QCoreApplication::processEvents();
        QVERIFY(!client->findChildren<QWidget*>().isEmpty());
        QCOMPARE(shown(client), shown(&clientAtOnce));
        QCOMPARE(client->logWidget()->toPlainText(), clientAtOnce.logWidget()->toPlainText());

        window.showPage(QStringLiteral("docker"));
        dockerAtOnce.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dockerAtOnce));
        QVERIFY(!docker->findChildren<QWidget*>().isEmpty());
        // Both poll by themselves; once both have, they show the same.
        QTRY_COMPARE_WITH_TIMEOUT(shown(docker), shown(&dockerAtOnce), 15000);
    }

    // A page built after a switch of theme looks as it does in a window
    // started in that theme.
    void pagesBuiltAfterThemeSwitchLookAsStartedInIt_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        for (int from : {int(QelTheme::Dark), int(QelTheme::Light)}) {
            const char* name = from == QelTheme::Dark ? "dark to light" : "light to dark";
            QTest::addRow("%s, accounts", name) << from << QStringLiteral("accounts") << 0;
            QTest::addRow("%s, account editor", name) << from << QStringLiteral("accounts") << 1;
            QTest::addRow("%s, docker", name) << from << QStringLiteral("docker") << -1;
            QTest::addRow("%s, client", name) << from << QStringLiteral("client") << -1;
            QTest::addRow("%s, evolution", name) << from << QStringLiteral("evo") << -1;
            QTest::addRow("%s, runtime", name) << from << QStringLiteral("runtime") << -1;
        }
    }

    void pagesBuiltAfterThemeSwitchLookAsStartedInIt()
    {
        QFETCH(int, from);
        QFETCH(QString, page);
        QFETCH(int, tab);
        const auto to = QelTheme::Mode(from == QelTheme::Dark ? QelTheme::Light : QelTheme::Dark);
        auto shoot = [&](ServerManager& window) -> QImage {
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return QImage();
            const bool hubSection = page == QLatin1String("evo") || page == QLatin1String("runtime");
            window.showPage(hubSection ? QStringLiteral("events") : page);
            if (hubSection)
                window.eventsHub()->showSection(page);
            QWidget* shownPage = window.page(ServerManager::pageForKey(hubSection ? QStringLiteral("events") : page));
            if (tab >= 0)
                shownPage->findChild<QTabWidget*>(QStringLiteral("accountTabs"))->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            QTest::qWait(50);
            return shownPage->grab().toImage();
        };

        QelTheme::savePreferredMode(QelTheme::Mode(from));
        QelTheme::apply(*qApp, QelTheme::Mode(from));
        ServerManager switched;
        QelTheme::savePreferredMode(to);
        switched.onThemeChanged();
        const QImage afterSwitch = shoot(switched);

        ServerManager started;
        const QImage fresh = shoot(started);
        QVERIFY(!fresh.isNull());
        QCOMPARE(afterSwitch.size(), fresh.size());
        QVERIFY(afterSwitch == fresh);
    }
};

QEL_TEST_MAIN(tst_StartupPages)
#include "tst_StartupPages.moc"
