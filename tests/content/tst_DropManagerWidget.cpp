/*
 * Works the drop page as a user would, over a small release rebuilt for each case: pick a mob,
 * type into cells, press buttons, then compare widgets, model, dialogs and files. An edit reaches
 * the model at once through the table's change signal, while the files change only on a save
 * button. Dialog answers are queued before the click that asks for them, and an empty queue counts
 * as a cancel. Setting the folder clears the page and reload fills it, so cases call both. The
 * last cases measure the layout under the themes.
 */
#include "TestMain.h"

#include "DropFixtures.h"
#include "DropManagerWidget.h"
#include "ItemCatalog.h"
#include "QelTheme.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>

#include <sys/stat.h>

using namespace DropFixtures;

namespace {

// One statusMessage emission in readable form; isError is the flag that makes the hub show it in
// red.
struct Status
{
    QString text;
    bool isError = false;
};

// Unpacks the signal's two arguments in the order they were sent, so last() is the newest message.
QList<Status> statuses(const QSignalSpy& spy)
{
    QList<Status> out;
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toString(), args.at(1).toBool()});
    return out;
}

} // namespace

// The drop page over a small release: npc/ with a leader "Alfa" (level 5),
// "beta" (level 50), "Gama" (level 501) and a short "quebrado", NPCGener.txt
// naming Alfa, a gameconfig.txt with a drop section and a BlockDropItem.txt.
class tst_DropManagerWidget : public QObject
{
    Q_OBJECT

    TempRelease* release = nullptr;
    // Filled once and shared by the cases. A page is given its address, so it has to outlive the
    // pages, which live inside the cases.
    ItemCatalog catalog;

    // The three path helpers read release, so they work only between init and cleanup.
    QString npc(const QString& name) const { return release->gameServer() + QStringLiteral("/npc/") + name; }
    QString config() const { return release->gameServer() + QStringLiteral("/gameconfig.txt"); }
    QString blocked() const { return release->gameServer() + QStringLiteral("/BlockDropItem.txt"); }

    // A missing caption aborts the whole run through qFatal, so callers can click the result
    // without checking it. The return after it is not reached.
    static QPushButton* button(QWidget* page, const QString& text)
    {
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        qFatal("no button %s", qPrintable(text));
        return nullptr;
    }
    static QListView* mobList(QWidget* page) { return page->findChild<QListView*>(QStringLiteral("dropMobList")); }
    static int mobCount(QWidget* page) { return mobList(page)->model()->rowCount(); }
    // The display role holds the label on screen, the user role the bare file name. Labels carry
    // star, level and name, so cases that mean a file ask for the user role.
    static QString mobText(QWidget* page, int row, int role = Qt::DisplayRole)
    {
        return mobList(page)->model()->index(row, 0).data(role).toString();
    }
    // Gives -1 when nothing is selected, since that is the row of an invalid index.
    static int currentMobRow(QWidget* page) { return mobList(page)->currentIndex().row(); }
    // The page has several tables, so they are looked up by object name; a search by type would
    // return just the first.
    static QTableWidget* slotTable(QWidget* page) { return page->findChild<QTableWidget*>(QStringLiteral("dropSlotTable")); }
    static QTableWidget* taxTable(QWidget* page) { return page->findChild<QTableWidget*>(QStringLiteral("dropTaxTable")); }
    static QTableWidget* blockedTable(QWidget* page) { return page->findChild<QTableWidget*>(QStringLiteral("dropBlockedTable")); }
    static QLabel* info(QWidget* page) { return page->findChild<QLabel*>(QStringLiteral("dropMobInfo")); }

    static QStringList listed(QWidget* page)
    {
        QStringList out;
        for (int i = 0; i < mobCount(page); ++i)
            out << mobText(page, i);
        return out;
    }

    // Goes through the list's current index, so the page reacts as it does to a click. The mob
    // must pass the current filter; a row that is not listed ends the run.
    static void select(QWidget* page, const QString& fileName)
    {
        QListView* list = mobList(page);
        for (int i = 0; i < mobCount(page); ++i) {
            if (mobText(page, i, Qt::UserRole) == fileName) {
                list->setCurrentIndex(list->model()->index(i, 0));
                return;
            }
        }
        qFatal("mob %s not listed", qPrintable(fileName));
    }

    // The cell must already have an item, and the slot table has none until it is first filled.
    // QVERIFY in here leaves this helper, not the case that called it, though the case is still
    // marked as failed.
    static void typeInto(QTableWidget* table, int row, int column, const QString& text)
    {
        QTableWidgetItem* item = table->item(row, column);
        QVERIFY(item);
        item->setText(text); // emits cellChanged like an edit does
    }

    // A page handed the release like the hub does, with its status signal
    // connected before the first reload.
    struct Page
    {
        // Declared before spy, which is built from it; members are created in this order and
        // destroyed in the opposite one.
        DropManagerWidget widget;
        QSignalSpy spy{&widget, &DropManagerWidget::statusMessage};
    };

    // Catalogue and folder come before reload because reload is what reads the files. Passing
    // false leaves the page without item names.
    void open(Page& p, bool withCatalog = true)
    {
        p.widget.resize(1100, 620);
        p.widget.setCatalog(withCatalog ? &catalog : nullptr);
        p.widget.setGameServerPath(release->gameServer());
        p.widget.reload();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // These are the two known items. Id 7000, used in the fixtures below, is missing from the
        // catalogue, so its name shows as a question mark.
        QVERIFY(catalog.parseLine(QStringLiteral("412 Pena_de_fenix 100.0 0.0.0.0.0 0 10 0 0 0")));
        QVERIFY(catalog.parseLine(QStringLiteral("1000 Espada_Longa 100.0 0.0.0.0.0 0 10 0 0 0")));
    }

