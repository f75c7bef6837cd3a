/*
 * Drives the editor of the event chain as an operator would, through its list, tables, spin boxes,
 * buttons and slots, and compares the screen, the model and the files on disk. A fixture writes a
 * small GameServer folder, loads the model from it and hands the item catalogue, the model and the
 * spawn catalogue to the editor in that order. Edits then travel from a widget into the shared
 * model, and reach the event file through an export; moved coordinates go straight to NPCGener.txt
 * and come back by a new scan. Dialog answers are queued before the call that asks for them, since
 * the call takes its answer while it runs.
 */
#include "TestMain.h"

#include "ItemCatalog.h"
#include "MobRecord.h"
#include "NpcEventEditorWidget.h"
#include "NpcEventModel.h"
#include "NpcSpawnCatalog.h"
#include "ProjectSettings.h"
#include "QelTheme.h"
#include "TestFiles.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

// Three blocks that hold what the widgets cannot show as it stands: a negative gold, a prize key
// with a second number (itemEarned_0_2), a jump from prize 0 to prize 5, and the largest int as
// gold. The second required item has no amount and is read as 1.
const QByteArray kEvent = "# Guia\nitemRequired_0=3\namountRequired_0=2\nitemRequired_1=4\ngoldRequired=100\n"
                          "itemEarned_0=5 2 10\nitemRate_0=150\nitemEarned_1=6\nitemRate_1=299\nnpcName=Oi\n\n"
                          "# Ferreiro\ngoldRequired=-5\nitemEarned_0_2=7 1 2\nitemRate_0=100\nitemEarned_5=8\n"
                          "itemRate_5=299\n\n"
                          "# Alquimista\ngoldRequired=2147483647\n";

// Generator 0 an ordinary mob, 1 the guide (block 0), 2 the smith (block 1)
// standing beyond what the spin boxes show.
const QByteArray kGener = "// geradores\n"
                          "# Lobo\nLeader: Lobo\nStartX: 5\nStartY: 5\n\n"
                          "#\tGuia\n\tLeader:\t\tGuia\n\tStartX:\t\t2100\n\tStartY:\t\t2101\n\n"
                          "# Ferreiro\nLeader: Ferreiro\nStartX: 5000\nStartY: 300\n";

// A zero-filled 1040-byte mob record with just a name and a level. The level is what ties a mob to
// a block: 500 plus the block's index, so 501 belongs to block 1.
QByteArray mob(const QString& name, int level)
{
    QByteArray rec(1040, '\0');
    MobRecord::setName(&rec, name);
    MobRecord::setLevel(&rec, level);
    return rec;
}

// Appends items with ids 1 to count, named after their id, so "Item_3" on screen proves that id 3
// was looked up and not a row number.
void addItems(ItemCatalog* c, const QString& prefix, int count)
{
    for (int i = 1; i <= count; ++i) {
        GameItem g;
        g.id = i;
        g.name = prefix + QString::number(i);
        c->items.append(g);
    }
}

QStringList rowTexts(const QTableWidget* t, int row)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->item(row, c) ? t->item(row, c)->text() : QStringLiteral("<none>"));
    return out;
}

// The cell must already have an item; the pointer is used without a check.
void setCell(QTableWidget* t, int row, int col, const QString& text)
{
    t->item(row, col)->setText(text); // fires cellChanged, as typing does
}

// A GameServer folder with the event, the generators and the mobs, and an
// editor fed the way the hub feeds it.
struct Fixture
{
    // The editor is given pointers to items, model and spawns. Members are destroyed in reverse
    // order, so the editor, declared last, goes before the objects it points to; keep it last.
    QTemporaryDir dir;
    ItemCatalog items;
    NpcEventModel model;
    NpcSpawnCatalog spawns;
    NpcEventEditorWidget editor;
    // The filters the item picker was opened with.
    QStringList picks() const
    {
        // Picks the item pickers out of the recorded dialogs in the order they were opened, so the
        // size of the result also tells whether one opened at all.
        QStringList filters;
        for (const Dialogs::Shown& shown : Dialogs::shown()) {
            if (shown.kind == QStringLiteral("item"))
                filters << shown.text;
        }
        return filters;
    }

    QString gs() const { return dir.path(); }
    QString live() const { return dir.filePath(QStringLiteral("Data/NPCEvento.txt")); }
    QString gener() const { return dir.filePath(QStringLiteral("NPCGener.txt")); }

    // The files come first, because the model and the spawn scan read them from disk. The
    // catalogue is set before the model so that the rows are filled with item names from the
    // start.
    Fixture(bool withSpawns = true)
    {
        TestFiles::write(live(), kEvent);
        TestFiles::write(gener(), kGener);
        // Level 40 belongs to no block. Lobo still takes generator number 0, so the guide's
        // generator is 1 while its block is 0, and mixing up the two numbers would show.
        TestFiles::write(dir.filePath(QStringLiteral("npc/Lobo")), mob(QStringLiteral("Lobo"), 40));
        // The mob's own name differs from its file name and from the generator's leader. The
        // screen shows "Guia", so a label taken from the record would be noticed.
        TestFiles::write(dir.filePath(QStringLiteral("npc/Guia")), mob(QStringLiteral("Guia da Vila"), 500));
        TestFiles::write(dir.filePath(QStringLiteral("npc/Ferreiro")), mob(QStringLiteral("Ferreiro"), 501));
        // The settings object is shared by the whole program. A new fixture points it at its own
        // folder, which is where exportToGameServer writes.
        ProjectSettings::instance()->setGameServerPath(gs());
        addItems(&items, QStringLiteral("Item_"), 20);
        model.load(live());
        editor.setCatalog(&items);
        editor.setModel(&model);
        if (withSpawns) {
            spawns.scan(gs());
            editor.setSpawnCatalog(&spawns);
        }
    }

