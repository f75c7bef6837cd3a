/*
 * Drives the event NPC wizard as a user would: it fills the fields, clicks the button, then
 * compares the dialog result, the recorded message boxes and the bytes on disk. Tests on disk work
 * in a temporary GameServer tree, so a case starts from a known set of files. The recorded dialogs
 * are shared by the tests and must be cleared before a case, because the checks count them.
 * Success cases pin the copied mob record and the generator appended to NPCGener.txt; failure
 * cases pin what must be left untouched and that a second click can still succeed. The last test
 * goes through the hub panel instead of opening the wizard directly.
 */
#include "TestMain.h"

#include "FileSizeLimit.h"
#include "GameToolsPanel.h"
#include "MobRecord.h"
#include "NpcCreateWizardDialog.h"
#include "NpcSpawnCatalog.h"
#include "TestFiles.h"
#include "WizardTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtEndian>

using WizardTest::mobRecord;

namespace {

// A GameServer folder with npc/ and, unless told otherwise, NPCGener.txt.
struct Folder
{
    // Owns the tree and deletes it when the Folder goes out of scope, so declare the Folder before
    // the wizard that works in it.
    QTemporaryDir dir;
    QString gs() const { return dir.path() + QStringLiteral("/GameServer"); }
    // An empty name gives the npc folder itself, without a trailing slash; a name gives the file
    // inside it.
    QString npc(const QString& name = QString()) const
    {
        return gs() + QStringLiteral("/npc") + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    // Builds the path and creates nothing, so a test that does not write this file is testing the
    // case where it is missing.
    QString gener() const { return gs() + QStringLiteral("/NPCGener.txt"); }
    // Tests call this without making npc/ first, so they rely on TestFiles::write to make missing
    // parent folders.
    bool addMob(const QString& name, const QByteArray& bytes) { return TestFiles::write(npc(name), bytes); }
};

// The generator the wizard appends, written out by hand.
QByteArray expectedBlock(const QByteArray& name, const QByteArray& x, const QByteArray& y)
{
    // The text is compared byte for byte, so tabs, the leading blank line and the double line end
    // at the close all count. Leader and follower are the same mob, and the destination repeats
    // the start position. The escapes are the UTF-8 bytes of a long dash; name is inserted as
    // given, so callers must pass it in UTF-8.
    return "\n// QEL Manager \xe2\x80\x94 NPC evento\n"
           "#\t[AUTO]\n"
           "\tMinuteGenerate:\t1\n"
           "\tMaxNumMob:\t1\n"
           "\tMinGroup:\t0\n"
           "\tMaxGroup:\t0\n"
           "\tLeader:\t\t" + name + "\n"
           "\tFollower:\t" + name + "\n"
           "\tRouteType:\t2\n"
           "\tFormation:\t0\n"
           "\tStartX:\t\t" + x + "\n"
           "\tStartY:\t\t" + y + "\n"
           "\tStartRange:\t0\n"
           "\tStartWait:\t9\n"
           "\tDestX:\t\t" + x + "\n"
           "\tDestY:\t\t" + y + "\n"
           "\tDestRange:\t0\n"
           "\tDestWait:\t4\n\n";
}

// Fills the form and submits it without exec(), so result() stays at its initial rejected value
// unless the click accepts the dialog. A failed QCOMPARE in here returns from this helper alone;
// the calling test runs on and may report follow-up failures.
void create(NpcCreateWizardDialog& w, const QString& name, int level = 500, int x = 2100, int y = 2100)
{
    w.nameField()->setText(name);
    w.levelField()->setValue(level);
    w.xField()->setValue(x);
    w.yField()->setValue(y);
    const QList<QPushButton*> buttons = w.findChildren<QPushButton*>();
    // Pins a single button, which is also what lets the retry tests click whatever findChild
    // returns.
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("Criar NPC + spawn"));
    buttons.first()->click();
}

// Returns bare file names, not paths, so callers put the GameServer folder in front before reading
// a backup.
QStringList backupsOf(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".bak.*")}, QDir::Files);
}

// Expects exactly one dialog since the last clear. The count comes first, so with nothing shown
// the helper returns before it asks for the last dialog.
void expectWarning(const QString& text)
{
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("NPC"));
    QCOMPARE(Dialogs::last().text, text);
}

