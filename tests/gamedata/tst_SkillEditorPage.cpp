/*
 * Drives the skill editor page through its own widgets and checks what reaches the screen and the
 * disk. A test usually writes a fixture folder, queues an answer for the file dialog, clicks the
 * page's buttons, and then reads the status label, the table and the saved files. Answers have to
 * be queued before the click that opens the dialog, and a page has to be shown before its widgets
 * can be looked up. A recurring rule is that values the form cannot represent, and data the page
 * did not understand, are not lost without a word.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtEndian>

#include <limits>

#include <sys/stat.h>

#include "ClientTableCipher.h"
#include "Dialogs.h"
#include "ElidedLabel.h"
#include "QelTheme.h"
#include "SkillEditorPage.h"
#include "SkillFiles.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

// Every field of the form, by the tooltip of its widget.
const char kIdTip[] = "ID unico da skill (0-255)";
// The tooltips double as lookup keys: byTip() compares the whole text, so a reworded tooltip in
// the page makes the lookup return null and the test that uses it crash or fail.
const char kNameTip[] = "Nome da skill (ex: Imolacao)";
const char kSpTip[] = "Quantos Pontos de Skill gasta para aprender";
const char kManaTip[] = "Custo de Mana ao usar a skill";
const char kRangeTip[] = "Alcance em tiles";
const char kForceTip[] = "Dano extra fixo adicionado ao ataque";
const char kTargetTip[] = "Quem a skill afeta";
const char kAggroTip[] = "Se atrai aggro de mobs";
const char kInstElemTip[] = "Elemento do dano instantaneo";
const char kPassiveTip[] = "Se e uma skill passiva (sempre ativa)";

// The dash in this text and the next is not ASCII, so the comparisons decode them with
// QString::fromUtf8.
const char kReady[] = "Pronto — Abra um skilldata.csv para comecar";
const char kModified[] = "MODIFICADO — Clique Salvar CSV para gravar";
const char kNoSkill[] = "Selecione uma skill na tabela primeiro.";
const char kOpenFirst[] = "Abra um skilldata.csv primeiro.";

// The mana follows from the id, so a skill can be recognised by it after a save: id 1 has 11, id 2
// has 12 and id 255 has 265. Range 3 and force damage 7 are the same for all fixtures, and fields
// not set here keep the defaults of SkillEntry.
SkillEntry skill(int id, const QString& name, int skillPoint = 1)
{
    SkillEntry s;
    s.id = id;
    s.name = name;
    s.skillPoint = skillPoint;
    s.mana = 10 + id % 1000;
    s.range = 3;
    s.forceDamage = 7;
    return s;
}

// Matches the whole text and returns null when there is no such button. Most callers click the
// result directly, so the page must have been built by then.
QPushButton* button(QWidget* page, const QString& text)
{
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Only the start of the text is compared, because the rest changes with the selection, as in
// "Aplicar Alteracoes — Skill 300: Fora".
QPushButton* applyButton(QWidget* page)
{
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text().startsWith(QStringLiteral("Aplicar Alteracoes")))
            return b;
    }
    return nullptr;
}

// Returns the first widget of type W with exactly this tooltip, or null. The type narrows the
// search, so a label with the same tooltip would not be picked up.
template <typename W>
W* byTip(QWidget* page, const char* tip)
{
    for (W* w : page->findChildren<W*>()) {
        if (w->toolTip() == QLatin1String(tip))
            return w;
    }
    return nullptr;
}

QSpinBox* spin(QWidget* page, const char* tip) { return byTip<QSpinBox>(page, tip); }
QComboBox* combo(QWidget* page, const char* tip) { return byTip<QComboBox>(page, tip); }
QLineEdit* nameEdit(QWidget* page) { return byTip<QLineEdit>(page, kNameTip); }
// Looked up by type alone, as is the table below, so a second text editor or table on the page
// would make these two lookups ambiguous.
QTextEdit* descEdit(QWidget* page) { return page->findChild<QTextEdit*>(); }
QTableWidget* table(QWidget* page) { return page->findChild<QTableWidget*>(); }
QLabel* status(QWidget* page) { return page->findChild<QLabel*>(QStringLiteral("statusLabel")); }
ElidedLabel* pathLabel(QWidget* page) { return page->findChild<ElidedLabel*>(QStringLiteral("pathLabel")); }

// The colour of the label tells the outcome apart: #e74c3c marks errors, #ff8c00 an edit not yet
// saved and #3a9a4a a completed save.
bool statusIsRed(QWidget* page) { return status(page)->styleSheet().contains(QStringLiteral("#e74c3c")); }

// Edits a table cell as the operator does: the item's text changes.
void editCell(QWidget* page, int row, int col, const QString& text)
{
    // setText() makes the table emit its change signal, so the page handles this like typed input.
    // The row and column must exist, since item() returns null otherwise.
    table(page)->item(row, col)->setText(text);
}

QString cell(QWidget* page, int row, int col) { return table(page)->item(row, col)->text(); }

// Selecting the cell that is already current emits no change. That is why several tests check that
// currentRow() is -1 after a load or a removal before they select a row.
void selectRow(QWidget* page, int row) { table(page)->setCurrentCell(row, 0); }

} // namespace

// The temporary folder and the counter are shared by the tests, while pages are made inside each
// test so that no form or table state carries over. Q_OBJECT in a .cpp file needs the .moc include
// at the end.
class tst_SkillEditorPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    int counter = 0;

    // A fresh folder with skilldata.csv holding the skills (and the
    // descriptions beside it when any skill has one); returns the csv path.
    QString writeSkills(const QList<SkillEntry>& skills)
    {
        // The descriptions file has its place beside the csv, so two cases in one folder would
        // share it. A numbered folder per call keeps them apart.
        const QString path = tmp.filePath(QStringLiteral("case%1/skilldata.csv").arg(++counter));
        if (!TestFiles::write(path, SkillFiles::csvBytes(skills)))
            qFatal("cannot write fixture");
        // The first skill with a description causes one write for the whole list, and the loop
        // then stops. With no description at all no file is made, which lets a test put its own
        // file, folder or FIFO at that path.
        for (const SkillEntry& s : skills) {
            if (!s.description.isEmpty()) {
                if (!TestFiles::write(SkillFiles::descriptionsPathFor(path), SkillFiles::descriptionsBytes(skills)))
                    qFatal("cannot write fixture");
                break;
            }
        }
        return path;
    }

    // The path is queued first because the dialog is answered during click(). An empty path stands
    // for a cancelled dialog.
    static void open(SkillEditorPage& page, const QString& path)
    {
        Dialogs::queuePath(path);
        button(&page, QStringLiteral("Abrir skilldata.csv"))->click();
    }

    // Reads the saved table with the loader itself, descriptions included. A failed read only
    // warns and returns whatever was filled in, so the checks on size or content in the caller
    // have to catch it.
    static QList<SkillEntry> readBack(const QString& csv)
    {
        QList<SkillEntry> skills;
        if (!SkillFiles::loadCsv(csv, &skills))
            qWarning("cannot read back %s", qPrintable(csv));
        return skills;
    }

    static void save(SkillEditorPage& page) { button(&page, QStringLiteral("Salvar CSV"))->click(); }
    static void apply(SkillEditorPage& page) { applyButton(&page)->click(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmp.isValid()); }
    // Qt Test runs this before each test function and each data row, so an answer left in the
    // queue or an old dialog record cannot affect the next one.
    void init() { Dialogs::clear(); }

    // The widgets are made when the page is first shown (start-up builds every
    // page of the window), and then they show with it.
    void buildsWhenFirstShown()
    {
        SkillEditorPage page;
        QVERIFY(page.findChildren<QWidget*>().isEmpty());
        page.resize(900, 600);
        page.show();
        QVERIFY(table(&page));
        QVERIFY(table(&page)->isVisible());
        QVERIFY(button(&page, QStringLiteral("Salvar CSV"))->isVisible());
        QVERIFY(status(&page)->isVisible());
        QVERIFY(spin(&page, kIdTip)->isVisible());

        // A slot used before the page was ever shown builds it as well.
        SkillEditorPage hidden;
        hidden.onAddSkill();
        QCOMPARE(table(&hidden)->rowCount(), 1);
    }

    void startsEmpty()
    {
        SkillEditorPage page;
        page.show();
        QCOMPARE(status(&page)->text(), QString::fromUtf8(kReady));
        QVERIFY(pathLabel(&page)->fullText().isEmpty());
        QTableWidget* t = table(&page);
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << t->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"ID", "SP", "Nome", "Alcance", "Dano Fixo"}));
        QVERIFY(t->verticalHeader()->isHidden());
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(applyButton(&page)->text(), QStringLiteral("Aplicar Alteracoes ao Item Selecionado"));
        for (const char* text : {"Abrir skilldata.csv", "Salvar CSV", "Exportar SkillData.bin", "+ Nova Skill", "- Remover"})
            QVERIFY2(button(&page, QString::fromUtf8(text)), text);
        // The counts notice a field that was added or dropped, which the lookups by tooltip would
        // miss for fields no other test touches.
        QCOMPARE(page.findChildren<QSpinBox*>().size(), 15);
        QCOMPARE(page.findChildren<QComboBox*>().size(), 6);
    }

    void widgetRanges_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("maximum");
        QTest::newRow("id") << kIdTip << 255;
        QTest::newRow("sp") << kSpTip << 999;
        QTest::newRow("mana") << kManaTip << 99999;
        QTest::newRow("range") << kRangeTip << 99;
        QTest::newRow("force damage") << kForceTip << 999999;
        QTest::newRow("resist") << "Chance de resistir ao affect" << 99;
    }

    void widgetRanges()
    {
        QFETCH(QString, tip);
        QFETCH(int, maximum);
        SkillEditorPage page;
        page.show();
        // The tooltip column is a QString, while spin() takes a C string. The buffer of
        // qPrintable() lives until the end of this statement, which is long enough because the
        // pointer is not kept.
        QSpinBox* s = spin(&page, qPrintable(tip));
        QVERIFY(s);
        // Every number of the table is a signed 32-bit integer; the form
        // shows what the file holds, whatever the usual range (maximum).
        QVERIFY(maximum > 0);
        QCOMPARE(s->minimum(), std::numeric_limits<int>::min());
        QCOMPARE(s->maximum(), std::numeric_limits<int>::max());
        QCOMPARE(s->maximumWidth(), 90);
    }

    void comboLists()
    {
        SkillEditorPage page;
        page.show();
        const auto items = [](QComboBox* c) {
            QStringList list;
            for (int i = 0; i < c->count(); ++i)
                list << c->itemText(i);
            return list;
        };
        // The order matters as much as the texts, because the position is the stored number:
        // choosing index 1 saves target 1, and an element of 3 shows as "Vento". Inserting an
        // entry in the middle would change the meaning of existing files.
        QCOMPARE(items(combo(&page, kTargetTip)), QStringList({"Self", "Inimigo", "Party", "Area", "Todos"}));
        QCOMPARE(items(combo(&page, kInstElemTip)),
                 QStringList({"Normal", "Fogo", "Agua", "Vento", "Terra", "Luz", "Trevas"}));
        QCOMPARE(items(combo(&page, kAggroTip)), QStringList({"Nao", "Sim"}));
    }

    void openCancelChangesNothing()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um"), skill(2, "Dois")});
        open(page, csv);
        QCOMPARE(table(&page)->rowCount(), 2);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("open"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("skilldata.csv"));
        QVERIFY(Dialogs::last().text.isEmpty());

        // An unsaved edit is made before the cancel, so a page that reloaded the file or reset its
        // status would be noticed through the cell or the text.
        editCell(&page, 0, 2, QStringLiteral("Editado"));
        const QString before = status(&page)->text();
        open(page, QString()); // cancel
        QCOMPARE(Dialogs::last().text, csv); // starts at the file opened last
        QCOMPARE(pathLabel(&page)->fullText(), csv);
        QCOMPARE(table(&page)->rowCount(), 2);
        QCOMPARE(cell(&page, 0, 2), QStringLiteral("Editado"));
        QCOMPARE(status(&page)->text(), before);
    }

    void openShowsTheFile()
    {
        SkillEditorPage page;
        page.show();
        // Neither the id outside 0 to 255 nor the negative damage is clamped in the table; the
        // cells show the numbers of the file.
        SkillEntry big = skill(300, "Fora");
        big.range = 12;
        big.forceDamage = -5;
        const QString csv = writeSkills({skill(4, "Quatro", 2), big});
        open(page, csv);
        QCOMPARE(pathLabel(&page)->fullText(), csv);
        QCOMPARE(pathLabel(&page)->toolTip(), csv);
        QCOMPARE(status(&page)->text(), QStringLiteral("2 skills carregadas. Selecione uma para editar."));
        QCOMPARE(cell(&page, 0, 0), QStringLiteral("4"));
        QCOMPARE(cell(&page, 0, 1), QStringLiteral("2"));
        QCOMPARE(cell(&page, 0, 2), QStringLiteral("Quatro"));
        QCOMPARE(cell(&page, 1, 0), QStringLiteral("300"));
        QCOMPARE(cell(&page, 1, 3), QStringLiteral("12"));
        QCOMPARE(cell(&page, 1, 4), QStringLiteral("-5"));
        QCOMPARE(table(&page)->item(1, 0)->textAlignment(), int(Qt::AlignCenter));

        // A file with no valid line loads as an empty list.
        const QString empty = tmp.filePath(QStringLiteral("vazio/skilldata.csv"));
        // Only "curta,linha" counts as ignored, for it has 2 fields where 23 are needed. The
        // comment line and the blank line are skipped without being counted, so the message speaks
        // of one line.
        QVERIFY(TestFiles::write(empty, "# nada\n\ncurta,linha\n"));
        open(page, empty);
        QCOMPARE(table(&page)->rowCount(), 0);
        QCOMPARE(status(&page)->text(), QStringLiteral("0 skills carregadas. Selecione uma para editar. Atenção: "
                                                       "1 linha com menos de 23 campos foi ignorada."));
    }

    // A failed open is shown in red on the page; nothing else changes.
    void openFailureIsShown()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um")});
        open(page, csv);
        // The spy is created after the good open, so the one signal it counts belongs to the
        // failure.
        QSignalSpy spy(&page, &SkillEditorPage::statusMessage);
        const QString missing = tmp.filePath(QStringLiteral("nada/skilldata.csv"));
        open(page, missing);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Erro ao abrir"));
        QVERIFY(status(&page)->text().startsWith(QStringLiteral("Erro ao abrir")));
        QVERIFY(status(&page)->text().contains(missing));
        QVERIFY(statusIsRed(&page));
        QCOMPARE(pathLabel(&page)->fullText(), csv);
        QCOMPARE(table(&page)->rowCount(), 1);

        // A save afterwards still goes to the file that was loaded.
        save(page);
        // Had the failed open replaced the remembered path, this save would have gone to the
        // missing path and created a file there.
        QCOMPARE(readBack(csv).size(), 1);
        QVERIFY(!QFileInfo::exists(missing));
        // A success after the error is not shown in red.
        QVERIFY(!statusIsRed(&page));
    }

    void formShowsTheSkill()
    {
        SkillEditorPage page;
        page.show();
        SkillEntry s = skill(300, "Fora");
        // Target has entries for 0 to 4 and aggressive for 0 and 1, so 9 and 2 fall outside the
        // lists and need the extra "Outro" entry. Element 3 and passive 0 are inside and show
        // their normal texts.
        s.target = 9;
        s.aggressive = 2;
        s.mana = -5;
        s.instanceElement = 3;
        s.passive = 0;
        s.description = QStringLiteral("Linha um\nLinha dois");
        // The odd skill is in the second row, so a form that filled itself from the first skill
        // would show "Um" and fail.
        open(page, writeSkills({skill(1, "Um"), s}));
        selectRow(&page, 1);
        QCOMPARE(spin(&page, kIdTip)->value(), 300);
        QCOMPARE(spin(&page, kManaTip)->value(), -5);
        QCOMPARE(combo(&page, kTargetTip)->currentText(), QStringLiteral("Outro (9)"));
        QCOMPARE(combo(&page, kAggroTip)->currentText(), QStringLiteral("Outro (2)"));
        QCOMPARE(combo(&page, kInstElemTip)->currentText(), QStringLiteral("Vento"));
        QCOMPARE(combo(&page, kPassiveTip)->currentText(), QStringLiteral("Nao"));
        QCOMPARE(nameEdit(&page)->text(), QStringLiteral("Fora"));
        QCOMPARE(descEdit(&page)->toPlainText(), QStringLiteral("Linha um\nLinha dois"));
        QCOMPARE(applyButton(&page)->text(), QStringLiteral("Aplicar Alteracoes — Skill 300: Fora"));
    }

    // Values the widgets cannot hold survive an apply and a save that did not
    // touch them (writing the widgets back would give 255, 4, 1 and 0).
    void untouchedFieldsStayAsRead()
    {
        SkillEditorPage page;
        page.show();
        SkillEntry s = skill(300, "Fora");
        s.target = 9;
        s.aggressive = 2;
        s.mana = -5;
        s.tickElement = -1;
        s.forceDamage = 5000000;
        s.description = QString::fromUtf8("a\u00a0b"); // the editor renders the no-break space as a blank
        // A real skill with id 255 sits beside the one with id 300. If 300 were clamped to 255 on
        // apply, both would claim the same record of the export and one would overwrite the other.
        SkillEntry real255 = skill(255, "Real");
        const QString csv = writeSkills({real255, s});
        open(page, csv);
        selectRow(&page, 1);
        // Nothing was edited in the form, yet apply reports success. It must copy only fields
        // whose widgets changed, or the no-break space would come back as an ordinary blank.
        apply(page);
        QCOMPARE(status(&page)->text(), QStringLiteral("Skill Fora atualizada. Nao esqueca de Salvar CSV!"));
        save(page);
        QCOMPARE(status(&page)->text(), QStringLiteral("2 skills + descricoes salvas em %1").arg(csv));

        const QList<SkillEntry> back = readBack(csv);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(1).id, 300);
        QCOMPARE(back.at(1).target, 9);
        QCOMPARE(back.at(1).aggressive, 2);
        QCOMPARE(back.at(1).mana, -5);
        QCOMPARE(back.at(1).tickElement, -1);
        QCOMPARE(back.at(1).forceDamage, 5000000);
        QCOMPARE(back.at(1).description, QString::fromUtf8("a\u00a0b"));
        QCOMPARE(back.at(0).name, QStringLiteral("Real"));

        // The export keeps the real skill 255.
        const QString bin = tmp.filePath(QStringLiteral("untouched.bin"));
        Dialogs::queuePath(bin);
        button(&page, QStringLiteral("Exportar SkillData.bin"))->click();
        QByteArray plain = TestFiles::read(bin);
        // Applying the cipher a second time restores the plain bytes, since it is an XOR.
        ClientTableCipher::apply(plain);
        // Records are 104 bytes long and placed by id, with the mana 8 bytes into the record. For
        // id 255 that is offset 255 * 104 + 8 = 26528, and the value there must be 265, the mana
        // of the real skill.
        QCOMPARE(qFromLittleEndian<qint32>(plain.constData() + 255 * 104 + 8), real255.mana);
    }

    // A field the operator changed is written, from the widget.
    void changedFieldsAreWritten()
    {
        SkillEditorPage page;
        page.show();
        SkillEntry s = skill(300, "Fora");
        s.target = 9;
        s.aggressive = 2;
        s.mana = -5;
        const QString csv = writeSkills({s});
        open(page, csv);
        selectRow(&page, 0);
        // Each of these three fields starts with a value that is unusual for the form (-5, 9 and
        // 2), so the saved 40, 1 and 0 can only come from the widgets.
        spin(&page, kManaTip)->setValue(40);
        combo(&page, kTargetTip)->setCurrentIndex(1);
        combo(&page, kAggroTip)->setCurrentIndex(0);
        nameEdit(&page)->setText(QStringLiteral("Novo_Nome"));
        // Changed and back again: not a change.
        spin(&page, kIdTip)->setValue(12);
        spin(&page, kIdTip)->setValue(300);
        apply(page);
        QCOMPARE(cell(&page, 0, 2), QStringLiteral("Novo_Nome"));
        QCOMPARE(applyButton(&page)->text(), QStringLiteral("Aplicar Alteracoes — Skill 300: Novo_Nome"));
        // Orange means that the change is in the page but not yet in the file; an apply alone
        // writes nothing to disk.
        QVERIFY(status(&page)->styleSheet().contains(QStringLiteral("#ff8c00")));
        save(page);
        const SkillEntry back = readBack(csv).first();
        QCOMPARE(back.id, 300);
        QCOMPARE(back.mana, 40);
        QCOMPARE(back.target, 1);
        QCOMPARE(back.aggressive, 0);
        QCOMPARE(back.name, QStringLiteral("Novo_Nome"));

        // An edit after the apply counts from what the form shows now.
        spin(&page, kIdTip)->setValue(254);
        apply(page);
        QCOMPARE(cell(&page, 0, 0), QStringLiteral("254"));
    }

    // A value the list has no entry for shows as "Outro (N)", and a value
    // the operator chooses is written, even the one the old form showed in
    // its place (id 255 for 300, "Todos" for 9).
    void chosenValuesAreWritten()
    {
        SkillEditorPage page;
        page.show();
        SkillEntry s = skill(300, "Fora");
        s.target = 9;
        s.passive = 3;
        SkillEntry plain = skill(2, "Dois");
        plain.target = 1;
        const QString csv = writeSkills({s, plain});
        open(page, csv);
        selectRow(&page, 0);
        QCOMPARE(spin(&page, kIdTip)->value(), 300);
        QComboBox* target = combo(&page, kTargetTip);
        QCOMPARE(target->count(), 6);
        QCOMPARE(target->currentText(), QStringLiteral("Outro (9)"));
        QCOMPARE(combo(&page, kPassiveTip)->currentText(), QStringLiteral("Outro (3)"));
        spin(&page, kIdTip)->setValue(255);
        target->setCurrentIndex(4);
        QCOMPARE(target->currentText(), QStringLiteral("Todos"));
        combo(&page, kPassiveTip)->setCurrentIndex(1);
        apply(page);
        // The form now shows what the skill holds: no extra entry.
        QCOMPARE(target->count(), 5);
        save(page);
        const SkillEntry back = readBack(csv).first();
        QCOMPARE(back.id, 255);
        QCOMPARE(back.target, 4);
        QCOMPARE(back.passive, 1);

        // Another skill's form has no extra entry.
        selectRow(&page, 1);
        QCOMPARE(target->count(), 5);
        QCOMPARE(target->currentText(), QStringLiteral("Inimigo"));
    }

    void applyWithoutSkill()
    {
        SkillEditorPage page;
        page.show();
        open(page, writeSkills({skill(1, "Um")}));
        // Opening a file selects no row, so apply has no skill to write to and says so instead of
        // falling back to the first row.
        apply(page);
        QCOMPARE(status(&page)->text(), QString::fromUtf8(kNoSkill));
    }

    void descriptionEdits()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um"), skill(2, "Dois")});
        open(page, csv);
        // With no current skill, typing changes nothing.
        descEdit(&page)->setPlainText(QStringLiteral("ninguem"));
        QCOMPARE(status(&page)->text(), QStringLiteral("2 skills carregadas. Selecione uma para editar."));

        selectRow(&page, 1);
        QVERIFY(descEdit(&page)->toPlainText().isEmpty());
        // The text holds a colour code and a line break, the two things that need care in a file
        // with one line per skill.
        descEdit(&page)->setPlainText(QStringLiteral("Dano &cFF4444Fogo\nSegunda"));
        QCOMPARE(status(&page)->text(), QString::fromUtf8(kModified));
        save(page);
        const QList<SkillEntry> back = readBack(csv);
        QCOMPARE(back.at(1).description, QStringLiteral("Dano &cFF4444Fogo\nSegunda"));
        QVERIFY(back.at(0).description.isEmpty());
        // In the file the line break is stored as a backslash and the letter n, which keeps the
        // description on one line. The loader turns it back, as the comparison above shows.
        QVERIFY(TestFiles::read(SkillFiles::descriptionsPathFor(csv)).endsWith("\n2|Dano &cFF4444Fogo\\nSegunda\n"));
    }

    void cellEdits_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown"); // the cell afterwards

        // The columns are 0 id, 1 skill points, 2 name, 3 range and 4 force damage. The last value
        // of a row is the cell text after the edit: the new value when accepted, or the fixture's
        // old one when refused.
        QTest::newRow("id") << 0 << "12" << true << "12";
        QTest::newRow("id beyond the table") << 0 << "300" << true << "300";
        // The cell is rewritten from the parsed number, so " 7 " becomes "7" and the table does
        // not keep text that differs from what will be saved.
        QTest::newRow("sp with blanks") << 1 << " 7 " << true << "7";
        QTest::newRow("range negative") << 3 << "-2" << true << "-2";
        QTest::newRow("force damage") << 4 << "123456" << true << "123456";
        QTest::newRow("name") << 2 << "Novo Nome" << true << "Novo Nome";
        // Text that is not an integer is refused.
        QTest::newRow("sp letters") << 1 << "abc" << false << "1";
        QTest::newRow("id empty") << 0 << "" << false << "5";
        // 99999999999 is above 2147483647, the largest 32-bit value. It is refused and the cell
        // goes back to 7, neither cut off nor wrapped.
        QTest::newRow("force damage beyond 32 bits") << 4 << "99999999999" << false << "7";
        // A comma would shift the columns on the next load.
        QTest::newRow("name with comma") << 2 << "Golpe, o Forte" << false << "Cinco";
    }

    void cellEdits()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);

        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(5, "Cinco"), skill(6, "Seis")});
        open(page, csv);
        // No row is selected, so the form plays no part and this tests the path from the cell to
        // the skill alone.
        editCell(&page, 0, col, typed);
        QCOMPARE(cell(&page, 0, col), shown);
        QCOMPARE(statusIsRed(&page), !accepted);
        if (accepted)
            QCOMPARE(status(&page)->text(), QString::fromUtf8(kModified));
        else if (col == 2)
            QVERIFY(status(&page)->text().contains(QStringLiteral("virgula")));
        else
            QVERIFY(status(&page)->text().contains(QStringLiteral("nao e um numero inteiro")));

        // Saving after a refused edit shows that the bad text did not slip into the stored skill
        // while the cell was being restored.
        save(page);
        const QList<SkillEntry> back = readBack(csv);
        QCOMPARE(back.size(), 2);
        const SkillEntry& s = back.first();
        // Picks the stored field that belongs to the edited column, written as text so that one
        // comparison serves numbers and names alike.
        const QString stored = col == 0   ? QString::number(s.id)
                               : col == 1 ? QString::number(s.skillPoint)
                               : col == 2 ? s.name
                               : col == 3 ? QString::number(s.range)
                                          : QString::number(s.forceDamage);
        QCOMPARE(stored, shown.trimmed());
        QCOMPARE(back.at(1).name, QStringLiteral("Seis"));
    }

    // A cell edit of the skill in the form shows in the form, and the
    // implicit apply of a save keeps it.
    void cellEditOfCurrentSkillReachesTheForm()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(5, "Cinco"), skill(6, "Seis")});
        open(page, csv);
        selectRow(&page, 0);
        spin(&page, kManaTip)->setValue(77); // a pending form edit survives too
        // The cell edit must refresh the form's skill points without reloading the other fields. A
        // full reload would put the mana back to 15, the fixture value for id 5, and lose the
        // pending 77.
        editCell(&page, 0, 1, QStringLiteral("9"));
        QCOMPARE(spin(&page, kSpTip)->value(), 9);
        editCell(&page, 0, 2, QStringLiteral("Renomeada"));
        QCOMPARE(nameEdit(&page)->text(), QStringLiteral("Renomeada"));
        editCell(&page, 0, 0, QStringLiteral("40"));
        QCOMPARE(spin(&page, kIdTip)->value(), 40);
        QCOMPARE(applyButton(&page)->text(), QStringLiteral("Aplicar Alteracoes — Skill 40: Renomeada"));
        editCell(&page, 0, 4, QStringLiteral("1234"));
        QCOMPARE(spin(&page, kForceTip)->value(), 1234);
        // No apply comes first: save applies the form itself. If the form still held the old
        // values as pending changes, this step would undo the cell edits.
        save(page);
        const SkillEntry back = readBack(csv).first();
        QCOMPARE(back.skillPoint, 9);
        QCOMPARE(back.name, QStringLiteral("Renomeada"));
        QCOMPARE(back.id, 40);
        QCOMPARE(back.forceDamage, 1234);
        QCOMPARE(back.mana, 77);
    }

    // The form refuses a name with a comma; nothing is applied or saved.
    void formRefusesCommaInName()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(5, "Cinco")});
        open(page, csv);
        const QByteArray before = TestFiles::read(csv);
        selectRow(&page, 0);
        nameEdit(&page)->setText(QStringLiteral("Golpe, o Forte"));
        // A valid change is made together with the bad name, to show that the refusal covers the
        // whole form and does not let half of it through.
        spin(&page, kManaTip)->setValue(80);
        apply(page);
        QVERIFY(statusIsRed(&page));
        QVERIFY(status(&page)->text().contains(QStringLiteral("virgula")));
        QCOMPARE(cell(&page, 0, 2), QStringLiteral("Cinco"));
        // Save applies the form first, so it meets the same refusal and stops before writing. The
        // file is compared byte for byte.
        save(page);
        QVERIFY(statusIsRed(&page));
        QCOMPARE(TestFiles::read(csv), before);

        nameEdit(&page)->setText(QStringLiteral("Golpe o Forte"));
        // The refused form kept its pending values, so correcting the name is enough: the save
        // takes the new name and also the mana of 80 entered earlier.
        save(page);
        QCOMPARE(readBack(csv).first().name, QStringLiteral("Golpe o Forte"));
        QCOMPARE(readBack(csv).first().mana, 80);
    }

    void add_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("expected");
        // The new id is the highest plus one, neither the first gap nor the number of rows: 3, 250
        // and 7 give 251.
        QTest::newRow("after 3, 250, 7") << QList<int>{3, 250, 7} << 251;
        // The highest id plus one would be 0 here, but new ids start at 1.
        QTest::newRow("all negative") << QList<int>{-4, -1} << 1;
        // 256 is a valid id for the csv although the exported table has room only for 0 to 255.
        QTest::newRow("after 255") << QList<int>{255} << 256;
        // The largest id plus one would overflow: the smallest free id is taken.
        QTest::newRow("largest is the int maximum")
            << QList<int>{std::numeric_limits<int>::max(), 1, 2, 4} << 3;
    }

    void add()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, expected);
        SkillEditorPage page;
        page.show();
        QList<SkillEntry> skills;
        for (int id : ids)
            skills << skill(id, QStringLiteral("S%1").arg(id));
        open(page, writeSkills(skills));
        // A selected row lets the test notice if adding moved the selection or refilled the form;
        // the checks at the end expect row 0 and the same name.
        selectRow(&page, 0);
        const QString formName = nameEdit(&page)->text();
        button(&page, QStringLiteral("+ Nova Skill"))->click();
        const int last = table(&page)->rowCount() - 1;
        // One row was added at the end, so its index equals the number of skills there were
        // before.
        QCOMPARE(last, ids.size());
        QCOMPARE(cell(&page, last, 0), QString::number(expected));
        QCOMPARE(cell(&page, last, 2), QStringLiteral("Nova_Skill_%1").arg(expected));
        QCOMPARE(cell(&page, last, 1), QStringLiteral("0"));
        QCOMPARE(status(&page)->text(), QString::fromUtf8(kModified));
        QCOMPARE(table(&page)->currentRow(), 0);
        QCOMPARE(nameEdit(&page)->text(), formName);
    }

    // Before a file is loaded, save and export say so; adding works.
    void beforeAnyFile()
    {
        SkillEditorPage page;
        page.show();
        save(page);
        QCOMPARE(status(&page)->text(), QString::fromUtf8(kOpenFirst));
        QVERIFY(statusIsRed(&page));
        Dialogs::clear();
        button(&page, QStringLiteral("Exportar SkillData.bin"))->click();
        QCOMPARE(status(&page)->text(), QString::fromUtf8(kOpenFirst));
        // Export must notice the missing file before it asks for a path. An empty record shows
        // that no dialog came up.
        QVERIFY(Dialogs::shown().isEmpty());

        button(&page, QStringLiteral("+ Nova Skill"))->click();
        QCOMPARE(table(&page)->rowCount(), 1);
        // With no skills at all the first id is 1, the same lower limit as for a list of negative
        // ids.
        QCOMPARE(cell(&page, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(&page, 0, 2), QStringLiteral("Nova_Skill_1"));
        QVERIFY(!statusIsRed(&page));
    }

    void removeAsks()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um"), skill(2, "Dois"), skill(3, "Tres")});
        open(page, csv);
        button(&page, QStringLiteral("- Remover"))->click(); // no current row
        // The record holds the dialog from opening the file and nothing more, so without a current
        // row the page asks no question.
        QVERIFY(Dialogs::shown().size() == 1); // only the open dialog

        selectRow(&page, 1);
        // Answering No first, with the same row selected, shows that the row goes only after a
        // Yes. The selection survives the No, since the next click removes "Dois" without
        // selecting again.
        Dialogs::queueButton(QMessageBox::No);
        button(&page, QStringLiteral("- Remover"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("question"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Confirmar"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Remover Dois?"));
        QCOMPARE(Dialogs::last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(table(&page)->rowCount(), 3);

        Dialogs::queueButton(QMessageBox::Yes);
        button(&page, QStringLiteral("- Remover"))->click();
        QCOMPARE(table(&page)->rowCount(), 2);
        // "Tres" moves up into the row of the removed skill, so the same row number now means
        // another skill.
        QCOMPARE(cell(&page, 1, 2), QStringLiteral("Tres"));
        QCOMPARE(status(&page)->text(), QString::fromUtf8(kModified));
        // No cell is current, so a click on that row loads the form.
        QCOMPARE(table(&page)->currentRow(), -1);
        selectRow(&page, 1);
        QCOMPARE(nameEdit(&page)->text(), QStringLiteral("Tres"));
    }

    // The removed skill's values stay in the form; saving writes the others unchanged.
    void removeCurrentThenSave()
    {
        SkillEditorPage page;
        page.show();
        SkillEntry odd = skill(300, "Fora");
        odd.target = 9;
        const QString csv = writeSkills({skill(1, "Um"), skill(2, "Dois"), odd});
        open(page, csv);
        // The middle skill is removed so that there is a neighbour on both sides into which
        // leftover form values could be written by mistake.
        selectRow(&page, 1);
        Dialogs::queueButton(QMessageBox::Yes);
        button(&page, QStringLiteral("- Remover"))->click();
        QCOMPARE(nameEdit(&page)->text(), QStringLiteral("Dois"));
        // The form still shows "Dois", but it no longer belongs to a skill, so apply must refuse.
        apply(page);
        QCOMPARE(status(&page)->text(), QString::fromUtf8(kNoSkill));
        save(page);
        const QList<SkillEntry> back = readBack(csv);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).name, QStringLiteral("Um"));
        // Had the save written the leftover form into the first skill, the mana would be 12, the
        // value of "Dois", and not 11.
        QCOMPARE(back.at(0).mana, 11);
        QCOMPARE(back.at(1).id, 300);
        QCOMPARE(back.at(1).target, 9);
    }

    // After a load no cell is current (a click on the row that was loads the
    // form), and a second file's skills are saved unchanged.
    void secondFile()
    {
        SkillEditorPage page;
        page.show();
        open(page, writeSkills({skill(1, "Um"), skill(2, "Dois")}));
        selectRow(&page, 0);
        // This edit is neither applied nor saved. It belongs to the first file and must not end up
        // in a skill of the second one.
        spin(&page, kManaTip)->setValue(99);

        SkillEntry odd = skill(300, "Outra");
        odd.mana = -3;
        const QString second = writeSkills({odd, skill(8, "Oito")});
        const QByteArray before = TestFiles::read(second);
        open(page, second);
        QCOMPARE(table(&page)->currentRow(), -1);
        QCOMPARE(nameEdit(&page)->text(), QStringLiteral("Um")); // the form keeps its values
        // The form still shows "Um" with a pending mana of 99, and save applies the form when a
        // skill is selected. Comparing the bytes shows that without a selection nothing from it is
        // written.
        save(page);
        QCOMPARE(TestFiles::read(second), before);

        selectRow(&page, 0);
        QCOMPARE(nameEdit(&page)->text(), QStringLiteral("Outra"));
    }

    void saveWritesBothFiles()
    {
        SkillEditorPage page;
        page.show();
        SkillEntry a = skill(1, "Um");
        a.description = QStringLiteral("Primeira");
        const QString csv = writeSkills({a, skill(2, "Dois")});
        open(page, csv);
        QCOMPARE(readBack(csv).first().description, QStringLiteral("Primeira"));
        // The new skill gets id 3, one above the highest, and no description.
        button(&page, QStringLiteral("+ Nova Skill"))->click();
        save(page);
        QCOMPARE(status(&page)->text(), QStringLiteral("3 skills + descricoes salvas em %1").arg(csv));
        QVERIFY(status(&page)->styleSheet().contains(QStringLiteral("#3a9a4a")));
        // The lambda is called on the spot to build the skill expected from the button: the
        // defaults of SkillEntry with only id and name set. If the page starts to fill in more
        // fields for a new skill, this comparison has to follow.
        QCOMPARE(TestFiles::read(csv), SkillFiles::csvBytes({a, skill(2, "Dois"), [] {
                                                                SkillEntry n;
                                                                n.id = 3;
                                                                n.name = QStringLiteral("Nova_Skill_3");
                                                                return n;
                                                            }()}));
        // Only skill 1 has a text, so the file has the header and one line. Skills with an empty
        // description get no line.
        QCOMPARE(TestFiles::read(SkillFiles::descriptionsPathFor(csv)),
                 QByteArray("# id|descricao (cores: &cRRGGBB) — usado pelo QEL Manager / cliente\n1|Primeira\n"));
    }

    // A table that cannot be written is shown in red; nothing is written.
    void saveFailureIsShown()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um")});
        open(page, csv);
        const QString folder = QFileInfo(csv).absolutePath();
        // The folder is moved away and a plain file takes its name, so the csv path cannot be
        // opened or created. Unlike removed write permission, this also stops a test run as root.
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".movido")));
        QVERIFY(TestFiles::write(folder, "bloqueio")); // a file where the folder was
        QSignalSpy spy(&page, &SkillEditorPage::statusMessage);
        save(page);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Erro ao salvar"));
        QVERIFY(status(&page)->text().startsWith(QStringLiteral("Erro ao salvar")));
        QVERIFY(status(&page)->text().contains(csv));
        QVERIFY(statusIsRed(&page));
        // The blocking file is unchanged, so the failed save did not clear the way by replacing
        // it.
        QCOMPARE(TestFiles::read(folder), QByteArray("bloqueio"));
    }

    // Descriptions that could not be written are never reported as saved.
    void descriptionsFailureIsShown()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um")});
        open(page, csv);
        QVERIFY(QDir().mkpath(SkillFiles::descriptionsPathFor(csv))); // a folder in its place
        QSignalSpy spy(&page, &SkillEditorPage::statusMessage);
        // The added skill makes the table differ from the disk, so the two skills read back below
        // prove that the csv itself was written although the descriptions failed.
        button(&page, QStringLiteral("+ Nova Skill"))->click();
        save(page);
        QCOMPARE(readBack(csv).size(), 2);
        const QString text = status(&page)->text();
        QVERIFY2(!text.contains(QStringLiteral("+ descricoes salvas")), qPrintable(text));
        QVERIFY2(text.startsWith(QStringLiteral("2 skills salvas em %1, mas as descricoes NAO foram salvas").arg(csv)),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("skill_descriptions.txt")));
        QVERIFY(statusIsRed(&page));
        // The signal stays silent because the table was saved. The partial failure is told by the
        // red label alone, unlike a failed save of the csv, which emits "Erro ao salvar".
        QCOMPARE(spy.size(), 0);
    }

    // A descriptions file that is there but could not be read is not replaced
    // by the next save (which would write them all empty).
    void unreadableDescriptionsAreKept()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um")});
        const QString descriptions = SkillFiles::descriptionsPathFor(csv);
        // A FIFO exists at the path but is not a regular file, so it counts as unreadable and not
        // as absent. An absent file is normal and would be created by the save.
        QCOMPARE(::mkfifo(QFile::encodeName(descriptions).constData(), 0600), 0);
        open(page, csv);
        QCOMPARE(table(&page)->rowCount(), 1);
        QVERIFY(statusIsRed(&page));
        QVERIFY(status(&page)->text().startsWith(QStringLiteral("1 skills carregadas, mas as descricoes nao puderam ser lidas")));

        selectRow(&page, 0);
        // Even a description typed now is not written, because a new file would hold just this
        // text and lose whatever the unread one contained. The status says so in red while the csv
        // is saved.
        descEdit(&page)->setPlainText(QStringLiteral("nova"));
        save(page);
        QCOMPARE(readBack(csv).size(), 1);
        QVERIFY(QFileInfo(descriptions).exists() && !QFileInfo(descriptions).isFile()); // still the FIFO
        QVERIFY(statusIsRed(&page));
        QVERIFY(status(&page)->text().contains(QStringLiteral("As descricoes NAO foram salvas")));

        // A later file with readable descriptions is saved whole again.
        const QString other = writeSkills({skill(2, "Dois")});
        // The block on writing descriptions belongs to the file that was loaded, so opening
        // another one must lift it.
        open(page, other);
        save(page);
        QCOMPARE(status(&page)->text(), QStringLiteral("1 skills + descricoes salvas em %1").arg(other));
        QVERIFY(QFileInfo(SkillFiles::descriptionsPathFor(other)).isFile());
    }

    // A file that is not a skill table (an ItemList.csv of the item editor,
    // or of the catalogue) loads with a warning, and a save asks first,
    // default No: answered No, neither file changes.
    void foreignFileWarnsAndSaveAsks_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("skills");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("question");
        // Each line has 13 fields and 20 added zeros, 33 in all. Of those, 9 lie beyond the 24
        // columns, which gives 27 for 3 lines. "Espada", "1.0" and "1.0.0.0.0" are no integers,
        // which gives 9, and the two fixed columns hold 0, which gives 6.
        QByteArray editorDialect;
        for (int id = 1; id <= 3; ++id)
            editorDialect += QByteArray::number(id) + ",Espada,1.0,1.0.0.0.0,0,10,1,0,0,2,5,3,7"
                             + QByteArray(",0").repeated(20) + '\n';
        QTest::newRow("item editor's ItemList.csv")
            << editorDialect << 3
            << "Atenção: 9 valores que não são números inteiros foram lidos como 0; 27 campos fora das 24 colunas "
               "foram descartados; 6 valores das colunas fixas 14 e 15 diferem de 10.0.0.10.0.0.0.0."
            << "Ao salvar, 9 valores que não eram números inteiros serão gravados como 0, 27 campos fora das 24 "
               "colunas serão descartados e 6 valores das colunas fixas 14 e 15 serão trocados por "
               "10.0.0.10.0.0.0.0.";
        // The first line has no comma and so is a single field, and the second has 11. Both are
        // below 23, so no skill is loaded and both lines count as lost.
        QTest::newRow("catalogue's ItemList.csv")
            << QByteArray("1 Espada 1.0 1.0.0.0.0 0 10 1 0 0 EF_DAMAGE 5\n2,Arco,1.0,1,0,10,1,0,0,EF_HP,9\n") << 0
            << "Atenção: 2 linhas com menos de 23 campos foram ignoradas."
            << "Ao salvar, 2 linhas com menos de 23 campos serão perdidas.";
    }

    void foreignFileWarnsAndSaveAsks()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, skills);
        QFETCH(QString, warning);
        QFETCH(QString, question);
        SkillEditorPage page;
        page.show();
        const QString path = tmp.filePath(QStringLiteral("foreign%1/ItemList.csv").arg(++counter));
        QVERIFY(TestFiles::write(path, csv));
        const QString descriptions = SkillFiles::descriptionsPathFor(path);
        const QByteArray texts = "# id|descricao\n1|Primeira\n";
        QVERIFY(TestFiles::write(descriptions, texts));
        open(page, path);
        QCOMPARE(table(&page)->rowCount(), skills);
        QCOMPARE(status(&page)->text(),
                 QStringLiteral("%1 skills carregadas. Selecione uma para editar. %2").arg(skills).arg(warning));
        // The load succeeded with a warning, so the label is not red; that colour is kept for
        // errors.
        QVERIFY(!statusIsRed(&page));

        Dialogs::queueButton(QMessageBox::No);
        save(page);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("question"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar CSV"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Este arquivo foi lido com perdas. %1\n\nSalvar mesmo assim?").arg(question));
        // With No as the default, pressing Enter without reading leaves the foreign file alone.
        QCOMPARE(Dialogs::last().defaultButton, QMessageBox::No);
        QCOMPARE(TestFiles::read(path), csv);
        QCOMPARE(TestFiles::read(descriptions), texts);

        // Answered Yes, the save goes on; what is on disk then was written
        // by the page, and the next save does not ask again.
        Dialogs::queueButton(QMessageBox::Yes);
        save(page);
        QCOMPARE(status(&page)->text(), QStringLiteral("%1 skills + descricoes salvas em %2").arg(skills).arg(path));
        // The number of dialogs is noted after the confirmed save, so a second question would
        // raise it and fail the comparison.
        const int asked = int(Dialogs::shown().size());
        save(page);
        QCOMPARE(int(Dialogs::shown().size()), asked);
    }

    // Description lines that give no text, and an earlier text of an id
    // given again, are lost by a save: said, and asked about.
    void unreadableDescriptionLinesAsk()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um")});
        // Two lines give no text: "sem barra" has no separator, and "1|velha" is replaced by the
        // later "1|nova". The comment line at the top is not counted.
        const QByteArray texts = "# id|descricao\nsem barra\n1|velha\n1|nova\n";
        QVERIFY(TestFiles::write(SkillFiles::descriptionsPathFor(csv), texts));
        open(page, csv);
        QCOMPARE(status(&page)->text(), QStringLiteral("1 skills carregadas. Selecione uma para editar. Atenção: "
                                                       "2 linhas de skill_descriptions.txt não foram lidas."));
        Dialogs::queueButton(QMessageBox::No);
        save(page);
        QCOMPARE(Dialogs::last().text, QStringLiteral("Este arquivo foi lido com perdas. Ao salvar, 2 linhas de "
                                                      "skill_descriptions.txt serão perdidas.\n\nSalvar mesmo assim?"));
        QCOMPARE(TestFiles::read(SkillFiles::descriptionsPathFor(csv)), texts);
    }

    // A description of an id no skill has is kept as read on every save,
    // byte for byte; the skills' own lines follow it.
    void unmatchedDescriptionsAreKept()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um")});
        const QString descriptions = SkillFiles::descriptionsPathFor(csv);
        // Id 77 has no skill and "abc" is not a number. The byte E7 is not valid UTF-8 here, so a
        // line that was decoded and encoded again would not come back the same.
        QVERIFY(TestFiles::write(descriptions, "# id|descricao\n1|Primeira\n77|Sem skill \xe7\\nfim\n"
                                               "abc|Chave 0\n"));
        open(page, csv);
        QCOMPARE(status(&page)->text(), QStringLiteral("1 skills carregadas. Selecione uma para editar."));
        const QByteArray header = "# id|descricao (cores: &cRRGGBB) — usado pelo QEL Manager / cliente\n";
        save(page);
        // The header is replaced by the page's own, then come the kept lines in their old order,
        // and last the lines of the skills.
        QCOMPARE(TestFiles::read(descriptions), header + "77|Sem skill \xe7\\nfim\nabc|Chave 0\n1|Primeira\n");
        button(&page, QStringLiteral("+ Nova Skill"))->click();
        save(page);
        // The second save gives the same bytes: kept lines are not added twice, and the new skill
        // without a description adds none.
        QCOMPARE(TestFiles::read(descriptions), header + "77|Sem skill \xe7\\nfim\nabc|Chave 0\n1|Primeira\n");

        // A skill that takes the id later gives it its text on the next open.
        editCell(&page, 1, 0, QStringLiteral("77"));
        save(page);
        open(page, csv);
        QCOMPARE(readBack(csv).size(), 2);
        QList<SkillEntry> back;
        QVERIFY(SkillFiles::loadCsv(csv, &back));
        QCOMPARE(back.at(1).id, 77);
        // Once the line belongs to a skill it is decoded: the byte E7 is read as Latin-1 and the
        // stored backslash and n become a real line break.
        QCOMPARE(back.at(1).description, QString::fromLatin1("Sem skill \xe7\nfim"));
    }

    void exportWritesTheTable()
    {
        SkillEditorPage page;
        page.show();
        QList<SkillEntry> skills;
        // Ids 0 to 255 fill the whole table, and four more lie outside it, beginning with 256, the
        // first id that has no record.
        for (int i = 0; i < 256; ++i)
            skills << skill(i, QStringLiteral("S%1").arg(i));
        for (int id : {256, 300, 1000, 4096})
            skills << skill(id, QStringLiteral("Fora%1").arg(id));
        const QString csv = writeSkills(skills);
        open(page, csv);

        Dialogs::queuePath(QString()); // cancel
        button(&page, QStringLiteral("Exportar SkillData.bin"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("save"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("SkillData.bin (cliente XOR 0x5A)"));
        QCOMPARE(Dialogs::last().text, QFileInfo(csv).absolutePath() + QStringLiteral("/SkillData.bin"));
        QVERIFY(!QFileInfo::exists(QFileInfo(csv).absolutePath() + QStringLiteral("/SkillData.bin")));

        const QString bin = QFileInfo(csv).absolutePath() + QStringLiteral("/SkillData.bin");
        Dialogs::queuePath(bin);
        button(&page, QStringLiteral("Exportar SkillData.bin"))->click();
        // 256 records of 104 bytes make 26624, whatever the number of skills. The status counts
        // all 260 skills and then names the 4 that were left out.
        QCOMPARE(TestFiles::read(bin).size(), 26624);
        QCOMPARE(TestFiles::read(bin), SkillFiles::binImage(skills));
        QCOMPARE(status(&page)->text(),
                 QStringLiteral("SkillData.bin exportado (260 skills, 26624 bytes, XOR 0x5A, passive+forceDamage) "
                                "4 skills com id fora de 0 a 255 ficaram de fora do arquivo."));
    }

    // An export that cannot be written is shown in red.
    void exportFailureIsShown()
    {
        SkillEditorPage page;
        page.show();
        open(page, writeSkills({skill(1, "Um")}));
        const QString blocker = tmp.filePath(QStringLiteral("bloqueio_bin"));
        QVERIFY(TestFiles::write(blocker, "velho"));
        // The path treats a plain file as a folder, so it cannot be created, and the export must
        // report that without touching the file in the way.
        Dialogs::queuePath(blocker + QStringLiteral("/SkillData.bin"));
        button(&page, QStringLiteral("Exportar SkillData.bin"))->click();
        QVERIFY(status(&page)->text().startsWith(QStringLiteral("Erro ao gravar SkillData.bin")));
        QVERIFY(status(&page)->text().contains(blocker));
        QVERIFY(statusIsRed(&page));
        QCOMPARE(TestFiles::read(blocker), QByteArray("velho"));
    }

    // A wheel passing over a spin box or combo of the form changes nothing.
    void wheelOverTheFormChangesNothing()
    {
        SkillEditorPage page;
        page.show();
        open(page, writeSkills({skill(5, "Cinco")}));
        selectRow(&page, 0);
        QSpinBox* mana = spin(&page, kManaTip);
        QComboBox* target = combo(&page, kTargetTip);
        // StrongFocus accepts a click or Tab but not the wheel. With WheelFocus the first notch
        // would give the widget the focus, and the value would then change after all.
        QCOMPARE(mana->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(target->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!mana->hasFocus());

        const int before = mana->value();
        // An angle delta of 120 is one notch of a usual wheel. Upwards it would raise the mana by
        // one if the spin box took it.
        QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(mana, &up);
        QCOMPARE(mana->value(), before);
        // Downwards is the direction that shows something here: the combo is on its first entry,
        // where a notch up could not move it, while a notch down would select index 1.
        QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &down);
        QCOMPARE(target->currentIndex(), 0);
        apply(page);
        save(page);
        QCOMPARE(status(&page)->text().left(8), QStringLiteral("1 skills"));

        // With focus (a click or Tab) the wheel works as usual.
        page.show();
        // A widget gets the keyboard focus only in an active window, so the test waits for the
        // window first and then polls for the focus, which may arrive later.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        mana->setFocus();
        QTRY_VERIFY(mana->hasFocus());
        QApplication::sendEvent(mana, &up);
        QCOMPARE(mana->value(), before + 1);
    }

    // In either theme, at the page size of the smallest window, the form is
    // not squeezed below its widgets and the table shows all its columns.
    void bothPanesFitAtTheSmallestWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << int(QelTheme::Dark);
        QTest::newRow("light") << int(QelTheme::Light);
    }

    void bothPanesFitAtTheSmallestWindow()
    {
        QFETCH(int, mode);
        // The theme applies to the whole application. The inner block destroys the page before the
        // style sheet is cleared at the end, so later tests start without a theme.
        QelTheme::apply(*qApp, static_cast<QelTheme::Mode>(mode));
        {
            SkillEditorPage page;
        page.show();
            open(page, writeSkills({skill(1, "Armadilha_Feroz"), skill(2, "Dois")}));
            page.resize(870, 500);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QScrollArea* form = page.findChild<QScrollArea*>();
            // The layout settles through the event loop after the resize, so the width is polled.
            // The form may not be narrower than its content needs, and a horizontal scroll bar may
            // not hide the fact.
            QTRY_VERIFY(form->widget()->width() >= form->widget()->minimumSizeHint().width());
            QVERIFY(!form->horizontalScrollBar()->isVisible());
            QTableWidget* t = table(&page);
            int columns = 0;
            for (int c = 0; c < t->columnCount(); ++c)
                columns += t->columnWidth(c);
            // The sum of the column widths must fit the visible area, or the last columns could be
            // reached only by scrolling sideways. The message gives both widths when it fails.
            QVERIFY2(columns <= t->viewport()->width(), qPrintable(QStringLiteral("%1 > %2").arg(columns).arg(t->viewport()->width())));
            // The name column has to stay readable, so it may not pay for the fit of the others by
            // shrinking below 90 pixels.
            QVERIFY(t->columnWidth(2) >= 90);
            // Header texts are not cut.
            const QFontMetrics metrics(t->horizontalHeader()->font());
            for (int c = 0; c < t->columnCount(); ++c)
                QVERIFY(t->columnWidth(c) >= metrics.horizontalAdvance(t->horizontalHeaderItem(c)->text()));
        }
        qApp->setStyleSheet(QString());
    }

    void pathLabelElidesInTheMiddle()
    {
        SkillEditorPage page;
        page.show();
        const QString csv = writeSkills({skill(1, "Um")});
        open(page, csv);
        ElidedLabel* label = pathLabel(&page);
        // The temporary path is far wider than 120 pixels, so the label must shorten it. The
        // ellipsis has to leave the end in place, as the file name is the part that tells files
        // apart.
        label->resize(120, label->height());
        QVERIFY(label->text().contains(QChar(0x2026)));
        QVERIFY(label->text().endsWith(QStringLiteral("csv")));
        QCOMPARE(label->toolTip(), csv);
        // A minimum width of 0 lets a long path shrink with the page; otherwise the label would
        // keep the window from getting narrower.
        QCOMPARE(label->minimumSizeHint().width(), 0);
    }
};

QEL_TEST_MAIN(tst_SkillEditorPage)
#include "tst_SkillEditorPage.moc"