    // The lookups here and below go by object name. Renaming a widget in the editor makes them
    // return null, and the tests then crash instead of failing with a message.
    QListWidget* list() { return editor.findChild<QListWidget*>(QStringLiteral("blockList")); }
    QTableWidget* required() { return editor.findChild<QTableWidget*>(QStringLiteral("requiredTable")); }
    QTableWidget* rewards() { return editor.findChild<QTableWidget*>(QStringLiteral("rewardTable")); }
    QString info() { return editor.findChild<QLabel*>(QStringLiteral("blockInfo"))->text(); }
    QString position() { return editor.findChild<QLabel*>(QStringLiteral("positionLabel"))->text(); }
    // Found by type alone, so this relies on the speech field being the first text edit in the
    // editor.
    QTextEdit* speech() { return editor.findChild<QTextEdit*>(); }
    // Told apart from the other line edits, including those inside spin boxes, by its placeholder
    // text; null when none fits.
    QLineEdit* search()
    {
        for (QLineEdit* e : editor.findChildren<QLineEdit*>()) {
            if (e->placeholderText() == QStringLiteral("Nome ou ID…"))
                return e;
        }
        return nullptr;
    }
    // The gold box is recognised by its prefix, and coordinate() relies on the same difference the
    // other way round.
    QSpinBox* gold()
    {
        for (QSpinBox* s : editor.findChildren<QSpinBox*>()) {
            if (s->prefix() == QStringLiteral("Gold + "))
                return s;
        }
        return nullptr;
    }
    // Collects the spin boxes without a prefix in child order: 0 is X and 1 is Y. Another box
    // without a prefix, placed before them, would shift the numbers. An index out of range gives
    // null.
    QSpinBox* coordinate(int i)
    {
        QList<QSpinBox*> xy;
        for (QSpinBox* s : editor.findChildren<QSpinBox*>()) {
            if (s->prefix().isEmpty())
                xy << s;
        }
        return xy.value(i);
    }
    // Compares the full label, so the text must be written as on the button, accents or their
    // absence included.
    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : editor.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    QStringList listRows()
    {
        QStringList rows;
        for (int i = 0; i < list()->count(); ++i)
            rows << list()->item(i)->text();
        return rows;
    }
    // Returns a copy, and a default block for an index out of range. A kept result therefore still
    // shows the state before later edits, which untouchedValuesStayAsRead uses.
    NpcEventBlock block(int i) const { return model.blocks.value(i); }
};

// Parses the file afresh, giving the tests a model that the editor has not touched to compare
// with.
NpcEventModel fromFile(const QString& path)
{
    NpcEventModel m;
    m.load(path);
    return m;
}

} // namespace

