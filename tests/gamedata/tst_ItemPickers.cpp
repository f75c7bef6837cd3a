/*
 * Tests the two search dialogs, for items and for effects, the Pickers functions that run them
 * modally, and the effect reference table. Small fixtures from catalogue() and registry() feed
 * them; the tests set or type a filter, press keys and buttons, then compare the rows, the dialog
 * result and the selected number. The recurring rule is that Ok accepts a row chosen by the user
 * or left as the single hit, never one the list made current when it got the focus. The dialogs
 * take pointers to the fixtures, so these are declared first and outlive them.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "EffectCodesWidget.h"
#include "EffectSearchDialog.h"
#include "ItemCatalog.h"
#include "ItemSearchDialog.h"
#include "Pickers.h"
#include "TestMain.h"

namespace {

ItemCatalog catalogue()
{
    ItemCatalog c;
    // Chosen for the filter "82": it stands alone as an id, inside the ids 182 and 820, and inside
    // a name. 28 has the same digits in the wrong order and must not match. The id 82 comes twice,
    // to show which name labels it.
    const char* const lines[] = {"82,Arco,1.0,1,0,0,0,0,0",      "182,Cajado,1.0,1,0,0,0,0,0",
                                 "820,Espada_Curta,1.0,1,0,0,0,0,0", "7,Livro_82,1.0,1,0,0,0,0,0",
                                 "28,Elmo,1.0,1,0,0,0,0,0",      "82,Arco_Repetido,1.0,1,0,0,0,0,0",
                                 "5,Lacto_Azul,1.0,1,0,0,0,0,0"};
    for (const char* line : lines)
        c.parseLine(QString::fromUtf8(line));
    return c;
}

EffectRegistry registry()
{
    // Covers index 0, codes with a friendly label and, with 200, a code that has none and is shown
    // by its bare name.
    EffectRegistry r;
    const QList<QPair<int, QString>> codes{{0, "EF_NONE"}, {2, "EF_DAMAGE"}, {3, "EF_AC"},     {10, "EF_CON"},
                                           {26, "EF_ATTSPEED"}, {43, "EF_SANC"}, {70, "EF_DAMAGE2"}, {200, "EF_MY_CODE"}};
    for (const auto& code : codes) {
        // Both maps are filled from the same pair, so a lookup by number and one by upper-case
        // name agree.
        r.byIndex.insert(code.first, code.second);
        r.byName.insert(code.second.toUpper(), code.first);
    }
    return r;
}

QStringList rows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Finds the button by its role, not by its text, which depends on the language. The dialog must
// have a button box, as its pointer is used unchecked.
QPushButton* button(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox*>()->button(which);
}

// Shows the dialog as exec() would, without a nested loop.
bool showActive(QDialog* dialog)
{
    dialog->open();
    // Focus and key events reach the widgets reliably only in the active window, so the tests that
    // use them wait for it.
    return QTest::qWaitForWindowActive(dialog);
}

} // namespace

class tst_ItemPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemPickerLayout()
    {
        const ItemCatalog c = catalogue();
        ItemSearchDialog d(&c, nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Buscar item"));
        QCOMPARE(d.size(), QSize(520, 420));
        auto* filter = d.findChild<QLineEdit*>();
        QCOMPARE(filter->placeholderText(), QStringLiteral("Ex.: lacto, arco, 824…"));
        QCOMPARE(filter->objectName(), QStringLiteral("QelInputSearch"));
        auto* list = d.findChild<QListWidget*>(QStringLiteral("resultList"));
        QCOMPARE(list->count(), 0); // empty until something is typed
        // 0 stands for no item chosen, which is why the lists are also checked to carry ids above
        // 0.
        QCOMPARE(d.selectedId, 0);
    }

    void itemPickerLists_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("labels");
        // The blanks round the filter are ignored. The last row is the repeated entry of id 82: it
        // is listed again but labelled "Arco", not "Arco_Repetido".
        QTest::newRow("id or name holds 82")
            << " 82 " << QStringList{"[82] Arco", "[182] Cajado", "[820] Espada_Curta", "[7] Livro_82", "[82] Arco"};
        QTest::newRow("name in any case") << "LACTO" << QStringList{"[5] Lacto_Azul"};
        // For items a blank filter lists nothing; the effect picker lists everything instead.
        QTest::newRow("blank") << "  " << QStringList{};
    }

    // Rows in catalogue order, labelled with the first item of their id.
    void itemPickerLists()
    {
        QFETCH(QString, filter);
        const ItemCatalog c = catalogue();
        ItemSearchDialog d(&c, nullptr);
        d.setInitialFilter(filter);
        auto* list = d.findChild<QListWidget*>(QStringLiteral("resultList"));
        QTEST(rows(list), "labels");
        // The row's text is for reading; the id travels in the item's UserRole data.
        for (int i = 0; i < list->count(); ++i)
            QVERIFY(list->item(i)->data(Qt::UserRole).toInt() > 0);
    }

    void itemPickerShowsAtMost500()
    {
        ItemCatalog c;
        // All 900 items match the filter below, so the count of 500 comes from the cap and not
        // from the filter.
        for (int id = 1; id <= 900; ++id)
            c.parseLine(QStringLiteral("%1,Item,1.0,1,0,0,0,0,0").arg(id));
        ItemSearchDialog d(&c, nullptr);
        d.setInitialFilter(QStringLiteral("item"));
        QCOMPARE(d.findChild<QListWidget*>(QStringLiteral("resultList"))->count(), 500);
    }

    void singleHitIsTakenByOk()
    {
        const ItemCatalog c = catalogue();
        ItemSearchDialog d(&c, nullptr);
        QVERIFY(showActive(&d));
        // The filter leaves one row, which counts as chosen at once: Ok accepts it without a click
        // or key on the list.
        d.setInitialFilter(QStringLiteral("lacto"));
        button(&d, QDialogButtonBox::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selectedId, 5);
    }

    // Enter on a row sets the result and closes nothing; no button is the
    // default, so Enter in the filter field closes nothing either.
    void enterSetsTheResultWithoutClosing()
    {
        const ItemCatalog c = catalogue();
        ItemSearchDialog d(&c, nullptr);
        QVERIFY(showActive(&d));
        // Push buttons in a dialog are autoDefault unless told otherwise, and Enter would then
        // click one of them. Both properties have to be off for Enter to stay harmless.
        for (QAbstractButton* b : d.findChild<QDialogButtonBox*>()->buttons()) {
            QVERIFY(!qobject_cast<QPushButton*>(b)->isDefault());
            QVERIFY(!qobject_cast<QPushButton*>(b)->autoDefault());
        }
        auto* filter = d.findChild<QLineEdit*>();
        filter->setFocus();
        // Typed key by key: "8" and then "82" each leave several rows, so no single hit is chosen
        // and the id stays 0.
        QTest::keyClicks(filter, QStringLiteral("82"));
        QTest::keyClick(filter, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(d.selectedId, 0);

        auto* list = d.findChild<QListWidget*>(QStringLiteral("resultList"));
        list->setFocus();
        // Row 1 of the five hits is "[182] Cajado".
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(d.selectedId, 182);
        // Return and the keypad's Enter are separate key codes in Qt, so both are tried.
        QTest::keyClick(list, Qt::Key_Enter);
        QVERIFY(d.isVisible());

        // Leaves "8" in the field. The rows are listed anew, so an id chosen from the old list
        // must not linger, or Ok could return an item the user no longer sees.
        QTest::keyClick(filter, Qt::Key_Backspace); // the filter changed: result reset
        QCOMPARE(d.selectedId, 0);
        QVERIFY(d.isVisible());
    }

    // A row the list made current on its own (focus by Tab) is no choice:
    // Ok leaves the dialog open with nothing chosen.
    void okWithoutAChosenRowStaysOpen()
    {
        const ItemCatalog c = catalogue();
        ItemSearchDialog d(&c, nullptr);
        QVERIFY(showActive(&d));
        d.setInitialFilter(QStringLiteral("82"));
        auto* list = d.findChild<QListWidget*>(QStringLiteral("resultList"));
        // The Tab reason matters: on getting the focus that way the view makes a row current by
        // itself. The short wait lets pending events run before Ok is pressed.
        list->setFocus(Qt::TabFocusReason);
        QTest::qWait(1);
        button(&d, QDialogButtonBox::Ok)->click();
        QVERIFY(d.isVisible());
        QCOMPARE(d.selectedId, 0);

        // Chosen with the keyboard, it counts.
        QTest::keyClick(list, Qt::Key_Down);
        // The same button now accepts, because the Down key was a choice by the user. The exact id
        // is left open; it just has to be a real one.
        button(&d, QDialogButtonBox::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.selectedId > 0);
    }

    void doubleClickAcceptsAndCancelRejects()
    {
        const ItemCatalog c = catalogue();
        {
            // Each half has its own dialog, since a dialog that has finished keeps its result.
            ItemSearchDialog d(&c, nullptr);
            QVERIFY(showActive(&d));
            d.setInitialFilter(QStringLiteral("elmo"));
            auto* list = d.findChild<QListWidget*>(QStringLiteral("resultList"));
            // The rectangle is in viewport coordinates, so the mouse events go to the viewport and
            // not to the list itself.
            const QRect rect = list->visualItemRect(list->item(0));
            // A double-click is a press followed by the double-click event.
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.selectedId, 28);
        }
        {
            ItemSearchDialog d(&c, nullptr);
            QVERIFY(showActive(&d));
            d.setInitialFilter(QStringLiteral("elmo"));
            // The single hit already counts as chosen here, yet Cancel must still reject.
            button(&d, QDialogButtonBox::Cancel)->click();
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
    }

    void withoutCatalogueTheListStaysEmpty()
    {
        // A null catalogue or registry is allowed and gives an empty list, both before and after a
        // filter is set.
        ItemSearchDialog d(nullptr, nullptr);
        d.setInitialFilter(QStringLiteral("82"));
        QCOMPARE(d.findChild<QListWidget*>(QStringLiteral("resultList"))->count(), 0);
        EffectSearchDialog e(nullptr, nullptr);
        QCOMPARE(e.findChild<QListWidget*>(QStringLiteral("resultList"))->count(), 0);
        // Without a registry even the "0" row is absent, although this filter would match it.
        e.setInitialFilter(QStringLiteral("0"));
        QCOMPARE(e.findChild<QListWidget*>(QStringLiteral("resultList"))->count(), 0);
    }

    void effectPickerLists_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("labels");
        const QString none = QStringLiteral("0 — (sem bonus / nenhum efeito)");
        // The registry has EF_NONE at index 0 as well, but the list shows a single row for 0,
        // first and under its own text. EF_MY_CODE has no label, so its name is shown without the
        // prefix and with a blank for the underscore.
        QTest::newRow("everything, 0 once") << "" << QStringList{none,
                                                                 "2 — EF_DAMAGE — Dano físico",
                                                                 "3 — EF_AC — Defesa (AC)",
                                                                 "10 — EF_CON — Constituição",
                                                                 "26 — EF_ATTSPEED — Velocidade de ataque",
                                                                 "43 — EF_SANC — Refino / Sanctuary (+N)",
                                                                 "70 — EF_DAMAGE2 — Dano 2",
                                                                 "200 — EF_MY_CODE — MY CODE"};
        // Neither code contains "dano": the match is on the friendly label, whatever the case.
        QTest::newRow("dano") << " DANO " << QStringList{"2 — EF_DAMAGE — Dano físico", "70 — EF_DAMAGE2 — Dano 2"};
        // Digits match anywhere in the index, so 0, 10, 70 and 200 are found.
        QTest::newRow("digit 0") << "0" << QStringList{none, "10 — EF_CON — Constituição", "70 — EF_DAMAGE2 — Dano 2",
                                                       "200 — EF_MY_CODE — MY CODE"};
    }

    void effectPickerLists()
    {
        QFETCH(QString, filter);
        const EffectRegistry r = registry();
        EffectSearchDialog d(&r, nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Escolher bonus (efeito)"));
        QCOMPARE(d.size(), QSize(560, 460));
        d.setInitialFilter(filter);
        auto* list = d.findChild<QListWidget*>(QStringLiteral("resultList"));
        QTEST(rows(list), "labels");
        // Several rows are left in each case, so nothing is chosen. 0 is also the index of the "no
        // effect" row, so the number alone cannot tell the two apart; the dialog's result has to.
        QCOMPARE(d.selectedIndex, 0);
    }

    // "0 — sem bonus" made current by the list itself must never be taken:
    // it would wipe the caller's effect.
    void effectPickerTakesOnlyAChosenRow()
    {
        const EffectRegistry r = registry();
        EffectSearchDialog d(&r, nullptr);
        QVERIFY(showActive(&d));
        auto* list = d.findChild<QListWidget*>(QStringLiteral("resultList"));
        list->setFocus(Qt::TabFocusReason);
        QTest::qWait(1);
        // Confirms the setup: the list has made the "0" row current by itself. Without that the Ok
        // below would prove nothing.
        QCOMPARE(list->currentRow(), 0);
        button(&d, QDialogButtonBox::Ok)->click();
        QVERIFY(d.isVisible());

        // Moves from the "0" row to the next one, EF_DAMAGE with index 2.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return); // sets, does not close
        QVERIFY(d.isVisible());
        QCOMPARE(d.selectedIndex, 2);
        button(&d, QDialogButtonBox::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selectedIndex, 2);
    }

    void effectPickerReturnsTheNoEffectRowWhenChosen()
    {
        const EffectRegistry r = registry();
        EffectSearchDialog d(&r, nullptr);
        QVERIFY(showActive(&d));
        // Here 0 is a true answer: the single hit is chosen, so Ok accepts with index 0, where the
        // test above was kept open.
        d.setInitialFilter(QStringLiteral("sem bonus")); // single row: chosen
        button(&d, QDialogButtonBox::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selectedIndex, 0);

        EffectSearchDialog e(&r, nullptr);
        QVERIFY(showActive(&e));
        auto* list = e.findChild<QListWidget*>(QStringLiteral("resultList"));
        // No filter was set, so the whole list shows from the start: rows 0 to 3 are the indexes
        // 0, 2, 3 and 10.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        button(&e, QDialogButtonBox::Ok)->click();
        QCOMPARE(e.result(), int(QDialog::Accepted));
        QCOMPARE(e.selectedIndex, 10);
    }

    // Outside the test mode of Dialogs the pickers open their dialog modally,
    // over the catalogue or registry given and on the filter given; the
    // answer is the dialog's chosen row, and a cancel leaves *chosen alone.
    void pickersOpenTheirDialogOnTheFilter()
    {
        const ItemCatalog c = catalogue();
        const EffectRegistry r = registry();
        QStringList seen; // title | filter | rows, per dialog opened
        bool accept = true;
        QTimer poll;
        poll.setInterval(10);
        // The picker calls below block in the dialog's own event loop, so the dialog is driven
        // from a timer that fires inside that loop. The lambda holds references to seen and
        // accept; poll is declared after them and is destroyed first.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Ticks before the dialog is up are ignored. Each dialog is closed on the first tick
            // that finds it visible, which gives one entry in seen per dialog.
            if (!dialog || !dialog->isVisible())
                return;
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("resultList"));
            seen << dialog->windowTitle() + QLatin1Char('|') + dialog->findChild<QLineEdit*>()->text()
                        + QLatin1Char('|') + rows(list).join(QLatin1Char(','));
            // Takes the last row. An empty list is rejected even when accepting, since Ok would
            // leave the dialog open and the picker call would never return.
            if (accept && list->count() > 0) {
                list->setCurrentRow(list->count() - 1);
                button(dialog, QDialogButtonBox::Ok)->click();
            } else {
                dialog->reject();
            }
        });
        poll.start();
        Dialogs::setTestMode(false);
        // A failed check returns from the function at once; the guard turns the test mode back on
        // then too, so later tests do not open modal dialogs.
        const auto testMode = qScopeGuard([] { Dialogs::setTestMode(true); });

        int chosen = -1;
        QVERIFY(Pickers::item(nullptr, &c, QStringLiteral("arco"), &chosen));
        QCOMPARE(chosen, 82);
        // "dam" leaves the indexes 2 and 70; the last row gives 70.
        QVERIFY(Pickers::effect(nullptr, &r, QStringLiteral("dam"), &chosen));
        QCOMPARE(chosen, 70);
        // From here each dialog is cancelled. The same variable is passed on, so it must keep the
        // 70 of the last accepted pick.
        accept = false;
        QVERIFY(!Pickers::item(nullptr, &c, QString(), &chosen));
        QVERIFY(!Pickers::effect(nullptr, &r, QStringLiteral("43"), &chosen));
        QCOMPARE(chosen, 70);
        // The third entry ends in an empty row list: an empty filter shows no items. The two "[82]
        // Arco" rows are the repeated id again.
        QCOMPARE(seen, (QStringList{QStringLiteral("Buscar item|arco|[82] Arco,[82] Arco"),
                                    QStringLiteral("Escolher bonus (efeito)|dam|2 — EF_DAMAGE — %1,70 — EF_DAMAGE2 — %2")
                                        .arg(r.friendlyLabel(2), r.friendlyLabel(70)),
                                    QStringLiteral("Buscar item||"),
                                    QStringLiteral("Escolher bonus (efeito)|43|43 — EF_SANC — %1").arg(r.friendlyLabel(43))}));
    }

    void effectReference()
    {
        EffectCodesWidget w;
        auto* table = w.findChild<QTableWidget*>(QStringLiteral("effectCodesTable"));
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Uso típico"));
        QCOMPARE(table->rowCount(), 0);
        // Without a registry the table stays empty, and typing in the filter must not upset it.
        // The filter is cleared afterwards, or it would hide rows of the full table checked next.
        w.setRegistry(nullptr);
        w.findChild<QLineEdit*>()->setText(QStringLiteral("dano"));
        QCOMPARE(table->rowCount(), 0);
        w.findChild<QLineEdit*>()->clear();

        const EffectRegistry r = registry();
        w.setRegistry(&r);
        // Rows follow the index, so row 1 is index 2, row 4 is 26 and row 7 is 200. Column 2 holds
        // the friendly label and column 3 the typical use.
        QCOMPARE(table->rowCount(), 8); // index 0 included
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("EF_NONE"));
        QCOMPARE(table->item(1, 3)->text(), QStringLiteral("Dano físico base do item"));
        QCOMPARE(table->item(2, 3)->text(), QStringLiteral("Defesa (AC)"));
        QCOMPARE(table->item(4, 3)->text(), QStringLiteral("Velocidade de ataque (%)"));
        QCOMPARE(table->item(5, 3)->text(), QStringLiteral("Refino (+0 a +15)"));
        // EF_DAMAGE2 has a label but no typical use on record, so a dash is shown.
        QCOMPARE(table->item(6, 3)->text(), QStringLiteral("—"));
        QCOMPARE(table->item(7, 2)->text(), QStringLiteral("MY CODE"));

        // Filters as the picker does: blanks and case are ignored and the label is searched, which
        // leaves EF_DAMAGE and EF_DAMAGE2.
        w.findChild<QLineEdit*>()->setText(QStringLiteral(" Dano "));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("EF_DAMAGE2"));
        // Taking the registry away empties the table even while a filter is set. r was declared
        // after w and is destroyed before it.
        w.setRegistry(nullptr);
        QCOMPARE(table->rowCount(), 0);
    }
};

QEL_TEST_MAIN(tst_ItemPickers)
#include "tst_ItemPickers.moc"
