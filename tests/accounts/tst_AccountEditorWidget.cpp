/*
 * Drives an AccountEditorWidget as a user would: the helpers find its children by object name,
 * accessible name or button text, then set values and click. init() writes two accounts to disk
 * and builds a new editor before each test, while the two catalogues are loaded once and shared. A
 * test selects an account, edits it and saves. Answers to the dialogs are queued before the click,
 * because the save runs to its end inside it. The result is read from the dialogs recorded, the
 * status label and the account files, compared byte by byte or loaded again through an
 * AccountModel.
 */
#include "AccountEditorWidget.h"
#include "AccountFixture.h"
#include "AccountModel.h"
#include "AccountSkillsTab.h"
#include "Dialogs.h"
#include "EffectCodesWidget.h"
#include "ItemCatalog.h"
#include "ItemSearchDialog.h"
#include "QelTheme.h"
#include "SkillCatalog.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <climits>
#include <functional>
#include <memory>

// The account editor driven offscreen: what it shows, the save road with its
// questions (answered through the dialog seam) and what reaches the files.
namespace {

using Range = QPair<int, int>;
using Span = QPair<int, int>;

// Finds a widget of type T by its accessible name, at any depth and also in tabs that are not
// showing. The first match wins, so names such as "Char 0 Level" have to be unique within their
// type. A name that is not found ends the program with that name in the message, where a null
// pointer would crash the caller without a hint.
template <typename T>
T* named(const QWidget* root, const QString& accessibleName)
{
    for (T* w : root->findChildren<T*>()) {
        if (w->accessibleName() == accessibleName)
            return w;
    }
    qFatal("no widget named %s", qPrintable(accessibleName));
    return nullptr;
}

// Matches the visible text exactly, so a reworded button ends the run here.
QPushButton* button(const QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    qFatal("no button %s", qPrintable(text));
    return nullptr;
}

// Gives the names in the order shown, so comparing with a fixed list checks the sorting and the
// filter as well as the content.
QStringList listed(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// The titles in the order in which the dialogs came up, which is how the tests check the sequence
// of questions.
QStringList titles(const QList<Dialogs::Shown>& shown)
{
    QStringList out;
    for (const Dialogs::Shown& s : shown)
        out << s.title;
    return out;
}

// A byte range with its end one past the field: field(0, 16) is {0, 16} and stands for bytes 0 to
// 15. onlyWithin() takes a list of these as the places where two files may differ.
Range field(int offset, int width)
{
    return {offset, offset + width};
}

} // namespace

// The members are shared by all tests. init() renews the accounts and the editor, so a test may
// damage the files or drop the editor's catalogues without touching the next one.
class tst_AccountEditorWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // The account root, written anew by init(); baltenDir is the folder of BALTEN below it.
    QString root;
    QString baltenDir;
    // The editor is given the addresses of both catalogues, so they have to outlive it. They are
    // declared before it, and members are destroyed in reverse order.
    ItemCatalog items;
    SkillCatalog skills;
    std::unique_ptr<AccountEditorWidget> editor;

    // These lookups go by object name and give null when there is no such child. The tab widgets
    // exist only once the tabs are built, which init() sees to.
    QListWidget* list() const { return editor->findChild<QListWidget*>(QStringLiteral("accountList")); }
    QTabWidget* mainTabs() const { return editor->findChild<QTabWidget*>(QStringLiteral("mainTabs")); }
    QTabWidget* characterTabs() const { return editor->findChild<QTabWidget*>(QStringLiteral("characterTabs")); }
    QTabWidget* subTabs(int c) const
    {
        return editor->findChild<QTabWidget*>(QStringLiteral("characterSubTabs%1").arg(c));
    }
    QTableWidget* table(const QString& name) const { return editor->findChild<QTableWidget*>(name); }
    QLabel* status() const { return editor->findChild<QLabel*>(QStringLiteral("editorStatus")); }
    // The skills are the fourth page inside a character's tab, after the data, the equipment and
    // the inventory.
    AccountSkillsTab* skillsTab(int c) const
    {
        return qobject_cast<AccountSkillsTab*>(subTabs(c)->widget(3));
    }

