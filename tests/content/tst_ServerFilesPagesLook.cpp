/*
 * Shows each server files page in a real window and measures its parts, in both themes and at two
 * sizes. Two release folders are filled once before the first row: one with usable files, one with
 * a missing Christmas file and a quest script that cannot be read. Each data row names a page,
 * which is built over one of those folders, made the central widget of a window and checked once
 * the layout has settled.
 */
#include "TestMain.h"

#include "ChristmasEditorWidget.h"
#include "NpcQuestEditorWidget.h"
#include "QelTheme.h"
#include "ServerEventsWidget.h"
#include "TempRelease.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>

// The three pages in both looks (their own parts always dark), at the size of the
// hub's section area with the main window at its usual size and at its
// minimum size: nothing may fall outside the page or below the size it
// needs to be read. With QEL_SHOT_DIR set, each page is also saved as PNG.
class tst_ServerFilesPagesLook : public QObject
{
    Q_OBJECT

    TempRelease release;
    TempRelease broken; // no Christmas file, an unreadable quest script

    // The page comes back without a parent; the caller hands it to the window, which then owns and
    // deletes it. The folder is set before the page is shown, so its contents count in the layout.
    QWidget* makePage(const QString& name)
    {
        if (name == QLatin1String("quests-unreadable")) {
            auto* page = new NpcQuestEditorWidget;
            page->setGameServerPath(broken.gameServer());
            return page;
        }
        if (name == QLatin1String("natal-missing")) {
            auto* page = new ChristmasEditorWidget;
            page->setGameServerPath(broken.gameServer());
            return page;
        }
        if (name == QLatin1String("runtime")) {
            auto* page = new ServerEventsWidget;
            page->setGameServerPath(release.gameServer());
            return page;
        }
        if (name == QLatin1String("quests")) {
            auto* page = new NpcQuestEditorWidget;
            page->setGameServerPath(release.gameServer());
            return page;
        }
        // "natal" has no branch of its own and ends here, as would any name not matched above.
        auto* page = new ChristmasEditorWidget;
        page->setGameServerPath(release.gameServer());
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        release.addFile(QStringLiteral("GameServer/gameconfig_v2.xml"),
                        "<configs><hellGate enabled=\"1\"/><kefra kefraDead=\"0\"/></configs>");
        // The hex escapes are single Latin-1 bytes, not UTF-8, so the page has accented text in a
        // one-byte encoding to show.
        release.addFile(QStringLiteral("GameServer/Quests/Ferreiro.c"),
                        "// Ferreiro de Armia\r\nIF LEVEL 100\r\nIF ITEM 1 12\r\n  SAY \"Sua l\xe2mina est\xe1 pronta.\"\r\nENDIF\r\n");
        // The literal is split after \xa0 because a hex escape takes every hex digit that follows,
        // and the "da" of "das" would be read as part of it.
        release.addFile(QStringLiteral("GameServer/Quests/Guardiao_Runas.c"), "// Guardi\xe3o\xa0" "das Runas\nIF EQITEM 0 40\n");
        release.addFile(QStringLiteral("GameServer/Quests/aldeao.c"), "IF LEVEL 10\n");
        release.addFile(QStringLiteral("GameServer/Data/ChristmasMission.txt"),
                        "# Missao 1\r\nId=1\r\nTitle=Lobos da Neve\r\nMobName_0=Lobo Branco\r\nMobTotal_0=20\r\n"
                        "Reward_0=Ba\xfa de Natal\r\n\r\n# Missao 2\r\nId=2\r\nTitle=Tren\xf3 Roubado\r\n");
        QVERIFY(QDir().mkpath(broken.path(QStringLiteral("GameServer/Quests"))));
        // On Linux this link leads to a file that exists and opens, but reading it from the start
        // fails because nothing is mapped at address zero. Unlike removed permissions, that also
        // holds when the tests run as root.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), broken.path(QStringLiteral("GameServer/Quests/a.c"))));
        // The record is cleared once here and not between rows, so a dialog raised by one page
        // would also fail the rows after it.
        Dialogs::clear();
    }

    void pagesFit_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("theme");
        // Five pages, two themes and two sizes give 20 rows.
        for (const char* page : {"runtime", "quests", "natal", "quests-unreadable", "natal-missing"}) {
            for (int theme : {int(QelTheme::Dark), int(QelTheme::Light)}) {
                const char* look = theme == QelTheme::Dark ? "dark" : "light";
                QTest::addRow("%s %s large", page, look) << QString::fromLatin1(page) << QSize(1100, 620) << theme;
                QTest::addRow("%s %s window minimum", page, look) << QString::fromLatin1(page) << QSize(666, 460) << theme;
            }
        }
    }

    void pagesFit()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        QFETCH(int, theme);
        // The theme is applied before the page is built, so its widgets start out with the right
        // palette and style.
        QelTheme::apply(*qApp, QelTheme::Mode(theme));
        // On the window's ground, as in the hub.
        QMainWindow window;
        QWidget* widget = makePage(page);
        // Even the missing and unreadable files must not raise a dialog when a page loads.
        QVERIFY(Dialogs::shown().isEmpty());
        window.setCentralWidget(widget);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // The window has no bars or docks, so the page must fill it exactly; the checks below rely
        // on this size.
        QCOMPARE(widget->size(), size);

        // This is the least room the layout asks for. A page needing 700 pixels in width would
        // pass at 1100 and fail at 666.
        const QSize minimum = widget->minimumSizeHint();
        QVERIFY2(minimum.width() <= size.width() && minimum.height() <= size.height(),
                 qPrintable(QStringLiteral("minimo %1x%2").arg(minimum.width()).arg(minimum.height())));
        const QRect area = widget->rect();
        for (QWidget* child : widget->findChildren<QWidget*>()) {
            // Nested widgets are skipped, as they are placed within their own container and not
            // directly on the page.
            if (!child->isVisible() || child->parentWidget() != widget)
                continue;
            const QRect r(child->mapTo(widget, QPoint(0, 0)), child->size());
            QVERIFY2(area.contains(r), qPrintable(child->metaObject()->className()));
            const bool readable = qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)
                                  || qobject_cast<QLineEdit*>(child);
            if (readable) {
                // Below its minimum hint a label, button or field would have its text cut off.
                QVERIFY2(child->height() >= child->minimumSizeHint().height()
                             && child->width() >= child->minimumSizeHint().width(),
                         qPrintable(QStringLiteral("%1 %2").arg(child->metaObject()->className(), child->objectName())));
            }
            // Lists, tables and text editors are scroll areas too, and can shrink until hardly a
            // row shows; 80 pixels is the floor.
            if (auto* scroll = qobject_cast<QAbstractScrollArea*>(child))
                QVERIFY2(scroll->height() >= 80, scroll->metaObject()->className());
        }

        const QString shots = qEnvironmentVariable("QEL_SHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            // A typical name is natal-dark-666x460.png, so the rows do not overwrite each other's
            // pictures.
            QVERIFY(window.grab().save(QStringLiteral("%1/%2-%3-%4x%5.png")
                                                  .arg(shots, page, theme == QelTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                  .arg(size.width())
                                                  .arg(size.height())));
        }
    }
};

QEL_TEST_MAIN(tst_ServerFilesPagesLook)
#include "tst_ServerFilesPagesLook.moc"
