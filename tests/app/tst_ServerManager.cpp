#include "TestMain.h"

#include "ClientPanel.h"
#include "GameToolsPanel.h"
#include "ProjectSettings.h"
#include "QelTheme.h"
#include "ServerManager.h"
#include "ServerPanel.h"
#include "TempRelease.h"
#include "TestFiles.h"
#include "TestLog.h"
#include "TestLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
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

const int kLongWait = 15000;

// The stand-in has set its trap and said so.
bool serverIsUp(ServerPanel* panel, const char* tag)
{
    return panel->isRunning()
           && TestLog::countContaining(panel->logWidget(), QLatin1String(tag) + QStringLiteral(" up")) > 0;
}

// Runs the test's step in a working folder of its own, from which no
// release folder may be detectable; false (after a skip) when one is.
class NeutralFolder
{
public:
    NeutralFolder()
        : saved(QDir::currentPath())
    {
        QDir::setCurrent(folder.path());
    }
    ~NeutralFolder() { QDir::setCurrent(saved); }
    bool valid() const { return folder.isValid() && QDir::currentPath() == QDir(folder.path()).absolutePath(); }

private:
    QTemporaryDir folder;
    QString saved;
};

// Answers any modal dialog a test opens by mistake (closing it), so no
// modal loop waits for ever; counts what it closed.
class ModalGuard
{
public:
    ModalGuard()
    {
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++closed;
                modal->close();
            }
        });
        timer.start();
    }
    int closed = 0;

private:
    QTimer timer;
};

QStringList logLines(ServerManager& w)
{
    return w.generalLog()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Shows the window in a theme at a size and lets its layouts settle.
void showAt(ServerManager& w, QelTheme::Mode mode, const QSize& size)
{
    QelTheme::apply(*qApp, mode);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(size);
    QTest::qWait(20);
    QCOMPARE(w.size(), size);
}

void themeRows()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("dark 1320x860") << int(QelTheme::Dark) << QSize(1320, 860);
    QTest::newRow("dark 1100x740") << int(QelTheme::Dark) << QSize(1100, 740);
    QTest::newRow("light 1320x860") << int(QelTheme::Light) << QSize(1320, 860);
    QTest::newRow("light 1100x740") << int(QelTheme::Light) << QSize(1100, 740);
}

QString where(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return QStringLiteral("%1 '%2' %3x%4")
        .arg(QLatin1String(w->metaObject()->className()),
             label ? label->text() : button ? button->text() : w->objectName())
        .arg(w->width())
        .arg(w->height());
}

// A card holds what its contents need: itself, its paths box and every
// widget in them at least as high as they ask for, and no two of them on
// top of each other; the paths box's labels are readable on it.
void checkCard(ServerPanel* card)
{
    QVERIFY(card->isVisible());
    QVERIFY2(card->height() >= card->layout()->minimumSize().height(), qPrintable(where(card)));
    auto* group = card->findChild<QGroupBox*>();
    QVERIFY(group && group->isVisible());
    QList<QWidget*> parts = card->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const QList<QWidget*> inGroup = group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* part : std::as_const(parts) + inGroup) {
        if (!part->isVisible())
            continue;
        const int need = qMax(part->minimumHeight(), part->minimumSizeHint().height());
        QVERIFY2(part->height() >= need, qPrintable(where(part)));
        QVERIFY2(card->rect().contains(QRect(part->mapTo(card, QPoint(0, 0)), part->size())), qPrintable(where(part)));
    }
    for (int i = 0; i < inGroup.size(); ++i) {
        for (int j = i + 1; j < inGroup.size(); ++j) {
            if (inGroup.at(i)->isVisible() && inGroup.at(j)->isVisible())
                QVERIFY2(!inGroup.at(i)->geometry().intersects(inGroup.at(j)->geometry()),
                         qPrintable(where(inGroup.at(i)) + QStringLiteral(" over ") + where(inGroup.at(j))));
        }
    }
    const QColor ground = TestLook::pixel(group, QPoint(group->width() - 10, group->height() / 2));
    for (QLabel* label : group->findChildren<QLabel*>())
        QVERIFY2(TestLook::contrast(label->palette().color(QPalette::WindowText), ground) >= 4.5, qPrintable(where(label)));
}
}