    // Changing the current row is what loads the account, and the status text proves that the load
    // succeeded. A check that fails in here marks the test as failed but returns only to the
    // caller, which goes on.
    void select(const QString& name)
    {
        const int row = int(listed(list()).indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        list()->setCurrentRow(row);
        QCOMPARE(status()->text(), QStringLiteral("Carregado: %1").arg(name));
    }

    // Saves through the button with the answers given (confirmation, backup).
    void save(QList<QMessageBox::StandardButton> answers = {QMessageBox::Yes, QMessageBox::No})
    {
        // Answers are used up in the order queued. With a running DataServer the warning comes
        // first and takes the first one, so such a save needs three: warning, confirmation,
        // backup.
        for (QMessageBox::StandardButton a : answers)
            Dialogs::queueButton(a);
        button(editor.get(), QStringLiteral("Salvar conta"))->click();
    }

    // Reads the files from disk at each call, so a result kept from before a save is a snapshot to
    // compare with.
    AccountFixture::Files files() const { return AccountFixture::read(baltenDir); }

private Q_SLOTS:
    // Runs once before all tests. The catalogues are not changed afterwards; tests that need an
    // editor without one pass it a null pointer and leave the object alone.
    void initTestCase()
    {
        QVERIFY(AccountFixture::writeCatalogues(tmp.filePath(QStringLiteral("gs"))));
        QVERIFY(items.load(tmp.filePath(QStringLiteral("gs/ItemList.csv")), tmp.filePath(QStringLiteral("gs/ItemEffect.h"))));
        QVERIFY(skills.load(tmp.filePath(QStringLiteral("gs/skilldata.csv"))));
    }

    void init()
    {
        Dialogs::clear();
        root = tmp.filePath(QStringLiteral("account"));
        // Earlier tests edit, delete or replace account files, so the root is removed as a whole
        // and not just written over.
        QDir(root).removeRecursively();
        QVERIFY(AccountFixture::write(root, AccountFixture::balten()));
        // CAIO holds the same fixture data as BALTEN under another name.
        QVERIFY(AccountFixture::write(root, AccountFixture::balten(), QStringLiteral("CAIO")));
        baltenDir = AccountFixture::dir(root);
        editor = std::make_unique<AccountEditorWidget>();
        editor->setItemCatalog(&items);
        editor->setSkillCatalog(&skills);
        // Setting the root reads the list of accounts but loads none; that waits for a row to be
        // selected.
        editor->setAccountRoot(root);
        editor->resize(1000, 700);
        editor->ensureTabs(); // as when the page is first shown
    }

    void cleanup()
    {
        // The editor goes before the next init() removes the folder it was working on.
        editor.reset();
        Dialogs::clear();
    }

    void builtEmpty()
    {
        // A widget of its own, with no catalogue, no root and no call to ensureTabs(), so that the
        // state before the first show can be seen.
        AccountEditorWidget fresh;
        QCOMPARE(fresh.findChild<QLabel*>(QStringLiteral("editorStatus"))->text(), QStringLiteral("Selecione uma conta."));
        // The account's tabs wait for the first show.
        QVERIFY(!fresh.tabsBuilt());
        QVERIFY(!fresh.findChild<QTabWidget*>(QStringLiteral("mainTabs")));
        fresh.show();
        QVERIFY(fresh.tabsBuilt());
        QStringList tabs;
        auto* main = fresh.findChild<QTabWidget*>(QStringLiteral("mainTabs"));
        for (int i = 0; i < main->count(); ++i)
            tabs << main->tabText(i);
        // Other tests switch by index and depend on this order: 1 is the bank and 2 the
        // characters, while 0 and 3 hold no item table.
        QCOMPARE(tabs, QStringList({"Conta", "Banco", "Personagens", "Códigos EF"}));
        auto* bank = fresh.findChild<QTableWidget*>(QStringLiteral("bankTable"));
        QCOMPARE(bank->rowCount(), 128);
        // One row per slot: column 0 is the slot number, 1 the item id, 2 the name worked out from
        // it, and 3 to 8 the six bytes that follow the id in the file. From column 3 on, the byte
        // inside the 8-byte item is the column less one, so column 4 is byte 3.
        QCOMPARE(bank->columnCount(), 9);
        QVERIFY(!bank->item(0, 1)); // no cells before an account is loaded
        QCOMPARE(fresh.findChild<QTableWidget*>(QStringLiteral("equipTable0"))->rowCount(), 18);
        QCOMPARE(fresh.findChild<QTableWidget*>(QStringLiteral("inventoryTable3"))->rowCount(), 64);
        auto* sub = fresh.findChild<QTabWidget*>(QStringLiteral("characterSubTabs2"));
        QCOMPARE(sub->tabText(0), QStringLiteral("Dados"));
        QCOMPARE(sub->tabText(3), QStringLiteral("Skills"));
        auto* hint = qobject_cast<AccountSkillsTab*>(sub->widget(3))->hintLabel();
        // The class is worked out from the item in equipment slot 0, so without an account there
        // is nothing to tell it from.
        QCOMPARE(hint->text(), QStringLiteral("Classe: carregue uma conta para detectar pelo rosto (equip slot 0)."));
        // Without a skill catalogue the skills are named by number.
        QCOMPARE(qobject_cast<AccountSkillsTab*>(sub->widget(3))->skillBox(9)->text(), QStringLiteral("9 — Skill 9"));
    }

    // Widget ranges are the storage ranges of the fields.
    void widgetRanges()
    {
        // Returns both bounds as one pair, so a failed comparison covers the whole range.
        auto range = [&](const QString& name) {
            const QSpinBox* s = named<QSpinBox>(editor.get(), name);
            return Span(s->minimum(), s->maximum());
        };
        // Cash and bank gold are signed over the full int range, as the fixture's cash of -500
        // needs. The character's level and gold below start at 0.
        QCOMPARE(range(QStringLiteral("Cash")), Span(INT_MIN, INT_MAX));
        QCOMPARE(range(QStringLiteral("Gold banco")), Span(INT_MIN, INT_MAX));
        QCOMPARE(range(QStringLiteral("Char 0 Level")), Span(0, INT_MAX));
        QCOMPARE(range(QStringLiteral("Char 0 Gold")), Span(0, INT_MAX));
        // The attributes are stored in 16 bits without sign, hence 65535 as the top.
        for (const char* a : {"STR", "INT", "DEX", "CON"})
            QCOMPARE(range(QStringLiteral("Char 1 %1").arg(QLatin1String(a))), Span(0, 65535));
        for (const char* a : {"ATK", "DEF", "HP atual", "HP max"})
            QCOMPARE(range(QStringLiteral("Char 2 %1").arg(QLatin1String(a))), Span(0, INT_MAX));
        // Each bar entry is one byte in the file. The -1 is written as 0xff, as
        // roundTripChangesOnlyEditedBytes() checks.
        QCOMPARE(range(QStringLiteral("Char 3 barra 15")), Span(-1, 255));
        QCOMPARE(range(QStringLiteral("Char 3 barra mob 3")), Span(-1, 255));
        // One character less than the field in the file, which is 36 bytes for the password and 16
        // for the name, so that a closing zero byte still fits.
        QCOMPARE(named<QLineEdit>(editor.get(), QStringLiteral("Senha"))->maxLength(), 35);
        QCOMPARE(named<QLineEdit>(editor.get(), QStringLiteral("Char 0 Nome"))->maxLength(), 15);
    }

    void loadedValuesInEveryTab()
    {
        QCOMPARE(listed(list()), QStringList({"BALTEN", "CAIO"}));
        // The count is shown until an account is selected, which replaces it by "Carregado: ...".
        QCOMPARE(status()->text(), QStringLiteral("2 contas"));
        select(QStringLiteral("BALTEN"));
        const QWidget* e = editor.get();

        // Conta
        QCOMPARE(named<QLineEdit>(e, QStringLiteral("Senha"))->text(), QStringLiteral("s3nha "));
        QCOMPARE(named<QLineEdit>(e, QStringLiteral("Senha"))->echoMode(), QLineEdit::Password);
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Cash"))->value(), -500);
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Gold banco"))->value(), 2100000000);
        bool userShown = false;
        // The user name is found by its text alone, in whichever label shows it.
        for (const QLabel* l : e->findChildren<QLabel*>())
            userShown = userShown || l->text() == QLatin1String("BALTEN");
        QVERIFY(userShown);

        // Banco
        const QTableWidget* bank = table(QStringLiteral("bankTable"));
        QCOMPARE(bank->item(3, 0)->text(), QStringLiteral("3"));
        QCOMPARE(bank->item(3, 1)->text(), QStringLiteral("1539"));
        QCOMPARE(bank->item(3, 2)->text(), QStringLiteral("[1539] Lanca_Azul"));
        QCOMPARE(bank->item(3, 3)->text(), QStringLiteral("2"));
        QCOMPARE(bank->item(3, 4)->text(), QStringLiteral("30"));
        // The effect code in column 3 is explained by its tooltip, with the text from the
        // catalogue's own registry.
        QCOMPARE(bank->item(3, 3)->toolTip(), items.registry.describeDetailed(2, 0));
        // 7000 lies above the 6500 that a typed id may have, yet a value that came from the file
        // is shown as it is.
        QCOMPARE(bank->item(5, 1)->text(), QStringLiteral("7000"));
        // The name follows from the id, so it cannot be edited while the id can.
        QVERIFY(!(bank->item(3, 2)->flags() & Qt::ItemIsEditable));
        QVERIFY(bank->item(3, 1)->flags() & Qt::ItemIsEditable);

        // Personagens
        QCOMPARE(characterTabs()->tabText(0), QStringLiteral("Brasa"));
        // A slot number stands in for the name on this tab, whereas tab 0 shows the character's
        // own.
        QCOMPARE(characterTabs()->tabText(2), QStringLiteral("Char 2"));
        QCOMPARE(named<QLineEdit>(e, QStringLiteral("Char 0 Nome"))->text(), QStringLiteral("Brasa"));
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Char 0 Level"))->value(), 1200);
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Char 0 Gold"))->value(), 2100000000);
        // The experience has 64 bits and would not fit a QSpinBox, which holds an int, so it is
        // edited as text.
        QCOMPARE(named<QLineEdit>(e, QStringLiteral("Char 0 Exp"))->text(), QStringLiteral("123456789012"));
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Char 0 STR"))->value(), 65535);
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Char 0 CON"))->value(), 90);
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Char 0 ATK"))->value(), 500);
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Char 0 HP atual"))->value(), 900);
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Char 0 HP max"))->value(), 1000);
        // The box starts at 0 and cannot show the negative value.
        // passwordOnlySaveKeepsOutOfRangeValues() checks that the file keeps it all the same.
        QCOMPARE(named<QSpinBox>(e, QStringLiteral("Char 1 Gold"))->value(), 0); // -7 on disk
        QCOMPARE(table(QStringLiteral("equipTable0"))->item(0, 2)->text(), QStringLiteral("[13] Escudo"));
        QCOMPARE(table(QStringLiteral("inventoryTable0"))->item(2, 1)->text(), QStringLiteral("1539"));
        // An id of 0 is a free slot and shows as a dash.
        QCOMPARE(table(QStringLiteral("equipTable1"))->item(0, 2)->text(), QStringLiteral("-"));

        // Skills
        AccountSkillsTab* s0 = skillsTab(0);
        // Skills 24 apart share one bit across the four class tabs: 5, 29, 53 and 77 all stand for
        // bit 5, so that one bit ticks all four. Skill 97 has a bit of its own.
        for (int id : {5, 29, 53, 77, 97})
            QVERIFY2(s0->skillBox(id)->isChecked(), qPrintable(QString::number(id)));
        QVERIFY(!s0->skillBox(6)->isChecked());
        QCOMPARE(s0->skillBarSpin(0)->value(), 10);
        QCOMPARE(s0->skillBarSpin(1)->value(), -1);
        QCOMPARE(s0->skillBarSpin(2)->value(), 200);
        QCOMPARE(s0->mobBarSpin(0)->value(), 200);
        QCOMPARE(s0->mobBarSpin(1)->value(), -1);
        QCOMPARE(s0->hintLabel()->text(),
                 QStringLiteral("Classe detectada: Foema (FM) (rosto ID 13). Use a aba desta classe — skills de outras "
                                "classes compartilham o mesmo bit no save."));
        // The face item selects the tab of the detected class, here the second. Characters 2 and 3
        // open on the third and fourth.
        QCOMPARE(s0->classTabWidget()->currentIndex(), 1);
        QCOMPARE(skillsTab(2)->classTabWidget()->currentIndex(), 2);
        QCOMPARE(skillsTab(3)->classTabWidget()->currentIndex(), 3);
        // Without a face item no class is detected: the hint says so and the first tab stays in
        // front.
        QCOMPARE(skillsTab(1)->hintLabel()->text(),
                 QStringLiteral("Classe não detectada (rosto ID 0). Selecione a aba da classe manualmente."));
        QCOMPARE(skillsTab(1)->classTabWidget()->currentIndex(), 0);

        // Códigos EF: the catalogue's registry.
        auto* codes = editor->findChild<EffectCodesWidget*>()->findChild<QTableWidget*>();
        // Four is the number of codes in the catalogue that the fixture writes.
        QCOMPARE(codes->rowCount(), 4);
    }

    void skillLabels()
    {
        AccountSkillsTab* s = skillsTab(0);
        // The label joins three sources: the skill number, its name from the skill catalogue, and
        // the book that teaches it, whose name comes from the item catalogue.
        QCOMPARE(s->skillBox(9)->text(), QStringLiteral("9 — Nome 9 [Livro 5009: [5009] Livro_da_Furia]"));
        QCOMPARE(s->skillBox(13)->text(), QStringLiteral("13 — Nome 13"));
        QCOMPARE(s->skillBox(96)->text(), QStringLiteral("96 — Nome 96 [Celestial]"));
        // The skill has a book, but the item catalogue has no name for 667, so the number stands
        // alone.
        QCOMPARE(s->skillBox(97)->text(), QStringLiteral("97 — Nome 97 [Livro 667]"));
        QCOMPARE(s->skillBox(102)->text(), QStringLiteral("102 — Nome 102 [Celestial / Sub]"));
        // The labels are rebuilt at once. Without items the whole book part goes, not just the
        // book's name.
        editor->setItemCatalog(nullptr);
        QCOMPARE(s->skillBox(9)->text(), QStringLiteral("9 — Nome 9"));
        // With no skill names left, the label falls back to the number.
        editor->setSkillCatalog(nullptr);
        QCOMPARE(s->skillBox(9)->text(), QStringLiteral("9 — Skill 9"));
        // init() selects no account, so there is no character data to detect a class from.
        QCOMPARE(s->hintLabel()->text(), QStringLiteral("Classe: sem dados do personagem."));
        QCOMPARE(s->classTabWidget()->tabText(0), QStringLiteral("TransKnight (TK)"));
    }

    void saveRoad_data()
    {
        // predicate says whether a running check is installed, running what it would answer.
        // answers are the buttons pressed in turn, and asked lists the titles expected, including
        // the closing message, which needs no answer.
        QTest::addColumn<bool>("predicate");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QStringList>("asked");
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        // A No ends the save on the spot: the later questions do not appear and the file stays.
        QTest::newRow("warning No") << true << true << QList<int>{no} << false << false
                                    << QStringList{"DataServer em execução"};
        // NoButton stands for a dialog closed without a choice, which has to count as No.
        QTest::newRow("warning closed") << true << true << QList<int>{QMessageBox::NoButton} << false << false
                                        << QStringList{"DataServer em execução"};
        QTest::newRow("confirmation No") << true << false << QList<int>{no} << false << false
                                         << QStringList{"Salvar conta"};
        // This No declines only the backup; the save itself goes ahead.
        QTest::newRow("backup No still saves") << true << false << QList<int>{yes, no} << true << false
                                               << QStringList{"Salvar conta", "Backup", "Salvo"};
        QTest::newRow("backup Yes") << true << false << QList<int>{yes, yes} << true << true
                                    << QStringList{"Salvar conta", "Backup", "Salvo"};
        QTest::newRow("running, all Yes") << true << true << QList<int>{yes, yes, no} << true << false
                                          << QStringList{"DataServer em execução", "Salvar conta", "Backup", "Salvo"};
        // The true in the second column has no effect here, as no check is installed to report it.
        QTest::newRow("no predicate, no warning") << false << true << QList<int>{yes, no} << true << false
                                                  << QStringList{"Salvar conta", "Backup", "Salvo"};
    }

    void saveRoad()
    {
        QFETCH(bool, predicate);
        QFETCH(bool, running);
        QFETCH(QList<int>, answers);
        QFETCH(bool, written);
        QFETCH(bool, backup);
        QFETCH(QStringList, asked);
        // The installed check holds a reference to this counter. It is consulted during the save,
        // while the counter still exists, and cleanup() destroys the editor afterwards.
        int calls = 0;
        if (predicate)
            editor->setDataServerRunningCheck([&calls, running] {
                ++calls;
                return running;
            });
        select(QStringLiteral("BALTEN"));
        const AccountFixture::Files before = files();
        // One edit in the last character makes a completed save visible: its file must differ
        // exactly when the row expects a write, and the other four files must not.
        named<QSpinBox>(editor.get(), QStringLiteral("Char 3 Level"))->setValue(6);
        QList<QMessageBox::StandardButton> queued;
        for (int a : answers)
            queued << QMessageBox::StandardButton(a);
        save(queued);

        QCOMPARE(titles(Dialogs::shown()), asked);
        // The check is asked once per save, also when the answer to its warning stops the save.
        QCOMPARE(calls, predicate ? 1 : 0);
        const AccountFixture::Files after = files();
        QCOMPARE(after.account, before.account);
        QCOMPARE(after.chars.mid(0, 3), before.chars.mid(0, 3));
        QCOMPARE(after.chars.at(3) != before.chars.at(3), written);
        // A backup is a folder named backup_ and more, placed inside the account's own folder.
        const QStringList backups = QDir(baltenDir).entryList({QStringLiteral("backup_*")}, QDir::Dirs);
        QCOMPARE(backups.size(), backup ? 1 : 0);
        if (!Dialogs::shown().isEmpty() && Dialogs::shown().first().title == QStringLiteral("DataServer em execução")) {
            const Dialogs::Shown w = Dialogs::shown().first();
            QCOMPARE(w.kind, QStringLiteral("warning"));
            // The default is No, so pressing Enter without reading does not overwrite files under
            // a running server.
            QCOMPARE(w.defaultButton, QMessageBox::No);
            QVERIFY(w.text.endsWith(QStringLiteral("Deseja salvar mesmo assim?")));
        }
        if (written) {
            QCOMPARE(Dialogs::last().text, QStringLiteral("Conta BALTEN salva com sucesso."));
            QCOMPARE(status()->text(), QStringLiteral("Conta BALTEN salva com sucesso."));
        }
    }

    void saveWithoutAccount()
    {
        // Nothing is queued because no question may come, just the notice that an account has to
        // be selected.
        save({});
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Selecione uma conta."));
    }

    // Load and save with nothing touched: every byte of the five files stays.
    void untouchedSaveKeepsEveryByte()
    {
        // The fixture holds values the widgets cannot show or would not accept, such as the gold
        // of -7 and the id 7000. Writing the widgets' contents back blindly would change those
        // bytes.
        select(QStringLiteral("BALTEN"));
        const AccountFixture::Files before = files();
        save();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
        const AccountFixture::Files after = files();
        QCOMPARE(after.account, before.account);
        QCOMPARE(after.chars, before.chars);
    }

    // A save that only changes the password leaves level 1200, cash -500,
    // gold above 2e9, the id 7000 and a gold of -7 as they were.
    void passwordOnlySaveKeepsOutOfRangeValues()
    {
        select(QStringLiteral("BALTEN"));
        const AccountFixture::Files before = files();
        named<QLineEdit>(editor.get(), QStringLiteral("Senha"))->setText(QStringLiteral("nova"));
        save();
        const AccountFixture::Files after = files();
        // The password field is 36 bytes long and the only place in the account file that may
        // differ.
        QVERIFY(AccountFixture::onlyWithin(before.account, after.account, {field(AccountModel::kPasswordOffset, 36)}));
        QCOMPARE(after.chars, before.chars);
        // A second model reads the files afresh, so these values come from disk and not from the
        // editor's memory.
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("BALTEN")));
        QCOMPARE(m.password, QStringLiteral("nova"));
        QCOMPARE(m.cash, -500);
        QCOMPARE(m.bankGold, 2100000000);
        QCOMPARE(m.bank.at(5).itemId, 7000);
        QCOMPARE(m.characters.at(0).level, 1200);
        QCOMPARE(m.characters.at(0).gold, 2100000000);
        QCOMPARE(m.characters.at(1).gold, -7);
    }

    // An account edited through the widgets: only the edited bytes change.
    void roundTripChangesOnlyEditedBytes()
    {
        select(QStringLiteral("BALTEN"));
        const AccountFixture::Files before = files();
        const QWidget* e = editor.get();
        named<QSpinBox>(e, QStringLiteral("Cash"))->setValue(-900);
        // Column 4 of slot 3 is byte 3 of the fourth item, so the change must land at kBankOffset
        // + 3 * 8 + 3, which is 27 bytes into the bank.
        table(QStringLiteral("bankTable"))->item(3, 4)->setText(QStringLiteral("31"));
        named<QLineEdit>(e, QStringLiteral("Char 0 Nome"))->setText(QStringLiteral("Fogo"));
        named<QSpinBox>(e, QStringLiteral("Char 0 Level"))->setValue(1201);
        // The experience is signed, and -1 touches all eight of its bytes.
        named<QLineEdit>(e, QStringLiteral("Char 0 Exp"))->setText(QStringLiteral("-1"));
        named<QSpinBox>(e, QStringLiteral("Char 0 DEX"))->setValue(81);
        // An id takes two bytes, at 2 * 8 = 16 into the inventory for slot 2.
        table(QStringLiteral("inventoryTable0"))->item(2, 1)->setText(QStringLiteral("13"));
        skillsTab(0)->skillBox(6)->setChecked(true);
        skillsTab(0)->skillBarSpin(3)->setValue(-1);
        // Column 8 is the last byte of the item: 7 * 8 + 7 = 63 bytes into the equipment.
        table(QStringLiteral("equipTable2"))->item(7, 8)->setText(QStringLiteral("255"));
        save();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));

        const AccountFixture::Files after = files();
        QVERIFY(AccountFixture::onlyWithin(before.account, after.account,
                                           {field(AccountModel::kCashOffset, 4),
                                            field(AccountModel::kBankOffset + 3 * 8 + 3, 1)}));
        // One range per edit made above, in the same order of fields: name, level, experience,
        // DEX, item id, learned skills and bar entry. A byte that changes anywhere else fails the
        // test.
        QVERIFY(AccountFixture::onlyWithin(
            before.chars.at(0), after.chars.at(0),
            {field(0, 16), field(AccountModel::kLevelOffset, 4), field(AccountModel::kExpOffset, 8),
             field(AccountModel::kDexOffset, 2), field(AccountModel::kInventoryOffset + 2 * 8, 2),
             field(AccountModel::kLearnedOffset, 4), field(AccountModel::kSkillBarOffset + 3, 1)}));
        QCOMPARE(after.chars.at(1), before.chars.at(1));
        QVERIFY(AccountFixture::onlyWithin(before.chars.at(2), after.chars.at(2),
                                           {field(AccountModel::kEquipOffset + 7 * 8 + 7, 1)}));
        QCOMPARE(after.chars.at(3), before.chars.at(3));
        // onlyWithin() would also hold if nothing had been written, so the change itself is
        // checked too.
        QVERIFY(after.chars.at(0) != before.chars.at(0));

        // The widgets show what was read back.
        QCOMPARE(characterTabs()->tabText(0), QStringLiteral("Fogo"));
        QCOMPARE(named<QLineEdit>(e, QStringLiteral("Char 0 Exp"))->text(), QStringLiteral("-1"));
        QCOMPARE(table(QStringLiteral("inventoryTable0"))->item(2, 2)->text(), QStringLiteral("[13] Escudo"));
        // Only skill 6 was ticked, but 30 uses the same bit and shows it after the reload.
        QVERIFY(skillsTab(0)->skillBox(30)->isChecked());
        QCOMPARE(skillsTab(0)->skillBarSpin(3)->value(), -1);
        // -1 in the box is the byte 0xff in the file.
        QCOMPARE(quint8(after.chars.at(0).at(AccountModel::kSkillBarOffset + 3)), quint8(0xff));
    }

    void refusedValues_data()
    {
        // Each message has to lead the user to the field: the tab, the slot and the column, with
        // the value refused and the reason.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Digits grouped by dots are not a number here. They are neither cut at the first dot nor
        // joined into 1000000.
        QTest::newRow("bank 1.000.000") << "bankTable" << 3 << 4 << "1.000.000"
                                        << "Banco, slot 3, coluna V1: \"1.000.000\" não é um número inteiro.";
        QTest::newRow("inventory 12a") << "inventoryTable0" << 2 << 1 << "12a"
                                       << "Char 0 (Brasa), Inventario, slot 2, coluna ID: \"12a\" não é um número inteiro.";
        // One above the highest id accepted. The limit is for typed values; an id of 7000 that
        // came from the file is left alone.
        QTest::newRow("id 6501") << "equipTable3" << 1 << 1 << "6501"
                                 << "Char 3 (Ipe), Equip, slot 1, coluna ID: 6501 fora do intervalo 0 a 6500.";
        // V1 is a single byte, and 300 stored in one would come out as 44.
        QTest::newRow("V1 300") << "inventoryTable1" << 0 << 4 << "300"
                                << "Char 1 (Corvo), Inventario, slot 0, coluna V1: 300 fora do intervalo 0 a 255.";
        // "exp" is no table: refusedValues() takes it as the sign to use the experience field, and
        // the row and column are not read.
        QTest::newRow("exp 1.000.000") << "exp" << 0 << 0 << "1.000.000"
                                       << "Char 0 (Brasa), Dados, Exp: \"1.000.000\" não é um número inteiro de 64 bits.";
        QTest::newRow("exp 12a") << "exp" << 0 << 0 << "12a"
                                 << "Char 0 (Brasa), Dados, Exp: \"12a\" não é um número inteiro de 64 bits.";
    }

    // A value that does not fit stops the save before any question; nothing
    // is written, not even the values that fit.
    void refusedValues()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        select(QStringLiteral("BALTEN"));
        const AccountFixture::Files before = files();
        // A valid change next to the refused one shows that the save is all or nothing.
        named<QLineEdit>(editor.get(), QStringLiteral("Senha"))->setText(QStringLiteral("nova"));
        // The fetched variable has the same name as the lookup method, hence the this-> in the
        // other branch.
        if (table == QLatin1String("exp"))
            named<QLineEdit>(editor.get(), QStringLiteral("Char 0 Exp"))->setText(text);
        else
            this->table(table)->item(row, column)->setText(text);
        // With this check and the three answers queued below, the save would run through if the
        // value were let past. That no question appears shows that the values are tested first.
        editor->setDataServerRunningCheck([] { return true; });
        save({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No});

        // The one dialog is the refusal, so the queued answers were not used; cleanup() drops
        // them.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Valor inválido"));
        QCOMPARE(Dialogs::last().text, message);
        QVERIFY(status()->text().endsWith(message));
        // The colour in which the status label shows errors.
        QVERIFY(status()->styleSheet().contains(QStringLiteral("#e74c3c")));
        const AccountFixture::Files after = files();
        QCOMPARE(after.account, before.account);
        QCOMPARE(after.chars, before.chars);
    }

    void textFields_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        // The accented letters of this name have one byte each in Latin-1, and the blank after abc
        // is part of the password.
        QTest::newRow("blanks kept") << "abc " << "Ação" << "";
        QTest::newRow("empty password") << "" << "Brasa" << "Conta, Senha: a senha não pode ficar vazia.";
        QTest::newRow("password outside Latin-1")
            << "senha€" << "Brasa" << "Conta, Senha: o caractere \"€\" não cabe no arquivo (só caracteres Latin-1).";
        // The message names the character as it was loaded, Brasa, and not by the new name it
        // refuses.
        QTest::newRow("name outside Latin-1")
            << "s3nha " << "Łukasz" << "Char 0 (Brasa), Dados, Nome: o caractere \"Ł\" não cabe no arquivo (só caracteres Latin-1).";
    }

    // The password as typed, blanks included; Latin-1 only, never "?".
    void textFields()
    {
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        select(QStringLiteral("BALTEN"));
        const AccountFixture::Files before = files();
        named<QLineEdit>(editor.get(), QStringLiteral("Senha"))->setText(password);
        named<QLineEdit>(editor.get(), QStringLiteral("Char 0 Nome"))->setText(name);
        save();
        const AccountFixture::Files after = files();
        // For a refused text the dialog gives the reason and the files stay; the checks further
        // down are for the row that is saved.
        if (!refusal.isEmpty()) {
            QCOMPARE(Dialogs::last().text, refusal);
            QCOMPARE(after.account, before.account);
            QCOMPARE(after.chars, before.chars);
            return;
        }
        // The old password had six characters, so the zero byte right after the four new ones is
        // what ends the text. The length is passed explicitly because the QByteArray would
        // otherwise stop at that zero.
        QCOMPARE(after.account.mid(AccountModel::kPasswordOffset, 5), QByteArray("abc \0", 5));
        // In Latin-1 ç is the byte e7 and ã is e3, one byte each, where UTF-8 would take two.
        QCOMPARE(after.chars.at(0).left(5), QByteArray("A\xe7\xe3o\0", 5));
        QCOMPARE(named<QLineEdit>(editor.get(), QStringLiteral("Senha"))->text(), QStringLiteral("abc "));
        QCOMPARE(named<QLineEdit>(editor.get(), QStringLiteral("Char 0 Nome"))->text(), QStringLiteral("Ação"));
    }

    // Boxes that share one learned-skill bit stay in step, so unticking a
    // skill in any class tab clears its bit.
    void sharedSkillBitsStayInStep()
    {
        select(QStringLiteral("BALTEN"));
        AccountSkillsTab* s = skillsTab(0);
        s->skillBox(29)->setChecked(false); // Foema tab; bit 5 also shows in 5, 53, 77
        for (int id : {5, 29, 53, 77})
            QVERIFY2(!s->skillBox(id)->isChecked(), qPrintable(QString::number(id)));
        // The other direction: ticking one box must tick the boxes that share its bit, again in
        // all four class tabs.
        s->skillBox(78)->setChecked(true); // Huntress tab; bit 6
        for (int id : {6, 30, 54, 78})
            QVERIFY2(s->skillBox(id)->isChecked(), qPrintable(QString::number(id)));
        QVERIFY(s->skillBox(97)->isChecked()); // the Sephira bits are their own
        save();

        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("BALTEN")));
        // The fixture has bits 5, 25 and 31 set. Clearing 5 and setting 6 gives 0x82000040, with
        // the other two bits as they were.
        QCOMPARE(m.characters.at(0).learnedSkills, (1u << 6) | (1u << 25) | (1u << 31));
        // No box was touched for this second word, so it has to come back unchanged.
        QCOMPARE(m.characters.at(0).learnedSkillsExtra, 0xDEADBEEFu);
        // The save loads the account again, so these boxes now show what was read from the file.
        for (int id : {5, 29, 53, 77})
            QVERIFY(!s->skillBox(id)->isChecked());
        for (int id : {6, 30, 54, 78})
            QVERIFY(s->skillBox(id)->isChecked());
    }

    // A new root unloads the account first: its save cannot land below the
    // new root, and the old root's files stay too.
    void newRootUnloadsTheAccount()
    {
        const QString other = tmp.filePath(QStringLiteral("other"));
        QDir(other).removeRecursively();
        // The other root has an account of the same name. A save that kept BALTEN loaded would
        // find a valid target there and overwrite it.
        QVERIFY(AccountFixture::write(other, AccountFixture::balten()));
        select(QStringLiteral("BALTEN"));
        // An edit left unsaved, so that a save reaching either folder would change its level.
        named<QSpinBox>(editor.get(), QStringLiteral("Char 0 Level"))->setValue(3);
        const AccountFixture::Files here = files();
        const AccountFixture::Files there = AccountFixture::read(AccountFixture::dir(other));

        // The spy is connected after the selection, so the first message it holds is the one about
        // the closed account.
        QSignalSpy log(editor.get(), &AccountEditorWidget::logMessage);
        editor->setAccountRoot(other);
        QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("Conta BALTEN fechada: a pasta de contas mudou."));
        // Closing the account empties the widgets, and the unsaved 3 is gone with it.
        QCOMPARE(named<QSpinBox>(editor.get(), QStringLiteral("Char 0 Level"))->value(), 0);
        // The bank's cells are removed, as before the first load.
        QVERIFY(!table(QStringLiteral("bankTable"))->item(3, 1));
        QCOMPARE(skillsTab(0)->hintLabel()->text(), QStringLiteral("Classe: sem dados do personagem."));
        save();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Selecione uma conta."));
        // Both folders are compared: the old one must not receive the edit and the new one must
        // not receive the old account.
        QCOMPARE(files().chars, here.chars);
        QCOMPARE(AccountFixture::read(AccountFixture::dir(other)).chars, there.chars);
        QCOMPARE(listed(list()), QStringList({"BALTEN"}));
    }

    // The same root pushed again (settings applied) keeps the account and its edits.
    void sameRootKeepsTheAccount()
    {
        select(QStringLiteral("BALTEN"));
        named<QSpinBox>(editor.get(), QStringLiteral("Char 0 Level"))->setValue(3);
        // The slash at the end makes a different text but the same folder, so the comparison has
        // to be made on the folder meant.
        editor->setAccountRoot(root + QStringLiteral("/"));
        QCOMPARE(named<QSpinBox>(editor.get(), QStringLiteral("Char 0 Level"))->value(), 3);
        save();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
    }

    // The filter works on the list read last: no folder is read and nothing
    // is logged per keystroke; the account shown stays loaded.
    void filterUsesTheListReadOnce()
    {
        select(QStringLiteral("BALTEN"));
        // BRUNO is created after the list was read. It would match the filter below, so its
        // absence shows that typing does not read the folder again.
        QVERIFY(AccountFixture::write(root, AccountFixture::balten(), QStringLiteral("BRUNO")));
        QSignalSpy log(editor.get(), &AccountEditorWidget::logMessage);
        auto* filter = named<QLineEdit>(editor.get(), QStringLiteral("Buscar conta"));
        // A small b finds BALTEN, so the case is ignored.
        QTest::keyClicks(filter, QStringLiteral("b"));
        QCOMPARE(listed(list()), QStringList({"BALTEN"})); // BRUNO is not read yet
        QTest::keyClicks(filter, QStringLiteral("AL"));
        QCOMPARE(listed(list()), QStringList({"BALTEN"}));
        // The filter text is now "bALx" and hides the selected account too; this must not unload
        // it.
        QTest::keyClicks(filter, QStringLiteral("x"));
        QCOMPARE(listed(list()), QStringList());
        QCOMPARE(log.count(), 0);

        filter->clear();
        button(editor.get(), QStringLiteral("Atualizar lista"))->click();
        QCOMPARE(listed(list()), QStringList({"BALTEN", "BRUNO", "CAIO"}));
        // The one message comes from the button, which does read the folder.
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("3 contas"));

        // Still loaded: the edit below is saved into BALTEN.
        named<QSpinBox>(editor.get(), QStringLiteral("Char 3 Level"))->setValue(9);
        save();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Conta BALTEN salva com sucesso."));
    }

    void reloadDiscardsEdits()
    {
        select(QStringLiteral("BALTEN"));
        named<QSpinBox>(editor.get(), QStringLiteral("Char 0 Level"))->setValue(3);
        button(editor.get(), QStringLiteral("Recarregar conta"))->click();
        // 1200 is the level in the file; the 3 was not saved. The reload asks nothing before it
        // drops the edit, as the next check shows.
        QCOMPARE(named<QSpinBox>(editor.get(), QStringLiteral("Char 0 Level"))->value(), 1200);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void failedLoadShowsTheError()
    {
        select(QStringLiteral("BALTEN"));
        // CAIO loses the last of its character files, so the load fails on an account that is
        // still in the list.
        QFile::remove(AccountFixture::dir(root, QStringLiteral("CAIO")) + QStringLiteral("/Chars/3.bin"));
        // The row is set directly because select() would insist on the status text of a successful
        // load.
        list()->setCurrentRow(1);
        QVERIFY(status()->text().startsWith(QStringLiteral("Falha ao abrir ")));
        QVERIFY(status()->styleSheet().contains(QStringLiteral("#e74c3c")));
        // The widgets still show BALTEN, but nothing is loaded to save.
        QCOMPARE(named<QSpinBox>(editor.get(), QStringLiteral("Char 0 Level"))->value(), 1200);
        // Saving now would put BALTEN's values, still on screen, into an account that did not
        // load.
        save();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Selecione uma conta."));
    }

    void typingAnIdRenamesTheRow()
    {
        select(QStringLiteral("BALTEN"));
        QTableWidget* inv = table(QStringLiteral("inventoryTable0"));
        // The name is looked up as soon as the cell changes, without regard to the limit of 6500,
        // which is applied when saving.
        inv->item(4, 1)->setText(QStringLiteral("6501"));
        QCOMPARE(inv->item(4, 2)->text(), QStringLiteral("[6501] Alem"));
        inv->item(4, 1)->setText(QStringLiteral("0"));
        QCOMPARE(inv->item(4, 2)->text(), QStringLiteral("-"));
        // Text that is no number has no name, and typing it raises no error yet.
        inv->item(4, 1)->setText(QStringLiteral("abc"));
        QCOMPARE(inv->item(4, 2)->text(), QStringLiteral("-"));
        inv->item(4, 3)->setText(QStringLiteral("26"));
        QCOMPARE(inv->item(4, 3)->toolTip(), items.registry.describeDetailed(26, 0));
        // Code 0 means no effect, so the old tooltip has to go rather than stay on a cell it no
        // longer describes.
        inv->item(4, 3)->setText(QStringLiteral("0"));
        QCOMPARE(inv->item(4, 3)->toolTip(), QString());
    }

    void pickAnItem()
    {
        select(QStringLiteral("BALTEN"));
        // "Buscar item" works on the table that is showing, so each level of tabs has to be
        // brought to the front: characters, the second one, its inventory.
        mainTabs()->setCurrentIndex(2);
        characterTabs()->setCurrentIndex(1);
        subTabs(1)->setCurrentIndex(2);
        QTableWidget* inv = table(QStringLiteral("inventoryTable1"));
        // The cell chosen is not the id column. The item goes into the row, whatever column is
        // current.
        inv->setCurrentCell(6, 3);
        // The picker returns this id in place of a user's choice. It has to be queued before the
        // click, which opens the picker.
        Dialogs::queuePick(1539);
        button(editor.get(), QStringLiteral("Buscar item"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("item")); // the picker opened
        QCOMPARE(Dialogs::last().source, static_cast<const void*>(&items)); // over the editor's catalogue
        QCOMPARE(inv->item(6, 1)->text(), QStringLiteral("1539"));
        QCOMPARE(inv->item(6, 2)->text(), QStringLiteral("[1539] Lanca_Azul"));
        save();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("BALTEN")));
        // The picked item is checked in the file as well, since it reaches the cell through the
        // program and not through typing.
        QCOMPARE(m.characters.at(1).inventory.at(6).itemId, 1539);
    }

    // Without a catalogue "Buscar item" says why it cannot open.
    void pickWithoutCatalogue()
    {
        editor->setItemCatalog(nullptr);
        select(QStringLiteral("BALTEN"));
        mainTabs()->setCurrentIndex(1);
        // A cell is current in a visible item table, so the missing catalogue is the one thing
        // left to stop the button.
        table(QStringLiteral("bankTable"))->setCurrentCell(0, 1);
        const QString before = table(QStringLiteral("bankTable"))->item(0, 1)->text();
        QSignalSpy log(editor.get(), &AccountEditorWidget::logMessage);
        button(editor.get(), QStringLiteral("Buscar item"))->click();
        QCOMPARE(status()->text(), QStringLiteral("Catálogo de itens não carregado: \"Buscar item\" indisponível."));
        // The spy was connected after the selection, so its one message is the explanation itself.
        QCOMPARE(log.count(), 1);
        QCOMPARE(table(QStringLiteral("bankTable"))->item(0, 1)->text(), before);
    }

    void clearAnItem()
    {
        select(QStringLiteral("BALTEN"));
        mainTabs()->setCurrentIndex(1);
        QTableWidget* bank = table(QStringLiteral("bankTable"));
        bank->setCurrentCell(3, 1);
        button(editor.get(), QStringLiteral("Limpar item"))->click();
        QStringList row;
        for (int c = 0; c < 9; ++c)
            row << bank->item(3, c)->text();
        // The row keeps its slot number; the id and the six bytes become 0 and the name becomes a
        // dash.
        QCOMPARE(row, QStringList({"3", "0", "-", "0", "0", "0", "0", "0", "0"}));
        // The tooltip for effect 2 has to go along with the code.
        QCOMPARE(bank->item(3, 3)->toolTip(), QString());
    }

    // Outside an item table the two buttons do nothing.
    void itemButtonsNeedAnItemTable()
    {
        select(QStringLiteral("BALTEN"));
        // Both hidden tables are left with a current cell that holds an item. A button that used a
        // remembered cell would change one of them, which the last two checks would show.
        table(QStringLiteral("bankTable"))->setCurrentCell(3, 1);
        table(QStringLiteral("equipTable0"))->setCurrentCell(0, 1);
        for (int main : {0, 3}) {
            mainTabs()->setCurrentIndex(main);
            button(editor.get(), QStringLiteral("Limpar item"))->click();
            button(editor.get(), QStringLiteral("Buscar item"))->click();
        }
        // A notice would be allowed here; only the item picker must not have opened.
        for (const Dialogs::Shown& shown : Dialogs::shown())
            QVERIFY(shown.kind != QStringLiteral("item")); // no picker opened
        mainTabs()->setCurrentIndex(2);
        // Page 0 holds the character's data and page 3 the skills, beside the two pages with item
        // tables.
        for (int sub : {0, 3}) {
            subTabs(0)->setCurrentIndex(sub);
            button(editor.get(), QStringLiteral("Limpar item"))->click();
        }
        QCOMPARE(table(QStringLiteral("bankTable"))->item(3, 1)->text(), QStringLiteral("1539"));
        QCOMPARE(table(QStringLiteral("equipTable0"))->item(0, 1)->text(), QStringLiteral("13"));
    }

    // Fault: after a theme switch the item tables and the effect codes kept
    // the column widths of the mode they were made in (the headers' padding
    // and weight differ), so they looked unlike a start in the new mode.
    void columnsAsAFreshStartAfterASwitch_data()
    {
        // The modes travel through the table as ints and are turned back into QelTheme::Mode by
        // the test.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("dark to light") << int(QelTheme::Dark) << int(QelTheme::Light);
        QTest::newRow("light to dark") << int(QelTheme::Light) << int(QelTheme::Dark);
    }

    void columnsAsAFreshStartAfterASwitch()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        // Collects the widths as text such as "bankTable:1=60", so that a mismatch names the table
        // and the column. The last column of each table is left out.
        auto widths = [](AccountEditorWidget& w) {
            QStringList out;
            for (const QString& name : {QStringLiteral("bankTable"), QStringLiteral("equipTable0"),
                                        QStringLiteral("inventoryTable3")}) {
                const QTableWidget* t = w.findChild<QTableWidget*>(name);
                for (int c = 0; c + 1 < t->columnCount(); ++c)
                    out << QStringLiteral("%1:%2=%3").arg(name).arg(c).arg(t->columnWidth(c));
            }
            const QTableWidget* codes = w.findChild<EffectCodesWidget*>()->findChild<QTableWidget*>();
            for (int c = 0; c + 1 < codes->columnCount(); ++c)
                out << QStringLiteral("codes:%1=%2").arg(c).arg(codes->columnWidth(c));
            return out;
        };
        // Every tab shown once, the tabs inside a tab while it shows.
        auto showAll = [](AccountEditorWidget& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The nearest tab widget around the given one, or null for one that lies in no other.
            auto enclosing = [](const QWidget* widget) {
                for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
                    if (auto* tabs = qobject_cast<QTabWidget*>(p))
                        return tabs;
                return static_cast<QTabWidget*>(nullptr);
            };
            // The walk calls itself for inner tabs, which a lambda held in an auto variable cannot
            // do by name; std::function gives it a type beforehand.
            std::function<void(QTabWidget*)> walk = [&](QTabWidget* tabs) {
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    // Lets pending events, such as a layout request, be handled while this page is
                    // the one showing.
                    QCoreApplication::processEvents();
                    // findChildren() leaves out the widget it is called on, so a page that is
                    // itself a tab widget is added by hand.
                    QList<QTabWidget*> inside = tabs->widget(i)->findChildren<QTabWidget*>();
                    if (auto* page = qobject_cast<QTabWidget*>(tabs->widget(i)))
                        inside.prepend(page);
                    // Only the tab widgets directly inside this one are entered. Deeper ones are
                    // reached from their own parent, at a moment when their page shows.
                    for (QTabWidget* inner : inside)
                        if (enclosing(inner) == tabs)
                            walk(inner);
                }
            };
            // The walk starts at the outermost tab widgets, which lead to all the others.
            for (QTabWidget* tabs : w.findChildren<QTabWidget*>())
                if (!enclosing(tabs))
                    walk(tabs);
        };
        // The starting mode is set before the widget exists, so its columns are first sized for
        // that mode.
        QelTheme::apply(*qApp, QelTheme::Mode(from));
        AccountEditorWidget switched;
        switched.resize(1000, 700);
        showAll(switched);
        const QStringList before = widths(switched);
        QelTheme::apply(*qApp, QelTheme::Mode(to));
        // The pages are shown again after the switch, since those hidden at the time may take up
        // the new style only when they are next shown.
        showAll(switched);
        // The reference: the same size and the same steps, but built in the target mode from the
        // start.
        AccountEditorWidget fresh;
        fresh.resize(1000, 700);
        showAll(fresh);
        QCOMPARE(widths(switched), widths(fresh));
        // The modes do size the headers differently.
        QVERIFY(before != widths(fresh));
        // The style sheet belongs to the application and would outlive both widgets.
        qApp->setStyleSheet(QString());
    }

    void saveFailureIsShown()
    {
        select(QStringLiteral("BALTEN"));
        named<QSpinBox>(editor.get(), QStringLiteral("Char 0 Level"))->setValue(3);
        // The account folder is replaced by a file: nothing can be written.
        QDir(baltenDir).removeRecursively();
        // A path below a plain file cannot be opened, so the save fails whatever rights the user
        // running the test has; removing write permission would not stop root.
        QVERIFY(TestFiles::write(baltenDir, "x"));
        // The default answers carry the save past its questions to the point where it writes.
        save();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Erro ao salvar"));
        // The dialog and the status label give the same reason, so it can still be read once the
        // dialog is closed.
        QCOMPARE(status()->text(), Dialogs::last().text);
        QVERIFY(status()->styleSheet().contains(QStringLiteral("#e74c3c")));
        QFile::remove(baltenDir);
    }
};

QEL_TEST_MAIN(tst_AccountEditorWidget)
#include "tst_AccountEditorWidget.moc"