    void init()
    {
        Dialogs::clear();
        release = new TempRelease;
        QByteArray alfa = mobRecord("Alfa Lobo", 5);
        // The six bytes are the three effect and value pairs: ef1 is 2, v1 is 10, the rest 0. The
        // length is given because the data contains zero bytes, where a plain C string would stop.
        setSlot(&alfa, 0, 412, QByteArray("\x02\x0a\x00\x00\x00\x00", 6));
        setSlot(&alfa, 22, 7000);
        QVERIFY(TestFiles::write(npc(QStringLiteral("Alfa")), alfa));
        QByteArray beta = mobRecord("Beta", 50, 1040, 3);
        setSlot(&beta, 1, 1000);
        setSlot(&beta, 8, 412);
        QVERIFY(TestFiles::write(npc(QStringLiteral("beta")), beta));
        // 824 is the record's size in bytes. It is accepted like the 1040 of beta, so the page
        // deals with more than one record length.
        QVERIFY(TestFiles::write(npc(QStringLiteral("Gama")), mobRecord("Mercador", 501, 824, 4)));
        // 700 bytes are enough for the list to show name and level, but selecting the mob fails.
        // That makes it the fixture for a refused load.
        QVERIFY(TestFiles::write(npc(QStringLiteral("quebrado")), mobRecord("Q", 9, 700)));
        // The Leader line is what gives Alfa its star in the list and the NPCGener note in the
        // info line.
        release->addFile(QStringLiteral("GameServer/NPCGener.txt"), "#\n\tLeader:\t\tAlfa\n\tStartX: 1\n\tStartY: 2\n");
        // Three taxes for 64 slots: the other slots have to get their values from the model. The
        // lines before and after the section must come through a save unchanged.
        release->addFile(QStringLiteral("GameServer/gameconfig.txt"),
                         "ServerIP: 192.0.2.10\nGame server drop\n100 200 300\nFim: x\n");
        release->addFile(QStringLiteral("GameServer/BlockDropItem.txt"), "# bloqueados\n412, Pena de fenix\n9, nota\n");
    }

    // Removes the folder after each case. The pages are locals of the case and are gone by then.
    void cleanup()
    {
        delete release;
        release = nullptr;
    }

