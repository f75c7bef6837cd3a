/*
 * Drives the missions page as a user would and judges it mostly by the bytes it leaves in
 * Missions.xml. A test builds its data in a temporary release, opens the page on it with
 * setGameServerPath(), finds fields by accessible name and buttons by caption, edits, and clicks
 * the save button. The result is compared with the demo bytes kept in the fixture, or read back
 * through a separate MissionsModel. Message boxes and pickers go through Dialogs, which records
 * what was shown and hands out answers queued beforehand, so a pick has to be queued before the
 * click that opens the picker.
 */
#include "TestMain.h"

#include "DemoRelease.h"
#include "FileSizeLimit.h"
#include "ItemCatalog.h"
#include "MissionsEditorWidget.h"
#include "MissionsModel.h"
#include "QelTheme.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Searches the whole widget tree for the first T whose accessible name matches exactly. The result
// is nullptr when there is none, and the callers use it without a check, so renaming a field on
// the page crashes the test instead of failing a comparison.
template <typename T>
T* field(QWidget& page, const QString& name)
{
    for (T* w : page.findChildren<T*>()) {
        if (w->accessibleName() == name)
            return w;
    }
    return nullptr;
}

// Matches the full caption, including the "…" character where the button has one. It gives the
// first match only, which is why "Remover", used by two groups, goes through removeButtonBeside().
QPushButton* button(QWidget& page, const QString& text)
{
    for (QPushButton* b : page.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The "Remover" of the group that holds the table (monsters or free items).
QPushButton* removeButtonBeside(QWidget& page, QTableWidget* table)
{
    // The caption alone is ambiguous; the table and its own button share a parent widget, and that
    // picks the right one.
    for (QPushButton* b : page.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Remover") && b->parentWidget() == table->parentWidget())
            return b;
    }
    return nullptr;
}

// The lines that differ once the common first and last lines are set aside.
QPair<QList<QByteArray>, QList<QByteArray>> changedLines(const QByteArray& before, const QByteArray& after)
{
    // For "a b c" against "a c", one letter a line, the shared "a" goes first, then the shared
    // "c", which leaves {b} and {}. Equal inputs leave two empty lists. Unchanged lines between
    // two changes stay in both results.
    QList<QByteArray> a = before.split('\n');
    QList<QByteArray> b = after.split('\n');
    while (!a.isEmpty() && !b.isEmpty() && a.first() == b.first()) {
        a.removeFirst();
        b.removeFirst();
    }
    // Runs on what the first loop left, so a line is never counted both as common start and as
    // common end. One list may already be empty here, as after a pure insertion.
    while (!a.isEmpty() && !b.isEmpty() && a.last() == b.last()) {
        a.removeLast();
        b.removeLast();
    }
    return {a, b};
}

// Returns bare file names without the folder; a caller that opens a backup has to put dataDir in
// front.
QStringList backups(const QString& dataDir)
{
    return QDir(dataDir).entryList({QStringLiteral("Missions.xml.bak.*")}, QDir::Files);
}

// A release with the demo missions and a small item catalogue.
struct Fixture
{
    // Writes the demo missions first and then reads them back, so that `demo` holds the exact
    // bytes on disk. The two catalogue files must exist before catalog.load() is called on them.
    Fixture()
    {
        DemoOptions options;
        options.root = release.root();
        QString error;
        writeDemoMissions(options, &error);
        demo = TestFiles::read(path());
        // These numbers are the effect numbers seen in the free-item table: effect 7 is labelled
        // "EF_STR — Força" there, and 40 is what the bonus picker test chooses.
        release.addFile(QStringLiteral("GameServer/ItemEffect.h"),
                        "#define EF_STR 7\n#define EF_CRITICAL 39\n#define EF_SANC 40\n");
        // The first column is the item id and the second its name, so id 5 is labelled "[5]
        // Peitoral_Teste".
        release.addFile(QStringLiteral("GameServer/ItemList.csv"),
                        "5,Peitoral_Teste,300.0,10.0.0.0.0,0,100,2,0,0\n"
                        "14,Pocao_Teste,700.0,0.0.0.0.0,0,10,0,0,0\n"
                        "29,Pocao_Grande,700.1,0.0.0.0.0,0,10,0,0,0\n");
        catalog.load(release.path(QStringLiteral("GameServer/ItemList.csv")),
                     release.path(QStringLiteral("GameServer/ItemEffect.h")));
    }
    QString gameServer() const { return release.gameServer(); }
    QString dataDir() const { return release.gameServer() + QStringLiteral("/Data"); }
    QString path() const { return dataDir() + QStringLiteral("/Missions.xml"); }
    // Reads the disk again at each call, while `demo` stays the snapshot taken at construction.
    QByteArray file() const { return TestFiles::read(path()); }

    TempRelease release;
    QByteArray demo;
    ItemCatalog catalog;
};

// The row counts from 0 and is not the mission's id: row 1 of the demo is the mission with id 12.
void selectMission(QWidget& page, int row)
{
    field<QTableWidget>(page, QStringLiteral("Missoes"))->selectRow(row);
}

// The page over the fixture with its catalogue, mission 1 selected; returns
// the mission's free-item table.
QTableWidget* openFreeItems(MissionsEditorWidget& page, Fixture& f)
{
    // The page keeps using this very catalogue object, so the fixture has to outlive the page. The
    // tests declare the fixture first, which makes it the last to be destroyed.
    page.setCatalog(&f.catalog);
    page.setGameServerPath(f.gameServer());
    selectMission(page, 1);
    return field<QTableWidget>(page, QStringLiteral("Itens free"));
}

// Sends real key presses, since QLineEdit emits textEdited for typing but not for setText(). The
// page sees each intermediate text: typing "Um" passes through "U".
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Reads the file through a fresh model, so the answer does not depend on what the page holds in
// memory. An index past the end gives a default mission, and the test then fails on a comparison
// rather than on an invalid access.
MissionInfo loadedMission(const QString& path, int index)
{
    MissionsModel model;
    model.load(path);
    return index < model.missions.size() ? model.missions.at(index) : MissionInfo();
}

} // namespace

class tst_MissionsEditorWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() before each test function and each data row. Tests count the recorded
    // dialogs and look at the last one, so leftovers from an earlier test would falsify them.
    void init() { Dialogs::clear(); }

    void loadsTheFile()
    {
        Fixture f;
        MissionsEditorWidget page;
        // Connected before the path is set, because loading happens inside setGameServerPath() and
        // its message would otherwise be missed.
        QSignalSpy status(&page, &MissionsEditorWidget::statusMessage);
        page.setCatalog(&f.catalog);
        page.setGameServerPath(f.gameServer());

        // Exactly one message: handing over the catalogue reports nothing, and the load reports
        // once.
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Missoes: 3"));
        QCOMPARE(status.last().at(1).toBool(), false);
        bool countShown = false;
        for (QLabel* l : page.findChildren<QLabel*>())
            countShown |= l->text() == QLatin1String("Missoes: 3");
        QVERIFY(countShown);

        QTableWidget* list = field<QTableWidget>(page, QStringLiteral("Missoes"));
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("12"));
        QCOMPARE(list->item(1, 1)->text(), QStringLiteral("Guardioes de Arch e Celestial"));
        // This mission holds classes 2 and 3; the list and the combo box show only the first of
        // them.
        QCOMPARE(list->item(1, 2)->text(), QStringLiteral("Arch"));
        QCOMPARE(list->item(1, 3)->text(), QStringLiteral("150–250"));
        // Loading selects the first mission by itself, so the form is filled without a click.
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(field<QLineEdit>(page, QStringLiteral("Nome"))->text(), QStringLiteral("Caca aos Lobos"));

        selectMission(page, 1);
        QCOMPARE(field<QSpinBox>(page, QStringLiteral("ID"))->value(), 12);
        QCOMPARE(field<QComboBox>(page, QStringLiteral("Classe"))->currentText(), QStringLiteral("2 — Arch"));
        // 3500000000 is above the 32-bit limit of 2147483647, so a detour through int would show
        // here.
        QCOMPARE(field<QLineEdit>(page, QStringLiteral("Gold"))->text(), QStringLiteral("3500000000"));
        QCOMPARE(field<QLineEdit>(page, QStringLiteral("Exp"))->text(), QStringLiteral("9000000000"));
        QTableWidget* mobs = field<QTableWidget>(page, QStringLiteral("Monstros"));
        QCOMPARE(mobs->rowCount(), 2);
        QCOMPARE(mobs->item(1, 0)->text(), QStringLiteral("TrollRubro"));
        QTableWidget* free = field<QTableWidget>(page, QStringLiteral("Itens free"));
        QCOMPARE(free->rowCount(), 2);
        QCOMPARE(free->item(0, 1)->text(), QStringLiteral("[5] Peitoral_Teste"));
        QCOMPARE(free->item(0, 4)->text(), QStringLiteral("EF_STR — Força"));
        // The second item has effect 0, which is shown as no bonus instead of being looked up in
        // the catalogue.
        QCOMPARE(free->item(1, 4)->text(), QStringLiteral("(sem bonus)"));
    }

    // Saving a mission without touching the form writes the file back as it
    // was: both classes, the 64-bit gold, the second effect pair, the index
    // attributes, the unknown element and attribute. The pipeline keeps a
    // backup and the box names the GM command.
    void saveWithoutEditKeepsEverything()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.setCatalog(&f.catalog);
        page.setGameServerPath(f.gameServer());
        selectMission(page, 1);
        // Created after the load, so that the count below covers the messages of the save alone.
        QSignalSpy status(&page, &MissionsEditorWidget::statusMessage);
        button(page, QStringLiteral("Salvar Missions.xml"))->click();

        // Comparing whole files also covers what the form doesn't show, such as the second class
        // and the second effect pair.
        QCOMPARE(f.file(), f.demo);
        const QStringList saved = backups(f.dataDir());
        QCOMPARE(saved.size(), 1);
        const QString backup = f.dataDir() + QLatin1Char('/') + saved.first();
        QCOMPARE(TestFiles::read(backup), f.demo);
        // The temporary file lies next to the target during a save and must be gone after a
        // successful one.
        QVERIFY(!QFile::exists(f.path() + QStringLiteral(".tmp_qel")));

        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Missoes"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Salvo: %1\nBackup: %2\n\nGM: /admin +reload missions")
                                           .arg(f.path(), backup));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Missions.xml salvo."));
        QCOMPARE(status.last().at(1).toBool(), false);
    }

    // A typed name changes the name line and nothing else.
    void editedNameChangesOnlyItsLine()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        selectMission(page, 1);
        QLineEdit* name = field<QLineEdit>(page, QStringLiteral("Nome"));
        // Moves the cursor to the end without selecting, so the keys are appended instead of
        // replacing the name.
        name->end(false);
        // The angle brackets are chosen because XML has to escape them: " <2>" must reach the file
        // as " &lt;2&gt;".
        QTest::keyClicks(name, QStringLiteral(" <2>"));
        // The list row follows the typing at once, before anything is saved.
        QCOMPARE(field<QTableWidget>(page, QStringLiteral("Missoes"))->item(1, 1)->text(),
                 QStringLiteral("Guardioes de Arch e Celestial <2>"));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        const auto change = changedLines(f.demo, f.file());
        QCOMPARE(change.first, QList<QByteArray>{"  <name>Guardioes de Arch e Celestial</name>"});
        QCOMPARE(change.second, QList<QByteArray>{"  <name>Guardioes de Arch e Celestial &lt;2&gt;</name>"});
    }

    // A chosen class replaces the list; back to the first value, nothing
    // changes.
    void classComboWritesOnlyWhenChanged()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        selectMission(page, 1);
        QComboBox* combo = field<QComboBox>(page, QStringLiteral("Classe"));
        // The detour through another entry matters: on the way back the mission must regain both
        // its classes, 2 and 3. Storing only the class of the chosen entry would lose the 3, and
        // the comparison with the demo would fail.
        combo->setCurrentIndex(3);
        combo->setCurrentIndex(1);
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        QCOMPARE(f.file(), f.demo);

        combo->setCurrentIndex(3);
        QCOMPARE(field<QTableWidget>(page, QStringLiteral("Missoes"))->item(1, 2)->text(), QStringLiteral("Subcelestial"));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        // The entries start at class 1, so index 3 stands for class 4. A real change replaces the
        // whole list, and the two old class lines become one.
        QCOMPARE(loadedMission(f.path(), 1).classes, QList<int>{4});
        const auto change = changedLines(f.demo, f.file());
        QCOMPARE(change.first, (QList<QByteArray>{"    <class>2</class>", "    <class>3</class>"}));
        QCOMPARE(change.second, QList<QByteArray>{"    <class>4</class>"});
    }

    // Values the widgets show are the stored ones (id 0, level 1200, gold
    // above 2,000,000,000), and untouched they stay; the id and level fields
    // take any 32-bit value, gold and experience any 64-bit one.
    void storageRanges()
    {
        Fixture f;
        // Each value lies outside what a narrow form might accept: id 0, a class without a combo
        // entry, a negative minimum level, a maximum of 1200, gold above 32 bits and negative
        // experience.
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<missions>\n <mission>\n  <id>0</id>\n  <name>Zero</name>\n"
                               "  <reqs>\n   <classes>\n    <class>7</class>\n   </classes>\n"
                               "   <minLevel>-5</minLevel>\n   <maxLevel>1200</maxLevel>\n  </reqs>\n"
                               "  <rewards>\n   <gold>3000000000</gold>\n   <exp>-1</exp>\n  </rewards>\n"
                               " </mission>\n</missions>\n";
        // Replaces the demo before the page exists, because the page reads the file when it gets
        // its path.
        QVERIFY(TestFiles::write(f.path(), xml));
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        QSpinBox* id = field<QSpinBox>(page, QStringLiteral("ID"));
        QSpinBox* maxLevel = field<QSpinBox>(page, QStringLiteral("Level max"));
        QCOMPARE(id->value(), 0);
        QCOMPARE(field<QSpinBox>(page, QStringLiteral("Level min"))->value(), -5);
        QCOMPARE(maxLevel->value(), 1200);
        QCOMPARE(id->minimum(), INT_MIN);
        QCOMPARE(maxLevel->maximum(), INT_MAX);
        QCOMPARE(field<QLineEdit>(page, QStringLiteral("Gold"))->text(), QStringLiteral("3000000000"));
        // Class 7 has no entry, so the combo box rests on index 0 while the list still names the
        // real class. The form therefore can't be taken at face value when saving; an untouched
        // combo box must not turn 7 into 1.
        QCOMPARE(field<QComboBox>(page, QStringLiteral("Classe"))->currentIndex(), 0);
        QCOMPARE(field<QTableWidget>(page, QStringLiteral("Missoes"))->item(0, 2)->text(), QStringLiteral("Classe 7"));

        typeInto(field<QLineEdit>(page, QStringLiteral("Nome")), QStringLiteral("Um"));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        // Only the name may differ. A value clamped or replaced by its widget while the form was
        // filled would show up as a second difference.
        QCOMPARE(f.file(), QByteArray(xml).replace("<name>Zero</name>", "<name>Um</name>"));

        id->setValue(70000);
        // This is the largest signed 64-bit number; one digit more or a higher value would no
        // longer fit.
        typeInto(field<QLineEdit>(page, QStringLiteral("Exp")), QStringLiteral("9223372036854775807"));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        const MissionInfo m = loadedMission(f.path(), 0);
        QCOMPARE(m.id, 70000);
        QCOMPARE(m.exp, qint64(9223372036854775807LL));
        QCOMPARE(m.gold, qint64(3000000000LL));
        // Still the class from the file, even after edits to other fields and two saves.
        QCOMPARE(m.classes, QList<int>{7});
        QCOMPARE(m.maxLevel, 1200);
    }

    // A wheel passing over an unfocused id, class or level field changes
    // nothing; with the focus it works as usual.
    void wheelOverTheFormChangesNothing()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.resize(1100, 700);
        page.setGameServerPath(f.gameServer());
        // The page has to be on screen, as focus and window activation later in the test depend on
        // it.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        selectMission(page, 1);
        QSpinBox* id = field<QSpinBox>(page, QStringLiteral("ID"));
        QSpinBox* minLevel = field<QSpinBox>(page, QStringLiteral("Level min"));
        QSpinBox* maxLevel = field<QSpinBox>(page, QStringLiteral("Level max"));
        QComboBox* classes = field<QComboBox>(page, QStringLiteral("Classe"));
        // The third argument, the pixel delta, stays empty and the angle delta carries the step;
        // 120 is one notch of a common wheel. sendEvent() delivers straight to the widget,
        // whatever holds the focus.
        auto wheel = [](QWidget* w, int delta) {
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &event);
        };
        for (QWidget* w : QList<QWidget*>{id, minLevel, maxLevel, classes}) {
            // StrongFocus leaves out focus by wheel. With WheelFocus the first notch could give
            // the field the focus and the next would change it.
            QCOMPARE(w->focusPolicy(), Qt::StrongFocus);
            QVERIFY(!w->hasFocus());
            // Down, up, down adds up to one notch down. A widget that reacted would end one step
            // away from its start; an even pair could cancel out and hide it.
            wheel(w, -120);
            wheel(w, 120);
            wheel(w, -120);
        }
        QCOMPARE(id->value(), 12);
        QCOMPARE(minLevel->value(), 150);
        QCOMPARE(maxLevel->value(), 250);
        QCOMPARE(classes->currentIndex(), 1);
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        QCOMPARE(f.file(), f.demo);

        // A widget has the focus only while its window is active, so activation is waited for
        // before setFocus() is checked.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        id->setFocus();
        QTRY_VERIFY(id->hasFocus());
        // The counterpart: with focus one notch down takes the id from 12 to 11, so the wheel is
        // filtered and not switched off altogether.
        wheel(id, -120);
        QCOMPARE(id->value(), 11);
    }

    // Removing the first free item of a mission leaves the second with its
    // own element: the unknown attribute of the removed one goes with it.
    void removedFreeItemTakesItsAttributes()
    {
        Fixture f;
        MissionsEditorWidget page;
        QTableWidget* free = openFreeItems(page, f);
        // The remove button works on the current row, so the cell has to be chosen first.
        free->setCurrentCell(0, 0);
        QTableWidget* mobs = field<QTableWidget>(page, QStringLiteral("Monstros"));
        QCOMPARE(mobs->rowCount(), 2);
        removeButtonBeside(page, free)->click();
        QCOMPARE(free->rowCount(), 1);
        mobs->setCurrentCell(0, 0);
        removeButtonBeside(page, mobs)->click();
        QCOMPARE(mobs->rowCount(), 1);
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        // The expected file is the demo with exactly two lines cut out. The remaining monster and
        // item keep index 1; they are not renumbered to 0. The "bound" attribute disappears with
        // its own item and must not move to the one that took its row.
        QByteArray expected = f.demo;
        expected.replace("   <mob index=\"0\" name=\"GolemRubro\" total=\"15\"/>\n", "");
        expected.replace("     <item index=\"0\" amount=\"1\" itemId=\"5\" ef0=\"7\" efv0=\"5\" ef1=\"39\" efv1=\"3\" "
                         "ef2=\"0\" efv2=\"0\" bound=\"1\"/>\n",
                         "");
        QCOMPARE(f.file(), expected);
    }

    // A control character pasted into the name stops the save with a
    // message naming the field and the character; nothing is written.
    void controlCharacterStopsTheSave()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        QSignalSpy status(&page, &MissionsEditorWidget::statusMessage);
        selectMission(page, 1);
        QLineEdit* name = field<QLineEdit>(page, QStringLiteral("Nome"));
        // setText() does not emit textEdited, so the signal is raised by hand to make the page
        // take the value as if it had been typed or pasted.
        name->setText(QStringLiteral("Guardioes\x01"));
        emit name->textEdited(name->text());
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Missoes"));
        // The mission is named by its id, 12, and not by its row, 1.
        QVERIFY2(Dialogs::last().text.contains(QLatin1String("\"Nome\" da missao 12"))
                     && Dialogs::last().text.contains(QLatin1String("U+0001")),
                 qPrintable(Dialogs::last().text));
        // The second argument of the status message marks an error.
        QVERIFY(status.last().at(1).toBool());
        QCOMPARE(f.file(), f.demo);
        // The refusal comes before the file work: neither a backup nor a temporary file is left.
        QVERIFY(backups(f.dataDir()).isEmpty());
        QVERIFY(!QFile::exists(f.path() + QStringLiteral(".tmp_qel")));
    }

    // At the page sizes of the two window sizes, in both themes, the form
    // never scrolls sideways and the free-item table shows its header and a
    // row without scrolling; at the larger one the whole form fits.
    void freeItemsInViewAtTheWindowSizes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("whole");
        // The row names give the window size and the QSize the page inside it. In both cases the
        // page gets 434 pixels less in width and 345 less in height: 1320 - 886 = 434 and 860 -
        // 515 = 345. A change to the window's frame around the page makes these numbers stale.
        QTest::newRow("dark 1320x860") << int(QelTheme::Dark) << QSize(886, 515) << true;
        QTest::newRow("light 1320x860") << int(QelTheme::Light) << QSize(886, 515) << true;
        QTest::newRow("dark 1100x740") << int(QelTheme::Dark) << QSize(666, 395) << false;
        QTest::newRow("light 1100x740") << int(QelTheme::Light) << QSize(666, 395) << false;
    }

    void freeItemsInViewAtTheWindowSizes()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QFETCH(bool, whole);
        // Applied before the page is built, so that its first layout already uses the fonts and
        // margins of this theme.
        QelTheme::apply(*qApp, static_cast<QelTheme::Mode>(mode));
        Fixture f;
        MissionsEditorWidget page;
        page.setCatalog(&f.catalog);
        page.setGameServerPath(f.gameServer());
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTableWidget* free = field<QTableWidget>(page, QStringLiteral("Itens free"));
        // The page is its own window here, so the search covers the whole page. Tables are not
        // found by it: QTableWidget derives from QAbstractScrollArea, not from QScrollArea.
        auto* scroll = qobject_cast<QScrollArea*>(free->window()->findChild<QScrollArea*>());
        QVERIFY(scroll);
        // Retried because the layout may settle only after some more events have been handled.
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        // The table's place in viewport coordinates. A top of 0 would be the first visible pixel
        // line, and anything beyond the viewport's height needs scrolling.
        const QRect inView = QRect(free->mapTo(scroll->viewport(), QPoint(0, 0)), free->size());
        QVERIFY2(inView.top() + free->horizontalHeader()->height() + free->rowHeight(0) <= scroll->viewport()->height(),
                 qPrintable(QStringLiteral("%1 + header in %2").arg(inView.top()).arg(scroll->viewport()->height())));
        if (whole) {
            // A scroll bar whose maximum is 0 has nothing to scroll, so the whole form is in view.
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
            // Height for two rows is asked for although this mission has a single free item; its
            // row 0 serves as the measure.
            QVERIFY(free->height() >= free->horizontalHeader()->height() + 2 * free->rowHeight(0));
        }
        // The missions and the monsters keep rows in view beside it.
        QTableWidget* list = field<QTableWidget>(page, QStringLiteral("Missoes"));
        QVERIFY(list->viewport()->height() >= 3 * list->rowHeight(0));
        QTableWidget* mobs = field<QTableWidget>(page, QStringLiteral("Monstros"));
        QVERIFY(mobs->viewport()->height() >= mobs->rowHeight(0));
        // The theme belongs to the application and would otherwise stay light for the tests that
        // follow.
        QelTheme::apply(*qApp, QelTheme::Dark);
    }

    // A gold field left without a number shows the stored value again, and
    // nothing is written from it.
    void rewardFieldRefusesNoNumber()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        selectMission(page, 1);
        QLineEdit* gold = field<QLineEdit>(page, QStringLiteral("Gold"));
        // Typed digit by digit, so the mission's gold follows up to 4000000000. This differs from
        // the 3500000000 in the file, which lets the checks tell the last stored value from the
        // loaded one.
        typeInto(gold, QStringLiteral("4000000000"));
        // A lone minus may be the start of a number, so the field accepts it for now, but it holds
        // no value to store.
        typeInto(gold, QStringLiteral("-"));
        // Return ends the edit; only then is the text without a number replaced by the stored
        // value.
        QTest::keyClick(gold, Qt::Key_Return);
        QCOMPARE(gold->text(), QStringLiteral("4000000000"));
        QTest::keyClicks(gold, QStringLiteral("x")); // refused by the field
        QCOMPARE(gold->text(), QStringLiteral("4000000000"));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        // Neither 0 nor the old 3500000000 is saved, but the last full number that was typed.
        QCOMPARE(loadedMission(f.path(), 1).gold, qint64(4000000000LL));
    }

    // An edited free-item cell changes that attribute only; text that is no
    // integer is refused and the cell shows the stored value again.
    void freeItemCells()
    {
        Fixture f;
        MissionsEditorWidget page;
        QTableWidget* free = openFreeItems(page, f);
        // Setting the item's text raises the same change signal as an edit in the cell. The page
        // answers by writing the stored amount, 1, back into it.
        free->item(0, 2)->setText(QStringLiteral("abc"));
        QCOMPARE(free->item(0, 2)->text(), QStringLiteral("1"));
        free->item(0, 2)->setText(QStringLiteral("2"));
        // Refused as a whole: the comma must not lead to 1 or 15, so the id stays 5.
        free->item(0, 0)->setText(QStringLiteral("1,5"));
        QCOMPARE(free->item(0, 0)->text(), QStringLiteral("5"));
        // Column 3 holds the effect number and column 4 its label, which has to be recomputed when
        // the number changes.
        free->item(1, 3)->setText(QStringLiteral("39"));
        QCOMPARE(free->item(1, 4)->text(), QStringLiteral("EF_CRITICAL — Crítico"));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        const auto change = changedLines(f.demo, f.file());
        // Both item lines appear because the two edits hit neighbouring lines. In the first only
        // the amount goes from 1 to 2, and in the second only ef0 goes from 0 to 39; the second
        // effect pair and "bound" stay.
        QCOMPARE(change.first,
                 (QList<QByteArray>{"     <item index=\"0\" amount=\"1\" itemId=\"5\" ef0=\"7\" efv0=\"5\" ef1=\"39\" "
                                    "efv1=\"3\" ef2=\"0\" efv2=\"0\" bound=\"1\"/>",
                                    "     <item index=\"1\" amount=\"3\" itemId=\"29\" ef0=\"0\" efv0=\"0\" ef1=\"0\" "
                                    "efv1=\"0\" ef2=\"0\" efv2=\"0\"/>"}));
        QCOMPARE(change.second,
                 (QList<QByteArray>{"     <item index=\"0\" amount=\"2\" itemId=\"5\" ef0=\"7\" efv0=\"5\" ef1=\"39\" "
                                    "efv1=\"3\" ef2=\"0\" efv2=\"0\" bound=\"1\"/>",
                                    "     <item index=\"1\" amount=\"3\" itemId=\"29\" ef0=\"39\" efv0=\"0\" ef1=\"0\" "
                                    "efv1=\"0\" ef2=\"0\" efv2=\"0\"/>"}));
    }

    // Monster rows: a blank name leaves the row out but it still counts for
    // the positions of new rows; removing a row from the file keeps the
    // index of the others.
    void monsterRows()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        button(page, QStringLiteral("Nova missao"))->click();
        QTableWidget* mobs = field<QTableWidget>(page, QStringLiteral("Monstros"));
        QPushButton* addMob = button(page, QStringLiteral("Adicionar monstro"));
        // Three new rows take the positions 0, 1 and 2, which the indexes checked below come from.
        addMob->click();
        addMob->click();
        addMob->click();
        QCOMPARE(mobs->rowCount(), 3);
        QCOMPARE(mobs->item(0, 0)->text(), QStringLiteral("NomeDoMob"));
        mobs->item(0, 0)->setText(QStringLiteral("A"));
        // A name of blanks counts as empty. The row is left out of the saved mission, yet position
        // 1 stays used up.
        mobs->item(1, 0)->setText(QStringLiteral("  "));
        mobs->item(2, 0)->setText(QStringLiteral(" B "));
        mobs->item(2, 1)->setText(QStringLiteral("x"));
        // The text is no number, so the cell goes back to the total a new row starts with.
        QCOMPARE(mobs->item(2, 1)->text(), QStringLiteral("1"));
        mobs->item(2, 1)->setText(QStringLiteral("7"));

        // Leaves the new mission before saving, so its rows must already be in the model and not
        // just in the table.
        selectMission(page, 1);
        mobs->setCurrentCell(0, 0);
        removeButtonBeside(page, mobs)->click();
        button(page, QStringLiteral("Salvar Missions.xml"))->click();

        // The new mission follows the three of the demo, hence index 3.
        const MissionInfo added = loadedMission(f.path(), 3);
        QCOMPARE(added.mobs.size(), 2);
        QCOMPARE(added.mobs.at(0).name, QStringLiteral("A"));
        QCOMPARE(added.mobs.at(0).index, 0);
        QCOMPARE(added.mobs.at(1).name, QStringLiteral("B"));
        // The rows were A at 0, the blank one at 1 and B at 2. B is the second monster saved but
        // keeps index 2, and its name has lost the blanks around it.
        QCOMPARE(added.mobs.at(1).index, 2);
        QCOMPARE(added.mobs.at(1).total, 7);
        const MissionInfo edited = loadedMission(f.path(), 1);
        QCOMPARE(edited.mobs.size(), 1);
        QCOMPARE(edited.mobs.at(0).name, QStringLiteral("TrollRubro"));
        // TrollRubro moved up to the first row, but its index from the file stays 1.
        QCOMPARE(edited.mobs.at(0).index, 1);
    }

    // The new id follows the largest in the list, not the last one.
    void newMissionId_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("expected");
        QTest::newRow("5 4 3") << QList<int>{5, 4, 3} << 6;
        QTest::newRow("demo 1 12 3") << QList<int>{1, 12, 3} << 13;
        QTest::newRow("empty") << QList<int>{} << 1;
        // One more than INT_MAX would overflow, so the page has to settle on another id; 3 is not
        // used by any mission in the list.
        QTest::newRow("largest possible") << QList<int>{1, INT_MAX, 2} << 3;
    }

    void newMissionId()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, expected);
        Fixture f;
        MissionsModel model;
        for (int id : ids) {
            MissionInfo m;
            m.id = id;
            model.missions.append(m);
        }
        // Overwrites the fixture's demo, so the page loads exactly these ids.
        QVERIFY(model.save(f.path()));
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        button(page, QStringLiteral("Nova missao"))->click();
        QTableWidget* list = field<QTableWidget>(page, QStringLiteral("Missoes"));
        QCOMPARE(list->rowCount(), ids.size() + 1);
        // The new mission is appended and becomes the current row, ready for editing. The cast is
        // needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(list->currentRow(), int(ids.size()));
        QCOMPARE(list->item(int(ids.size()), 0)->text(), QString::number(expected));
        QCOMPARE(list->item(int(ids.size()), 1)->text(), QStringLiteral("Nova missao %1").arg(expected));
        QCOMPARE(list->item(int(ids.size()), 3)->text(), QStringLiteral("1–100"));
    }

    // Removing the last mission empties the tables; the other fields keep
    // what they showed and editing them changes nothing.
    void removeLastMission()
    {
        Fixture f;
        MissionsModel one;
        MissionInfo m;
        m.id = 4;
        m.name = QStringLiteral("Unica");
        // The three values are index, name and total.
        m.mobs = {{0, QStringLiteral("Orc"), 1}};
        one.missions = {m};
        QVERIFY(one.save(f.path()));
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        // Nothing has to be selected first: loading made the only mission current.
        button(page, QStringLiteral("Remover missao"))->click();
        QCOMPARE(field<QTableWidget>(page, QStringLiteral("Missoes"))->rowCount(), 0);
        QCOMPARE(field<QTableWidget>(page, QStringLiteral("Monstros"))->rowCount(), 0);
        QCOMPARE(field<QLineEdit>(page, QStringLiteral("Nome"))->text(), QStringLiteral("Unica"));
        // No mission is current now, so the typed name has nowhere to go and must not bring one
        // back.
        typeInto(field<QLineEdit>(page, QStringLiteral("Nome")), QStringLiteral("Outra"));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        // An empty list is a valid result and is written as an empty root element, unlike a failed
        // load, which blocks the save.
        QCOMPARE(f.file(), QByteArray("<?xml version=\"1.0\"?>\n<missions/>\n"));
        QCOMPARE(backups(f.dataDir()).size(), 1);
    }

    // A file that exists but cannot be read is never saved over: the page
    // says why in red and refuses; the count line shows the error.
    void failedLoadRefusesToSave_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("not well-formed") << false;
        QTest::newRow("not a file") << true;
    }

    void failedLoadRefusesToSave()
    {
        QFETCH(bool, folder);
        Fixture f;
        // The demo has to go first, or no folder could be created under the same name.
        QFile::remove(f.path());
        const QByteArray broken = "<missions>\n <mission>\n  <id>1</id>\n";
        if (folder)
            QVERIFY(QDir().mkpath(f.path()));
        else
            QVERIFY(TestFiles::write(f.path(), broken));
        MissionsEditorWidget page;
        QSignalSpy status(&page, &MissionsEditorWidget::statusMessage);
        page.setGameServerPath(f.gameServer());

        const QString reason = folder ? QStringLiteral("Falha ao abrir %1").arg(f.path()) : QStringLiteral("XML invalido (4:");
        QCOMPARE(status.size(), 1);
        QVERIFY2(status.last().at(0).toString().startsWith(reason), qPrintable(status.last().at(0).toString()));
        QCOMPARE(status.last().at(1).toBool(), true);
        QLabel* count = nullptr;
        for (QLabel* l : page.findChildren<QLabel*>()) {
            if (l->text().startsWith(reason))
                count = l;
        }
        QVERIFY(count);
        QVERIFY(count->styleSheet().contains(QStringLiteral("#e74c3c")));

        // Gives the page something to save, so the refusal can't be explained by an empty list.
        button(page, QStringLiteral("Nova missao"))->click();
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Missoes"));
        QVERIFY(Dialogs::last().text.startsWith(reason));
        QVERIFY(Dialogs::last().text.contains(QStringLiteral("Nada foi gravado")));
        QCOMPARE(status.last().at(1).toBool(), true);
        // Only the malformed file has bytes to compare; in the other case the path is a folder.
        if (!folder)
            QCOMPARE(f.file(), broken);
        QVERIFY(backups(f.dataDir()).isEmpty());
        QVERIFY(!QFile::exists(f.path() + QStringLiteral(".tmp_qel")));
    }

    // A missing file may be created: exactly the written form, no backup.
    void missingFileIsCreated()
    {
        Fixture f;
        QFile::remove(f.path());
        MissionsEditorWidget page;
        QSignalSpy status(&page, &MissionsEditorWidget::statusMessage);
        page.setGameServerPath(f.gameServer());
        // A missing file is reported too, but it doesn't block saving as an unreadable one does.
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Arquivo nao encontrado: %1").arg(f.path()));
        button(page, QStringLiteral("Nova missao"))->click();
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        // With no earlier file there is nothing to back up, so the message has no "Backup:" line.
        QCOMPARE(Dialogs::last().text, QStringLiteral("Salvo: %1\n\nGM: /admin +reload missions").arg(f.path()));
        // Spells out the full default mission: class 1, levels 1 to 100, zero rewards, and the
        // empty elements that are written even without content.
        QCOMPARE(f.file(), QByteArray("<?xml version=\"1.0\"?>\n<missions>\n <mission>\n  <id>1</id>\n"
                                      "  <name>Nova missao 1</name>\n  <type>0</type>\n  <reqs>\n   <classes>\n"
                                      "    <class>1</class>\n   </classes>\n   <minLevel>1</minLevel>\n"
                                      "   <maxLevel>100</maxLevel>\n  </reqs>\n  <quest/>\n  <rewards>\n"
                                      "   <gold>0</gold>\n   <exp>0</exp>\n   <free>\n    <items/>\n   </free>\n"
                                      "   <pass>\n    <items/>\n   </pass>\n  </rewards>\n </mission>\n</missions>\n"));
        QVERIFY(backups(f.dataDir()).isEmpty());
    }

    // Without a GameServer folder nothing is written, not even into the
    // working folder.
    void noGameServerFolder_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<bool>("set");
        QTest::newRow("never set") << QString() << false;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("relative") << QStringLiteral("GameServer") << true;
    }

    void noGameServerFolder()
    {
        QFETCH(QString, dir);
        QFETCH(bool, set);
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        // A relative path is resolved against the working folder. Pointing it at an empty
        // temporary folder makes any stray file visible.
        QVERIFY(QDir::setCurrent(work.path()));
        // Creates the folders a relative "GameServer" would lead to. Without them a write could
        // fail for lack of a folder, and the test would pass without the path having been refused.
        QVERIFY(QDir().mkpath(QStringLiteral("GameServer/Data")));
        MissionsEditorWidget page;
        if (set)
            page.setGameServerPath(dir);
        button(page, QStringLiteral("Nova missao"))->click();
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        // Restored before the checks, because a failing check leaves the function at once and the
        // temporary folder is deleted with it.
        QDir::setCurrent(previous);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QVERIFY(Dialogs::last().text.startsWith(QStringLiteral("Nenhuma pasta do GameServer configurada")));
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("GameServer")});
        QVERIFY(QDir(work.path() + QStringLiteral("/GameServer/Data")).isEmpty());
    }

    // Every failed write says why and names the path.
    void failedWritesNameTheirReason()
    {
        Fixture f;
        MissionsEditorWidget page;
        QSignalSpy status(&page, &MissionsEditorWidget::statusMessage);
        page.setGameServerPath(f.gameServer());
        const QString temporary = f.path() + QStringLiteral(".tmp_qel");
        // A folder under the temporary file's name makes opening it for writing fail, and does so
        // even for a user whom file permissions would not stop.
        QVERIFY(QDir().mkpath(temporary));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao gravar %1: ").arg(temporary)),
                 qPrintable(Dialogs::last().text));
        // The status line and the box carry the same text, so the reason is still readable after
        // the box is closed.
        QCOMPARE(status.last().at(0).toString(), Dialogs::last().text);
        QCOMPARE(status.last().at(1).toBool(), true);
        QCOMPARE(f.file(), f.demo);
    }

    // Without a Data folder the save stops at the temporary file.
    void noDataFolder()
    {
        TempRelease release;
        MissionsEditorWidget page;
        page.setGameServerPath(release.gameServer());
        // The missing file alone does not forbid the save; the attempt goes ahead and fails at the
        // temporary file.
        button(page, QStringLiteral("Nova missao"))->click();
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        const QString temporary = release.gameServer() + QStringLiteral("/Data/Missions.xml.tmp_qel");
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao gravar %1").arg(temporary)),
                 qPrintable(Dialogs::last().text));
        // The save must not create the missing folder on its own.
        QVERIFY(!QFileInfo::exists(release.gameServer() + QStringLiteral("/Data")));
    }

    // A backup that cannot be made (a full disk) stops the write with the
    // pipeline's reason; the file stays and the temporary file is gone.
    void failedBackupStopsTheSave()
    {
        Fixture f;
        MissionsModel big;
        MissionInfo m;
        m.id = 1;
        // 60000 letters make the old file far larger than the 8192 bytes allowed below. The edited
        // mission, named "Curta", fits. So the temporary file can be written and it is the copy of
        // the old file that fails.
        m.name = QString(60000, QLatin1Char('A'));
        big.missions = {m};
        QVERIFY(big.save(f.path()));
        const QByteArray before = f.file();
        MissionsEditorWidget page;
        QSignalSpy status(&page, &MissionsEditorWidget::statusMessage);
        page.setGameServerPath(f.gameServer());
        typeInto(field<QLineEdit>(page, QStringLiteral("Nome")), QStringLiteral("Curta"));
        {
            FileSizeLimit limit(8192);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            button(page, QStringLiteral("Salvar Missions.xml"))->click();
        }
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao criar backup: %1.bak.").arg(f.path())),
                 qPrintable(Dialogs::last().text));
        QCOMPARE(status.last().at(0).toString(), Dialogs::last().text);
        QCOMPARE(status.last().at(1).toBool(), true);
        QCOMPARE(f.file(), before);
        QVERIFY(!QFile::exists(f.path() + QStringLiteral(".tmp_qel")));
    }

    // The pickers, through the page's seam.
    void pickers()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.setCatalog(&f.catalog);
        page.setGameServerPath(f.gameServer());
        // Each picker opened is recorded with its filter: the current id or
        // effect, or nothing for none.
        auto asked = [](const QString& kind) {
            QStringList filters;
            for (const Dialogs::Shown& shown : Dialogs::shown()) {
                if (shown.kind == kind)
                    filters << shown.text;
            }
            return filters;
        };
        QTableWidget* free = field<QTableWidget>(page, QStringLiteral("Itens free"));

        // Mission 1 has one free item; nothing selected: "Escolher bonus…" asks for a row.
        free->clearSelection();
        // Clearing the selection leaves the current cell in place, and the page could still take
        // its row; this removes it too.
        free->setCurrentItem(nullptr);
        button(page, QStringLiteral("Escolher bonus…"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Missoes"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Selecione um item free na tabela antes de escolher o bonus."));
        QVERIFY(asked(QStringLiteral("effect")).isEmpty());

        // "Adicionar": a new row with the picked id.
        Dialogs::queuePick(14);
        button(page, QStringLiteral("Adicionar"))->click();
        QCOMPARE(asked(QStringLiteral("item")), QStringList{QString()});
        QCOMPARE(free->rowCount(), 2);
        // The new row becomes current, and the next two steps rely on that to change this row.
        QCOMPARE(free->currentRow(), 1);
        QCOMPARE(free->item(1, 0)->text(), QStringLiteral("14"));
        QCOMPARE(free->item(1, 1)->text(), QStringLiteral("[14] Pocao_Teste"));
        QCOMPARE(free->item(1, 2)->text(), QStringLiteral("1"));

        // "Buscar item…" on the selected row replaces its id.
        Dialogs::queuePick(29);
        button(page, QStringLiteral("Buscar item…"))->click();
        // The second request starts from 14, the id the row had at that moment.
        QCOMPARE(asked(QStringLiteral("item")).last(), QStringLiteral("14"));
        QCOMPARE(free->item(1, 1)->text(), QStringLiteral("[29] Pocao_Grande"));

        // "Escolher bonus…" on the selected row.
        Dialogs::queuePick(40);
        button(page, QStringLiteral("Escolher bonus…"))->click();
        // The new row has effect 0, which means none, so the filter is empty and not "0".
        QCOMPARE(asked(QStringLiteral("effect")), QStringList{QString()});
        QCOMPARE(free->item(1, 3)->text(), QStringLiteral("40"));
        QCOMPARE(free->item(1, 4)->text(), QStringLiteral("EF_SANC — Refino / Sanctuary (+N)"));

        // A cancelled picker changes nothing.
        Dialogs::queuePickCancel();
        button(page, QStringLiteral("Adicionar"))->click();
        QCOMPARE(free->rowCount(), 2);

        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        const MissionInfo m = loadedMission(f.path(), 0);
        QCOMPARE(m.freeItems.size(), 2);
        QCOMPARE(m.freeItems.at(1).itemId, 29);
        QCOMPARE(m.freeItems.at(1).ef0, 40);
        QCOMPARE(m.freeItems.at(1).amount, 1);
        // The new row stands at position 1 in the table and gets that as its index.
        QCOMPARE(m.freeItems.at(1).index, 1);
    }

    // The effect picker opens on the row's current effect; the item picker
    // on its current id. Cancelled, the row stays as it was.
    void pickersStartFromTheCurrentValue()
    {
        Fixture f;
        MissionsEditorWidget page;
        QTableWidget* free = openFreeItems(page, f);
        free->setCurrentCell(0, 0);
        QCOMPARE(free->item(0, 3)->text(), QStringLiteral("7"));

        // Two answers, one for each of the two pickers opened below.
        Dialogs::queuePickCancel();
        Dialogs::queuePickCancel();
        button(page, QStringLiteral("Escolher bonus…"))->click();
        button(page, QStringLiteral("Buscar item…"))->click();
        QStringList filters;
        QList<const void*> sources;
        for (const Dialogs::Shown& shown : Dialogs::shown()) {
            filters << shown.kind + QLatin1Char(':') + shown.text;
            sources << shown.source;
        }
        QCOMPARE(filters, (QStringList{QStringLiteral("effect:7"), QStringLiteral("item:5")}));
        // Over the page's catalogue and its effect registry.
        QCOMPARE(sources, (QList<const void*>{&f.catalog.registry, &f.catalog}));
        QCOMPARE(free->item(0, 3)->text(), QStringLiteral("7"));
        QCOMPARE(free->item(0, 0)->text(), QStringLiteral("5"));
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        QCOMPARE(f.file(), f.demo);
    }

    // Without a catalogue the pickers stay closed and the labels are plain;
    // a catalogue given later relabels the rows.
    void withoutCatalogue()
    {
        Fixture f;
        MissionsEditorWidget page;
        // An answer lies ready on purpose: a picker opened by mistake could change or add a row,
        // which the checks below would notice.
        Dialogs::queuePick(5);
        page.setGameServerPath(f.gameServer());
        selectMission(page, 1);
        QTableWidget* free = field<QTableWidget>(page, QStringLiteral("Itens free"));
        QCOMPARE(free->item(0, 1)->text(), QStringLiteral("(item 5)"));
        QCOMPARE(free->item(0, 4)->text(), QStringLiteral("EF 7"));
        button(page, QStringLiteral("Adicionar"))->click();
        free->setCurrentCell(0, 0);
        button(page, QStringLiteral("Buscar item…"))->click();
        for (const Dialogs::Shown& shown : Dialogs::shown())
            QVERIFY(shown.kind != QStringLiteral("item")); // no picker opened
        // "Adicionar" added nothing, since there is no catalogue to choose from.
        QCOMPARE(free->rowCount(), 2);
        // The rows are relabelled in place, with no reload of the file.
        page.setCatalog(&f.catalog);
        QCOMPARE(free->item(0, 1)->text(), QStringLiteral("[5] Peitoral_Teste"));
        QCOMPARE(free->item(0, 4)->text(), QStringLiteral("EF_STR — Força"));
    }

    // A reload drops unsaved edits and reads the file again.
    void reloadDropsEdits()
    {
        Fixture f;
        MissionsEditorWidget page;
        page.setGameServerPath(f.gameServer());
        button(page, QStringLiteral("Nova missao"))->click();
        QCOMPARE(field<QTableWidget>(page, QStringLiteral("Missoes"))->rowCount(), 4);
        page.reload();
        QCOMPARE(field<QTableWidget>(page, QStringLiteral("Missoes"))->rowCount(), 3);
        // Saving after the reload shows that the model was read again as well; a refreshed table
        // alone would still write the fourth mission.
        button(page, QStringLiteral("Salvar Missions.xml"))->click();
        QCOMPARE(f.file(), f.demo);
    }
};

QEL_TEST_MAIN(tst_MissionsEditorWidget)
#include "tst_MissionsEditorWidget.moc"