// Holds one generator, which takes index 0; a generator appended by the wizard is therefore index
// 1.
const QByteArray kGener = "// geradores\n#\n\tLeader:\t\tGuia\n\tStartX:\t\t10\n\tStartY:\t\t20\n";

} // namespace

// QTest runs the private slots as tests; a slot ending in _data supplies the rows for the test
// whose name it extends.
class tst_NpcCreateWizardDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and again before each data row, so a dialog from
    // one row cannot upset the count in the next.
    void init() { Dialogs::clear(); }

    void layout()
    {
        NpcCreateWizardDialog w(QStringLiteral("/x/GameServer"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Criar NPC de evento"));
        QCOMPARE(w.gameServerPath, QStringLiteral("/x/GameServer"));
        QVERIFY(w.createdName.isEmpty());
        // findChild returns the first label it finds, so this also relies on the introduction
        // coming before the form's own labels.
        QCOMPARE(w.findChild<QLabel*>()->text(),
                 QStringLiteral("Copia um mob base, define Level 500–509 e adiciona spawn em NPCGener.txt."));
        auto* form = w.findChild<QFormLayout*>();
        QVERIFY(form);
        QCOMPARE(form->rowCount(), 4);
        // A field that is not in the form has no label; the empty string then makes the comparison
        // fail instead of dereferencing null.
        auto label = [form](QWidget* field) {
            auto* l = qobject_cast<QLabel*>(form->labelForField(field));
            return l ? l->text() : QString();
        };
        QCOMPARE(label(w.nameField()), QStringLiteral("Nome do mob (arquivo)"));
        QCOMPARE(label(w.levelField()), QStringLiteral("Level (bloco = Level-500)"));
        QCOMPARE(label(w.xField()), QStringLiteral("StartX"));
        QCOMPARE(label(w.yField()), QStringLiteral("StartY"));
        QCOMPARE(w.nameField()->placeholderText(), QStringLiteral("Ex: Evento_NPC_1"));
        // The range maps to blocks 0 to 9, since the block is the level minus 500: 509 gives block
        // 9.
        QCOMPARE(w.levelField()->minimum(), 500);
        QCOMPARE(w.levelField()->maximum(), 509);
        QCOMPARE(w.levelField()->value(), 500);
        // Positions 0..4096, the range the event editor shows and keeps.
        for (QSpinBox* box : {w.xField(), w.yField()}) {
            QCOMPARE(box->minimum(), 0);
            QCOMPARE(box->maximum(), 4096);
            QCOMPARE(box->value(), 2100);
            // An out-of-range value is clamped by the spin box, not refused: 5000 becomes 4096 and
            // -3 becomes 0.
            box->setValue(5000);
            QCOMPARE(box->value(), 4096);
            box->setValue(-3);
            QCOMPARE(box->value(), 0);
        }
    }

    void templateChoice_data()
    {
        QTest::addColumn<QStringList>("files"); // name:size, or name/ for a folder
        QTest::addColumn<QString>("chosen");
        // Beta.bak is out because of its dot and gamma because of its size, which leaves alpha and
        // Zeta. Ignoring case, alpha sorts first; by character code the capital Z would win.
        QTest::newRow("mixed folder") << QStringList({"Zeta:824", "alpha:1040", "Beta.bak:824", "gamma:900"})
                                            << "alpha";
        QTest::newRow("case ignored in the sort") << QStringList({"Bravo:1040", "alpha:824"}) << "alpha";
        QTest::newRow("upper case first when it sorts first") << QStringList({"beta:1040", "Alpha:824"}) << "Alpha";
        QTest::newRow("dotted names skipped") << QStringList({"a.bin:1040", "b.bak:824", "c:824"}) << "c";
        // The size must be exactly 824 or 1040 bytes; one byte more or less disqualifies a file,
        // even one that sorts earlier.
        QTest::newRow("sizes near the two") << QStringList({"a:1039", "b:1041", "c:823", "d:825", "e:0", "f:1040"})
                                            << "f";
        QTest::newRow("hidden file skipped") << QStringList({".a:1040", "b:1040"}) << "b";
        QTest::newRow("folder skipped") << QStringList({"a/", "b:824"}) << "b";
        // One file has a fitting size but a dotted name, the other a plain name but the wrong
        // size, so both conditions must hold for the same file.
        QTest::newRow("none fits") << QStringList({"a.x:1040", "b:900"}) << "";
        QTest::newRow("empty folder") << QStringList() << "";
    }

    // Checks the choice twice, first through chooseTemplate itself and then through a full run of
    // the wizard, so the two cannot drift apart.
    void templateChoice()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, chosen);
        Folder f;
        // Made explicitly so that the empty folder row has a folder that exists; noTemplateFolder
        // covers the one that does not.
        QVERIFY(QDir().mkpath(f.npc()));
        for (const QString& entry : files) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(f.npc(entry.chopped(1))));
                continue;
            }
            const QStringList parts = entry.split(QLatin1Char(':'));
            // The content is filler and not a real record, so name and size alone must decide the
            // choice. For example, "alpha:1040" becomes a file alpha of 1040 bytes.
            QVERIFY(f.addMob(parts.at(0), QByteArray(parts.at(1).toInt(), 'x')));
        }
        // QCOMPARE treats a null and an empty QString as equal, so either one passes for "nothing
        // fits".
        QCOMPARE(NpcCreateWizardDialog::chooseTemplate(f.npc()), chosen.isEmpty() ? QString() : f.npc(chosen));

        NpcCreateWizardDialog w(f.gs());
        create(w, QStringLiteral("Novo"));
        if (chosen.isEmpty()) {
            expectWarning(QStringLiteral("Nenhum mob template encontrado em npc/."));
            QVERIFY(!QFileInfo::exists(f.npc(QStringLiteral("Novo"))));
            // With no template the run must stop before the generator is written, or NPCGener.txt
            // would name a mob that does not exist.
            QVERIFY(!QFileInfo::exists(f.gener()));
        } else {
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(TestFiles::read(f.npc(QStringLiteral("Novo"))).size(), TestFiles::read(f.npc(chosen)).size());
        }
    }

    // The new mob is the template with its name at 0..15 and its level at 92
    // and 44; every other byte is the template's. The generator is appended
    // after the file's last byte, and the old file is kept in a backup.
    void createsMobAndGenerator()
    {
        Folder f;
        const QByteArray templ = mobRecord(QStringLiteral("Modelo Antigo"), 44);
        QVERIFY(f.addMob(QStringLiteral("Modelo"), templ));
        QVERIFY(TestFiles::write(f.gener(), kGener));
        NpcCreateWizardDialog w(f.gs());
        create(w, QStringLiteral("Evento NPC 1"), 503, 2110, 1995);

        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Blanks in the typed name become underscores, and that form is used for the file, the
        // record, the generator and the message.
        QCOMPARE(w.createdName, QStringLiteral("Evento_NPC_1"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("NPC"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Mob Evento_NPC_1 criado (Level 503).\nSpawn em 2110,1995.\nUse /admin +reloadnpc"));

        const QByteArray mob = TestFiles::read(f.npc(QStringLiteral("Evento_NPC_1")));
        QCOMPARE(mob.size(), templ.size());
        QCOMPARE(MobRecord::readName(mob), QStringLiteral("Evento_NPC_1"));
        QCOMPARE(MobRecord::readLevel(mob), 503);
        // The name has 12 characters, so four zero bytes must fill the 16-byte field; leftovers of
        // the longer "Modelo Antigo" would show up here.
        QCOMPARE(mob.mid(0, 16), QByteArray("Evento_NPC_1\0\0\0\0", 16));
        // Level 503 is 0x1F7, stored as a 32-bit little-endian number: F7 01 00 00.
        QCOMPARE(mob.mid(92, 4), QByteArray("\xf7\x01\x00\x00", 4));
        QCOMPARE(mob.mid(44, 4), QByteArray("\xf7\x01\x00\x00", 4));
        QByteArray rest = mob;
        QByteArray templRest = templ;
        // Masks the three fields that may differ in both records. Each replacement is as long as
        // what it replaces, so the other offsets do not shift and the remaining bytes can be
        // compared in one go.
        for (QByteArray* b : {&rest, &templRest}) {
            b->replace(92, 4, "....");
            b->replace(44, 4, "....");
            b->replace(0, 16, "................");
        }
        QCOMPARE(rest, templRest);
        QCOMPARE(TestFiles::read(f.npc(QStringLiteral("Modelo"))), templ);

        QCOMPARE(TestFiles::read(f.gener()), kGener + expectedBlock("Evento_NPC_1", "2110", "1995"));
        const QStringList backups = backupsOf(f.gener());
        QCOMPARE(backups.size(), 1);
        QCOMPARE(TestFiles::read(f.gs() + QLatin1Char('/') + backups.first()), kGener);
        // The mob is a new file with no earlier content to keep, so no backup may appear beside
        // it; a stray file in npc/ could also be mistaken for a mob.
        QVERIFY(!QFileInfo::exists(f.npc(QStringLiteral("Evento_NPC_1.bak"))));

        // The spawn catalogue reads the new generator under block 3.
        NpcSpawnCatalog catalog;
        // Reads the result back through the catalogue, which ties the level to the block (503 -
        // 500 = 3) and shows that the appended text can be parsed.
        catalog.scan(f.gs());
        const QList<NpcSpawnInfo> spawns = catalog.spawnsForBlock(3);
        QCOMPARE(spawns.size(), 1);
        QCOMPARE(spawns.first().leader, QStringLiteral("Evento_NPC_1"));
        QCOMPARE(spawns.first().startX, 2110);
        QCOMPARE(spawns.first().startY, 1995);
        QCOMPARE(spawns.first().generatorIndex, 1);
    }

    void recordNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("field");
        // The file name keeps all 20 letters while the record field keeps the first 16. A full
        // field has no terminating zero, so readers must stop at 16 bytes.
        QTest::newRow("twenty letters") << "abcdefghijklmnopqrst" << "abcdefghijklmnopqrst"
                                        << QByteArray("abcdefghijklmnop");
        QTest::newRow("sixteen letters") << "abcdefghijklmnop" << "abcdefghijklmnop" << QByteArray("abcdefghijklmnop");
        // The record holds one Latin-1 byte per character, five here, padded with eleven zeros.
        // The explicit length of 16 is needed because QByteArray would otherwise stop at the first
        // zero.
        QTest::newRow("Latin-1 accent") << "Poção" << "Poção" << QByteArray("Po\xe7\xe3o\0\0\0\0\0\0\0\0\0\0\0", 16);
        // A character that Latin-1 lacks becomes a question mark in the record alone; the file
        // name and the generator keep it.
        QTest::newRow("outside Latin-1") << "Ouro€" << "Ouro€" << QByteArray("Ouro?\0\0\0\0\0\0\0\0\0\0\0", 16);
    }

    void recordNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(QByteArray, field);
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1, 824)));
        NpcCreateWizardDialog w(f.gs());
        create(w, typed);
        QCOMPARE(w.createdName, file);
        const QByteArray mob = TestFiles::read(f.npc(file));
        // An 824-byte template must give an 824-byte mob; the record is not grown to the larger
        // size.
        QCOMPARE(mob.size(), 824);
        QCOMPARE(mob.left(16), field);
        // The generator carries the full name in UTF-8, not the shortened Latin-1 field, so it
        // still matches the mob's file name.
        QCOMPARE(TestFiles::read(f.gener()), expectedBlock(file.toUtf8(), "2100", "2100"));
    }

    // A last line without a line end is ended by the block's leading "\n";
    // bytes that are not UTF-8 and CR LF line ends of the old file stay.
    void appendKeepsTheOldBytes()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1)));
        // The literal is split after \xf5 because the following e is a hex digit and would be read
        // as part of the escape.
        const QByteArray old = "// Ger\xe7\xf5" "es\r\n#\r\n\tLeader: Guia\r\n\tStartX: 1\r\n\tStartY: 2";
        QVERIFY(TestFiles::write(f.gener(), old));
        NpcCreateWizardDialog w(f.gs());
        create(w, QStringLiteral("N1"), 500, 0, 4096);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The appended block keeps its plain line feeds even though the old lines end in CR LF.
        // The positions 0 and 4096 also cover both ends of the allowed range.
        QCOMPARE(TestFiles::read(f.gener()), old + expectedBlock("N1", "0", "4096"));
    }

    void missingGeneratorFileIsCreated()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1)));
        NpcCreateWizardDialog w(f.gs());
        create(w, QStringLiteral("N1"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The new file begins with the block's leading line end, as the same text is written
        // whether or not older content stands before it.
        QCOMPARE(TestFiles::read(f.gener()), expectedBlock("N1", "2100", "2100"));
        // There was no old file, so there is nothing to back up.
        QVERIFY(backupsOf(f.gener()).isEmpty());
    }

    void emptyName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        // Blanks must be trimmed before they are turned into underscores; otherwise this input
        // would become the valid name "___".
        QTest::newRow("blanks") << "   ";
    }

    void emptyName()
    {
        QFETCH(QString, typed);
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1)));
        NpcCreateWizardDialog w(f.gs());
        create(w, typed);
        expectWarning(QStringLiteral("Informe o nome."));
        QVERIFY(w.result() != QDialog::Accepted);
        // The list holds the template alone, which rules out both a new mob and a new
        // NPCGener.txt.
        QCOMPARE(WizardTest::filesBelow(f.gs()), QStringList({QStringLiteral("npc/Modelo")}));
    }

    void existingMob()
    {
        Folder f;
        const QByteArray lobo = mobRecord(QStringLiteral("Lobo"), 40);
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1)));
        QVERIFY(f.addMob(QStringLiteral("Lobo_Mau"), lobo));
        NpcCreateWizardDialog w(f.gs());
        // "Lobo Mau" collides only after its blank becomes an underscore, so the check for an
        // existing file has to use the converted name.
        create(w, QStringLiteral("Lobo Mau"), 505);
        expectWarning(QStringLiteral("Mob ja existe."));
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdName.isEmpty());
        QCOMPARE(TestFiles::read(f.npc(QStringLiteral("Lobo_Mau"))), lobo);
        QVERIFY(!QFileInfo::exists(f.gener()));
        // The dialog keeps what was entered, so the user can correct the name without setting the
        // level again.
        QCOMPARE(w.levelField()->value(), 505);
    }

    // Names stay inside npc/: nothing is created anywhere, and the generator
    // file is not touched.
    void refusedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("climbs out") << "../Modelo2";
        // Seen from npc/, this path resolves to GameServer/Data/t, so a check of the first path
        // component alone would let it through.
        QTest::newRow("climbs into Data") << "x/../../Data/t";
        // The rows are built before the test has its folder, so the marker is replaced at run
        // time. The target lies inside the temporary folder, where the file listing would reveal
        // it.
        QTest::newRow("absolute") << "@ROOT@/fora";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("dot dot") << "..";
        // Two dots in a row are refused even where they could not climb out of the folder.
        QTest::newRow("dot dot inside") << "a..b";
        QTest::newRow("leading dot") << ".oculto";
        QTest::newRow("control character") << QStringLiteral("a\x7fz");
        QTest::newRow("line break") << "a\nb";
    }

    void refusedNames()
    {
        QFETCH(QString, typed);
        Folder f;
        typed.replace(QLatin1String("@ROOT@"), f.dir.path());
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1)));
        QVERIFY(TestFiles::write(f.gener(), kGener));
        NpcCreateWizardDialog w(f.gs());
        create(w, typed);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().title, QStringLiteral("NPC"));
        // The message quotes the converted name, so blanks in the expected text are replaced too;
        // the temporary path in the absolute row could contain some. The reason after the line
        // break is left open.
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Nome invalido: \"%1\".\n").arg(QString(typed).replace(QLatin1Char(' '), QLatin1Char('_')))),
                 qPrintable(Dialogs::last().text));
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdName.isEmpty());
        // Lists from the temporary root and not from GameServer, so that a file created above the
        // GameServer folder is noticed as well.
        QCOMPARE(WizardTest::filesBelow(f.dir.path()),
                 QStringList({QStringLiteral("GameServer/NPCGener.txt"), QStringLiteral("GameServer/npc/Modelo")}));
        QCOMPARE(TestFiles::read(f.gener()), kGener);
    }

    // A missing npc/ must give the same warning as an empty one, and the wizard must not create
    // the folder's content or touch the generator file.
    void noTemplateFolder()
    {
        Folder f;
        QVERIFY(TestFiles::write(f.gener(), kGener));
        NpcCreateWizardDialog w(f.gs());
        create(w, QStringLiteral("N1"));
        expectWarning(QStringLiteral("Nenhum mob template encontrado em npc/."));
        QCOMPARE(WizardTest::filesBelow(f.gs()), QStringList({QStringLiteral("NPCGener.txt")}));
    }

    // A mob file that cannot be written (full disk) leaves no file behind,
    // neither a plain copy of the template nor a temporary one, and adds no
    // generator; a retry with the same name works once there is room.
    void failedMobWrite()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1)));
        QVERIFY(TestFiles::write(f.gener(), kGener));
        NpcCreateWizardDialog w(f.gs());
        {
            // 512 bytes is less than the 1040-byte mob, so its write must fail. The inner scope
            // lifts the limit before the checks and the retry.
            FileSizeLimit limit(512);
            QVERIFY(limit.isActive());
            create(w, QStringLiteral("N1"), 502);
        }
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao copiar template.\n")),
                 qPrintable(Dialogs::last().text));
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdName.isEmpty());
        QCOMPARE(WizardTest::filesBelow(f.gs()),
                 QStringList({QStringLiteral("NPCGener.txt"), QStringLiteral("npc/Modelo")}));
        QCOMPARE(TestFiles::read(f.gener()), kGener);

        // The first warning must be dropped, and the button is clicked without refilling the form:
        // level 502 below proves that the dialog kept its input.
        Dialogs::clear();
        w.findChild<QPushButton*>()->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(MobRecord::readLevel(TestFiles::read(f.npc(QStringLiteral("N1")))), 502);
    }

    // The generator file cannot be written back (full disk: its backup or
    // its new contents do not fit): the failure is shown, NPCGener.txt is
    // as before, and the new mob is removed again, so no mob is left
    // without its generator. The dialog stays open for a retry.
    void failedGeneratorWrite_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<QString>("reason");
        // The old file is 3001 bytes with its final line end, so its backup already exceeds the
        // 2048-byte limit and the new contents are not reached.
        QTest::newRow("backup does not fit") << 3000 << "Falha ao criar backup: ";
        // The backup of 1801 bytes fits, but the 269-byte block for N1 brings the new contents to
        // 2070, just over 2048. A shorter block or a smaller old size could make this row stop
        // failing.
        QTest::newRow("new contents do not fit") << 1800 << "Falha ao salvar ";
    }

    void failedGeneratorWrite()
    {
        QFETCH(int, oldSize);
        QFETCH(QString, reason);
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1)));
        QByteArray old = kGener;
        while (old.size() < oldSize)
            old += "// comentario de enchimento\n";
        // Cuts the filler to the exact size, possibly in the middle of a comment line; the line
        // end added next closes that line and makes the file oldSize + 1 bytes long.
        old.truncate(oldSize);
        old.append('\n');
        QVERIFY(TestFiles::write(f.gener(), old));
        NpcCreateWizardDialog w(f.gs());
        {
            // The mob (1040 bytes) fits; a copy of the old file over 2048 bytes
            // does not, and neither does the old file plus the generator.
            FileSizeLimit limit(2048);
            QVERIFY(limit.isActive());
            create(w, QStringLiteral("N1"), 501);
        }
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("NPC"));
        const QString text = Dialogs::last().text;
        QVERIFY2(text.startsWith(QStringLiteral("Falha ao gravar NPCGener.txt: nenhum NPC foi criado (o mob N1 foi "
                                                "removido).\n")
                                 + reason),
                 qPrintable(text));
        QVERIFY(w.result() != QDialog::Accepted);
        QVERIFY(w.createdName.isEmpty());
        // The old content must survive byte for byte, so a half-written or emptied generator file
        // fails here.
        QCOMPARE(TestFiles::read(f.gener()), old);
        QStringList files = WizardTest::filesBelow(f.gs());
        const QStringList backups = backupsOf(f.gener());
        for (const QString& b : backups) {
            // A backup made before the failed write stays, holding the old file.
            QCOMPARE(TestFiles::read(f.gs() + QLatin1Char('/') + b), old);
            // Takes the backup out of the listing, so both rows can be compared with the same two
            // remaining files.
            files.removeOne(b);
        }
        // The save step is reached only after the backup has succeeded, so that row leaves one
        // backup; the other row must leave no partial one.
        QCOMPARE(backups.size(), reason.startsWith(QLatin1String("Falha ao salvar")) ? 1 : 0);
        QCOMPARE(files, QStringList({QStringLiteral("NPCGener.txt"), QStringLiteral("npc/Modelo")}));

        // Once there is room the same input works.
        Dialogs::clear();
        w.findChild<QPushButton*>()->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(w.createdName, QStringLiteral("N1"));
        // The block appears once, so the failed attempt left nothing behind. The retry also shows
        // that the removed mob no longer blocks its own name.
        QCOMPARE(TestFiles::read(f.gener()), old + expectedBlock("N1", "2100", "2100"));
    }

    // "Mob criado, mas falha ao abrir NPCGener.txt": a generator file that
    // is there but cannot be read is left alone; the finished mob stays and
    // the dialog is accepted with its name.
    void unreadableGeneratorFileKeepsTheMob()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("Modelo"), mobRecord(QStringLiteral("Modelo"), 1)));
        // The path exists but cannot be opened as a file. Unlike a failed write, which removes the
        // mob again, this case keeps it and accepts the dialog with a warning.
        QVERIFY(QDir().mkpath(f.gener())); // a folder in the way
        NpcCreateWizardDialog w(f.gs());
        create(w, QStringLiteral("N1"), 507);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("NPC"));
        QVERIFY(Dialogs::last().text.startsWith(QStringLiteral("Mob criado, mas falha ao abrir NPCGener.txt")));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.createdName, QStringLiteral("N1"));
        QCOMPARE(MobRecord::readLevel(TestFiles::read(f.npc(QStringLiteral("N1")))), 507);
        QVERIFY(QFileInfo(f.gener()).isDir());
        // The listing names files and not folders, so the folder called NPCGener.txt is absent
        // from it; the line above checks that it is still there.
        QCOMPARE(WizardTest::filesBelow(f.gs()), QStringList({QStringLiteral("npc/Modelo"), QStringLiteral("npc/N1")}));
    }

    // Through the hub: "Criar NPC de evento" creates the mob, and the hub
    // rescans the spawns, so the new merchant shows under its block.
    void hubRescansTheSpawns()
    {
        WizardTest::HubRelease rel;
        rel.write();
        GameToolsPanel hub;
        // Baseline: block 4 starts empty, so the single spawn found later must come from the
        // wizard.
        QCOMPARE(hub.spawns().spawnsForBlock(4).size(), 0);
        QString seenFolder;
        // The handler must be registered before onCreateNpc() runs, because it fills in and
        // submits the dialog that call opens. It writes to seenFolder by reference, so that
        // variable has to outlive the call.
        WizardTest::onNextModal<NpcCreateWizardDialog>([&](NpcCreateWizardDialog* w) {
            seenFolder = w->gameServerPath;
            w->nameField()->setText(QStringLiteral("Ferreiro Novo"));
            w->levelField()->setValue(504);
            w->xField()->setValue(4096);
            w->yField()->setValue(12);
            w->onCreate();
        });
        hub.onCreateNpc();
        // Also proves that the handler ran, since seenFolder would otherwise still be empty.
        QCOMPARE(seenFolder, rel.gs());
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(hub.statusText(), QStringLiteral("NPC criado: Ferreiro_Novo"));
        // Read from the hub's own catalogue without a scan by the test, so the entry can be there
        // only if the hub rescanned. Level 504 puts it in block 4.
        const QList<NpcSpawnInfo> spawns = hub.spawns().spawnsForBlock(4);
        QCOMPARE(spawns.size(), 1);
        QCOMPARE(spawns.first().leader, QStringLiteral("Ferreiro_Novo"));
        QCOMPARE(spawns.first().startX, 4096);
        QCOMPARE(spawns.first().startY, 12);
        // The template is the first fitting file by name: Guia (1040 bytes).
        const QByteArray mob = TestFiles::read(rel.gs() + QStringLiteral("/npc/Ferreiro_Novo"));
        QCOMPARE(mob.size(), 1040);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included below it, where the full class is known.
QEL_TEST_MAIN(tst_NpcCreateWizardDialog)
#include "tst_NpcCreateWizardDialog.moc"
