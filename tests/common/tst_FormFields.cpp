/*
 * Checks the form widgets that FormFields makes and the way it reads numbers out of table cells.
 * Real wheel events are sent to fields with and without focus, and the spin box ranges are
 * compared for a set of integer types. The cell tests use a table with one filled and one unfilled
 * cell, and the last test looks at the settings of the tables and buttons. Widgets are made under
 * a parent on the stack, which deletes them when the test ends.
 */
#include "TestMain.h"

#include "FormFields.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <climits>

namespace {

// Delivers the event straight to the widget and returns once it is handled, whichever widget has
// the focus. The delta is in eighths of a degree, so 120 is one notch of a common mouse wheel, up
// when positive.
void wheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class tst_FormFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An unfocused field ignores the wheel; focused, it takes it as usual.
    void wheelNeedsFocus()
    {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* other = new QLineEdit(&form); // holds the focus while the wheel passes
        layout->addWidget(other);
        QSpinBox* spin = FormFields::spinBox(&form, 0, 999, QStringLiteral("Level"));
        QComboBox* combo = FormFields::comboBox(&form, QStringLiteral("Classe"));
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // The middle entry leaves room both ways, so a wheel step that got through would change
        // the index instead of stopping at an end.
        combo->setCurrentIndex(1);
        spin->setValue(10);
        QCOMPARE(spin->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
        layout->addWidget(spin);
        layout->addWidget(combo);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        other->setFocus();
        QVERIFY(!spin->hasFocus());
        QVERIFY(!combo->hasFocus());

        // If these got through, the spin box would go from 10 to 11 and the combo box from index 1
        // to 2.
        wheel(spin, 120);
        wheel(combo, -120);
        QCOMPARE(spin->value(), 10);
        QCOMPARE(combo->currentIndex(), 1);

        // A widget has the keyboard focus only while its window is active, so the window must be
        // activated first or hasFocus() would stay false.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        spin->setFocus();
        QTRY_VERIFY(spin->hasFocus());
        // The same notch that was ignored before now counts as one step, 10 to 11, which shows
        // that the earlier result came from the missing focus.
        wheel(spin, 120);
        QCOMPARE(spin->value(), 11);
    }

    void themedAndNamed()
    {
        QWidget form;
        QSpinBox* spin = FormFields::spinBox(&form, 5, 9, QStringLiteral("Dia"));
        // Spin boxes and combo boxes share this object name, so a search by name cannot tell
        // fields apart; the label given by the caller goes into the accessible name.
        QCOMPARE(spin->objectName(), QStringLiteral("QelInput"));
        QCOMPARE(spin->accessibleName(), QStringLiteral("Dia"));
        QCOMPARE(spin->parentWidget(), &form);
        QCOMPARE(spin->value(), 5); // 0 lies outside the range
        QComboBox* combo = FormFields::comboBox(&form);
        QCOMPARE(combo->objectName(), QStringLiteral("QelInput"));
        QCOMPARE(combo->count(), 0);
    }

    void storageRanges_data()
    {
        // A data column cannot hold a type, so kind is a number that the switch in storageRanges
        // turns into a template argument. The two lists must keep the same numbering.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("quint8") << 0 << 0 << 255;
        QTest::newRow("qint16") << 1 << -32768 << 32767;
        QTest::newRow("quint16") << 2 << 0 << 65535;
        QTest::newRow("qint32") << 3 << INT_MIN << INT_MAX;
        // QSpinBox stores an int, so the upper end 4294967295 of quint32 is cut to 2147483647
        // while the lower end stays 0.
        QTest::newRow("quint32 stops at INT_MAX") << 4 << 0 << INT_MAX;
        QTest::newRow("qint64 stops at the int range") << 5 << INT_MIN << INT_MAX;
    }

    void storageRanges()
    {
        QFETCH(int, kind);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QWidget form;
        QSpinBox* spin = nullptr;
        switch (kind) {
        case 0: spin = FormFields::spinBoxFor<quint8>(&form); break;
        case 1: spin = FormFields::spinBoxFor<qint16>(&form); break;
        case 2: spin = FormFields::spinBoxFor<quint16>(&form); break;
        case 3: spin = FormFields::spinBoxFor<qint32>(&form); break;
        case 4: spin = FormFields::spinBoxFor<quint32>(&form); break;
        // Stands for kind 5, and would also catch a new row whose number has no case of its own.
        default: spin = FormFields::spinBoxFor<qint64>(&form); break;
        }
        QCOMPARE(spin->minimum(), minimum);
        QCOMPARE(spin->maximum(), maximum);
        QCOMPARE(spin->focusPolicy(), Qt::StrongFocus);
    }

    // A typed cell reads as the number it shows; anything else as 0, never a
    // part of the text.
    void cellNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << QStringLiteral("1234") << 1234 << true;
        QTest::newRow("blanks around") << QStringLiteral("  -7 ") << -7 << true;
        // Guards against base detection, which would take the leading zero as octal and give 8.
        QTest::newRow("leading zero is decimal") << QStringLiteral("010") << 10 << true;
        // With base detection this would be 16; here the x makes the whole cell text, so it reads
        // as 0.
        QTest::newRow("hex is text") << QStringLiteral("0x10") << 0 << false;
        QTest::newRow("trailing text") << QStringLiteral("12abc") << 0 << false;
        // One above INT_MAX: the result is a failed 0, not a wrapped or clamped number.
        QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << 0 << false;
        QTest::newRow("empty") << QString() << 0 << false;
    }

    void cellNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(bool, ok);
        QTableWidget table(1, 2);
        table.setItem(0, 0, new QTableWidgetItem(text));
        // Set to the wrong answer first, so a call that never writes the flag fails the test.
        bool parsed = !ok;
        QCOMPARE(FormFields::cellNumber(&table, 0, 0, &parsed), value);
        QCOMPARE(parsed, ok);
        // The overload that takes the item must agree with the one that takes row and column.
        QCOMPARE(FormFields::cellNumber(table.item(0, 0)), value);
        // A cell never filled is a 0 that did not parse.
        parsed = true;
        // Column 1 was never given an item, so table.item(0, 1) is null and the reader has to cope
        // with that.
        QCOMPARE(FormFields::cellNumber(&table, 0, 1, &parsed), 0);
        QVERIFY(!parsed);
    }

    void tableAndButton()
    {
        QWidget page;
        QTableWidget* table = FormFields::table(&page, {QStringLiteral("ID"), QStringLiteral("Nome")}, 3);
        QCOMPARE(table->parentWidget(), &page);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Nome"));
        QVERIFY(table->verticalHeader()->isHidden());
        QVERIFY(table->horizontalHeader()->stretchLastSection());
        // Without a row count the list starts empty, with its header already set, and rows are
        // added later.
        QTableWidget* list = FormFields::listTable(&page, {QStringLiteral("A")});
        QCOMPARE(list->rowCount(), 0);
        QVERIFY(list->alternatingRowColors());
        QVERIFY(!list->showGrid());
        // A click on one cell selects its whole row.
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);

        QPushButton* button = FormFields::button(QStringLiteral("Salvar"), QStringLiteral("color: red;"), &page);
        QCOMPARE(button->text(), QStringLiteral("Salvar"));
        QCOMPARE(button->styleSheet(), QStringLiteral("color: red;"));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button->parentWidget(), &page);
    }
};

QEL_TEST_MAIN(tst_FormFields)
#include "tst_FormFields.moc"