// The colours a label gives its text itself: its own sheet's, and those of
// its rich text.
QList<QColor> fixedColours(const QLabel* label)
{
    QList<QColor> out;
    static const QRegularExpression colour(QStringLiteral("(?:^|[;\\s{'\"])color\\s*[:=]\\s*['\"]?(#[0-9A-Fa-f]{3,6})\\b"));
    if (colour.match(label->styleSheet()).hasMatch())
        out << label->palette().color(QPalette::WindowText);
    for (auto it = colour.globalMatch(label->text()); it.hasNext();)
        out << QColor(it.next().captured(1));
    return out;
}

// Every shown label with a colour of its own reads on the ground it shows.
void checkFixedColourLabels(QWidget* window, QWidget* page, QStringList* unreadable)
{
    const QImage shot = window->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->isEnabled() || label->width() < 4 || label->height() < 4)
            continue;
        // Only what is in view (not scrolled away below a scroll area's edge).
        if (label->visibleRegion().boundingRect() != label->rect())
            continue;
        const QList<QColor> colours = fixedColours(label);
        if (colours.isEmpty())
            continue;
        // The label is transparent: its ground is what shows most at its edges.
        QHash<QRgb, int> seen;
        const QPoint origin = label->mapTo(window, QPoint(0, 0));
        for (int x = 0; x < label->width(); x += 3) {
            for (int y : {0, label->height() - 1}) {
                const QPoint p = (origin + QPoint(x, y)) * ratio;
                if (shot.rect().contains(p))
                    ++seen[shot.pixel(p)];
            }
        }
        QRgb ground = 0;
        int most = -1;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                ground = it.key();
            }
        }
        for (const QColor& c : colours) {
            const double ratioFound = TestLook::contrast(c, QColor(ground));
            if (ratioFound < 4.5)
                *unreadable << QStringLiteral("%1 %2 on %3: %4").arg(where(label), c.name(), QColor(ground).name())
                                   .arg(ratioFound, 0, 'f', 2);
        }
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

    // Every page is built with the window; a page joins the stack's frame
    // of its index the first time it is shown, and stays there.
    void pagesJoinTheWindowWhenFirstShown()
    {
        ServerManager w;
        QCOMPARE(w.pages()->count(), ServerManager::kPageCount);
        for (int i = 0; i < ServerManager::kPageCount; ++i)
            QVERIFY(w.page(i));
        QCOMPARE(w.page(0)->parentWidget(), w.pages()->widget(0));
        QVERIFY(w.page(8)->parentWidget() != w.pages()->widget(8));
        QVERIFY(w.page(8)->window() != &w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        // Nothing of a page that waits is styled before it is shown.
        QVERIFY(!w.page(8)->testAttribute(Qt::WA_WState_Polished));
        // Its widgets are not even built before it is shown.
        const QList<QWidget*> parts = w.page(8)->findChildren<QWidget*>();
        QVERIFY(parts.isEmpty());
        for (const QWidget* inside : parts) {
            if (qobject_cast<const QLabel*>(inside) || qobject_cast<const QLineEdit*>(inside)
                || qobject_cast<const QPushButton*>(inside) || qobject_cast<const QGroupBox*>(inside))
                QVERIFY2(!inside->testAttribute(Qt::WA_WState_Polished), qPrintable(where(inside)));
        }
        w.navButton(8)->click();
        QVERIFY(w.page(8)->findChildren<QWidget*>().size() > 40);
        QCOMPARE(w.page(8)->parentWidget(), w.pages()->widget(8));
        QVERIFY(w.page(8)->isVisible());
        QTest::qWait(20);
        QCOMPARE(w.page(8)->geometry(), w.pages()->widget(8)->rect());
        w.showPage(QStringLiteral("docker"));
        QCOMPARE(w.page(7)->window(), &w);
        w.selectPage(0);
        QVERIFY(!w.page(8)->isVisible());
        w.selectPage(8);
        QCOMPARE(w.page(8)->parentWidget(), w.pages()->widget(8));
        QVERIFY(w.page(8)->isVisible());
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

    // A switch restyles at once only what shows; every page shown after it
    // must look as a window started in that mode draws it, also the pages
    // and tabs that were styled in the other mode and hidden at the switch.
    void themeSwitchDrawsPagesAsAFreshStart_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("switches");
        QTest::newRow("dark-light-dark") << int(QelTheme::Dark) << QList<int>{int(QelTheme::Light), int(QelTheme::Dark)};
        QTest::newRow("light-dark-light") << int(QelTheme::Light) << QList<int>{int(QelTheme::Dark), int(QelTheme::Light)};
        QTest::newRow("dark-light") << int(QelTheme::Dark) << QList<int>{int(QelTheme::Light)};
        QTest::newRow("light-dark") << int(QelTheme::Light) << QList<int>{int(QelTheme::Dark)};
    }

    void themeSwitchDrawsPagesAsAFreshStart()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, switches);
        QelTheme::savePreferredMode(QelTheme::Mode(start));
        QelTheme::apply(*qApp, QelTheme::Mode(start));
        const QSize size(1320, 860);
        ServerManager switched;
        switched.show();
        QVERIFY(QTest::qWaitForWindowExposed(&switched));
        switched.resize(size);
        // Every page and every tab shown once (the fresh window takes the
        // same walk, in its own mode, so that both have the same history).
        auto visitAll = [](ServerManager& w) {
            for (int page = 0; page < ServerManager::kPageCount; ++page) {
                w.selectPage(page);
                QTest::qWait(10);
                for (QTabWidget* tabs : w.page(page)->findChildren<QTabWidget*>()) {
                    for (int i = 0; i < tabs->count(); ++i) {
                        tabs->setCurrentIndex(i);
                        QTest::qWait(5);
                    }
                    tabs->setCurrentIndex(0);
                }
            }
            w.selectPage(0);
            QTest::qWait(10);
        };
        visitAll(switched);
        for (int mode : switches) {
            QelTheme::savePreferredMode(QelTheme::Mode(mode));
            switched.onThemeChanged();
            QTest::qWait(10);
        }

        ServerManager fresh;
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        fresh.resize(size);
        visitAll(fresh);
        auto settle = [&]() {
            QTest::qWait(30);
            QCoreApplication::processEvents();
        };
        for (int page = 0; page < ServerManager::kPageCount; ++page) {
            switched.selectPage(page);
            fresh.selectPage(page);
            settle();
            const QList<QTabWidget*> tabsA = switched.page(page)->findChildren<QTabWidget*>();
            const QList<QTabWidget*> tabsB = fresh.page(page)->findChildren<QTabWidget*>();
            QCOMPARE(tabsA.size(), tabsB.size());
            int most = 1;
            for (QTabWidget* t : tabsA)
                most = std::max(most, t->count());
            for (int tab = 0; tab < most; ++tab) {
                for (int t = 0; t < tabsA.size(); ++t) {
                    tabsA.at(t)->setCurrentIndex(std::min(tab, tabsA.at(t)->count() - 1));
                    tabsB.at(t)->setCurrentIndex(std::min(tab, tabsB.at(t)->count() - 1));
                }
                settle();
                const QImage a = switched.page(page)->grab().toImage();
                const QImage b = fresh.page(page)->grab().toImage();
                QVERIFY2(a.size() == b.size(), qPrintable(QStringLiteral("page %1 tab %2: %3x%4 against %5x%6")
                                                              .arg(page).arg(tab).arg(a.width()).arg(a.height())
                                                              .arg(b.width()).arg(b.height())));
                int differing = 0;
                for (int y = 0; y < a.height(); ++y)
                    for (int x = 0; x < a.width(); ++x)
                        differing += a.pixel(x, y) != b.pixel(x, y);
                QVERIFY2(differing == 0, qPrintable(QStringLiteral("page %1 tab %2: %3 pixels differ")
                                                        .arg(page).arg(tab).arg(differing)));
            }
        }
        // The sidebar and the window's own frame too.
        switched.selectPage(8);
        fresh.selectPage(8);
        settle();
        QCOMPARE(switched.navButton(3)->grab().toImage(), fresh.navButton(3)->grab().toImage());
        QCOMPARE(switched.navButton(8)->grab().toImage(), fresh.navButton(8)->grab().toImage());
    }

    // Fault: the cards were squeezed below their contents (labels over
    // fields, the GameServer header lost) at the start and minimum sizes.
    void cardsHoldTheirContents_data() { themeRows(); }
    void cardsHoldTheirContents()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        ServerManager w;
        showAt(w, static_cast<QelTheme::Mode>(mode), size);
        // The page fills its place in the window, and the first card's
        // header is in view.
        QCOMPARE(w.page(0)->geometry(), w.pages()->widget(0)->rect());
        QVERIFY(w.pages()->rect().height() > 300);
        QVERIFY(w.rect().contains(QRect(w.dataServer()->mapTo(&w, QPoint(0, 0)), QSize(w.dataServer()->width(), 60))));
        checkCard(w.dataServer());
        checkCard(w.gameServer());
        const QRect ds(w.dataServer()->mapTo(&w, QPoint(0, 0)), w.dataServer()->size());
        const QRect gs(w.gameServer()->mapTo(&w, QPoint(0, 0)), w.gameServer()->size());
        // Side by side where the page is wide enough, else one above the other.
        QVERIFY(ds.bottom() < gs.top() || ds.right() < gs.left());
        w.selectPage(2);
        QTest::qWait(20);
        QCOMPARE(w.page(2)->geometry(), w.pages()->widget(2)->rect());
        QVERIFY(w.rect().contains(QRect(w.client()->mapTo(&w, QPoint(0, 0)), QSize(w.client()->width(), 60))));
        checkCard(w.client());
        qApp->setStyleSheet(QString());
    }

    // Fault: at the start size the GameServer card was half below the fold
    // and each card's log showed about five lines.
    void bothCardsInViewAtStartSize_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << int(QelTheme::Dark);
        QTest::newRow("light") << int(QelTheme::Light);
    }
    void bothCardsInViewAtStartSize()
    {
        QFETCH(int, mode);
        ServerManager w;
        showAt(w, static_cast<QelTheme::Mode>(mode), QSize(1320, 860));
        auto* view = w.dataServer()->parentWidget();
        while (view && !qobject_cast<QScrollArea*>(view))
            view = view->parentWidget();
        QVERIFY(view);
        const QRect shown(qobject_cast<QScrollArea*>(view)->viewport()->mapTo(&w, QPoint(0, 0)),
                          qobject_cast<QScrollArea*>(view)->viewport()->size());
        for (ServerPanel* card : {w.dataServer(), w.gameServer()}) {
            // Title, buttons and both path fields inside the part in view.
            for (QWidget* part : card->findChildren<QWidget*>()) {
                const bool direct = part->parentWidget() == card;
                const bool field = qobject_cast<QLineEdit*>(part) || qobject_cast<QPushButton*>(part);
                if (!part->isVisible() || qobject_cast<QPlainTextEdit*>(part) || (!direct && !field))
                    continue;
                const QRect at(part->mapTo(&w, QPoint(0, 0)), part->size());
                QVERIFY2(shown.contains(at), qPrintable(where(part)));
            }
            auto* log = card->findChild<QPlainTextEdit*>();
            QVERIFY(log);
            QVERIFY2(log->viewport()->height() >= 9 * log->fontMetrics().lineSpacing(),
                     qPrintable(QString::number(log->viewport()->height())));
        }
        qApp->setStyleSheet(QString());
    }

    // Fault: every "…" read "." once the button style's padding applied.
    void browseButtonsShowTheirText()
    {
        ServerManager w;
        showAt(w, QelTheme::Dark, QSize(1320, 860));
        // Pages join the window when first shown.
        for (int page : {2, 8, 0})
            w.selectPage(page);
        QTest::qWait(20);
        int seen = 0;
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            if (b->text() != QStringLiteral("…"))
                continue;
            ++seen;
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
            QVERIFY2(contents.width() >= b->fontMetrics().horizontalAdvance(b->text()), qPrintable(where(b)));
        }
        QCOMPARE(seen, 2 + 2 + 3 + 10);
        qApp->setStyleSheet(QString());
    }

    // Fault: in the light mode the sidebar's text was dark on the dark
    // sidebar, and the events title light on the light page; the sidebar's
    // subtitle was cut.
    void sidebarAndTitlesReadable_data() { themeRows(); }
    void sidebarAndTitlesReadable()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QelTheme::savePreferredMode(static_cast<QelTheme::Mode>(mode));
        ServerManager w;
        showAt(w, static_cast<QelTheme::Mode>(mode), size);
        auto* sidebar = w.findChild<QFrame*>(QStringLiteral("Sidebar"));
        QVERIFY(sidebar);
        const QColor ground = TestLook::pixel(sidebar, QPoint(4, sidebar->height() / 2));
        for (int i = 1; i < 9; ++i) {
            QPushButton* nav = w.navButton(i);
            QVERIFY2(TestLook::contrast(nav->palette().color(QPalette::ButtonText), ground) >= 4.5, qPrintable(where(nav)));
        }
        QPushButton* current = w.navButton(0);
        const QColor selected = TestLook::pixel(current, QPoint(6, current->height() / 2));
        QVERIFY(TestLook::contrast(current->palette().color(QPalette::ButtonText), selected) >= 4.5);

        // The sidebar's own look stays on the sidebar: its labels draw no border.
        for (QLabel* label : sidebar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QPoint edge = label->mapTo(sidebar, QPoint(label->width() - 1, label->height() / 2));
            QCOMPARE(TestLook::pixel(sidebar, edge), ground);
        }
        auto* subtitle = w.findChild<QLabel*>(QStringLiteral("HeaderSubtitle"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->text(), QStringLiteral("Servidores · Itens · Eventos · Drop"));
        QVERIFY(subtitle->height() >= subtitle->heightForWidth(subtitle->width()));
        const QRect bar = subtitle->parentWidget()->rect();
        QVERIFY(bar.contains(subtitle->geometry()));

        w.selectPage(4);
        QTest::qWait(20);
        auto* title = w.eventsHub()->findChild<QLabel*>(QStringLiteral("SectionTitle"));
        QVERIFY(title && title->isVisible());
        // The label is transparent: what shows behind it is the window's.
        const QColor page = TestLook::pixel(&w, title->mapTo(&w, QPoint(title->width() - 2, 1)));
        QVERIFY(TestLook::contrast(title->palette().color(QPalette::WindowText), page) >= 4.5);
        // Every button shown on the hub is readable on the ground it shows
        // (its own, or the panel behind a flat one; disabled ones are dim on
        // purpose). Button texts are bold and the accent buttons keep their
        // given colours (white on #27ae60 is 2.9:1), so the bar is set to
        // catch light on light or dark on dark.
        for (QPushButton* b : w.eventsHub()->findChildren<QPushButton*>()) {
            if (b->isChecked() || !b->isEnabled() || !b->isVisible() || b->height() < 8)
                continue;
            const QColor ground = TestLook::pixel(&w, b->mapTo(&w, QPoint(5, b->height() / 2)));
            QVERIFY2(TestLook::contrast(b->palette().color(QPalette::ButtonText), ground) >= 2.5, qPrintable(where(b)));
        }

        // Every label with a colour of its own, on every page and hub section.
        QStringList unreadable;
        for (int page = 0; page < ServerManager::kPageCount; ++page) {
            w.selectPage(page);
            QTest::qWait(20);
            if (page == 4) {
                for (int section = 0; section < 9; ++section) {
                    w.eventsHub()->setNavIndex(section);
                    QTest::qWait(20);
                    checkFixedColourLabels(&w, w.page(page), &unreadable);
                }
                continue;
            }
            for (QTabWidget* tabs : w.page(page)->findChildren<QTabWidget*>()) {
                for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    QTest::qWait(5);
                    checkFixedColourLabels(&w, w.page(page), &unreadable);
                }
            }
            checkFixedColourLabels(&w, w.page(page), &unreadable);
        }
        checkFixedColourLabels(&w, w.findChild<QFrame*>(QStringLiteral("Sidebar")), &unreadable);
        unreadable.removeDuplicates();
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
        qApp->setStyleSheet(QString());
    }

    // Fault: on some pages the general log dropped to about 90 px, and with
    // "Rolagem automática" ticked a lower log showed older lines instead of
    // the newest.
    void generalLogKeepsItsHeight_data() { themeRows(); }
    void generalLogKeepsItsHeight()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        ServerManager w;
        showAt(w, static_cast<QelTheme::Mode>(mode), size);
        for (int page = 0; page < ServerManager::kPageCount; ++page) {
            w.selectPage(page);
            QTest::qWait(20);
            // Each tab of the page, as the operator opens them.
            for (QTabWidget* tabs : w.page(page)->findChildren<QTabWidget*>()) {
                for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    QTest::qWait(5);
                    QVERIFY2(w.generalLog()->height() >= ServerManager::kLogMinimumHeight,
                             qPrintable(QStringLiteral("page %1 tab %2: %3").arg(page).arg(tabs->tabText(i))
                                            .arg(w.generalLog()->height())));
                }
            }
            QCOMPARE(w.size(), size);
            QVERIFY2(w.generalLog()->height() >= ServerManager::kLogMinimumHeight, qPrintable(QString::number(page)));
        }
        qApp->setStyleSheet(QString());
    }

    void generalLogFollowsNewestLineAcrossResizes()
    {
        ServerManager w;
        showAt(w, QelTheme::Dark, QSize(1320, 860));
        for (int i = 0; i < 60; ++i)
            w.onLogMessage(QStringLiteral("S"), QStringLiteral("linha %1").arg(i));
        QScrollBar* bar = w.generalLog()->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        // A lower view: the newest line stays in view.
        w.generalLog()->setFixedHeight(ServerManager::kLogMinimumHeight);
        QTest::qWait(20);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        const QRect last = w.generalLog()->cursorRect(QTextCursor(w.generalLog()->document()->lastBlock()));
        QVERIFY(w.generalLog()->viewport()->rect().intersects(last));
        // Unticked, a resize leaves the view where the operator put it.
        w.generalLog()->setMaximumHeight(150);
        w.generalLog()->setMinimumHeight(ServerManager::kLogMinimumHeight);
        w.autoScroll()->setChecked(false);
        bar->setValue(0);
        w.generalLog()->setFixedHeight(ServerManager::kLogMinimumHeight + 10);
        QTest::qWait(20);
        QCOMPARE(bar->value(), 0);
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

    // Fault: at its limit the general log dropped its oldest line in a way
    // that passed over every line it held, so each message of a flooding
    // server held the window for tens of milliseconds.
    void generalLogLineAtTheLimitCostsLittle()
    {
        ServerManager w;
        showAt(w, QelTheme::Dark, QSize(1320, 860));
        const QString text(1000, QLatin1Char('y'));
        for (int i = 0; i < 8000; ++i)
            w.onLogMessage(QStringLiteral("S"), text);
        QCoreApplication::processEvents();
        const QTextDocument* doc = w.generalLog()->document();
        QCOMPARE(doc->blockCount(), 8000);

        QList<double> steps;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer clock;
            clock.start();
            w.onLogMessage(QStringLiteral("S"), QStringLiteral("nova %1 ").arg(i) + text);
            w.generalLog()->viewport()->repaint();
            steps << clock.nsecsElapsed() / 1e6;
        }
        QCOMPARE(doc->blockCount(), 8000);
        QVERIFY(doc->lastBlock().previous().text().contains(QStringLiteral("nova 20 y")));
        std::sort(steps.begin(), steps.end());
        // Large room: a line costs a few milliseconds here.
        QVERIFY2(steps.at(10) < 15, qPrintable(QString::number(steps.at(10))));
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
        // Stopped only once their traps are set ("up" comes after them).
        QTRY_VERIFY_WITH_TIMEOUT(serverIsUp(w.dataServer(), "ds") && serverIsUp(w.gameServer(), "gs"), kLongWait);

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
        QTRY_VERIFY_WITH_TIMEOUT(serverIsUp(w->dataServer(), "ds"), kLongWait);
        w.reset();
        QVERIFY(eventsContain(QStringLiteral("ds saved")));
    }

    void rescanWithoutRelease()
    {
        {
            QSettings s(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
            s.clear();
        }
        NeutralFolder neutral;
        QVERIFY(neutral.valid());
        if (!ProjectSettings::findReleaseRoot().isEmpty())
            QSKIP("a release folder is detectable from where this test runs");
        ServerManager w;
        w.onRescan();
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
        NeutralFolder neutral;
        QVERIFY(neutral.valid());
        if (!ProjectSettings::findReleaseRoot().isEmpty())
            QSKIP("a release folder is detectable from where this test runs");
        ServerManager w;
        ModalGuard guard;
        w.onEditIps();
        QCOMPARE(guard.closed, 0);
        QCOMPARE(Dialogs::last().title, QStringLiteral("IPs"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Configure a pasta Release primeiro."));
    }
};

QEL_TEST_MAIN(tst_ServerManager)
#include "tst_ServerManager.moc"
