/*
 * Drives the dialog that creates a new event template through its fields and button, then checks
 * what is on disk. A typical test sets up a folder with a live event file, calls create() and
 * looks at the recorded message boxes, the dialog result, createdPath and the list of files. The
 * record of messages is shared by the tests, so init() clears it, and tests that make a second
 * attempt clear it in between. The last test goes through GameToolsPanel instead, which runs the
 * dialog and opens the file it made.
 */
#include "TestMain.h"

#include "FileSizeLimit.h"
#include "GameToolsPanel.h"
#include "NpcEventModel.h"
#include "NpcEventWizardDialog.h"
#include "TestFiles.h"
#include "WizardTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// Its label differs from the "NPC 1" the wizard writes, so a live file that was overwritten by
// mistake would show.
const QByteArray kLive = "# Ativo\nitemRequired_0=1\n\n";

// A GameServer folder with Data/NPCEvento.txt.
struct Folder
{
    // The folder is deleted with this struct, so the paths given by gs(), data() and live() are
    // good only while it lives.
    QTemporaryDir dir;
    // This write also brings the Data folder into being, which the wizard needs, see
    // missingDataFolder().
    Folder() { TestFiles::write(live(), kLive); }
    QString gs() const { return dir.path() + QStringLiteral("/GameServer"); }
    QString data() const { return gs() + QStringLiteral("/Data"); }
    QString live() const { return data() + QStringLiteral("/NPCEvento.txt"); }
};

// Types the name and the count and presses "Criar".
void create(NpcEventWizardDialog& w, const QString& name, int count = 3)
{
    // Sets the fields through the widgets, so the limits of the count field apply. The default of
    // 3 equals the value the dialog starts with.
    w.nameField()->setText(name);
    w.countField()->setValue(count);
    QPushButton* button = nullptr;
    for (QPushButton* b : w.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Criar"))
            button = b;
    }
    // QVERIFY leaves only this helper, not the calling test. It records the failure and keeps
    // click() from running on a null pointer.
    QVERIFY(button);
    button->click();
}

// One "label@level" per block, such as "NPC 1@500"; the wizard leaves the other fields empty.
QStringList labels(const NpcEventModel& m)
{
    QStringList out;
    for (const NpcEventBlock& b : m.blocks)
        out << QStringLiteral("%1@%2").arg(b.label).arg(b.level);
    return out;
}

} // namespace

