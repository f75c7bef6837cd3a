/*
 * Drives the item editor page through its own widgets, as an operator would, and compares the
 * table model, the status line and the files on disk with what is expected. Lists are written to a
 * temporary folder and loaded by loadCsv or the open button. Edits then go through form fields or
 * table cells, and a save or export applies the form before it writes. Dialogs do not wait for a
 * person: a test queues the answer first and reads afterwards what was asked. The cases dwell on
 * what must not be lost: untouched values, the open file after a failure, and data that a save
 * would drop.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtEndian>

#include "ClientTableCipher.h"
#include "Dialogs.h"
#include "FileSizeLimit.h"
#include "ItemEditorPage.h"
#include "ItemEntryTableModel.h"
#include "ItemFiles.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <limits>

namespace {

// Level 500, pos 128, STR 70000 and a mesh variant of 999999 lie outside
// what ItemList.bin (and the form) can hold; item 2 is plain.
const char kList[] = "10,Espada,1.999999,500.70000.3.4.5,1,2000000000,128,7,8,2,40000,3,-5\n"
                     "2,Arco,2.1,10.0.0.0.0,0,100,1,0,0,0,0\n"
                     "-7,Negativo,0.0,0,0,0,0,0,0,0,0\n";

// Reads the levels from the page's own model, so the result has the order of the list and does not
// depend on the table's search filter.
QList<int> levels(const ItemEditorPage& page)
{
    QList<int> out;
    for (const ItemEntry& e : page.tableModel()->entries())
        out << e.level;
    return out;
}

// Takes a 16-bit number out of the exported image: both bytes are XORed with the key and then
// joined with the low byte first. The cast to uchar comes before the XOR because char may be
// signed and would be widened with its sign.
quint16 plain16(const QByteArray& image, int offset)
{
    const uchar b[2] = {uchar(uchar(image.at(offset)) ^ ClientTableCipher::kKey),
                        uchar(uchar(image.at(offset + 1)) ^ ClientTableCipher::kKey)};
    return qFromLittleEndian<quint16>(b);
}

} // namespace

class tst_ItemEditorPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    int counter = 0;

    // Puts each list into a folder of its own under the usual name ItemList.csv, so an
    // ItemList.bin exported beside one list cannot be mistaken for another's.
    QString writeCsv(const QByteArray& text)
    {
        const QString path = tmp.filePath(QStringLiteral("case%1/ItemList.csv").arg(++counter));
        if (!TestFiles::write(path, text))
            qFatal("cannot write fixture");
        return path;
    }

    // Looks the table up by object name and gives null when it does not exist yet, which
    // startsEmpty() relies on.
    static QTableView* table(ItemEditorPage& p) { return p.findChild<QTableView*>(QStringLiteral("itemTable")); }
    static QLabel* status(ItemEditorPage& p) { return p.findChild<QLabel*>(QStringLiteral("statusLabel")); }
    // Finds a number field by its accessible name. A name that is not found ends the run at once,
    // so callers use the result without a check.
    static QSpinBox* spin(ItemEditorPage& p, const QString& name)
    {
        for (QSpinBox* s : p.findChildren<QSpinBox*>()) {
            if (s->accessibleName() == name)
                return s;
        }
        qFatal("no spin box %s", qPrintable(name));
        return nullptr;
    }
    static QLineEdit* nameEdit(ItemEditorPage& p)
    {
        for (QLineEdit* e : p.findChildren<QLineEdit*>()) {
            if (e->accessibleName() == QLatin1String("Nome"))
                return e;
        }
        return nullptr;
    }
    static QLineEdit* searchEdit(ItemEditorPage& p)
    {
        for (QLineEdit* e : p.findChildren<QLineEdit*>()) {
            if (e->placeholderText() == QLatin1String("Buscar nome ou ID..."))
                return e;
        }
        return nullptr;
    }
    // Gives the first button whose text starts with the prefix. A prefix is needed because the
    // apply button's text changes with the current item and ends in its id and name.
    static QPushButton* button(ItemEditorPage& p, const QString& prefix)
    {
        for (QPushButton* b : p.findChildren<QPushButton*>()) {
            if (b->text().startsWith(prefix))
                return b;
        }
        return nullptr;
    }
    // The row is one of the table as shown, which can differ from the position in the list while a
    // filter is set.
    static void selectRow(ItemEditorPage& p, int row, int column = 1)
    {
        table(p)->setCurrentIndex(table(p)->model()->index(row, column));
    }
    // The page marks errors by the red in the status line's style sheet, and that colour is what
    // tells an error from other messages here.
    static bool isRed(ItemEditorPage& p) { return status(p)->styleSheet().contains(QLatin1String("#e74c3c")); }
    // Writes through the table's model with the edit role, the way a finished cell edit arrives.
    // The result is not returned; tests look at the entry and the status line instead.
    static void editCell(ItemEditorPage& p, int row, int column, const QString& text)
    {
        auto* model = table(p)->model();
        model->setData(model->index(row, column), text);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmp.isValid()); }
    // Qt Test calls this before each test function, so the dialogs recorded by one test are not
    // counted in the next.
    void init() { Dialogs::clear(); }

    void startsEmpty()
    {
        ItemEditorPage page;
        QVERIFY(!table(page)); // nothing built until the page is shown or used
        // Showing the page builds its widgets; until then the lookups above have nothing to find.
        page.show();
        QCOMPARE(status(page)->text(), QStringLiteral("Pronto — Abra um ItemList.csv para comecar"));
        QCOMPARE(table(page)->model()->columnCount(), 6);
        QCOMPARE(table(page)->model()->rowCount(), 0);
        for (const char* text : {"Abrir ItemList.csv", "Salvar CSV", "Exportar ItemList.bin", "+ Novo Item", "- Remover",
                                 "Aplicar Alteracoes ao Item Selecionado"})
            QVERIFY2(button(page, QString::fromLatin1(text)), text);
        QCOMPARE(page.currentItemIndex(), -1);
        QVERIFY(page.currentFile().isEmpty());
    }

    void openAsksForACsvAndLoads()
    {
        const QString path = writeCsv(kList);
        ItemEditorPage page;
        // Builds the widgets without showing the page, so the buttons can be found and clicked.
        page.setupUI();
        Dialogs::queuePath(QString()); // cancelled
        button(page, QStringLiteral("Abrir"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("open"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("ItemList.csv"));
        // With no file open yet the dialog starts in the home folder.
        QCOMPARE(Dialogs::last().text, QDir::homePath());
        QVERIFY(page.currentFile().isEmpty());

        Dialogs::queuePath(path);
        button(page, QStringLiteral("Abrir"))->click();
        QCOMPARE(page.currentFile(), path);
        QCOMPARE(table(page)->model()->rowCount(), 3);
        QCOMPARE(status(page)->text(), QStringLiteral("3 itens carregados. Selecione um para editar."));
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("pathLabel"))->text(), path);
        // Loading selects nothing, so the form is not tied to an item until a row is chosen.
        QCOMPARE(page.currentItemIndex(), -1);
        QVERIFY(!table(page)->currentIndex().isValid());
        QVERIFY(!page.isModified());

        Dialogs::queuePath(QString());
        button(page, QStringLiteral("Abrir"))->click();
        QCOMPARE(Dialogs::last().text, path); // starts at the open file
    }

    // The page stands alone: a failed read shows in red on its own status
    // line (and in statusMessage) and keeps the open file and list.
    void failedLoadKeepsTheOpenFile()
    {
        const QString path = writeCsv(kList);
        ItemEditorPage page;
        // Set up before the first load, so the count of one below also shows that the good load
        // sent no message.
        QSignalSpy messages(&page, &ItemEditorPage::statusMessage);
        page.loadCsv(path);
        const QString missing = tmp.filePath(QStringLiteral("nao/existe.csv"));
        page.loadCsv(missing);
        QVERIFY(isRed(page));
        QVERIFY2(status(page)->text().startsWith(QStringLiteral("Erro: ")), qPrintable(status(page)->text()));
        QVERIFY(status(page)->text().contains(missing));
        QCOMPARE(messages.size(), 1);
        // The signal carries the same text as the status line.
        QCOMPARE(messages.first().first().toString(), status(page)->text());
        // The path and the three rows are those of the first load: a failed read changes neither.
        QCOMPARE(page.currentFile(), path);
        QCOMPARE(table(page)->model()->rowCount(), 3);

        page.loadCsv(path); // a good load is no longer red
        QVERIFY(!isRed(page));
    }

    void saveWithoutFileSaysSo()
    {
        ItemEditorPage page;
        page.setupUI();
        button(page, QStringLiteral("Salvar CSV"))->click();
        QCOMPARE(status(page)->text(), QStringLiteral("Abra um ItemList.csv primeiro."));
        button(page, QStringLiteral("Exportar"))->click();
        QCOMPARE(status(page)->text(), QStringLiteral("Abra um ItemList.csv antes de exportar."));
        // Both buttons stop before asking for a path or a confirmation when no list is open.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void saveUnchangedWrites33Columns()
    {
        // The comment and the empty line are not written back, and the blanks around the id and
        // the name go. The eleven fields given are kept as they are.
        const QString path = writeCsv("# comentario\n\n 5 ,  Espada  ,1.2,3.4.5.6.7,8,9,10,11,12,1,2\n");
        ItemEditorPage page;
        page.loadCsv(path);
        button(page, QStringLiteral("Salvar CSV"))->click();
        QCOMPARE(status(page)->text(), QStringLiteral("1 itens salvos"));
        QVERIFY(status(page)->styleSheet().contains(QLatin1String("#2d6a2d")));
        // Nine leading columns and twelve pairs of effect index and value make 33. The line gave
        // one pair, so 22 zeros follow it.
        QCOMPARE(TestFiles::read(path), QByteArray("5,Espada,1.2,3.4.5.6.7,8,9,10,11,12,1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                                                   "0,0,0,0,0,0,0,0\n"));
        QVERIFY(!page.isModified());
    }

    // An apply, a save and an export write back only what the operator
    // changed: values the form cannot show stay as read.
    void untouchedFieldsStayAsRead()
    {
        const QString path = writeCsv(kList);
        ItemEditorPage page;
        page.loadCsv(path);
        selectRow(page, 0);
        QCOMPARE(page.currentItemIndex(), 0);
        // The field shows 70000 although the binary table has just 16 bits for it. A narrower
        // field would change the value by displaying it, and the next apply would store that.
        QCOMPARE(spin(page, QStringLiteral("STR"))->value(), 70000); // shown as stored
        QCOMPARE(spin(page, QStringLiteral("Level"))->value(), 500);
        QCOMPARE(spin(page, QStringLiteral("Slot Equip"))->value(), 128);
        QCOMPARE(spin(page, QStringLiteral("EFF0 Valor"))->value(), 40000);
        QCOMPARE(spin(page, QStringLiteral("Mesh Variant"))->value(), 999999);

        // The single change of this test. The checks after the apply show that it is stored and
        // that its neighbours are not touched.
        spin(page, QStringLiteral("DEX"))->setValue(44);
        button(page, QStringLiteral("Aplicar"))->click();
        const ItemEntry& e = page.tableModel()->entry(0);
        QCOMPARE(e.dexterity, 44);
        QCOMPARE(e.level, 500);
        QCOMPARE(e.strength, 70000);
        QCOMPARE(e.pos, 128);
        QCOMPARE(e.meshVariant, 999999);
        QCOMPARE(e.effects[0].value, 40000);
        QCOMPARE(e.price, 2000000000);
        QCOMPARE(status(page)->text(), QStringLiteral("Item Espada atualizado. Nao esqueca de Salvar CSV!"));
        QVERIFY(page.isModified());

        // Save and export apply the form again first; nothing untouched moves.
        button(page, QStringLiteral("Salvar CSV"))->click();
        QVERIFY(TestFiles::read(path).startsWith("10,Espada,1.999999,500.70000.3.44.5,1,2000000000,128,7,8,2,40000,3,-5,"));
        const QString bin = tmp.filePath(QStringLiteral("untouched.bin"));
        Dialogs::queuePath(bin);
        button(page, QStringLiteral("Exportar"))->click();
        const QByteArray image = TestFiles::read(bin);
        // 6500 records of 140 bytes, for ids 0 to 6499. The size does not depend on how many items
        // the list has.
        QCOMPARE(image.size(), 910000);
        // A record's place follows from its id, so item 10 starts at byte 1400, and its level is
        // 70 bytes further on.
        QCOMPARE(plain16(image, 10 * 140 + 70), quint16(500));
        // The record takes the low 16 bits of the strength: 70000 - 65536 = 4464. The entry in the
        // model keeps 70000, as the last check shows.
        QCOMPARE(plain16(image, 10 * 140 + 72), quint16(70000 & 0xFFFF));
        QCOMPARE(plain16(image, 10 * 140 + 134), quint16(128));
        QCOMPARE(page.tableModel()->entry(0).strength, 70000);
    }

    // Every field shows what the file holds (its widget takes the column's
    // whole 32-bit range), and a value the operator chooses is written, also
    // the one a narrower widget used to show in its place.
    void chosenValuesAreWritten()
    {
        // Values at and beyond narrow limits: variant 40000 is above 32767, effect value -40000
        // below -32768, and price and slot are the two ends of the 32-bit range.
        const QString path = writeCsv("3,Elmo,1.40000,1.2.3.4.5,0,-2147483648,2147483647,0,0,7,-40000\n");
        ItemEditorPage page;
        page.loadCsv(path);
        selectRow(page, 0);
        QSpinBox* variant = spin(page, QStringLiteral("Mesh Variant"));
        QCOMPARE(variant->minimum(), std::numeric_limits<int>::min());
        QCOMPARE(variant->maximum(), std::numeric_limits<int>::max());
        QCOMPARE(variant->value(), 40000);
        QCOMPARE(spin(page, QStringLiteral("Preco"))->value(), std::numeric_limits<int>::min());
        QCOMPARE(spin(page, QStringLiteral("Slot Equip"))->value(), std::numeric_limits<int>::max());
        QCOMPARE(spin(page, QStringLiteral("EFF0 Valor"))->value(), -40000);
        // 32767 is what a 16-bit field would have shown in place of 40000, so choosing it has to
        // count as a change and be written. The same holds for -32768 below.
        variant->setValue(32767);
        spin(page, QStringLiteral("EFF0 Valor"))->setValue(-32768);
        button(page, QStringLiteral("Aplicar"))->click();
        const ItemEntry& e = page.tableModel()->entry(0);
        QCOMPARE(e.meshVariant, 32767);
        QCOMPARE(e.effects[0].value, -32768);
        // Price and slot were not edited and keep their extreme values through the apply.
        QCOMPARE(e.price, std::numeric_limits<int>::min());
        QCOMPARE(e.pos, std::numeric_limits<int>::max());
    }

    void saveFailureIsReportedAndKeepsTheFile()
    {
        const QString path = writeCsv(kList);
        QByteArray big;
        // 300 lines of at least 25 bytes come to more than 7500 bytes, well above the limit of
        // 2048 set below, so the save cannot finish.
        for (int i = 1; i <= 300; ++i)
            big += QByteArray::number(i) + ",Item_" + QByteArray::number(i) + ",0,0,0,0,0,0,0,0\n";
        QVERIFY(TestFiles::write(path, big));
        ItemEditorPage page;
        QSignalSpy messages(&page, &ItemEditorPage::statusMessage);
        page.loadCsv(path);
        // An edit that is still unsaved, to see that a failed save does not mark it as saved.
        editCell(page, 0, ItemEntryTableModel::NameColumn, QStringLiteral("Renomeado"));
        QVERIFY(page.isModified());
        // Both start as true, so the checks after the block prove that the calls returned false.
        bool saved = true;
        bool exported = true;
        {
            // The limit holds until the end of this block. Results are kept in variables so that
            // most of the checks run after it is lifted again.
            FileSizeLimit limit(2048);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            saved = page.saveCsv(path);
            QVERIFY(isRed(page));
            QVERIFY(status(page)->text().startsWith(QStringLiteral("Erro ao salvar: ")));
            // The export needs 910000 bytes and fails at the same limit.
            exported = page.exportBin(tmp.filePath(QStringLiteral("full.bin")));
        }
        QVERIFY(!saved);
        QVERIFY(!exported);
        QVERIFY(isRed(page));
        QVERIFY2(status(page)->text().startsWith(QStringLiteral("Erro ao gravar ItemList.bin: ")),
                 qPrintable(status(page)->text()));
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages.at(0).first().toString().contains(path));
        // The list on disk is the old one byte for byte, so a save that breaks off does not leave
        // a shortened file.
        QCOMPARE(TestFiles::read(path), big);
        // A failed export leaves no partial file under the chosen name.
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("full.bin"))));
        QVERIFY(page.isModified());
    }

    // A file in the catalogue's dialect (EF_ names) or with short lines
    // loads with a warning, and a save asks before writing the losses.
    void lossyLoadWarnsAndSaveAsks()
    {
        // The losses add up as follows: EF_DAMAGE, EF_AC and EF_HP stand where a number belongs,
        // which makes three values, and "2,curta,1" has too few fields, which makes one line. Two
        // items remain.
        const QByteArray catalogue = "1,Espada,1.0,1,0,10,1,0,0,EF_DAMAGE,5,EF_AC,7\n2,curta,1\n"
                                     "3,Arco,1.0,1,0,10,1,0,0,EF_HP,9\n";
        const QString path = writeCsv(catalogue);
        ItemEditorPage page;
        page.loadCsv(path);
        const QString text = status(page)->text();
        QVERIFY2(text.startsWith(QStringLiteral("2 itens carregados. Selecione um para editar. Atenção: ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1 linha com menos de 10 campos foi ignorada")));
        QVERIFY(text.contains(QStringLiteral("3 valores que não são números inteiros foram lidos como 0")));

        // Declining must leave the file as it was; the comparison below covers every byte.
        Dialogs::queueButton(QMessageBox::No);
        button(page, QStringLiteral("Salvar CSV"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("question"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar CSV"));
        QVERIFY2(Dialogs::last().text.contains(QStringLiteral("1 linha com menos de 10 campos será perdida")),
                 qPrintable(Dialogs::last().text));
        QVERIFY(Dialogs::last().text.contains(QStringLiteral("3 valores que não eram números inteiros serão gravados como 0")));
        // No is the default button, so pressing Enter without reading does not write the losses.
        QCOMPARE(Dialogs::last().defaultButton, QMessageBox::No);
        QCOMPARE(TestFiles::read(path), catalogue);

        Dialogs::queueButton(QMessageBox::Yes);
        button(page, QStringLiteral("Salvar CSV"))->click();
        QCOMPARE(status(page)->text(), QStringLiteral("2 itens salvos"));
        // The effect names are now zeros while their values stay: "EF_DAMAGE,5,EF_AC,7" became
        // "0,5,0,7".
        QVERIFY(TestFiles::read(path).startsWith("1,Espada,1.0,1.0.0.0.0,0,10,1,0,0,0,5,0,7,"));

        // What is on disk now was written by this page: no more question.
        const int asked = int(Dialogs::shown().size());
        button(page, QStringLiteral("Salvar CSV"))->click();
        QCOMPARE(int(Dialogs::shown().size()), asked);
    }

    // The question names the losses there are, each as what it is: a file of
    // 24 columns ends every line with an effect index without its value.
    void lossyQuestionNamesOnlyTheLosses()
    {
        // Nine leading columns and fifteen more make 24. The fifteen are seven pairs and a last
        // index, 15 or 61, with no value after it, so each line loses one.
        const QByteArray narrow = "1,Espada,1.0,1.0.0.0.0,0,10,1,0,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n"
                                  "2,Arco,1.0,1.0.0.0.0,0,10,1,0,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,61\n";
        const QString path = writeCsv(narrow);
        ItemEditorPage page;
        page.loadCsv(path);
        QCOMPARE(status(page)->text(), QStringLiteral("2 itens carregados. Selecione um para editar. Atenção: "
                                                      "2 índices de efeito sem valor foram descartados."));
        Dialogs::queueButton(QMessageBox::No);
        button(page, QStringLiteral("Salvar CSV"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("question"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Este arquivo foi lido com perdas. Ao salvar, 2 índices de efeito "
                                                      "sem valor serão descartados.\n\nSalvar mesmo assim?"));
        QCOMPARE(TestFiles::read(path), narrow);

        // Several kinds: each named once, in one sentence.
        const QString mixed = writeCsv("1,A,1.2.3,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,9\n2,curta\n");
        // Loading another list replaces the losses noted for the first, and the question below
        // names just those of this one.
        page.loadCsv(mixed);
        Dialogs::queueButton(QMessageBox::No);
        button(page, QStringLiteral("Salvar CSV"))->click();
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Este arquivo foi lido com perdas. Ao salvar, 1 linha com menos de 10 campos será perdida, "
                                "1 campo fora das 33 colunas será descartado e 1 parte a mais em mesh ou requisitos "
                                "(separadas por ponto) será descartada.\n\nSalvar mesmo assim?"));
    }

    // A "," in a name would shift every later column at the next read.
    void commaInANameIsRefused()
    {
        const QString path = writeCsv(kList);
        ItemEditorPage page;
        page.loadCsv(path);
        selectRow(page, 1);
        // First route for a comma, the table cell: the edit is refused with a message on the
        // status line, and the old name stays.
        editCell(page, 1, ItemEntryTableModel::NameColumn, QStringLiteral("Arco, longo"));
        QCOMPARE(page.tableModel()->entry(1).name, QStringLiteral("Arco"));
        QVERIFY(isRed(page));
        QVERIFY(status(page)->text().contains(QStringLiteral("vírgula")));

        // Second route, the form: the apply shows a warning dialog. The level is changed along
        // with the name to see whether a refused apply stores a part of it.
        nameEdit(page)->setText(QStringLiteral("Arco,Curto"));
        spin(page, QStringLiteral("Level"))->setValue(11);
        button(page, QStringLiteral("Aplicar"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QVERIFY(Dialogs::last().text.contains(QStringLiteral("vírgula")));
        QCOMPARE(page.tableModel()->entry(1).name, QStringLiteral("Arco"));
        QCOMPARE(page.tableModel()->entry(1).level, 10); // nothing of a refused apply is stored

        // Save and export stop at the refused apply: nothing is written.
        const QByteArray before = TestFiles::read(path);
        button(page, QStringLiteral("Salvar CSV"))->click();
        QCOMPARE(TestFiles::read(path), before);
        // No path is queued. The last dialog must be the warning, so the export ends before it
        // asks where to write.
        button(page, QStringLiteral("Exportar"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    }

    // A cell edit of the current item also reaches the form, so the apply
    // of save and export keeps it; a cell that is not a number is refused.
    void cellEditsFollowIntoTheForm()
    {
        const QString path = writeCsv(kList);
        ItemEditorPage page;
        page.loadCsv(path);
        selectRow(page, 1);
        editCell(page, 1, ItemEntryTableModel::LevelColumn, QStringLiteral("77"));
        editCell(page, 1, ItemEntryTableModel::NameColumn, QStringLiteral("Arco_Novo"));
        // A price that is not a number: the cell goes on showing 100, and the status line turns
        // red.
        editCell(page, 1, ItemEntryTableModel::PriceColumn, QStringLiteral("muito"));
        QVERIFY(isRed(page));
        QCOMPARE(table(page)->model()->index(1, ItemEntryTableModel::PriceColumn).data().toString(),
                 QStringLiteral("100"));
        QCOMPARE(spin(page, QStringLiteral("Level"))->value(), 77);
        QCOMPARE(nameEdit(page)->text(), QStringLiteral("Arco_Novo"));
        // The apply button carries the id and the name of the current item and has to follow a
        // rename made in the table.
        QVERIFY(button(page, QStringLiteral("Aplicar"))->text().endsWith(QStringLiteral("Item 2: Arco_Novo")));
        // Effects are shown together in one column, which cannot be edited as a cell.
        QVERIFY(!(table(page)->model()->flags(table(page)->model()->index(1, ItemEntryTableModel::EffectsColumn))
                  & Qt::ItemIsEditable));

        // The save applies the form first. Had the form kept the old level and name, it would
        // write them over the two cell edits.
        button(page, QStringLiteral("Salvar CSV"))->click();
        QVERIFY(TestFiles::read(path).contains("\n2,Arco_Novo,2.1,77.0.0.0.0,0,100,"));

        // An edit of another row leaves the form alone.
        editCell(page, 2, ItemEntryTableModel::LevelColumn, QStringLiteral("9"));
        QCOMPARE(spin(page, QStringLiteral("Level"))->value(), 77);
        // Read from the model: the first level as loaded, then the two that were edited.
        QCOMPARE(levels(page), (QList<int>{500, 77, 9}));
    }

    void otherCellOfTheSameRowKeepsTheForm()
    {
        ItemEditorPage page;
        page.loadCsv(writeCsv(kList));
        selectRow(page, 1, 1);
        // A value typed into the form but not applied yet.
        spin(page, QStringLiteral("Mesh"))->setValue(321);
        // Moving along the same row changes the current cell but not the item, so the form is not
        // filled again and 321 stays.
        selectRow(page, 1, 3);
        QCOMPARE(spin(page, QStringLiteral("Mesh"))->value(), 321);
        // Another row is another item, and the form now shows the mesh of Espada, which is 1.
        selectRow(page, 0, 3);
        QCOMPARE(spin(page, QStringLiteral("Mesh"))->value(), 1);
    }

    // The search filter is applied again whenever the table is rebuilt.
    void filterSurvivesRebuilds()
    {
        ItemEditorPage page;
        page.loadCsv(writeCsv(kList));
        searchEdit(page)->setText(QStringLiteral("ARCO"));
        QCOMPARE(table(page)->model()->rowCount(), 1);
        // The search also looks at ids, negative ones included.
        searchEdit(page)->setText(QStringLiteral("-7"));
        QCOMPARE(table(page)->model()->rowCount(), 1);
        // The filter is set before the next list is loaded, and of its three items the two named
        // Espada must be shown.
        searchEdit(page)->setText(QStringLiteral("espada"));

        page.loadCsv(writeCsv("1,Espada_A,0,0,0,0,0,0,0,0\n2,Escudo,0,0,0,0,0,0,0,0\n3,Espada_B,0,0,0,0,0,0,0,0\n"));
        QCOMPARE(table(page)->model()->rowCount(), 2);
        button(page, QStringLiteral("+ Novo"))->click(); // Novo_Item_4 does not match
        QCOMPARE(table(page)->model()->rowCount(), 2);
        // Without the filter the added item appears too: three loaded and one new.
        searchEdit(page)->clear();
        QCOMPARE(table(page)->model()->rowCount(), 4);
    }

    void addAndDelete()
    {
        ItemEditorPage page;
        // In an empty list the first new item gets id 1.
        page.loadCsv(writeCsv(""));
        button(page, QStringLiteral("+ Novo"))->click();
        QCOMPARE(page.tableModel()->entry(0).id, 1);
        QCOMPARE(page.tableModel()->entry(0).name, QStringLiteral("Novo_Item_1"));
        QCOMPARE(status(page)->text(), QStringLiteral("MODIFICADO — Clique Salvar CSV para gravar"));

        page.loadCsv(writeCsv(kList));
        selectRow(page, 1);
        button(page, QStringLiteral("+ Novo"))->click();
        QCOMPARE(page.tableModel()->entryCount(), 4);
        // A new id is one above the largest in the list: 10 + 1 = 11, not the number of items plus
        // one.
        QCOMPARE(page.tableModel()->entry(3).id, 11);
        QCOMPARE(page.tableModel()->entry(3).name, QStringLiteral("Novo_Item_11"));
        QCOMPARE(page.currentItemIndex(), 1); // the new row is not made current
        QCOMPARE(table(page)->currentIndex().row(), 1);

        // One above the largest id would be -2 here; new ids start at 1, so 1 is given.
        page.loadCsv(writeCsv("-3,Neg,0,0,0,0,0,0,0,0\n"));
        button(page, QStringLiteral("+ Novo"))->click();
        QCOMPARE(page.tableModel()->entry(1).id, 1);

        // No id is left above the largest one: nothing is added.
        page.loadCsv(writeCsv("2147483647,Ultimo,0,0,0,0,0,0,0,0\n"));
        button(page, QStringLiteral("+ Novo"))->click();
        QCOMPARE(page.tableModel()->entryCount(), 1);
        QVERIFY(isRed(page));
        // The refused addition also leaves the page unmodified, so there is nothing to save.
        QVERIFY(!page.isModified());

        page.loadCsv(writeCsv(kList));
        // With no current row the button does not even ask.
        button(page, QStringLiteral("- Remover"))->click(); // no current row
        QVERIFY(Dialogs::shown().isEmpty());
        selectRow(page, 1);
        Dialogs::queueButton(QMessageBox::No);
        button(page, QStringLiteral("- Remover"))->click();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Confirmar"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Remover Arco?"));
        QCOMPARE(page.tableModel()->entryCount(), 3);
        Dialogs::queueButton(QMessageBox::Yes);
        button(page, QStringLiteral("- Remover"))->click();
        QCOMPARE(page.tableModel()->entryCount(), 2);
        // After a removal no item is current, rather than the one that moved up into its place. An
        // apply pressed now must not reach another item.
        QCOMPARE(page.currentItemIndex(), -1);
        QVERIFY(!table(page)->currentIndex().isValid());
        button(page, QStringLiteral("Aplicar"))->click();
        QCOMPARE(status(page)->text(), QStringLiteral("Selecione um item na tabela primeiro."));
    }

    void exportAsksWhereAndReports()
    {
        const QString path = writeCsv(kList);
        ItemEditorPage page;
        page.loadCsv(path);
        // An empty path stands for a cancelled dialog, after which no file may exist.
        Dialogs::queuePath(QString());
        button(page, QStringLiteral("Exportar"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("save"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("ItemList.bin"));
        // The suggested target lies next to the open list.
        QCOMPARE(Dialogs::last().text, QFileInfo(path).absolutePath() + QStringLiteral("/ItemList.bin"));
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath() + QStringLiteral("/ItemList.bin")));

        const QString bin = QFileInfo(path).absolutePath() + QStringLiteral("/ItemList.bin");
        Dialogs::queuePath(bin);
        button(page, QStringLiteral("Exportar"))->click();
        // Item -7 has no record in the table: the file is made all the same,
        // and the status says what it left out.
        QCOMPARE(status(page)->text(), QStringLiteral("ItemList.bin exportado (3 itens, 910000 bytes, XOR 0x%1) "
                                                      "1 item com id fora de 0 a 6499 ficou de fora do arquivo.")
                                           .arg(ClientTableCipher::keyHex()));
        // The file on disk equals the image made from the model's entries, item -7 included in the
        // input. The count of 3 in the message is that of the list, not of the records written.
        QCOMPARE(TestFiles::read(bin), ItemFiles::binImage(page.tableModel()->entries()));
    }

    // A list larger than the table: the count of what was left out is the
    // count of ids outside 0..6499; with none left out, nothing is added.
    void exportSaysWhatWasLeftOut_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("tail");
        // Ids 0 to 6499 fit exactly, so the message has no second sentence.
        QTest::newRow("all in the table") << 6500 << "";
        // 65000 - 6500 = 58500 items have no record.
        QTest::newRow("ten times the table") << 65000 << " 58500 itens com id fora de 0 a 6499 ficaram de fora do arquivo.";
    }

    void exportSaysWhatWasLeftOut()
    {
        QFETCH(int, count);
        QFETCH(QString, tail);
        QByteArray csv;
        for (int id = 0; id < count; ++id)
            csv += QByteArray::number(id) + ",Item,0.0,0,0,0,0,0,0,0\n";
        const QString path = writeCsv(csv);
        ItemEditorPage page;
        page.loadCsv(path);
        const QString bin = QFileInfo(path).absolutePath() + QStringLiteral("/ItemList.bin");
        // Calls the export with a path directly, so no dialog is involved.
        QVERIFY(page.exportBin(bin));
        QCOMPARE(status(page)->text(),
                 QStringLiteral("ItemList.bin exportado (%1 itens, 910000 bytes, XOR 0x%2)").arg(count).arg(ClientTableCipher::keyHex())
                     + tail);
        // The file has the same size for both rows, as the table's records are fixed in number.
        QCOMPARE(TestFiles::read(bin).size(), 910000);
    }

    void searchFindsIdsAndNames()
    {
        ItemEditorPage page;
        page.loadCsv(writeCsv("12,Espada,0,0,0,0,0,0,0,0\n3,Arco_12,0,0,0,0,0,0,0,0\n4,Elmo,0,0,0,0,0,0,0,0\n"));
        // "12" is the id of the first item and part of the name Arco_12, so both rows stay.
        searchEdit(page)->setText(QStringLiteral("12"));
        QCOMPARE(table(page)->model()->rowCount(), 2);
        searchEdit(page)->setText(QStringLiteral("ESPADA"));
        QCOMPARE(table(page)->model()->rowCount(), 1);
        searchEdit(page)->clear();
        QCOMPARE(table(page)->model()->rowCount(), 3);
    }

    void instancesShareNothing()
    {
        ItemEditorPage a;
        ItemEditorPage b;
        a.loadCsv(writeCsv(kList));
        // The second page was neither loaded nor shown, and its model can be asked all the same
        // and is empty.
        QCOMPARE(b.tableModel()->entryCount(), 0);
        QVERIFY(b.currentFile().isEmpty());
    }

    // A wheel passing over a spin box of the scrolling form changes nothing
    // unless the box was given focus.
    void wheelOverTheFormChangesNothing()
    {
        ItemEditorPage page;
        page.resize(1100, 600);
        page.loadCsv(writeCsv(kList));
        selectRow(page, 1);
        page.show();
        // Keyboard focus takes effect in an active window, so the focus changes below would do
        // nothing before that.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QSpinBox* box = spin(page, QStringLiteral("Mesh"));
        // Strong focus takes in Tab and click but leaves out the wheel, which would otherwise give
        // the box focus as it passes over.
        QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
        for (QSpinBox* s : page.findChildren<QSpinBox*>())
            QCOMPARE(s->focusPolicy(), Qt::StrongFocus);
        const int before = box->value();
        // Sends one wheel notch, 120 units upwards, straight to the box, so the position of the
        // real mouse pointer does not matter. sendEvent returns after the box has handled it, and
        // the value can be compared at once.
        auto wheel = [&] {
            const QPoint at = box->rect().center();
            QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &event);
        };
        // Moves focus away from the box, so the first notch meets it without focus and must leave
        // its value alone.
        table(page)->setFocus();
        wheel();
        QCOMPARE(box->value(), before);
        // With focus given on purpose the same notch raises the value by one step, so the box has
        // not simply been made deaf to the wheel.
        box->setFocus(Qt::TabFocusReason);
        wheel();
        QCOMPARE(box->value(), before + 1);
    }
};

QEL_TEST_MAIN(tst_ItemEditorPage)
#include "tst_ItemEditorPage.moc"