    // The constructor reads nothing and says nothing; reload fills the list,
    // the tax and the blocked tables, and says so.
    void firstReload()
    {
        Page p;
        // The spy is connected right after construction, and the empty count means that no message
        // is sent before reload.
        QVERIFY(p.spy.isEmpty());
        QCOMPARE(info(&p.widget)->text(), QStringLiteral("Selecione um mob."));
        QVERIFY(!slotTable(&p.widget)->item(0, 0));
        open(p);
        // The order ignores case, so beta stands between Alfa and Gama. Labels without a star
        // begin with two blanks in its place.
        QCOMPARE(listed(&p.widget),
                 (QStringList{QStringLiteral("★ Alfa — Lv 5 — Alfa Lobo"), QStringLiteral("  beta — Lv 50 — Beta"),
                              QStringLiteral("  Gama — Lv 501 — Mercador"), QStringLiteral("  quebrado — Lv 9 — Q")}));
        // Filling the list selects nothing, so no mob is loaded behind the user's back.
        QCOMPARE(currentMobRow(&p.widget), -1);
        QCOMPARE(p.spy.size(), 1);
        QCOMPARE(statuses(p.spy).last().text, QStringLiteral("Drop: 4 mobs em npc/, taxas e bloqueios carregados."));
        QVERIFY(!statuses(p.spy).last().isError);
        QTableWidget* taxes = taxTable(&p.widget);
        QCOMPARE(taxes->item(2, 2)->text(), QStringLiteral("300"));
        // The file has no fourth tax; 400 is the value the model fills in for slot 3.
        QCOMPARE(taxes->item(3, 2)->text(), QStringLiteral("400"));
        QCOMPARE(taxes->item(8, 1)->text(), QStringLiteral("Grupo B — ovos/raros (8-11)"));
        QCOMPARE(taxes->item(0, 3)->text(), QStringLiteral("~0.250%"));
        // The chance is worked out from the tax, so its cell is read-only and the tax cell beside
        // it is the one to edit.
        QVERIFY(!(taxes->item(0, 3)->flags() & Qt::ItemIsEditable));
        QVERIFY(taxes->item(0, 2)->flags() & Qt::ItemIsEditable);
        QCOMPARE(blockedTable(&p.widget)->rowCount(), 2);
        QCOMPARE(blockedTable(&p.widget)->item(0, 1)->text(), QStringLiteral("Pena de fenix"));
        QVERIFY(!slotTable(&p.widget)->item(0, 0)); // no mob yet
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("empty") << QString() << QStringList{"Alfa", "beta", "Gama", "quebrado"};
        // The filter looks for the text anywhere in the label: "Lv 5" also hits "Lv 50" and "Lv
        // 501", but not "Lv 9".
        QTest::newRow("Lv 5") << QStringLiteral("Lv 5") << QStringList{"Alfa", "beta", "Gama"};
        // Blanks at both ends are dropped and case is ignored. The word comes from the name inside
        // the record, not from the file name Gama.
        QTest::newRow("case and blanks") << QStringLiteral("  MERCADOR ") << QStringList{"Gama"};
        QTest::newRow("file name") << QStringLiteral("quebr") << QStringList{"quebrado"};
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList();
    }

    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, files);
        Page p;
        open(p);
        p.widget.findChild<QLineEdit*>()->setText(text);
        QStringList shown;
        for (int i = 0; i < mobCount(&p.widget); ++i)
            shown << mobText(&p.widget, i, Qt::UserRole);
        QCOMPARE(shown, files);
        // Narrowing the list, even to a single mob, does not select it.
        QCOMPARE(currentMobRow(&p.widget), -1);
    }

    // Every typed character narrows the rows it had, every erased one
    // widens them again: the list always holds what a fresh filter gives.
    void filterWhileTyping()
    {
        Page p;
        open(p);
        const QStringList all = listed(&p.widget);
        QLineEdit* edit = p.widget.findChild<QLineEdit*>();
        // Seven characters with a blank at each end. Steps that add just a blank change the text
        // of the field but not the trimmed filter.
        const QString typed = QStringLiteral(" LV 50 ");
        QStringList steps;
        for (int n = 1; n <= typed.size(); ++n)
            steps << typed.left(n);
        // Goes back from six characters to none, so the list must regain rows it had dropped.
        for (int n = typed.size() - 1; n >= 0; --n)
            steps << typed.left(n);
        // From "al" to "l" the new text is shorter and not the start of the old one, so rows lost
        // under "al" have to return. "lv 5" then narrows again, and the last step clears the
        // filter.
        steps << QStringLiteral("a") << QStringLiteral("al") << QStringLiteral("l") << QStringLiteral("lv 5")
              << QString();
        for (const QString& text : steps) {
            edit->setText(text);
            // The expected rows are worked out afresh from the full list, independent of the steps
            // before. An empty filter is contained in any label and gives them all.
            const QString f = text.trimmed().toLower();
            QStringList expect;
            for (const QString& label : all) {
                if (label.toLower().contains(f))
                    expect << label;
            }
            QCOMPARE(listed(&p.widget), expect);
        }
        QCOMPARE(listed(&p.widget), all);
    }

    // A "%n" in a file name is shown as it is.
    void labelsKeepPercentSigns_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("label");
        // Chained arg calls would look at text already put in, so a marker in a file name could be
        // replaced by a later value. Here "%1" must survive.
        QTest::newRow("%1") << QStringLiteral("Lobo%1") << QByteArray("Lobo") << 40
                            << QStringLiteral("  Lobo%1 — Lv 40 — Lobo");
        QTest::newRow("%3") << QStringLiteral("Ur%3so") << QByteArray("Urso") << 7
                            << QStringLiteral("  Ur%3so — Lv 7 — Urso");
        // The same for the name stored in the record, with two markers at once.
        QTest::newRow("in the name") << QStringLiteral("urso2") << QByteArray("Urso %1 %4") << 8
                                     << QStringLiteral("  urso2 — Lv 8 — Urso %1 %4");
    }

    void labelsKeepPercentSigns()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, name);
        QFETCH(int, level);
        QFETCH(QString, label);
        // Written before open, because the list is read from the folder during reload.
        QVERIFY(TestFiles::write(npc(file), mobRecord(name, level)));
        Page p;
        open(p);
        QVERIFY2(listed(&p.widget).contains(label), qPrintable(listed(&p.widget).join(QLatin1Char('|'))));
        select(&p.widget, file);
        // The selection carries the exact file name into the model, not a piece cut from the
        // label.
        QCOMPARE(p.widget.dropModel().currentMobFile, file);
    }

    // The backups saves leave beside a mob file are not listed as mobs.
    void backupsAreNotListed()
    {
        Page p;
        open(p);
        const QStringList before = listed(&p.widget);
        select(&p.widget, QStringLiteral("Alfa"));
        // Any edit will do; the save is there to leave a real Alfa.bak.
        typeInto(slotTable(&p.widget), 1, 1, QStringLiteral("412"));
        button(&p.widget, QStringLiteral("Salvar mob"))->click();
        QVERIFY(QFileInfo(npc(QStringLiteral("Alfa.bak"))).isFile());
        // The dated form of a backup name, and on the next line the form with a counter behind the
        // date. Both are complete mob records, so it is the name that has to keep them out.
        QVERIFY(TestFiles::write(npc(QStringLiteral("beta.bak.20250102-030405")), mobRecord("Beta", 50)));
        QVERIFY(TestFiles::write(npc(QStringLiteral("beta.bak.20250102-030405-2")), mobRecord("Beta", 50)));
        p.widget.reload();
        QCOMPARE(listed(&p.widget), before);
        QCOMPARE(statuses(p.spy).last().text, QStringLiteral("Drop: 4 mobs em npc/, taxas e bloqueios carregados."));
        button(&p.widget, QStringLiteral("Copiar de outro mob…"))->click(); // the queue is empty: cancelled
        QCOMPARE(Dialogs::last().kind, QStringLiteral("choice"));
        // The copy dialog offers the same mobs as the list, again without the backups.
        QCOMPARE(Dialogs::last().items, (QStringList{"Alfa", "beta", "Gama", "quebrado"}));
    }

    void selectingAMobShowsItsSlots()
    {
        Page p;
        open(p);
        select(&p.widget, QStringLiteral("Alfa"));
        QCOMPARE(info(&p.widget)->text(),
                 QStringLiteral("<b>Alfa Lobo</b> (Alfa) · Level <b>5</b> · arquivo <code>npc/Alfa</code> · "
                                "<span style='color:#50b86c'>em NPCGener</span>"));
        QTableWidget* t = slotTable(&p.widget);
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("412"));
        // Column 2 shows id and catalogue name together; columns 3 to 8 are the raw effect and
        // value numbers.
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("[412] Pena_de_fenix"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("2"));
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("10"));
        QCOMPARE(t->item(22, 1)->text(), QStringLiteral("7000"));
        // Slot 22 holds an id the catalogue lacks, and the page still shows it with a question
        // mark instead of hiding it.
        QCOMPARE(t->item(22, 2)->text(), QStringLiteral("[7000] ?"));
        QCOMPARE(t->item(1, 2)->text(), QStringLiteral("—"));
        // A filled slot sets no colour and follows the theme. An empty one, like slot 1, is drawn
        // in a fixed grey.
        QVERIFY(!t->item(0, 0)->data(Qt::ForegroundRole).isValid());
        QCOMPARE(t->item(1, 5)->foreground().color(), QColor(QStringLiteral("#666680")));
        // The tooltip joins the slot's tax to its group: slot 2 has the third number of the file,
        // 300.
        QCOMPARE(t->item(2, 0)->toolTip(), QStringLiteral("Taxa gameconfig: 300 · Grupo A (slots 0-7) · ~0.758%"));
        QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(t->item(0, 2)->flags() & Qt::ItemIsEditable));
        QVERIFY(t->item(0, 1)->flags() & Qt::ItemIsEditable);
        // Still the one message from reload; selecting a mob adds to it only when the load fails.
        QCOMPARE(p.spy.size(), 1); // a good load says nothing

        // Without a catalogue the name is the id.
        p.widget.setCatalog(nullptr);
        select(&p.widget, QStringLiteral("beta"));
        QCOMPARE(t->item(1, 2)->text(), QStringLiteral("1000"));
        QCOMPARE(info(&p.widget)->text(),
                 QStringLiteral("<b>Beta</b> (beta) · Level <b>50</b> · arquivo <code>npc/beta</code>"));
    }

    // Cell edits go into the model as typed numbers (not clamped); the file
    // gets the clamped value on save, and nothing else of the record changes.
    void cellEditsAndSave()
    {
        Page p;
        open(p);
        select(&p.widget, QStringLiteral("Alfa"));
        QTableWidget* t = slotTable(&p.widget);
        // Text that is not a number stays in the cell as typed, while the model gets 0.
        typeInto(t, 3, 3, QStringLiteral("abc"));
        QCOMPARE(t->item(3, 3)->text(), QStringLiteral("abc"));
        QCOMPARE(p.widget.dropModel().dropSlots[3].ef1, 0);
        // The model and the cell keep 9999, over the highest id the save writes; the limit is
        // applied when the file is written.
        typeInto(t, 4, 1, QStringLiteral("9999"));
        QCOMPARE(p.widget.dropModel().dropSlots[4].itemId, 9999);
        QCOMPARE(t->item(4, 1)->text(), QStringLiteral("9999"));
        QCOMPARE(t->item(4, 2)->text(), QStringLiteral("[9999] ?"));
        // The cell was drawn grey as an empty slot, and an edit updates the name but does not
        // repaint it.
        QCOMPARE(t->item(4, 5)->foreground().color(), QColor(QStringLiteral("#666680"))); // colour kept
        // Column 4 is v1, a single byte in the file. 300 does not fit and is stored as 300 - 256 =
        // 44.
        typeInto(t, 5, 4, QStringLiteral("300"));
        typeInto(t, 6, 8, QStringLiteral("  12 "));
        QCOMPARE(p.widget.dropModel().dropSlots[6].v3, 12);

        const QByteArray before = TestFiles::read(npc(QStringLiteral("Alfa")));
        button(&p.widget, QStringLiteral("Salvar mob"))->click();
        const QByteArray after = TestFiles::read(npc(QStringLiteral("Alfa")));
        QCOMPARE(slotId(after, 4), 6500);
        QCOMPARE(slotByte(after, 5, 1), 44);
        QCOMPARE(slotByte(after, 6, 5), 12);
        // The untouched 7000 in slot 22 stays, although 9999 typed into slot 4 came down to 6500.
        // An old id over the limit is not altered by saving something else.
        QCOMPARE(slotId(after, 22), 7000);
        // The drop table starts at byte 284 with 8 bytes a slot: the id in two bytes, low byte
        // first, then ef1, v1, ef2, v2, ef3, v3. Slot 4 begins at 316, where 6500 is stored as 100
        // and 25 (25 * 256 + 100).
        QByteArray expect = before;
        expect[284 + 8 * 4] = char(6500 & 0xff);
        expect[284 + 8 * 4 + 1] = char(6500 >> 8);
        // The v1 of slot 5 is at 284 + 40 + 3 = 327, and the v3 of slot 6 below at 284 + 48 + 7 =
        // 339.
        expect[284 + 8 * 5 + 3] = char(44);
        expect[284 + 8 * 6 + 7] = char(12);
        QCOMPARE(after, expect);
        QCOMPARE(TestFiles::read(npc(QStringLiteral("Alfa.bak"))), before);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Mob <b>Alfa</b> salvo (backup .bak criado).\n\nNo jogo: <code>/admin +reloadnpc</code>"));
        QCOMPARE(statuses(p.spy).last().text, QStringLiteral("Mob salvo: Alfa"));
        QVERIFY(!statuses(p.spy).last().isError);
    }

    // A backup that cannot be made: no save, no "(backup .bak criado)".
    void saveMobBackupFailure()
    {
        Page p;
        open(p);
        select(&p.widget, QStringLiteral("Alfa"));
        // A folder with the backup's name stands in the way, so the copy cannot be created.
        QVERIFY(QDir().mkpath(npc(QStringLiteral("Alfa.bak"))));
        typeInto(slotTable(&p.widget), 1, 1, QStringLiteral("5"));
        const QByteArray before = TestFiles::read(npc(QStringLiteral("Alfa")));
        button(&p.widget, QStringLiteral("Salvar mob"))->click();
        QCOMPARE(TestFiles::read(npc(QStringLiteral("Alfa"))), before);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar mob"));
        QVERIFY(Dialogs::last().text.startsWith(QStringLiteral("Falha ao criar backup: ")));
        QVERIFY(!Dialogs::last().text.contains(QStringLiteral("backup .bak criado")));
        // The dialog and the status line carry the same text, so the reason can still be read once
        // the box is closed.
        QCOMPARE(statuses(p.spy).last().text, Dialogs::last().text);
        QVERIFY(statuses(p.spy).last().isError);
    }

    // With no mob loaded there is no file to write to; the refusal appears both as a box and as an
    // error status.
    void saveWithoutMob()
    {
        Page p;
        open(p);
        button(&p.widget, QStringLiteral("Salvar mob"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum mob selecionado."));
        QCOMPARE(statuses(p.spy).last().text, QStringLiteral("Nenhum mob selecionado."));
        QVERIFY(statuses(p.spy).last().isError);
    }

    // A failed load keeps the previous mob on screen and in the model, and says why in red.
    void failedMobLoadKeepsPreviousMob()
    {
        Page p;
        open(p);
        select(&p.widget, QStringLiteral("Alfa"));
        // An unsaved edit, to show that the failed load below does not throw it away.
        typeInto(slotTable(&p.widget), 2, 1, QStringLiteral("1000"));
        const QString shownInfo = info(&p.widget)->text();
        select(&p.widget, QStringLiteral("quebrado"));
        const Status last = statuses(p.spy).last();
        QVERIFY(last.isError);
        // The message names the size found and the full path, built the way the model builds it.
        QCOMPARE(last.text, QStringLiteral("Arquivo mob invalido (700 bytes): %1")
                                .arg(QDir(release->gameServer()).filePath(QStringLiteral("npc/quebrado"))));
        QCOMPARE(info(&p.widget)->text(), shownInfo);
        QCOMPARE(slotTable(&p.widget)->item(2, 1)->text(), QStringLiteral("1000"));
        QCOMPARE(p.widget.dropModel().currentMobFile, QStringLiteral("Alfa"));
        QCOMPARE(p.widget.dropModel().dropSlots[2].itemId, 1000);
        // The list now points at quebrado, but the save follows the mob in the model, so the edit
        // goes into Alfa.
        button(&p.widget, QStringLiteral("Salvar mob"))->click();
        QCOMPARE(slotId(TestFiles::read(npc(QStringLiteral("Alfa"))), 2), 1000);
        // The short file keeps its 700 bytes: no slot of Alfa was written into it.
        QCOMPARE(TestFiles::read(npc(QStringLiteral("quebrado"))).size(), 700);
    }

    void itemPicker()
    {
        Page p;
        open(p);
        // The item pickers opened so far.
        auto calls = [] {
            // Counts over the whole dialog record, which also holds boxes of other kinds and those
            // of a second page.
            int n = 0;
            for (const Dialogs::Shown& shown : Dialogs::shown())
                n += shown.kind == QStringLiteral("item") ? 1 : 0;
            return n;
        };
        // No row yet.
        button(&p.widget, QStringLiteral("Buscar item…"))->click();
        // With nothing selected the page explains itself in a box, and the picker count stays at
        // 0.
        QCOMPARE(Dialogs::last().title, QStringLiteral("Slot"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Selecione uma linha na tabela de slots."));
        QCOMPARE(calls(), 0);

        select(&p.widget, QStringLiteral("Alfa"));
        QTableWidget* t = slotTable(&p.widget);
        // The current cell is in an effect column; the picked item still goes to the item id of
        // that row.
        t->setCurrentCell(5, 3);
        // Must be queued before the click, since the picker takes its answer while the click is
        // being handled.
        Dialogs::queuePick(1000);
        button(&p.widget, QStringLiteral("Buscar item…"))->click();
        QCOMPARE(calls(), 1);
        QCOMPARE(Dialogs::last().source, static_cast<const void*>(&catalog)); // the page's own catalogue
        QCOMPARE(p.widget.dropModel().dropSlots[5].itemId, 1000);
        QCOMPARE(t->item(5, 1)->text(), QStringLiteral("1000"));
        QCOMPARE(t->item(5, 2)->text(), QStringLiteral("[1000] Espada_Longa"));
        // The slot is filled now but keeps the grey of an empty one.
        QCOMPARE(t->item(5, 1)->foreground().color(), QColor(QStringLiteral("#666680"))); // until the next refresh

        // A whole selected row wins over the current cell; a cancel changes nothing.
        t->selectRow(7);
        Dialogs::queuePickCancel();
        button(&p.widget, QStringLiteral("Buscar item…"))->click();
        QCOMPARE(calls(), 2);
        // A cancelled picker is no pick of id 0; slot 7 was empty before and stays as it was.
        QCOMPARE(p.widget.dropModel().dropSlots[7].itemId, 0);

        // Without a catalogue the picker is not opened, even without a row.
        Page bare;
        open(bare, false);
        // This answer stays unused: the missing catalogue is noticed before any picker opens, and
        // the count below is still 2.
        Dialogs::queuePick(5);
        button(&bare.widget, QStringLiteral("Buscar item…"))->click();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Itens"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Catalogo de itens nao carregado."));
        QCOMPARE(calls(), 2);
    }

    void clearSlot()
    {
        Page p;
        open(p);
        select(&p.widget, QStringLiteral("Alfa"));
        QTableWidget* t = slotTable(&p.widget);
        t->setCurrentCell(0, 1);
        button(&p.widget, QStringLiteral("Limpar slot"))->click();
        const MobDropSlot& s = p.widget.dropModel().dropSlots[0];
        // The sum covers the seven fields of the slot, so the effects that came with item 412 have
        // to go too.
        QCOMPARE(s.itemId + s.ef1 + s.v1 + s.ef2 + s.v2 + s.ef3 + s.v3, 0);
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("0"));
        QCOMPARE(t->item(0, 1)->foreground().color(), QColor(QStringLiteral("#666680")));
        // The cleared row stays selected, so another button can act on the same slot next.
        QCOMPARE(t->selectionModel()->selectedRows().first().row(), 0);
    }

    void copyFromAnotherMob()
    {
        Page p;
        open(p);
        Dialogs::queueChoice(QStringLiteral("beta"));
        select(&p.widget, QStringLiteral("Alfa"));
        // The filter hides beta in the list, yet the dialog below still offers it with the other
        // three.
        p.widget.findChild<QLineEdit*>()->setText(QStringLiteral("gama")); // the offer is not filtered
        const QByteArray alfaBefore = TestFiles::read(npc(QStringLiteral("Alfa")));
        button(&p.widget, QStringLiteral("Copiar de outro mob…"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("choice"));
        QCOMPARE(Dialogs::last().items, (QStringList{"Alfa", "beta", "Gama", "quebrado"}));
        QCOMPARE(p.widget.dropModel().currentMobFile, QStringLiteral("Alfa"));
        // Slots 1 and 8 come from beta. Slot 0 is empty in beta, so the 412 that Alfa had there is
        // gone: the copy replaces the table and does not merge it.
        QCOMPARE(p.widget.dropModel().dropSlots[1].itemId, 1000);
        QCOMPARE(p.widget.dropModel().dropSlots[0].itemId, 0);
        QCOMPARE(slotTable(&p.widget)->item(8, 1)->text(), QStringLiteral("412"));
        QCOMPARE(statuses(p.spy).last().text, QStringLiteral("Drop copiado de beta"));
        // The copy lives in the model until "Salvar mob" is pressed.
        QCOMPARE(TestFiles::read(npc(QStringLiteral("Alfa"))), alfaBefore); // nothing written yet

        button(&p.widget, QStringLiteral("Salvar mob"))->click();
        const QByteArray alfa = TestFiles::read(npc(QStringLiteral("Alfa")));
        const QByteArray beta = TestFiles::read(npc(QStringLiteral("beta")));
        // 64 slots of 8 bytes make 512, from byte 284 up to 796. The parts before and after, with
        // the name and level of Alfa, must stay its own.
        QCOMPARE(alfa.mid(284, 512), beta.mid(284, 512));
        QCOMPARE(alfa.left(284), alfaBefore.left(284));
        QCOMPARE(alfa.mid(796), alfaBefore.mid(796));

        // A source that cannot be read: warning "Copiar", nothing changes, no status.
        Dialogs::queueChoice(QStringLiteral("quebrado"));
        // Remembered to prove that this failure is told in a box alone, without a status message.
        const int before = int(p.spy.size());
        button(&p.widget, QStringLiteral("Copiar de outro mob…"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Copiar"));
        QVERIFY(Dialogs::last().text.startsWith(QStringLiteral("Arquivo mob invalido (700 bytes)")));
        QCOMPARE(p.spy.size(), before);
        QCOMPARE(p.widget.dropModel().dropSlots[1].itemId, 1000);

        // Cancelled: nothing.
        const int boxes = int(Dialogs::shown().size());
        button(&p.widget, QStringLiteral("Copiar de outro mob…"))->click(); // the queue is empty: cancelled
        // Exactly one more entry, because a cancelled choice ends there without a warning or a
        // report.
        QCOMPARE(Dialogs::shown().size(), boxes + 1); // the question, and no box after it
        QCOMPARE(Dialogs::last().kind, QStringLiteral("choice"));
    }

    // Copying with no mob loaded fills the table; the save is refused.
    void copyWithoutMobThenSave()
    {
        Page p;
        open(p);
        Dialogs::queueChoice(QStringLiteral("beta"));
        button(&p.widget, QStringLiteral("Copiar de outro mob…"))->click();
        // The slots of beta are shown, but the model still has no current mob, and that is what
        // the save checks.
        QCOMPARE(slotTable(&p.widget)->item(1, 1)->text(), QStringLiteral("1000"));
        button(&p.widget, QStringLiteral("Salvar mob"))->click();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum mob selecionado."));
    }

    void taxEditsAndPresets()
    {
        Page p;
        open(p);
        QTableWidget* taxes = taxTable(&p.widget);
        // No mob is selected, so the table has no items yet; the tax edit that follows is what
        // fills it.
        QVERIFY(!slotTable(&p.widget)->item(0, 0));
        typeInto(taxes, 0, 2, QStringLiteral("800"));
        QCOMPARE(p.widget.dropModel().dropTaxes[0], 800);
        QCOMPARE(taxes->item(0, 3)->text(), QStringLiteral("~2.08%"));
        // The slot table is filled and its tooltips follow the tax.
        QCOMPARE(slotTable(&p.widget)->item(0, 0)->toolTip(), QStringLiteral("Taxa gameconfig: 800 · Grupo A (slots 0-7) · ~2.08%"));
        typeInto(taxes, 1, 2, QStringLiteral("x"));
        // As with the slots, text that is not a number counts as 0 in the model and stays in the
        // cell as typed.
        QCOMPARE(p.widget.dropModel().dropTaxes[1], 0);
        QCOMPARE(taxes->item(1, 2)->text(), QStringLiteral("x"));
        // Other columns are not taken.
        taxes->item(2, 3)->setText(QStringLiteral("123"));
        // Only column 2 feeds the model; text set in the chance column leaves the tax at 300.
        QCOMPARE(p.widget.dropModel().dropTaxes[2], 300);

        button(&p.widget, QStringLiteral("Preset raro (2000)"))->click();
        // A preset overwrites the taxes of all 64 slots, the two edited by hand included.
        for (int s = 0; s < 64; ++s)
            QCOMPARE(p.widget.dropModel().dropTaxes[s], 2000);
        // The chance depends on the slot as well as on the tax: 2000 gives ~1.33% here, less than
        // the ~2.08% of 800 in slot 0.
        QCOMPARE(taxes->item(24, 3)->text(), QStringLiteral("~1.33%"));
        QCOMPARE(slotTable(&p.widget)->item(24, 0)->toolTip(), QStringLiteral("Taxa gameconfig: 2000 · Grupo E — comum (22-49) · ~1.33%"));
        // Edits and presets stay in memory; the file is unchanged until its save button is
        // pressed.
        QCOMPARE(TestFiles::read(config()), QByteArray("ServerIP: 192.0.2.10\nGame server drop\n100 200 300\nFim: x\n"));

        button(&p.widget, QStringLiteral("Salvar gameconfig.txt"))->click();
        // The save writes ten taxes a line, so 64 of them take six full lines and one of four. The
        // short line of three is replaced, and the lines around the section remain.
        QByteArray section = "Game server drop\n";
        for (int k = 0; k < 6; ++k)
            section += "2000 2000 2000 2000 2000 2000 2000 2000 2000 2000\n";
        section += "2000 2000 2000 2000\n";
        QCOMPARE(TestFiles::read(config()), QByteArray("ServerIP: 192.0.2.10\n" + section + "Fim: x\n"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("gameconfig.txt atualizado.\n\nNo jogo: <code>/admin +reloadall</code>"));
        QCOMPARE(statuses(p.spy).last().text, QStringLiteral("Taxas de drop salvas em gameconfig.txt"));

        button(&p.widget, QStringLiteral("Preset comum (500)"))->click();
        QCOMPARE(taxes->item(63, 2)->text(), QStringLiteral("500"));
        // The presets can be used again after a save and go straight to the model.
        QCOMPARE(p.widget.dropModel().dropTaxes[63], 500);
    }

    void saveTaxesFailure()
    {
        Page p;
        open(p);
        QVERIFY(QFile::remove(config()));
        // A folder in place of the file makes opening it fail without depending on permissions.
        QVERIFY(QDir().mkpath(config()));
        button(&p.widget, QStringLiteral("Salvar gameconfig.txt"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar taxas"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nao foi possivel abrir %1").arg(config()));
        QVERIFY(statuses(p.spy).last().isError);
        QVERIFY(QFileInfo(config()).isDir());
    }

    void blockedList()
    {
        Page p;
        open(p);
        QTableWidget* t = blockedTable(&p.widget);
        button(&p.widget, QStringLiteral("Adicionar"))->click();
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->item(2, 1)->text(), QStringLiteral("Novo item"));
        // The new row is selected at once, ready to be filled in.
        QCOMPARE(t->selectionModel()->selectedRows().first().row(), 2);
        typeInto(t, 2, 0, QStringLiteral("1000"));
        typeInto(t, 2, 1, QStringLiteral(" Espada do GM "));
        // Row 1 is the old entry with id 9. The edits in row 2 must survive its removal and move
        // up with their row.
        t->setCurrentCell(1, 0);
        button(&p.widget, QStringLiteral("Remover"))->click();
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(p.widget.dropModel().blockedItems.size(), 2);
        QVERIFY(Dialogs::shown().isEmpty()); // no confirmation

        button(&p.widget, QStringLiteral("Salvar BlockDropItem.txt"))->click();
        // The fixture's own heading gives way to a fixed one. The name is written with its blanks,
        // so the separator's blank and the typed one give two after the comma.
        QCOMPARE(TestFiles::read(blocked()),
                 QByteArray("# Itens que nunca dropam (ID, nome)\n412, Pena de fenix\n1000,  Espada do GM \n"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("BlockDropItem.txt atualizado.\n\nNo jogo: <code>/admin +reload blockitem</code>"));
        QCOMPARE(statuses(p.spy).last().text, QStringLiteral("Itens bloqueados salvos"));

        // Removing every row saves a list without items.
        t->setCurrentCell(0, 0);
        button(&p.widget, QStringLiteral("Remover"))->click();
        t->setCurrentCell(0, 0);
        button(&p.widget, QStringLiteral("Remover"))->click();
        QCOMPARE(t->rowCount(), 0);
        // With the table empty there is no current row, and the click has to do nothing.
        button(&p.widget, QStringLiteral("Remover"))->click(); // no row: nothing
        button(&p.widget, QStringLiteral("Salvar BlockDropItem.txt"))->click();
        QCOMPARE(TestFiles::read(blocked()), QByteArray("# Itens que nunca dropam (ID, nome)\n"));
    }

    // An unreadable BlockDropItem.txt at the first load is said in red in the
    // status that ends the load (what the hub's line shows), and the list is
    // not saved over the file.
    void unreadableBlockedListAtFirstLoad()
    {
        QVERIFY(QFile::remove(blocked()));
        // A fifo without a writer would hold up a plain open for reading, so the page must notice
        // it without waiting.
        QCOMPARE(mkfifo(QFile::encodeName(blocked()).constData(), 0600), 0);
        Page p;
        open(p);
        // One message for the whole load: the mob count and the failure share it, so neither can
        // cover the other in the status line.
        QCOMPARE(p.spy.size(), 1);
        const Status s = statuses(p.spy).last();
        QVERIFY(s.isError);
        QCOMPARE(s.text, QStringLiteral("Drop: 4 mobs em npc/. BlockDrop: Nao foi possivel abrir %1").arg(blocked()));
        button(&p.widget, QStringLiteral("Adicionar"))->click();
        button(&p.widget, QStringLiteral("Salvar BlockDropItem.txt"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar bloqueados"));
        // Still a fifo: the save did not put a regular file with the one new row in its place.
        QVERIFY(!QFileInfo(blocked()).isFile());
    }

    void unreadableConfigAtFirstLoad()
    {
        QVERIFY(QFile::remove(config()));
        // Opening a folder as a file fails, while the path itself still exists and is not taken
        // for a missing file.
        QVERIFY(QDir().mkpath(config()));
        Page p;
        open(p);
        const Status s = statuses(p.spy).last();
        QVERIFY(s.isError);
        QCOMPARE(s.text, QStringLiteral("Drop: 4 mobs em npc/. Taxas: Nao foi possivel abrir %1").arg(config()));
        QCOMPARE(blockedTable(&p.widget)->rowCount(), 2); // the rest still loads
    }

    void missingNpcFolder()
    {
        Page p;
        open(p);
        QVERIFY(QDir(release->gameServer() + QStringLiteral("/npc")).removeRecursively());
        // An unsaved tax that is not in the file, so it can be told below whether the file was
        // read again.
        typeInto(taxTable(&p.widget), 0, 2, QStringLiteral("900"));
        p.widget.reload();
        const Status s = statuses(p.spy).last();
        QVERIFY(s.isError);
        QCOMPARE(s.text, QStringLiteral("Pasta npc/ nao encontrada: %1")
                             .arg(QDir(release->gameServer()).filePath(QStringLiteral("npc"))));
        QCOMPARE(mobCount(&p.widget), 0);
        // Reload stops at the missing folder before it gets to the taxes, so the edit is still
        // there.
        QCOMPARE(taxTable(&p.widget)->item(0, 2)->text(), QStringLiteral("900")); // not reread
    }

    // After a folder change the current mob is gone from model and screen.
    void folderChangeClearsCurrentMob()
    {
        TempRelease other;
        const QByteArray otherAlfa = mobRecord("Alfa", 77, 1040, 42);
        // The same file name with other contents: a save that still used the old mob would
        // overwrite this one.
        QVERIFY(TestFiles::write(other.gameServer() + QStringLiteral("/npc/Alfa"), otherAlfa));
        Page p;
        open(p);
        select(&p.widget, QStringLiteral("Alfa"));
        // Left unsaved on purpose; the change of folder drops it together with the mob.
        typeInto(slotTable(&p.widget), 3, 1, QStringLiteral("412"));
        p.widget.setGameServerPath(other.gameServer());
        QCOMPARE(info(&p.widget)->text(), QStringLiteral("Selecione um mob."));
        QVERIFY(!slotTable(&p.widget)->item(3, 1));
        // Setting the folder empties the tables and reads nothing until reload.
        QCOMPARE(blockedTable(&p.widget)->rowCount(), 0);
        button(&p.widget, QStringLiteral("Salvar mob"))->click();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum mob selecionado."));
        button(&p.widget, QStringLiteral("Salvar gameconfig.txt"))->click();
        // No taxes have been loaded from the new folder, so saving is refused and no
        // gameconfig.txt appears there.
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(TestFiles::read(other.gameServer() + QStringLiteral("/npc/Alfa")), otherAlfa);
        QVERIFY(!QFileInfo::exists(other.gameServer() + QStringLiteral("/gameconfig.txt")));
        p.widget.reload();
        // No star this time, because the other release has no NPCGener.txt naming Alfa.
        QCOMPARE(listed(&p.widget), QStringList{QStringLiteral("  Alfa — Lv 77 — Alfa")});
    }

    // An empty GameServer path: the page says so and writes nothing.
    void emptyGameServerPath()
    {
        QTemporaryDir cwd;
        const QString before = QDir::currentPath();
        // An empty path given to QDir means the current directory. Moving there, beside a bait
        // npc/Alfa, shows whether the page would read or write in it.
        QVERIFY(QDir::setCurrent(cwd.path()));
        QVERIFY(TestFiles::write(cwd.filePath(QStringLiteral("npc/Alfa")), mobRecord("Alfa", 1)));
        Page p;
        p.widget.setCatalog(&catalog);
        p.widget.setGameServerPath(QString());
        p.widget.reload();
        const Status s = statuses(p.spy).last();
        QVERIFY(s.isError);
        QCOMPARE(s.text, QStringLiteral("Pasta GameServer nao configurada."));
        // The bait is not listed, so the empty path was refused and not taken as the current
        // directory.
        QCOMPARE(mobCount(&p.widget), 0);
        button(&p.widget, QStringLiteral("Salvar gameconfig.txt"))->click();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Pasta GameServer nao configurada."));
        button(&p.widget, QStringLiteral("Salvar BlockDropItem.txt"))->click();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Pasta GameServer nao configurada."));
        Dialogs::queueChoice(QStringLiteral("Alfa"));
        button(&p.widget, QStringLiteral("Copiar de outro mob…"))->click();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Pasta GameServer nao configurada."));
        // Restored before cwd is destroyed and its folder removed, and before other cases run.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(cwd.filePath(QStringLiteral("npc"))).entryList(QDir::Files), QStringList{"Alfa"});
    }

    // The page is built but no release is opened: tabs, row counts, headers and widths exist
    // before any data does.
    void layout()
    {
        Page p;
        const QTabWidget* tabs = p.widget.findChild<QTabWidget*>();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Drop por Mob"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Taxas Globais"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Itens Bloqueados"));
        QTableWidget* t = slotTable(&p.widget);
        QCOMPARE(t->rowCount(), 64);
        QCOMPARE(t->columnCount(), 9);
        QStringList headers;
        for (int c = 0; c < 9; ++c)
            headers << t->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"Slot", "Item ID", "Nome", "EF1", "V1", "EF2", "V2", "EF3", "V3"}));
        // Least widths under the plain style; a theme with wider headers may make these columns
        // wider.
        QCOMPARE(t->columnWidth(0), 42);
        QCOMPARE(t->columnWidth(1), 62);
        QCOMPARE(t->columnWidth(2), 180);
        QVERIFY(t->alternatingRowColors());
        QVERIFY(!blockedTable(&p.widget)->alternatingRowColors());
        QCOMPARE(taxTable(&p.widget)->rowCount(), 64);
        QCOMPARE(taxTable(&p.widget)->horizontalHeaderItem(2)->text(), QStringLiteral("Taxa (gameconfig)"));
        QCOMPARE(blockedTable(&p.widget)->horizontalHeaderItem(1)->text(), QStringLiteral("Nome / nota"));
        QCOMPARE(p.widget.findChild<QLineEdit*>()->placeholderText(), QStringLiteral("Filtrar mob (nome, arquivo, level)…"));
        QCOMPARE(p.widget.findChild<QLineEdit*>()->objectName(), QStringLiteral("QelInputSearch"));
    }

    // At the room the hub gives the page in the smallest and in the start
    // window, in both looks: every slot column in view without a sideways
    // scroll, more rows than the mob list's old share left, the mob list at
    // no less than its minimum and narrower than the slot side.
    void slotTableFitsThePage_data()
    {
        // size is the room left for the page inside the hub window named in the tag, and rows is
        // how many slot rows must be fully visible in it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");
        QTest::newRow("dark 1100x740") << int(QelTheme::Dark) << QSize(666, 396) << 6;
        QTest::newRow("light 1100x740") << int(QelTheme::Light) << QSize(666, 396) << 6;
        QTest::newRow("dark 1320x860") << int(QelTheme::Dark) << QSize(886, 516) << 11;
        QTest::newRow("light 1320x860") << int(QelTheme::Light) << QSize(886, 516) << 11;
    }

    void slotTableFitsThePage()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QFETCH(int, rows);
        // The theme is set on the application, not on the page, so it stays in force for later
        // cases until it is reset below.
        QelTheme::apply(*qApp, QelTheme::Mode(mode));
        {
            Page p;
            open(p);
            p.widget.resize(size);
            p.widget.show();
            // Geometry is measured from here on, and the layout has its final sizes only once the
            // window is shown.
            QVERIFY(QTest::qWaitForWindowExposed(&p.widget));
            select(&p.widget, QStringLiteral("Alfa"));
            QTableWidget* t = slotTable(&p.widget);
            // A scroll bar whose maximum is 0 has nowhere to go, so the columns fit.
            QCOMPARE(t->horizontalScrollBar()->maximum(), 0);
            // Right edge of the last column in viewport coordinates, to be compared with the
            // viewport's width.
            const int right = t->columnViewportPosition(8) + t->columnWidth(8);
            QVERIFY2(right <= t->viewport()->width(), qPrintable(QStringLiteral("%1 > %2").arg(right).arg(t->viewport()->width())));
            for (int c = 0; c < t->columnCount(); ++c)
                QVERIFY2(t->columnWidth(c) >= t->horizontalHeader()->sectionSizeHint(c),
                         qPrintable(t->horizontalHeaderItem(c)->text()));
            // Counts the rows that fit completely, from the top down, and stops at the first whose
            // bottom edge passes the viewport.
            int whole = 0;
            while (whole < t->rowCount()
                   && t->rowViewportPosition(whole) + t->rowHeight(whole) <= t->viewport()->height())
                ++whole;
            QVERIFY2(whole >= rows, qPrintable(QString::number(whole)));
            QListView* list = mobList(&p.widget);
            QVERIFY(list->width() >= 220);
            QVERIFY(list->width() < t->width());
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        }
        // Done after the inner block, so the page is already destroyed when the style sheet goes.
        qApp->setStyleSheet(QString());
    }

    // In the dark look (bold, padded headers) no column header is cut.
    void headersFitInTheDarkLook()
    {
        QelTheme::apply(*qApp, QelTheme::Dark);
        {
            Page p;
            open(p);
            p.widget.show();
            for (QTableWidget* t : {slotTable(&p.widget), taxTable(&p.widget), blockedTable(&p.widget)}) {
                // Runs up to the last column but one; the last column is not measured.
                for (int c = 0; c + 1 < t->columnCount(); ++c)
                    QVERIFY2(t->columnWidth(c) >= t->horizontalHeader()->sectionSizeHint(c),
                             qPrintable(t->horizontalHeaderItem(c)->text()));
            }
            // The padded header may widen the item id column, but it must not fall below the 62 of
            // the plain style.
            QVERIFY(slotTable(&p.widget)->columnWidth(1) >= 62);
        }
        qApp->setStyleSheet(QString());
    }
};

// Starts the cases; the moc include has to stay below the class, whose Q_OBJECT lies in this .cpp.
QEL_TEST_MAIN(tst_DropManagerWidget)
#include "tst_DropManagerWidget.moc"