class tst_NpcEventWizardDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each of its data rows, so the messages counted in a row
    // are its own.
    void init() { Dialogs::clear(); }

    void layout()
    {
        // Nothing is created in this test, so a made-up folder will do; it has to come back
        // unchanged in dataDir.
        NpcEventWizardDialog w(QStringLiteral("/x/Data"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Novo evento NPC"));
        QCOMPARE(w.dataDir, QStringLiteral("/x/Data"));
        QVERIFY(w.createdPath.isEmpty());
        QCOMPARE(w.findChild<QLabel*>()->text(), QStringLiteral("Cria Data/NPCEvento_<Nome>.txt com N blocos (levels 500+)."));
        auto* form = w.findChild<QFormLayout*>();
        QVERIFY(form);
        QCOMPARE(form->rowCount(), 2);
        // labelForField() may return null or a widget that is no label. The lambda then gives an
        // empty text, so the comparison fails instead of crashing.
        auto label = [form](QWidget* field) {
            auto* l = qobject_cast<QLabel*>(form->labelForField(field));
            return l ? l->text() : QString();
        };
        QCOMPARE(label(w.nameField()), QStringLiteral("Nome do template"));
        QCOMPARE(label(w.countField()), QStringLiteral("Quantidade de NPCs"));
        QCOMPARE(w.nameField()->placeholderText(), QStringLiteral("Ex: MeuEvento"));
        QCOMPARE(w.countField()->minimum(), 1);
        QCOMPARE(w.countField()->maximum(), 10);
        QCOMPARE(w.countField()->value(), 3);
        const QList<QPushButton*> buttons = w.findChildren<QPushButton*>();
        // fullDisk() clicks the first button it finds and so relies on there being only one.
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Criar"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        // Blanks inside a name become '_', and the prefix and extension that were not typed are
        // added.
        QTest::newRow("blanks inside") << "Meu Evento" << "NPCEvento_Meu_Evento.txt";
        QTest::newRow("prefix and extension typed") << "NPCEvento_Natal.txt" << "NPCEvento_Natal.txt";
        // A typed prefix is recognised in any letter case and kept as typed, neither doubled nor
        // respelled. The next row shows the same for the extension.
        QTest::newRow("prefix in lower case") << "npcevento_natal" << "npcevento_natal.txt";
        QTest::newRow("both in upper case") << "NPCEVENTO_A.TXT" << "NPCEVENTO_A.TXT";
        QTest::newRow("extension only") << "Natal.txt" << "NPCEvento_Natal.txt";
        // The outer blanks are trimmed before the inner ones are replaced, or this name would be
        // full of '_'.
        QTest::newRow("blanks around") << "   x  " << "NPCEvento_x.txt";
        QTest::newRow("accents") << "Páscoa Mágica" << "NPCEvento_Páscoa_Mágica.txt";
    }

    // The typed name becomes the file name; three empty blocks NPC 1..3 of
    // levels 500..502 are written and nothing else is touched.
    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        Folder f;
        NpcEventWizardDialog w(f.data());
        create(w, typed);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::last().text));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const QString path = f.data() + QLatin1Char('/') + file;
        QCOMPARE(w.createdPath, path);
        QCOMPARE(TestFiles::read(path), QByteArray("# NPC 1\n\n# NPC 2\n\n# NPC 3\n\n"));
        QStringList expected = {QStringLiteral("Data/NPCEvento.txt"), "Data/" + file};
        // Where the new file stands in the list depends on its name: "NPCEVENTO_A.TXT" sorts ahead
        // of "NPCEvento.txt" because 'V' comes before 'v'. Sorting gives each row its proper
        // order.
        expected.sort();
        // The full list also shows that neither a backup nor a temporary file was left behind.
        QCOMPARE(WizardTest::filesBelow(f.gs()), expected);
        QCOMPARE(TestFiles::read(f.live()), kLive);
        NpcEventModel m;
        QVERIFY(m.load(path));
        QCOMPARE(labels(m), QStringList({"NPC 1@500", "NPC 2@501", "NPC 3@502"}));
    }

    void countTen()
    {
        Folder f;
        NpcEventWizardDialog w(f.data());
        create(w, QStringLiteral("Dez"), 10);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        NpcEventModel m;
        QVERIFY(m.load(w.createdPath));
        QStringList expected;
        // Labels count from 1 and levels from 500, so block 10 has level 499 + 10 = 509.
        for (int i = 1; i <= 10; ++i)
            expected << QStringLiteral("NPC %1@%2").arg(i).arg(499 + i);
        QCOMPARE(labels(m), expected);
        // The field takes nothing outside 1..10.
        w.countField()->setValue(11);
        QCOMPARE(w.countField()->value(), 10);
        w.countField()->setValue(0);
        QCOMPARE(w.countField()->value(), 1);
    }

    void emptyName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "    ";
    }

    // Blanks alone are treated like no text: one warning, no accepted result, and only the live
    // file below the GameServer folder.
    void emptyName()
    {
        QFETCH(QString, typed);
        Folder f;
        NpcEventWizardDialog w(f.data());
        create(w, typed);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Novo"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Informe um nome."));
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdPath.isEmpty());
        QCOMPARE(WizardTest::filesBelow(f.gs()), QStringList({QStringLiteral("Data/NPCEvento.txt")}));
    }

    // A second "Criar" with the same name (or a name in another letter case
    // of the prefix, giving the same file) reports the file and writes
    // nothing; the fields keep what was typed.
    void existingFile()
    {
        Folder f;
        const QString path = f.data() + QStringLiteral("/NPCEvento_Natal.txt");
        QVERIFY(TestFiles::write(path, "# Meu\nnpcName=antigo\n"));
        NpcEventWizardDialog w(f.data());
        // The count 5 differs from the starting value 3, so the check at the end shows that the
        // field was not reset.
        create(w, QStringLiteral("Natal"), 5);
        QCOMPARE(Dialogs::last().title, QStringLiteral("Novo"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Arquivo ja existe:\n") + path);
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdPath.isEmpty());
        QCOMPARE(TestFiles::read(path), QByteArray("# Meu\nnpcName=antigo\n"));
        QCOMPARE(w.nameField()->text(), QStringLiteral("Natal"));
        QCOMPARE(w.countField()->value(), 5);

        Dialogs::clear();
        NpcEventWizardDialog first(f.data());
        create(first, QStringLiteral("Outro Evento"));
        QVERIFY(Dialogs::shown().isEmpty());
        const QByteArray written = TestFiles::read(first.createdPath);
        NpcEventWizardDialog second(f.data());
        // Seven blocks would give other bytes than the first dialog's three, so equal bytes prove
        // that the file was not written again.
        create(second, QStringLiteral("Outro Evento"), 7);
        QCOMPARE(Dialogs::last().text, QStringLiteral("Arquivo ja existe:\n") + first.createdPath);
        QCOMPARE(TestFiles::read(first.createdPath), written);
    }

    // Names stay inside the Data folder, and a name the event list would
    // take for a backup is refused: nothing is written anywhere.
    void refusedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The name already has the prefix, so none is put before it, and Data/NPCEvento_x/../../t
        // would end up in the GameServer folder.
        QTest::newRow("climbs out") << "NPCEvento_x/../../t" << "NPCEvento_x/../../t";
        QTest::newRow("parent") << "../t" << "../t";
        QTest::newRow("slash") << "a/b" << "a/b";
        QTest::newRow("backslash") << "a\\b" << "a\\b";
        // The temporary folder is known only at run time; refusedNames() puts its path in place of
        // @ROOT@.
        QTest::newRow("absolute") << "@ROOT@/fora" << "@ROOT@/fora";
        QTest::newRow("dot dot") << ".." << "..";
        QTest::newRow("dot dot inside") << "a..b" << "a..b";
        QTest::newRow("leading dot") << ".oculto" << ".oculto";
        // The escape ends after 01 because 'z' is no hex digit, so the name is 'a', the control
        // character and 'z'.
        QTest::newRow("control character") << QStringLiteral("a\x01z") << QStringLiteral("a\x01z");
        QTest::newRow("tab inside") << "a\tb" << "a\tb";
        // From here on the message shows the completed file name, while the rows above show the
        // name without prefix or extension.
        QTest::newRow(".bak. in the name") << "x.bak.y" << "NPCEvento_x.bak.y.txt";
        // What was typed has no ".bak." in it; only the added extension turns it into ".bak.txt".
        // The check therefore has to look at the finished file name.
        QTest::newRow(".bak before the extension") << "Natal.bak" << "NPCEvento_Natal.bak.txt";
        QTest::newRow(".BAK. in upper case") << "NPCEvento_a.BAK.txt" << "NPCEvento_a.BAK.txt";
    }

    void refusedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Folder f;
        const QString root = f.dir.path();
        typed.replace(QLatin1String("@ROOT@"), root);
        // The temporary folder's name may hold blanks, which become '_'.
        shown.replace(QLatin1String("@ROOT@"), QString(root).replace(QLatin1Char(' '), QLatin1Char('_')));
        NpcEventWizardDialog w(f.data());
        create(w, typed);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Novo"));
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Nome invalido: \"%1\".\n").arg(shown)),
                 qPrintable(Dialogs::last().text));
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdPath.isEmpty());
        // Lists the files from the temporary root and not from the GameServer folder, so that a
        // file that climbed out of it would be seen too.
        QCOMPARE(WizardTest::filesBelow(root), QStringList({QStringLiteral("GameServer/Data/NPCEvento.txt")}));
    }

    // The template goes beside the live file: a missing Data folder is not
    // made, and the wizard stays open.
    void missingDataFolder()
    {
        // Folder is not used here because its constructor would create Data. NpcEventModel::save()
        // makes a missing folder, as saveLoadRoundTrip() shows, so the wizard has to notice this
        // case itself.
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("GameServer/Data"));
        NpcEventWizardDialog w(data);
        create(w, QStringLiteral("Natal"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Novo"));
        QVERIFY(Dialogs::last().text.startsWith(QStringLiteral("Falha ao salvar.")));
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdPath.isEmpty());
        QVERIFY(WizardTest::filesBelow(dir.path()).isEmpty());
    }

    // A write that fails (full disk) reports "Falha ao salvar.", leaves no
    // file, half-written or temporary, and a retry works once there is room.
    void fullDisk()
    {
        Folder f;
        NpcEventWizardDialog w(f.data());
        {
            // Four bytes are fewer than the first header needs, so the write breaks off. The scope
            // lifts the limit before the checks and the retry.
            FileSizeLimit limit(4);
            QVERIFY(limit.isActive());
            create(w, QStringLiteral("Natal"));
        }
        QCOMPARE(Dialogs::last().title, QStringLiteral("Novo"));
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao salvar.\n")), qPrintable(Dialogs::last().text));
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdPath.isEmpty());
        QCOMPARE(WizardTest::filesBelow(f.gs()), QStringList({QStringLiteral("Data/NPCEvento.txt")}));

        Dialogs::clear();
        // Clicks again without typing anything: the name is still in the field, and the failed
        // attempt left no file that would now count as existing.
        w.findChild<QPushButton*>()->click();
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(TestFiles::read(w.createdPath), QByteArray("# NPC 1\n\n# NPC 2\n\n# NPC 3\n\n"));
    }

    // Through the hub: "Novo evento" creates the template, and the hub opens
    // it in the editor; the live event file is untouched.
    void hubOpensTheNewTemplate()
    {
        WizardTest::HubRelease rel;
        rel.write();
        GameToolsPanel hub;
        const QString data = rel.gs() + QStringLiteral("/Data");
        QString seenDir;
        // The handler has to be in place before onNewEvent(), which opens the dialog as a modal
        // one and goes on only after it has closed.
        WizardTest::onNextModal<NpcEventWizardDialog>([&](NpcEventWizardDialog* w) {
            seenDir = w->dataDir;
            w->nameField()->setText(QStringLiteral("Meu Evento"));
            w->countField()->setValue(4);
            // Accepting the dialog from inside the handler is what lets onNewEvent() return and
            // open the file.
            w->onCreate();
        });
        hub.onNewEvent();
        QCOMPARE(seenDir, data);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::last().text));
        QCOMPARE(hub.currentSection(), 1);
        // The four blocks are counted as "4 etapas", which shows that the hub loaded the new file
        // and not the live one with its single block.
        QCOMPARE(hub.statusText(), QStringLiteral("NPCEvento_Meu_Evento.txt — 4 etapas."));
        QCOMPARE(labels(hub.eventModel()), QStringList({"NPC 1@500", "NPC 2@501", "NPC 3@502", "NPC 4@503"}));
        QCOMPARE(hub.eventModel().sourcePath, data + QStringLiteral("/NPCEvento_Meu_Evento.txt"));
        // The live file here comes from rel.write(), so its bytes differ from kLive.
        QCOMPARE(TestFiles::read(data + QStringLiteral("/NPCEvento.txt")), QByteArray("# Guia\nitemRequired_0=1\n\n"));
    }
};

QEL_TEST_MAIN(tst_NpcEventWizardDialog)
#include "tst_NpcEventWizardDialog.moc"