class tst_NpcEventEditorWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Dialogs::clear(); }

    void startsEmpty()
    {
        NpcEventEditorWidget editor;
        QCOMPARE(editor.currentBlockIndex(), -1);
        QCOMPARE(editor.currentGenerator(), -1);
        QCOMPARE(editor.findChild<QLabel*>(QStringLiteral("positionLabel"))->text(),
                 QStringLiteral("Selecione uma etapa na lista."));
        // The prize table starts with columns 2 to 7 hidden; the check box tested in writeThrough
        // brings them out.
        QVERIFY(editor.findChild<QTableWidget*>(QStringLiteral("rewardTable"))->isColumnHidden(2));
        // Without a model the export returns false and leaves the message as it was, so a caller
        // must not expect a reason in that case.
        QString message = QStringLiteral("unchanged");
        QVERIFY(!editor.exportToGameServer(&message));
        QCOMPARE(message, QStringLiteral("unchanged"));
    }

    // Filling the screen shows the block and writes nothing back.
    void fill()
    {
        Fixture f;
        // A row gives the first required item and "+1" for the one further item. Block 1 asks for
        // no item and block 2 has no spawn, so those parts are left out.
        QCOMPARE(f.listRows(), QStringList({"[0] Guia  (Lv 500) — pede [3] Item_3 +1  @ 2100,2101 (Guia)",
                                            "[1] Ferreiro  (Lv 501)  @ 5000,300 (Ferreiro)",
                                            "[2] Alquimista  (Lv 502)"}));
        QCOMPARE(f.list()->currentRow(), 0);
        QCOMPARE(f.editor.currentBlockIndex(), 0);
        QCOMPARE(f.info(), QStringLiteral("Bloco #0 no NPCEvento.txt → mob merchant com Level = 500."));
        QCOMPARE(f.position(), QStringLiteral("<b>Posição no mapa (Level 500):</b><br>X <b>2100</b> · Y <b>2101</b> — "
                                              "<code>npc/Guia</code> (gerador #1)"));
        QCOMPARE(f.coordinate(0)->value(), 2100);
        QCOMPARE(f.coordinate(1)->value(), 2101);
        QCOMPARE(f.editor.currentGenerator(), 1);
        QVERIFY(f.button(QStringLiteral("Salvar posicao"))->isEnabled());
        QCOMPARE(f.required()->rowCount(), 2);
        QCOMPARE(rowTexts(f.required(), 0), QStringList({"3", "[3] Item_3", "2"}));
        // The file gives no amount for this item, and the screen shows the 1 that the model
        // assumed.
        QCOMPARE(rowTexts(f.required(), 1), QStringList({"4", "[4] Item_4", "1"}));
        // The name is derived from the id in column 0, so typing in it is ruled out.
        QVERIFY(!(f.required()->item(0, 1)->flags() & Qt::ItemIsEditable));
        QCOMPARE(f.gold()->value(), 100);
        QCOMPARE(rowTexts(f.rewards(), 0), QStringList({"5", "[5] Item_5", "2", "10", "0", "0", "0", "0", "150"}));
        QCOMPARE(rowTexts(f.rewards(), 1), QStringList({"6", "[6] Item_6", "0", "0", "0", "0", "0", "0", "299"}));
        QCOMPARE(f.speech()->toPlainText(), QStringLiteral("Oi"));

        f.list()->setCurrentRow(1);
        QCOMPARE(f.gold()->value(), 0); // -5 in the file
        // Prizes 0 and 5 are in the file; the gap is filled with placeholder rows so that the row
        // number stays equal to the prize number. Row 3 below is one of them, with id 0 and no
        // name.
        QCOMPARE(f.rewards()->rowCount(), 6);
        QCOMPARE(rowTexts(f.rewards(), 3), QStringList({"0", "", "0", "0", "0", "0", "0", "0", "0"}));
        // The box stops at 4096, so it cannot show the real position. spawnMove checks that the
        // 5000 in the file survives this.
        QCOMPARE(f.coordinate(0)->value(), 4096); // 5000 in the file
        QCOMPARE(f.coordinate(1)->value(), 300);

        f.list()->setCurrentRow(2);
        QCOMPARE(f.info(), QStringLiteral("Bloco #2 no NPCEvento.txt → mob merchant com Level = 502."));
        QCOMPARE(f.position(), QStringLiteral("<b>Posição:</b> nenhum spawn Level <b>502</b> em NPCGener.txt."));
        QCOMPARE(f.coordinate(0)->value(), 0);
        // With no generator for the block there is nothing to save, and the coordinates fall back
        // to 0.
        QVERIFY(!f.button(QStringLiteral("Salvar posicao"))->isEnabled());
        QCOMPARE(f.gold()->value(), 2147483647);
        QCOMPARE(f.gold()->maximum(), 2147483647);
        QCOMPARE(f.coordinate(0)->maximum(), 4096);

        // By now the three blocks have been on screen, among them a gold of -5 shown as 0. Had
        // filling a widget counted as an edit, the model would hold that 0 and differ from a fresh
        // read.
        QCOMPARE(f.model.blocks, fromFile(f.live()).blocks);
    }

    // The editor gets a model and neither catalogue, and must still work: the row shows ids
    // without names and leaves out the position.
    void listWithoutCatalogues()
    {
        NpcEventModel m;
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("e.txt")), kEvent);
        m.load(dir.filePath(QStringLiteral("e.txt")));
        NpcEventEditorWidget editor;
        editor.setModel(&m);
        auto* list = editor.findChild<QListWidget*>(QStringLiteral("blockList"));
        QCOMPARE(list->item(0)->text(), QStringLiteral("[0] Guia  (Lv 500) — pede [3] +1"));
        // The slot is called directly, without going through the button, and has to answer with a
        // message instead of using a spawn catalogue that was not given.
        editor.onSaveSpawnPos();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Spawn"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum spawn Level 500–509 encontrado para este bloco."));
        QCOMPARE(editor.findChild<QTableWidget*>(QStringLiteral("requiredTable"))->item(0, 1)->text(), QString());
    }

    // Follows edits of one block from the widgets into the model, field by field. The steps build
    // on each other, so the values expected later include the changes made earlier.
    void writeThrough()
    {
        Fixture f;
        f.gold()->setValue(250);
        QCOMPARE(f.block(0).goldRequired, 250);

        // An amount is stored as at least 1: zero, a negative number, letters and an empty cell
        // become 1, and 7 is kept.
        const QStringList typed = {"0", "-3", "abc", "", "7"};
        const QList<int> stored = {1, 1, 1, 1, 7};
        for (int i = 0; i < typed.size(); ++i) {
            setCell(f.required(), 0, 2, typed.at(i));
            QCOMPARE(f.block(0).requiredItems.first().amount, stored.at(i));
        }
        // A row without a valid id leaves the model but stays on screen with its amount. Typing 12
        // afterwards brings it back in its old place with the 7 still in the amount cell, which
        // gives {12, 7} before {4, 1}.
        setCell(f.required(), 0, 0, QStringLiteral("x"));
        QCOMPARE(f.required()->rowCount(), 2); // stays on screen
        QCOMPARE(f.block(0).requiredItems, QList<EventRequiredItem>({{4, 1}}));
        QCOMPARE(f.required()->item(0, 1)->text(), QString());
        setCell(f.required(), 0, 0, QStringLiteral("12"));
        QCOMPARE(f.required()->item(0, 1)->text(), QStringLiteral("[12] Item_12"));
        QCOMPARE(f.block(0).requiredItems, QList<EventRequiredItem>({{12, 7}, {4, 1}}));
        // An id the catalogue does not know is accepted and marked with a question mark in place
        // of a name.
        setCell(f.required(), 1, 0, QStringLiteral("999"));
        QCOMPARE(f.required()->item(1, 1)->text(), QStringLiteral("[999] ?"));

        f.speech()->setPlainText(QStringLiteral("  Boa sorte  "));
        QCOMPARE(f.block(0).npcName, QStringLiteral("Boa sorte"));

        // A new prize starts with id 0 and rate 100 and is already in the model at that point,
        // which takes the number of prizes from 2 to 3.
        f.editor.onAddReward();
        QCOMPARE(rowTexts(f.rewards(), 2), QStringList({"0", "", "0", "0", "0", "0", "0", "0", "100"}));
        QCOMPARE(f.block(0).rewards.size(), 3);
        QCOMPARE(f.block(0).rewards.last().rate, 100);
        // With id 0 and rate 0 the last row says nothing, so it drops out of the model while its
        // row stays. Typing the id 9 below brings it back, even though the rate is still 0.
        setCell(f.rewards(), 2, 8, QStringLiteral("0"));
        QCOMPARE(f.block(0).rewards.size(), 2);
        setCell(f.rewards(), 2, 3, QStringLiteral("44"));
        setCell(f.rewards(), 2, 0, QStringLiteral("9"));
        QCOMPARE(f.block(0).rewards.last().itemId, 9);
        QCOMPARE(f.block(0).rewards.last().v1, 44); // hidden columns are written too
        // The button acts on the current row. With the first prize gone, item 6 moves up to index
        // 0.
        f.rewards()->setCurrentCell(0, 0);
        f.editor.onRemoveReward();
        QCOMPARE(f.block(0).rewards.first().itemId, 6);

        // The table had 2 rows and stops at 10, so 8 of the 12 calls add a row and the last 4 do
        // nothing.
        for (int i = 0; i < 12; ++i)
            f.editor.onAddRequired();
        QCOMPARE(f.required()->rowCount(), 10);
        // Row 1 holds item 999. The rows that remain besides item 12 have no id yet, so the model
        // is left with a single required item although the table still has 9 rows.
        f.required()->setCurrentCell(1, 0);
        f.editor.onRemoveRequired();
        QCOMPARE(f.required()->rowCount(), 9);
        QCOMPARE(f.block(0).requiredItems, QList<EventRequiredItem>({{12, 7}}));

        // Another block and back: the edits are in the model and shown again.
        f.list()->setCurrentRow(2);
        f.list()->setCurrentRow(0);
        QCOMPARE(f.gold()->value(), 250);
        QCOMPARE(f.speech()->toPlainText(), QStringLiteral("Boa sorte"));
        // The 8 rows without an id were not in the model, so they are gone once the table is
        // filled from it again.
        QCOMPARE(f.required()->rowCount(), 1);

        QCheckBox* effects = f.editor.findChild<QCheckBox*>();
        QCOMPARE(effects->text(), QStringLiteral("Mostrar efeitos (EF)"));
        effects->setChecked(true);
        for (int c = 2; c <= 7; ++c)
            QVERIFY(!f.rewards()->isColumnHidden(c));
        effects->setChecked(false);
        QVERIFY(f.rewards()->isColumnHidden(7));
    }

    // A value the operator did not touch is written back as read: what the
    // widgets cannot show (a negative gold, a key's second number, place
    // holder prizes) survives edits of other fields.
    void untouchedValuesStayAsRead()
    {
        Fixture f;
        f.list()->setCurrentRow(1);
        // Kept as the base for the comparisons below: one field is changed in a copy, and the
        // whole block must equal it, so a side effect on another field fails the test.
        const NpcEventBlock read = f.block(1);
        QCOMPARE(read.goldRequired, -5);
        QCOMPARE(read.rewards.size(), 6);
        // The 2 comes from the key itemEarned_0_2. No widget shows it, so it can survive only if
        // the editor keeps the prize it read.
        QCOMPARE(read.rewards.first().subIndex, 2);

        f.speech()->setPlainText(QStringLiteral("Nova fala"));
        NpcEventBlock expected = read;
        expected.npcName = QStringLiteral("Nova fala");
        QCOMPARE(f.block(1), expected);

        // Row 5 is the second real prize; the placeholder rows 1 to 4 must still be there for the
        // index to fit.
        setCell(f.rewards(), 5, 8, QStringLiteral("250"));
        expected.rewards[5].rate = 250;
        QCOMPARE(f.block(1), expected);
        setCell(f.rewards(), 0, 0, QStringLiteral("9"));
        expected.rewards[0].itemId = 9; // the key's second number stays
        QCOMPARE(f.block(1), expected);

        f.gold()->setValue(10);
        QCOMPARE(f.block(1).goldRequired, 10);
        // The box showed 0 for the -5 in the file. Going back to 0 means going back to what was
        // read, so -5 returns and not 0.
        f.gold()->setValue(0);
        QCOMPARE(f.block(1).goldRequired, -5);

        f.list()->setCurrentRow(2);
        f.speech()->setPlainText(QStringLiteral("x"));
        QCOMPARE(f.block(2).goldRequired, 2147483647);
        // Large values must pass through the box unchanged, without rounding or a lower cap.
        f.gold()->setValue(2000000001);
        QCOMPARE(f.block(2).goldRequired, 2000000001);

        QString message;
        QVERIFY(f.editor.exportToGameServer(&message));
        const QByteArray written = TestFiles::read(f.live());
        // The placeholders 1 to 4 are not written, and the prize after them keeps its number 5.
        // The negative gold puts no goldRequired line between the header and npcName.
        QVERIFY2(written.contains("# Ferreiro\nitemEarned_0_2=9 1 2\nitemRate_0=100\nitemEarned_5=8\nitemRate_5=250\n"
                                  "npcName=Nova fala\n"),
                 written.constData());
        QVERIFY(written.contains("goldRequired=2000000001\n"));
    }

    // Giving the editor a catalogue refreshes the name cells only: nothing
    // on screen is written back into the model.
    void catalogueRefreshWritesNothing()
    {
        Fixture f;
        // The model is changed behind the editor's back, so the screen is out of date. If
        // setCatalog wrote the screen back, the gold would turn from 777 into the 100 still shown.
        f.model.blocks[0].goldRequired = 777;
        f.model.blocks[0].rewards.clear();
        f.model.blocks[0].requiredItems = {{15, 3}};
        ItemCatalog other;
        addItems(&other, QStringLiteral("Outro_"), 20);
        f.editor.setCatalog(&other);
        // The table still has the old row with id 3, not the new 15: just the name beside it was
        // looked up again.
        QCOMPARE(f.required()->item(0, 1)->text(), QStringLiteral("[3] Outro_3"));
        QCOMPARE(f.rewards()->item(1, 1)->text(), QStringLiteral("[6] Outro_6"));
        QCOMPARE(f.model.blocks[0].goldRequired, 777);
        QVERIFY(f.model.blocks[0].rewards.isEmpty());
        QCOMPARE(f.model.blocks[0].requiredItems, QList<EventRequiredItem>({{15, 3}}));
    }

    // The screen of the previous contents never reaches the new ones.
    void newModelContents()
    {
        Fixture f;
        f.list()->setCurrentRow(1);
        f.gold()->setValue(55);
        QCOMPARE(f.block(1).goldRequired, 55);
        // The same model object gets new contents while block 1 with gold 55 is still on screen.
        // setCatalog and setModel both run in that state, and neither may store the 55 in the
        // freshly read block.
        f.model.load(f.live());
        f.editor.setCatalog(&f.items);
        f.editor.setModel(&f.model);
        // Setting the model goes back to the first block, even when it is the same object as
        // before.
        QCOMPARE(f.editor.currentBlockIndex(), 0);
        QCOMPARE(f.list()->currentRow(), 0);
        QCOMPARE(f.model.blocks, fromFile(f.live()).blocks);
        QCOMPARE(f.gold()->value(), 100);
    }

    // Adds a block and then removes blocks until none is left, checking the selection and the
    // levels after the steps.
    void addAndRemoveBlocks()
    {
        Fixture f;
        f.editor.onAddBlock();
        QCOMPARE(f.model.blocks.size(), 4);
        // The label counts from 1 and the level from 500, so the fourth block is "NPC 4" with
        // level 503. The new block is selected at once.
        QCOMPARE(f.block(3).label, QStringLiteral("NPC 4"));
        QCOMPARE(f.block(3).level, 503);
        QCOMPARE(f.list()->currentRow(), 3);
        QCOMPARE(f.editor.currentBlockIndex(), 3);
        QCOMPARE(f.model.blocks.mid(0, 3), fromFile(f.live()).blocks);

        f.list()->setCurrentRow(1);
        // The answer is queued first because the question is asked and answered inside
        // onRemoveBlock.
        Dialogs::queueButton(QMessageBox::No);
        f.editor.onRemoveBlock();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("question"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Remover"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Remover este NPC da cadeia?"));
        QCOMPARE(Dialogs::last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.model.blocks.size(), 4);

        Dialogs::queueButton(QMessageBox::Yes);
        f.editor.onRemoveBlock();
        QCOMPARE(f.model.blocks.size(), 3);
        // The row number stays, so the block that moved up is now selected. Its level follows its
        // new place and drops from 502 to 501.
        QCOMPARE(f.list()->currentRow(), 1);
        QCOMPARE(f.block(1).label, QStringLiteral("Alquimista"));
        QCOMPARE(f.block(1).level, 501);
        QCOMPARE(f.gold()->value(), 2147483647);
        QCOMPARE(f.block(1).goldRequired, 2147483647); // the removed block's screen reached nothing

        // Removing the last row leaves no block at that index, so the selection falls back to the
        // row before it.
        f.list()->setCurrentRow(2);
        Dialogs::queueButton(QMessageBox::Yes);
        f.editor.onRemoveBlock();
        QCOMPARE(f.list()->currentRow(), 1);
        for (int i = 0; i < 2; ++i) {
            Dialogs::queueButton(QMessageBox::Yes);
            f.editor.onRemoveBlock();
        }
        QVERIFY(f.model.blocks.isEmpty());
        QCOMPARE(f.list()->count(), 0);
        QCOMPARE(f.info(), QString());
        QCOMPARE(f.position(), QStringLiteral("Posição no mapa: selecione um NPC na lista."));
        f.editor.onRemoveBlock(); // nothing left: no question
        // One question answered with No and four with Yes; the call on the empty list adds none.
        QCOMPARE(Dialogs::shown().size(), 5);
    }

    // Covers where a picked item lands: in a new row when the table has no current one, in the
    // current row otherwise, and in the last row of a full table.
    void picker()
    {
        Fixture f;
        f.list()->setCurrentRow(2); // no rows
        // The text of the search field is trimmed before it is passed on as the filter.
        f.search()->setText(QStringLiteral("  lacto "));
        Dialogs::queuePick(9);
        f.editor.onPickRequiredItem();
        QCOMPARE(f.picks(), QStringList({"lacto"}));
        QCOMPARE(Dialogs::last().source, static_cast<const void*>(&f.items)); // the editor's catalogue
        // The table was empty, so a row was added for the pick, with the amount starting at 1.
        QCOMPARE(rowTexts(f.required(), 0), QStringList({"9", "[9] Item_9", "1"}));
        QCOMPARE(f.block(2).requiredItems, QList<EventRequiredItem>({{9, 1}}));

        // Cancelled, or nothing chosen: the row keeps its id.
        Dialogs::queuePickCancel();
        f.editor.onPickRequiredItem();
        // Id 0 stands for "nothing chosen" here and must not overwrite the 9.
        Dialogs::queuePick(0);
        f.editor.onPickRequiredItem();
        QCOMPARE(f.block(2).requiredItems, QList<EventRequiredItem>({{9, 1}}));

        // Return in the search field opens it too; a full table with no
        // current row picks into the last row.
        for (int i = 0; i < 9; ++i)
            f.editor.onAddRequired();
        // Takes away the current row. With 10 rows in the table no further one can be added, so
        // the pick has to go into an existing row.
        f.required()->setCurrentCell(-1, -1);
        Dialogs::queuePick(13);
        QTest::keyClick(f.search(), Qt::Key_Return);
        QCOMPARE(f.required()->rowCount(), 10);
        QCOMPARE(f.required()->item(9, 0)->text(), QStringLiteral("13"));
        // The rows between have no id and are left out of the model, so item 13 in row 9 is the
        // second and last required item there.
        QCOMPARE(f.block(2).requiredItems.last(), EventRequiredItem({13, 1}));

        Dialogs::queuePick(11);
        f.editor.onPickRewardItem();
        QCOMPARE(rowTexts(f.rewards(), 0), QStringList({"11", "[11] Item_11", "0", "0", "0", "0", "0", "0", "100"}));
        QCOMPARE(f.block(2).rewards.size(), 1);
        QCOMPARE(f.block(2).rewards.first().itemId, 11);
        QCOMPARE(f.block(2).rewards.first().rate, 100);
        // The current cell is in the rate column. The pick still goes to the id of that row, so
        // the row counts and not the column.
        f.rewards()->setCurrentCell(0, 8);
        Dialogs::queuePick(12);
        f.editor.onPickRewardItem();
        QCOMPARE(f.rewards()->rowCount(), 1);
        QCOMPARE(f.block(2).rewards.first().itemId, 12);
        Dialogs::queuePick(12);
        QCOMPARE(f.editor.pickItemId(5, QStringLiteral("arco")), 12);
        QCOMPARE(f.picks().last(), QStringLiteral("arco"));

        // Without a catalogue nothing opens; the added row keeps id 0.
        const int opened = int(f.picks().size());
        f.editor.setCatalog(nullptr);
        f.rewards()->setCurrentCell(-1, -1);
        f.editor.onPickRewardItem();
        QCOMPARE(f.picks().size(), opened);
        // The row is added before the pick is attempted, so it stays even though there was nothing
        // to pick from.
        QCOMPARE(f.rewards()->rowCount(), 2);
        QCOMPARE(f.rewards()->item(1, 0)->text(), QStringLiteral("0"));
    }

    // Only the coordinate the operator moved is rewritten in NPCGener.txt.
    void spawnMove()
    {
        Fixture f;
        // A message is sent for a successful save; the count at the end tells the saves from the
        // refused attempts.
        QSignalSpy status(&f.editor, &NpcEventEditorWidget::statusMessage);
        f.coordinate(1)->setValue(2300);
        f.button(QStringLiteral("Salvar posicao"))->click();
        QByteArray expected = kGener;
        // The rewritten line loses its tabs and takes the plain "Key: value" form. The StartX line
        // keeps its tabs, which shows that it was not rewritten along with it.
        expected.replace("\tStartY:\t\t2101\n", "StartY: 2300\n");
        QCOMPARE(TestFiles::read(f.gener()), expected);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().first().toString(), QStringLiteral("Spawn #1 atualizado para 2100,2300"));
        QVERIFY(f.position().contains(QStringLiteral("Y <b>2300</b>")));
        QCOMPARE(f.listRows().first(), QStringLiteral("[0] Guia  (Lv 500) — pede [3] Item_3 +1  @ 2100,2300 (Guia)"));
        QCOMPARE(f.editor.currentBlockIndex(), 0);
        QCOMPARE(f.list()->currentRow(), 0);
        // The catalogue passed in by the fixture holds the new position, so other users of it see
        // the move without a scan of their own.
        QCOMPARE(f.spawns.spawnsForBlock(0).first().startY, 2300);

        // The top of the range is a position.
        f.coordinate(0)->setValue(4096);
        f.button(QStringLiteral("Salvar posicao"))->click();
        expected.replace("\tStartX:\t\t2100\n", "StartX: 4096\n");
        QCOMPARE(TestFiles::read(f.gener()), expected);

        // A position beyond the spin box stays as read when only Y moves.
        f.list()->setCurrentRow(1);
        f.coordinate(1)->setValue(310);
        f.button(QStringLiteral("Salvar posicao"))->click();
        expected.replace("StartY: 300\n", "StartY: 310\n");
        QCOMPARE(TestFiles::read(f.gener()), expected);
        // The X box shows 4096 for this generator. Saving both boxes would have moved the NPC from
        // 5000 to 4096.
        QCOMPARE(f.spawns.spawnsForBlock(1).first().startX, 5000);

        // Nothing moved: nothing written.
        f.button(QStringLiteral("Salvar posicao"))->click();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Spawn"));
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(TestFiles::read(f.gener()), expected);

        f.list()->setCurrentRow(2);
        // The button is disabled for a block without a spawn, so the slot is called directly to
        // reach its own check.
        f.editor.onSaveSpawnPos();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum spawn Level 500–509 encontrado para este bloco."));
        // The saves of 2300, 4096 and 310 gave a message apiece; the save without a change and the
        // one without a spawn gave none.
        QCOMPARE(status.size(), 3);
        // The event file was never touched by any of this.
        QCOMPARE(TestFiles::read(f.live()), kEvent);
    }

    // NPCGener.txt changed outside since the scan: generator 1 now leads
    // another mob, so the move is refused instead of moving that one.
    void spawnMoveRefusedAfterAnOutsideChange()
    {
        Fixture f;
        QByteArray changed = kGener;
        // A generator put in front shifts the others: Novo is now 0, Lobo 1 and Guia 2. The editor
        // still remembers the guide as 1, and writing by number alone would move Lobo.
        changed.replace("# Lobo\n", "# Novo\nLeader: Lobo\nStartX: 1\nStartY: 1\n\n# Lobo\n");
        QVERIFY(TestFiles::write(f.gener(), changed));
        f.coordinate(0)->setValue(2000);
        f.button(QStringLiteral("Salvar posicao"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Spawn"));
        QVERIFY2(Dialogs::last().text.contains(QStringLiteral("mudou desde a ultima leitura")),
                 qPrintable(Dialogs::last().text));
        // Refused as a whole: the outside change is still there byte for byte.
        QCOMPARE(TestFiles::read(f.gener()), changed);
        QCOMPARE(f.coordinate(0)->value(), 2000); // the screen stays for another try
    }

    // The move rewrites the lines the position was read from: with
    // "startx" and "StartX :" in one generator, the NPC ends up where the
    // page says.
    void spawnMoveRewritesTheLineThePositionCameFrom()
    {
        Fixture f;
        QByteArray gener = kGener;
        // Two lines of one generator can be read as its X. The position comes from the second,
        // "StartX :" with a space before the colon, which is the 2100 expected below.
        gener.replace("\tStartX:\t\t2100\n", "\tstartx:\t1\n\tStartX :\t2100\n");
        QVERIFY(TestFiles::write(f.gener(), gener));
        // The fixture scanned the file before it was changed, so it has to be read again and
        // handed over; without this the move would be refused as an outside change.
        f.spawns.scan(f.gs());
        f.editor.setSpawnCatalog(&f.spawns);
        QCOMPARE(f.coordinate(0)->value(), 2100);
        QSignalSpy status(&f.editor, &NpcEventEditorWidget::statusMessage);
        f.coordinate(0)->setValue(2000);
        f.button(QStringLiteral("Salvar posicao"))->click();
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().first().toString(), QStringLiteral("Spawn #1 atualizado para 2000,2101"));
        // The "startx: 1" line stays in the file. Rewriting that one instead would leave the NPC
        // at 2100 while the page claims 2000.
        gener.replace("\tStartX :\t2100\n", "StartX: 2000\n");
        QCOMPARE(TestFiles::read(f.gener()), gener);
        QCOMPARE(f.spawns.spawnsForBlock(0).first().startX, 2000);
        QVERIFY(f.position().contains(QStringLiteral("X <b>2000</b>")));
    }

    // The file was written but, read again, does not put the NPC there (its
    // mob left the event levels meanwhile): no success is claimed.
    void spawnMoveNotFoundOnRescanIsNoSuccess()
    {
        Fixture f;
        // Written after the fixture's scan, so the editor still links the guide to block 0. Level
        // 499 is just below the event levels, and the scan that follows the save no longer finds
        // it.
        QVERIFY(TestFiles::write(f.dir.filePath(QStringLiteral("npc/Guia")), mob(QStringLiteral("Guia da Vila"), 499)));
        QSignalSpy status(&f.editor, &NpcEventEditorWidget::statusMessage);
        f.coordinate(1)->setValue(2300);
        f.button(QStringLiteral("Salvar posicao"))->click();
        // The file is written before the result is checked, so a failed check can take back no
        // write; it withholds the success message and warns instead.
        QCOMPARE(status.size(), 0);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Spawn"));
        QVERIFY2(Dialogs::last().text.contains(QStringLiteral("nao foi movido")), qPrintable(Dialogs::last().text));
        // The page shows what the file now says: no spawn for the block.
        QVERIFY2(f.position().contains(QStringLiteral("nenhum spawn")), qPrintable(f.position()));
    }

    // The search field sits in the row of the required items' buttons, the
    // effects check box in the row of the prizes' buttons (right-aligned);
    // where the column is too narrow the row goes on onto a second line
    // instead of making the form scroll sideways.
    void buttonRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("wide") << 1100 << true;
        // The editor's width in the 1100 x 740 window.
        QTest::newRow("narrow") << 653 << false;
    }

    void buttonRows()
    {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        Fixture f;
        // Finds the layout that holds the widget directly, nested layouts included. Null means
        // that no layout has it.
        auto rowOf = [&](QWidget* w) -> QLayout* {
            for (QLayout* l : f.editor.findChildren<QLayout*>()) {
                if (l->indexOf(w) >= 0)
                    return l;
            }
            return nullptr;
        };
        QCheckBox* effects = f.editor.findChild<QCheckBox*>();
        QVERIFY(effects);
        QCOMPARE(effects->text(), QStringLiteral("Mostrar efeitos (EF)"));
        QPushButton* pick = f.button(QStringLiteral("Buscar…"));
        QPushButton* pickPrize = f.button(QStringLiteral("Buscar item…"));
        // Checked first because two widgets without a layout would both give null and compare as
        // equal.
        QVERIFY(rowOf(f.search()));
        QCOMPARE(rowOf(f.search()), rowOf(pick));
        QCOMPARE(rowOf(f.button(QStringLiteral("Adicionar item"))), rowOf(f.search()));
        QVERIFY(rowOf(effects));
        QCOMPARE(rowOf(effects), rowOf(pickPrize));
        QCOMPARE(rowOf(effects), rowOf(f.button(QStringLiteral("Adicionar premio"))));

        // With the application's look, whose padding sets the widths.
        QelTheme::apply(*qApp, QelTheme::Dark);
        // The style sheet belongs to the whole application. The guard clears it even when a failed
        // check returns early, so later tests run with the plain look.
        const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        f.editor.resize(width, 700);
        f.editor.show();
        // Positions are not settled until the window has been laid out and shown, so the checks on
        // geometry have to wait for this.
        QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
        QScrollArea* scroll = f.editor.findChild<QScrollArea*>();
        QVERIFY(scroll);
        // Repeated for a while, because wrapping a row can take further passes of the event loop.
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        // Whole, and inside the group.
        QVERIFY(effects->width() >= effects->sizeHint().width());
        // The field may have a maximum width below its size hint, and then the maximum is as wide
        // as it can get.
        QVERIFY(f.search()->width() >= qMin(f.search()->sizeHint().width(), f.search()->maximumWidth()));
        QVERIFY(effects->geometry().right() <= effects->parentWidget()->contentsRect().right());
        // Compares the vertical centres with a tolerance of 4 pixels, since a field and a button
        // differ in height. Geometry is relative to the parent, so both widgets must have the same
        // one, as the widgets compared here do by sharing a row.
        auto sameLine = [](QWidget* a, QWidget* b) {
            return qAbs(a->geometry().center().y() - b->geometry().center().y()) < 4;
        };
        QCOMPARE(sameLine(f.search(), pick), oneLine);
        QCOMPARE(sameLine(effects, pickPrize), oneLine);
        if (oneLine) {
            // The check box sits at the right of its row.
            QVERIFY(effects->geometry().left() > f.button(QStringLiteral("Adicionar premio"))->geometry().right() + 20);
        }
    }

    // Takes the export from an edit to the file: the new content is read back with a fresh model,
    // and the backup must equal the bytes from before.
    void exportWritesTheLiveFile()
    {
        Fixture f;
        f.gold()->setValue(321);
        QString message;
        QVERIFY(f.editor.exportToGameServer(&message));
        const QStringList backups = QDir(f.dir.filePath(QStringLiteral("Data"))).entryList({QStringLiteral("*.bak.*")});
        QCOMPARE(backups.size(), 1);
        const QString backup = f.dir.filePath(QStringLiteral("Data/") + backups.first());
        // The message names the file and its backup and gives the command that makes the game read
        // the event again, so the exact name of the backup is needed first.
        QCOMPARE(message, QStringLiteral("Salvo em:\n%1\nBackup: %2\n\nNo jogo: /admin +reload npcevento")
                              .arg(QDir(f.gs()).absoluteFilePath(QStringLiteral("Data/NPCEvento.txt")), backup));
        QCOMPARE(TestFiles::read(backup), kEvent);
        QCOMPARE(fromFile(f.live()).blocks.first().goldRequired, 321);
        // The untouched block at the end, with the largest int as its gold, must come out of the
        // export as it went in.
        QCOMPARE(fromFile(f.live()).blocks.mid(2), fromFile(backup).blocks.mid(2));
    }

    void failedExportKeepsTheEdits()
    {
        Fixture f;
        f.gold()->setValue(321);
        // A folder in the live file's place makes the write fail for root as well, which taking
        // away permissions would not.
        QVERIFY(QFile::remove(f.live()));
        QVERIFY(QDir().mkpath(f.live()));
        QString message;
        QVERIFY(!f.editor.exportToGameServer(&message));
        QVERIFY2(message.startsWith(QStringLiteral("Falha ao salvar NPCEvento.txt")), qPrintable(message));
        // The edit is still in the model, so the operator can try again once the cause is gone.
        // The folder is left where it was.
        QCOMPARE(f.block(0).goldRequired, 321);
        QVERIFY(QFileInfo(f.live()).isDir());
    }
};

// As with other test classes declared in a .cpp file, the .moc included below supplies the code
// that Q_OBJECT needs.
QEL_TEST_MAIN(tst_NpcEventEditorWidget)
#include "tst_NpcEventEditorWidget.moc"
