/*
 * Tests the hub panel that loads a GameServer folder, shows it in nine sections and writes the NPC
 * event file back. Tests that need data write a temporary release, save its path in the shared
 * settings and only then build the hub, because the hub loads in its constructor. From there they
 * act through public slots, child widgets or the child widgets' signals, and compare the status
 * line, the event model, the editor rows, the recorded dialogs and the bytes on disk. Much of the
 * code checks failed loads: the hub must show the reason, keep what it had and refuse to write
 * over a file it could not read.
 */
#include "TestMain.h"

#include "ChristmasEditorWidget.h"
#include "DropManagerWidget.h"
#include "EventListWidget.h"
#include "EvolutionMapWidget.h"
#include "FileSizeLimit.h"
#include "GameToolsPanel.h"
#include "MissionsEditorWidget.h"
#include "MobRecord.h"
#include "NpcEventEditorWidget.h"
#include "NpcQuestEditorWidget.h"
#include "ProjectSettings.h"
#include "ScheduledEditorWidget.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <sys/stat.h>

namespace {

// Status lines and the export dialog end with or contain this text, and the tests compare them
// whole, so it has to match the hub's wording down to the spaces.
const QString kHint = QStringLiteral("/admin +reload evento   (alias: +reload npcevento)");

// Gives a comment line and then ids 1 to count, each named Item_<id>. With count 12 the summary
// reads "12 itens", and a block that asks for item 3 is listed as "[3] Item_3".
QByteArray itemList(int count)
{
    QByteArray out = "# id,nome,...\n";
    for (int i = 1; i <= count; ++i)
        out += QByteArray::number(i) + ",Item_" + QByteArray::number(i) + ",100.0,1.0.0.0.0,0,100,1,0,0,EF_DAMAGE,5\n";
    return out;
}

// Starts from 1040 zero bytes and lets MobRecord place the name and level, so the offsets are not
// repeated here.
QByteArray mob(const QString& name, int level)
{
    QByteArray rec(1040, '\0');
    MobRecord::setName(&rec, name);
    MobRecord::setLevel(&rec, level);
    return rec;
}

// Three blocks in a fixed order. Only Guia asks for an item, so only its editor row has a "pede"
// part, and Guia has no goldRequired, so its gold reads 0 after a fresh load.
const QByteArray kEvent = "// evento de teste\n"
                          "# Guia\nitemRequired_0=3\nitemEarned_0=5 2 10\nitemRate_0=150\nnpcName=Oi\n\n"
                          "# Ferreiro\ngoldRequired=100\nitemEarned_0=6\nitemRate_0=299\n\n"
                          "# Alquimista\nitemEarned_0=7\n";

// A release with a GameServer folder the hub reads; the settings store
// points at it.
struct Release
{
    TempRelease r;
    QString gs() const { return r.gameServer(); }
    QString data(const QString& name) const { return r.gameServer() + QStringLiteral("/Data/") + name; }
    QString live() const { return data(QStringLiteral("NPCEvento.txt")); }

    // With items at 0 no ItemList.csv is written, and a null event array writes no NPCEvento.txt;
    // the test is isNull(), so an empty but non-null array still makes an empty file. Without
    // withGener there are neither mobs nor spawns.
    void write(int items, const QByteArray& event = kEvent, bool withGener = true)
    {
        r.addFile(QStringLiteral("GameServer/ItemEffect.h"), "#define EF_NONE 0\n#define EF_DAMAGE 2\n");
        if (items > 0)
            r.addFile(QStringLiteral("GameServer/ItemList.csv"), itemList(items));
        if (!event.isNull())
            r.addFile(QStringLiteral("GameServer/Data/NPCEvento.txt"), event);
        // Two spawns are written, but the tests expect only one in the hub: Guia at level 500, not
        // Lobo at level 40. Its position 2100,2101 shows up in the editor row with "Lv 500".
        if (withGener) {
            r.addFile(QStringLiteral("GameServer/npc/Guia"), mob(QStringLiteral("Guia da Vila"), 500));
            r.addFile(QStringLiteral("GameServer/npc/Lobo"), mob(QStringLiteral("Lobo"), 40));
            r.addFile(QStringLiteral("GameServer/NPCGener.txt"),
                      "#\nLeader: Guia\nStartX: 2100\nStartY: 2101\n#\nLeader: Lobo\nStartX: 5\nStartY: 5\n");
        }
    }
    // Changes the process-wide settings, so it must run before a hub is built, or be followed by
    // reload() on a hub that already exists.
    void select() const
    {
        ProjectSettings::instance()->setGameServerPath(gs());
        ProjectSettings::instance()->save();
    }
};

// The rows of the editor's block list.
QStringList editorBlocks(GameToolsPanel& hub)
{
    // A missing editor or list gives an empty result, the same as a list without rows.
    auto* editor = hub.findChild<NpcEventEditorWidget*>();
    auto* list = editor ? editor->findChild<QListWidget*>() : nullptr;
    QStringList rows;
    for (int i = 0; list && i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// Keeps the order of the blocks, so a comparison also catches blocks that changed places.
QStringList labels(const NpcEventModel& m)
{
    QStringList out;
    for (const NpcEventBlock& b : m.blocks)
        out << b.label;
    return out;
}

// Closes the next modal dialog as a user would (rejecting it).
void closeNextModal()
{
    // Must be started before the call that opens the dialog, since that call does not return until
    // the dialog is closed. The timer fires every 10 ms inside the dialog's own event loop until a
    // modal window is active. It then closes that window and deletes itself with deleteLater(), as
    // it is still inside its own timeout signal. One call therefore serves one dialog.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            w->close();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace

class tst_GameToolsPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Dialogs::clear(); }

    // Several keys lead to the same section, and letter case does not matter ("Editor", "Drop").
    // An empty or unknown key falls back to the overview, section 0.
    void sections_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("title");
        const QString overview = QStringLiteral("Visao geral — templates e ativacao");
        QTest::newRow("events") << "events" << 0 << overview;
        QTest::newRow("eventos") << "eventos" << 0 << overview;
        QTest::newRow("empty") << "" << 0 << overview;
        QTest::newRow("unknown") << "xyz" << 0 << overview;
        QTest::newRow("npc") << "npc" << 1 << "Editor — troca de itens do NPC";
        QTest::newRow("Editor") << "Editor" << 1 << "Editor — troca de itens do NPC";
        QTest::newRow("evo") << "evo" << 2 << "Evolucao do personagem";
        QTest::newRow("evolution") << "evolution" << 2 << "Evolucao do personagem";
        QTest::newRow("missions") << "missions" << 3 << "Missoes diarias";
        QTest::newRow("scheduled") << "scheduled" << 4 << "Agenda (Scheduled)";
        QTest::newRow("agenda") << "agenda" << 4 << "Agenda (Scheduled)";
        QTest::newRow("christmas") << "christmas" << 5 << "Missoes de Natal";
        QTest::newRow("natal") << "natal" << 5 << "Missoes de Natal";
        QTest::newRow("quests") << "quests" << 6 << "Quests NPC";
        QTest::newRow("server") << "server" << 7 << "Runtime e gameconfig";
        QTest::newRow("runtime") << "runtime" << 7 << "Runtime e gameconfig";
        QTest::newRow("Drop") << "Drop" << 8 << "Drop de monstros";
        // Keys are not trimmed: with the leading blank, " drop" is an unknown key and gives
        // section 0 instead of 8.
        QTest::newRow("drop blank") << " drop" << 0 << overview;
    }

    void sections()
    {
        QFETCH(QString, key);
        QFETCH(int, section);
        QFETCH(QString, title);
        // No release is selected, as sections and titles must not depend on what was loaded.
        GameToolsPanel hub;
        // A new hub already stands at section 0. Moving to section 8 first makes the fallback rows
        // prove that showSection() really goes back to the overview.
        hub.showSection(QStringLiteral("drop"));
        hub.showSection(key);
        QCOMPARE(hub.currentSection(), section);
        QCOMPARE(hub.sectionTitle(), title);
        const QList<QPushButton*> buttons = hub.findChildren<QPushButton*>();
        for (QPushButton* b : buttons) {
            // Only the navigation buttons are checkable. Each is compared with the label at the
            // expected index, so the right one must be down and the other eight up.
            if (b->isCheckable())
                QCOMPARE(b->isChecked(), b->text() == QStringList({"Visao geral", "Editor", "Evolucao", "Missoes",
                                                                   "Agenda", "Natal", "Quests", "Runtime", "Drop"})
                                                          .at(section));
        }
    }

    void layoutAndNavigation()
    {
        GameToolsPanel hub;
        QList<QPushButton*> nav;
        for (QPushButton* b : hub.findChildren<QPushButton*>()) {
            if (b->isCheckable())
                nav << b;
        }
        // Nine buttons match sections 0 to 8, in the same order as the indexes that setNavIndex()
        // takes.
        QCOMPARE(nav.size(), 9);
        nav.at(6)->click();
        QCOMPARE(hub.currentSection(), 6);
        QCOMPARE(hub.sectionTitle(), QStringLiteral("Quests NPC"));
        // Clicking a button must also release the one that was down before; a count of 2 would
        // mean that both stayed checked.
        int checked = 0;
        for (QPushButton* b : nav)
            checked += b->isChecked() ? 1 : 0;
        QCOMPARE(checked, 1);
        QVERIFY(nav.at(6)->isChecked());
        // Valid indexes run from 0 to 8, so 9 and -1 are the nearest values outside. Both must be
        // ignored, leaving section 6 and its title in place.
        hub.setNavIndex(9);
        hub.setNavIndex(-1);
        QCOMPARE(hub.currentSection(), 6);
        QCOMPARE(hub.sectionTitle(), QStringLiteral("Quests NPC"));

        auto* more = hub.findChild<QToolButton*>();
        QVERIFY(more && more->menu());
        QCOMPARE(more->text(), QStringLiteral("Mais acoes"));
        QStringList actions;
        // Separators are turned into "-" so that one comparison covers the texts, their order and
        // the grouping.
        for (QAction* a : more->menu()->actions())
            actions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(actions, QStringList({"Criar NPC de evento", "Simular roleta de premios", "-",
                                       "Carregar template Progressao", "Carregar template Boas-Vindas"}));
        QStringList toolbar;
        for (QPushButton* b : hub.findChildren<QPushButton*>()) {
            // The content pages have push buttons of their own; asking for the hub as direct
            // parent leaves just its toolbar, in the order the buttons became children.
            if (!b->isCheckable() && b->parentWidget() == &hub)
                toolbar << b->text();
        }
        QCOMPARE(toolbar, QStringList({"Recarregar", "Salvar / Exportar", "Novo evento"}));
    }

    void startupWithoutEventFile()
    {
        Release rel;
        rel.write(850, QByteArray());
        rel.select();
        GameToolsPanel hub;
        // The failed read stays visible, in red, after the summary.
        QCOMPARE(hub.statusText(),
                 QStringLiteral("850 itens · 1 NPCs no evento ativo · aplique no jogo com %1 — Aviso NPCEvento: "
                                "Arquivo não encontrado: %2")
                     .arg(kHint, rel.live()));
        QVERIFY(hub.statusIsError());
        QCOMPARE(labels(hub.eventModel()), QStringList({"Novo NPC"}));
        QCOMPARE(editorBlocks(hub), QStringList({"[0] Novo NPC  (Lv 500)  @ 2100,2101 (Guia)"}));
        QCOMPARE(hub.spawns().spawns.size(), 1);
    }

    // An unreadable BlockDropItem.txt stays on the line after the summary,
    // in red, as the event warning does.
    void startupKeepsTheDropWarning()
    {
        Release rel;
        rel.write(12);
        const QString blocked = rel.gs() + QStringLiteral("/BlockDropItem.txt");
        // A named pipe exists at the path but is not a regular file, which makes the read fail
        // even for a root user, whom permission bits would not stop. Opening it for reading in the
        // ordinary way would wait for a writer, so a test that hangs here points to a missing
        // check of the file type.
        QCOMPARE(mkfifo(QFile::encodeName(blocked).constData(), 0600), 0);
        rel.select();
        GameToolsPanel hub;
        QCOMPARE(hub.statusText(),
                 QStringLiteral("12 itens · 3 NPCs no evento ativo · aplique no jogo com %1 — Drop: 2 mobs em npc/. "
                                "BlockDrop: Nao foi possivel abrir %2")
                     .arg(kHint, QDir(rel.gs()).filePath(QStringLiteral("BlockDropItem.txt"))));
        QVERIFY(hub.statusIsError());

        // Readable again: the plain summary, in grey.
        QVERIFY(QFile::remove(blocked));
        // The reload has to drop both the old warning text and the error flag, not just append a
        // new summary.
        hub.onReloadData();
        QCOMPARE(hub.statusText(),
                 QStringLiteral("12 itens · 3 NPCs no evento ativo · aplique no jogo com %1").arg(kHint));
        QVERIFY(!hub.statusIsError());
    }

    // A list that holds no item: the status says so, not a bare "Erro: ".
    void startupWithEmptyItemList()
    {
        Release rel;
        rel.write(0);
        // write(0) makes no list, so this one holds only a comment line: the file can be read but
        // has no items, which is a different message from the missing file tested next.
        rel.r.addFile(QStringLiteral("GameServer/ItemList.csv"), "# nenhum item\n");
        rel.select();
        GameToolsPanel hub;
        QCOMPARE(hub.statusText(), QStringLiteral("Erro: Nenhum item em %1")
                                       .arg(QDir(rel.gs()).absoluteFilePath(QStringLiteral("ItemList.csv"))));
        QVERIFY(hub.statusIsError());
    }

    void startupWithoutItemList()
    {
        Release rel;
        rel.write(0);
        rel.select();
        GameToolsPanel hub;
        QCOMPARE(hub.statusText(), QStringLiteral("Erro: Não foi possível ler: %1")
                                       .arg(QDir(rel.gs()).absoluteFilePath(QStringLiteral("ItemList.csv"))));
        QVERIFY(hub.statusIsError());
        // The event, the mobs and the spawns are on disk here, since write() adds them by default.
        // Empty results therefore show that the load stops at the item list and leaves the rest
        // untouched.
        QVERIFY(hub.eventModel().blocks.isEmpty());
        QVERIFY(hub.spawns().gameServerPath.isEmpty());
        QVERIFY(editorBlocks(hub).isEmpty());
    }

    void startupLoadsEverything()
    {
        Release rel;
        rel.write(12);
        rel.select();
        GameToolsPanel hub;
        QCOMPARE(hub.statusText(),
                 QStringLiteral("12 itens · 3 NPCs no evento ativo · aplique no jogo com %1").arg(kHint));
        QCOMPARE(labels(hub.eventModel()), QStringList({"Guia", "Ferreiro", "Alquimista"}));
        QCOMPARE(hub.items().items.size(), 12);
        // NPCGener.txt names the leader by its file, "Guia", while mobName comes from the record
        // itself, "Guia da Vila".
        QCOMPARE(hub.spawns().spawns.size(), 1);
        QCOMPARE(hub.spawns().spawns.first().mobName, QStringLiteral("Guia da Vila"));
        // The level shown is 500 plus the block's index, so the three blocks get 500, 501 and 502.
        // The only spawn has level 500, which is why just the first row carries a position.
        QCOMPARE(editorBlocks(hub), QStringList({"[0] Guia  (Lv 500) — pede [3] Item_3  @ 2100,2101 (Guia)",
                                                 "[1] Ferreiro  (Lv 501)", "[2] Alquimista  (Lv 502)"}));
    }

    void laterStatusesReachTheLog()
    {
        Release rel;
        rel.write(5, QByteArray());
        rel.select();
        GameToolsPanel hub;
        // The spy is attached after the constructor, so the messages of the first load are not in
        // it and entry 0 belongs to the reload below.
        QSignalSpy log(&hub, &GameToolsPanel::logMessage);
        hub.onReloadData();
        // The warning first, the summary last; between them the content
        // pages' own load reports.
        QVERIFY(log.size() >= 2);
        QCOMPARE(log.at(0).at(0).toString(),
                 QStringLiteral("Aviso NPCEvento: Arquivo não encontrado: %1").arg(rel.live()));
        QCOMPARE(log.last().at(0).toString(),
                 QStringLiteral("5 itens · 1 NPCs no evento ativo · aplique no jogo com %1 — Aviso NPCEvento: "
                                "Arquivo não encontrado: %2")
                     .arg(kHint, rel.live()));
    }

    // Every content page reports through the hub exactly once, however
    // often the data is reloaded, the drop page included.
    void pageStatusesReachTheStatusLineOnce()
    {
        Release rel;
        rel.write(5);
        rel.select();
        GameToolsPanel hub;
        hub.onReloadData();
        hub.onReloadData();
        hub.onReloadData();
        // By now the hub has loaded four times, once in its constructor and three times on
        // request. A connection made anew at each load would list the texts below more than once.
        QSignalSpy log(&hub, &GameToolsPanel::logMessage);
        // Qt signals are public functions, so the test can emit them on a page's behalf and check
        // just the path from page to hub.
        emit hub.findChild<MissionsEditorWidget*>()->statusMessage(QStringLiteral("m"), false);
        emit hub.findChild<ScheduledEditorWidget*>()->statusMessage(QStringLiteral("s"), false);
        emit hub.findChild<ChristmasEditorWidget*>()->statusMessage(QStringLiteral("c"), false);
        emit hub.findChild<NpcQuestEditorWidget*>()->statusMessage(QStringLiteral("q"), false);
        emit hub.findChild<DropManagerWidget*>()->statusMessage(QStringLiteral("Falha no drop"), true);
        QStringList texts;
        for (const QList<QVariant>& call : log)
            texts << call.at(0).toString();
        QCOMPARE(texts, QStringList({"m", "s", "c", "q", "Falha no drop"}));
        // The line keeps the latest message, and its error flag comes with it: the four earlier
        // ones were sent with false, this one with true.
        QCOMPARE(hub.statusText(), QStringLiteral("Falha no drop"));
        QVERIFY(hub.statusIsError());
    }

    // Opening a template and saving writes the template's blocks into the
    // live file, after a backup of it; the template stays as it was.
    void templateExportsToTheLiveFile()
    {
        Release rel;
        rel.write(5);
        // The content differs from kEvent, so the comparisons below can tell the old live file,
        // the template and the new live file apart.
        const QByteArray progressao = "# Etapa 1\nitemRequired_0=2\n\n# Etapa 2\ngoldRequired=5\n";
        rel.r.addFile(QStringLiteral("GameServer/Data/NPCEvento_Progressao.txt"), progressao);
        rel.select();
        GameToolsPanel hub;
        // Changes the model and moves to the editor section, but the export that follows still
        // targets NPCEvento.txt and not the file the blocks came from.
        hub.onLoadProgressaoTemplate();
        QCOMPARE(hub.statusText(), QStringLiteral("Template Progressao — 2 etapas."));
        QCOMPARE(hub.currentSection(), 1);
        QCOMPARE(editorBlocks(hub).value(0), QStringLiteral("[0] Etapa 1  (Lv 500) — pede [2] Item_2  @ 2100,2101 (Guia)"));

        hub.onExportNpcEvento();
        const Dialogs::Shown box = Dialogs::last();
        QCOMPARE(box.kind, QStringLiteral("information"));
        QCOMPARE(box.title, QStringLiteral("Salvo"));
        // The part of the name after ".bak." varies, so the backup is found by pattern, and the
        // count makes sure that one save leaves one backup.
        const QStringList backups = QDir(rel.data(QString())).entryList({QStringLiteral("NPCEvento.txt.bak.*")});
        QCOMPARE(backups.size(), 1);
        const QString backup = rel.data(backups.first());
        // The three-argument form of arg() replaces all markers in one pass, so a path that
        // happens to contain "%2" or "%3" is not filled in again.
        QCOMPARE(box.text, QStringLiteral("Salvo em:\n%1\nBackup: %2\n\nNo jogo: /admin +reload npcevento\n\n"
                                          "No jogo (GM):\n%3")
                               .arg(QDir(rel.gs()).absoluteFilePath(QStringLiteral("Data/NPCEvento.txt")), backup,
                                    kHint));
        QCOMPARE(hub.statusText(), QStringLiteral("NPCEvento.txt salvo."));
        QVERIFY(!hub.statusIsError());
        // The backup must hold the bytes from before the save; a copy taken after writing would
        // equal the template instead.
        QCOMPARE(TestFiles::read(backup), kEvent);
        // Nothing was changed: the live file is the template byte for byte,
        // so the list marks the template as the one in use.
        QCOMPARE(TestFiles::read(rel.live()), progressao);
        QCOMPARE(TestFiles::read(rel.data(QStringLiteral("NPCEvento_Progressao.txt"))), progressao);
    }

    void templates_data()
    {
        QTest::addColumn<bool>("boasVindas");
        QTest::newRow("Progressao") << false;
        QTest::newRow("Boas-Vindas") << true;
    }

    void templates()
    {
        QFETCH(bool, boasVindas);
        Release rel;
        rel.write(5);
        rel.select();
        GameToolsPanel hub;
        const QString file = boasVindas ? QStringLiteral("NPCEvento_BoasVindas.txt")
                                        : QStringLiteral("NPCEvento_Progressao.txt");
        const QString title = boasVindas ? QStringLiteral("Template Boas-Vindas") : QStringLiteral("Template Progressao");
        // Boas-Vindas is opened through the hub's slot, Progressao by emitting the evolution
        // page's signal, so the second way also covers the connection between that page and the
        // hub.
        auto open = [&] {
            if (boasVindas)
                hub.onLoadBoasVindasTemplate();
            else
                hub.findChild<EvolutionMapWidget*>()->openProgressaoTemplate();
        };
        // First run, with the file absent: a warning with the full path, and the loaded event and
        // section 0 stay as they were.
        open();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, title);
        QCOMPARE(Dialogs::last().text, QStringLiteral("Arquivo nao encontrado:\n%1").arg(rel.data(file)));
        QCOMPARE(labels(hub.eventModel()), QStringList({"Guia", "Ferreiro", "Alquimista"}));
        QCOMPARE(hub.currentSection(), 0);

        // The same call now succeeds without a reload in between, so the hub looks for the file
        // anew each time. Four header lines give four blocks and "4 etapas".
        rel.r.addFile(QStringLiteral("GameServer/Data/") + file, "# Um\n# Dois\n# Tres\n# Quatro\n");
        open();
        QCOMPARE(hub.statusText(), QStringLiteral("%1 — 4 etapas.").arg(title));
        QCOMPARE(hub.currentSection(), 1);
        QCOMPARE(labels(hub.eventModel()), QStringList({"Um", "Dois", "Tres", "Quatro"}));
    }

    // A file that exists but cannot be read: its reason is shown, and the
    // event shown so far stays in the model and on the editor page.
    void unreadableTemplateKeepsTheEvent()
    {
        Release rel;
        rel.write(5);
        QDir().mkpath(rel.data(QString()));
        QCOMPARE(mkfifo(QFile::encodeName(rel.data(QStringLiteral("NPCEvento_X.txt"))).constData(), 0600), 0);
        rel.select();
        GameToolsPanel hub;
        const QStringList before = editorBlocks(hub);
        // Stands for a request to edit this file from the event list. The dialog title is the bare
        // file name here, while the two fixed templates have titles of their own.
        hub.findChild<EventListWidget*>()->editEventRequested(rel.data(QStringLiteral("NPCEvento_X.txt")));
        QCOMPARE(Dialogs::last().title, QStringLiteral("NPCEvento_X.txt"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Arquivo não encontrado: %1").arg(rel.data(QStringLiteral("NPCEvento_X.txt"))));
        QCOMPARE(labels(hub.eventModel()), QStringList({"Guia", "Ferreiro", "Alquimista"}));
        QCOMPARE(editorBlocks(hub), before);
    }

    // After the live file could not be read, "Salvar / Exportar" writes
    // nothing: no empty or stand-in event replaces the file.
    void exportRefusedAfterAFailedLoad_data()
    {
        QTest::addColumn<QString>("kind");
        // Three ways for the live file to be unreadable: nothing at the path, a pipe, and a
        // directory bearing the file's name.
        QTest::newRow("missing") << "missing";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
    }

    void exportRefusedAfterAFailedLoad()
    {
        QFETCH(QString, kind);
        Release rel;
        rel.write(5, QByteArray());
        // write() adds no event here, so the Data folder has to be made before a pipe can be
        // placed in it.
        QDir().mkpath(rel.data(QString()));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(rel.live()).constData(), 0600), 0);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(rel.live()));
        rel.select();
        GameToolsPanel hub;
        // The model is not empty in any of the three cases, so the refusal below cannot come from
        // a lack of blocks; it has to come from the failed load.
        QCOMPARE(labels(hub.eventModel()), QStringList({"Novo NPC"}));
        hub.onExportNpcEvento();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar"));
        QVERIFY2(Dialogs::last().text.contains(QStringLiteral("nada foi gravado")), qPrintable(Dialogs::last().text));
        QCOMPARE(hub.statusText(), QStringLiteral("Falha ao exportar NPCEvento."));
        QVERIFY(hub.statusIsError());
        // Whatever was at the path must still be there and be of the same kind, so the export may
        // neither create, replace nor remove it.
        const QFileInfo info(rel.live());
        if (kind == QLatin1String("missing"))
            QVERIFY(!info.exists());
        if (kind == QLatin1String("folder"))
            QVERIFY(info.isDir());
        if (kind == QLatin1String("fifo"))
            QVERIFY(info.exists() && !info.isFile() && !info.isDir());
        // QDir::System is needed because entryList() otherwise leaves out pipes. A count of 1, or
        // 0 when nothing existed, shows that no backup or temporary file was left behind either.
        QCOMPARE(QDir(rel.data(QString())).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot).size(),
                 kind == QLatin1String("missing") ? 0 : 1);
    }

    void activationReloadsTheEvent()
    {
        Release rel;
        rel.write(5);
        rel.select();
        GameToolsPanel hub;
        // Changes the file behind the hub's back; the hub learns of it only through the signal
        // emitted next.
        rel.r.addFile(QStringLiteral("GameServer/Data/NPCEvento.txt"), "# Natal\n# Rena\n");
        hub.findChild<EventListWidget*>()->activeEventChanged();
        QCOMPARE(hub.statusText(), QStringLiteral("Evento ativo atualizado — %1").arg(kHint));
        QVERIFY(!hub.statusIsError());
        QCOMPARE(labels(hub.eventModel()), QStringList({"Natal", "Rena"}));
        // The editor rows are checked besides the model, because the editor has to be given the
        // new blocks too. The level and position go with the index: Natal takes over level 500 and
        // the spawn that Guia had.
        QCOMPARE(editorBlocks(hub), QStringList({"[0] Natal  (Lv 500)  @ 2100,2101 (Guia)", "[1] Rena  (Lv 501)"}));
    }

    // Activating a template from the list reloads the event the editor shows.
    void listActivationReachesTheEditor()
    {
        Release rel;
        rel.write(5);
        rel.r.addFile(QStringLiteral("GameServer/Data/NPCEvento_Natal.txt"), "# Papai Noel\n# Rena\n");
        rel.select();
        GameToolsPanel hub;
        auto* list = hub.findChild<EventListWidget*>();
        auto* table = list->findChild<QTableWidget*>(QStringLiteral("eventTable"));
        // Row 1 is the template, as the labels after the activation show.
        table->selectRow(1);
        // The answer has to be queued first, since the question is asked while onActivate() is
        // running.
        Dialogs::queueButton(QMessageBox::Yes);
        list->onActivate();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Evento ativado"));
        QCOMPARE(hub.statusText(), QStringLiteral("Evento ativo atualizado — %1").arg(kHint));
        QCOMPARE(labels(hub.eventModel()), QStringList({"Papai Noel", "Rena"}));
        QCOMPARE(editorBlocks(hub).value(1), QStringLiteral("[1] Rena  (Lv 501)"));
    }

    // An activation that failed once begun: the live file stays, the status
    // says it failed, and the editor shows the file as it is on disk again.
    void failedListActivationShowsTheDisk()
    {
        Release rel;
        rel.write(5);
        // The file is 9 + 4000 bytes larger than kEvent. With the limit set below to kEvent plus
        // 1000 bytes, a copy of the old live file still fits, while writing the template breaks
        // off 3009 bytes short.
        rel.r.addFile(QStringLiteral("GameServer/Data/NPCEvento_Grande.txt"),
                      "# Grande\n" + QByteArray(int(kEvent.size()) + 4000, ' '));
        rel.select();
        GameToolsPanel hub;
        auto* editor = hub.findChild<NpcEventEditorWidget*>();
        for (QSpinBox* spin : editor->findChildren<QSpinBox*>()) {
            // The spin box is found by its prefix. Setting it changes the model at once, as the
            // next comparison shows, but nothing is saved, so the edit exists only in memory.
            if (spin->prefix() == QStringLiteral("Gold + "))
                spin->setValue(999);
        }
        QCOMPARE(hub.eventModel().blocks.first().goldRequired, 999);
        auto* list = hub.findChild<EventListWidget*>();
        list->findChild<QTableWidget*>(QStringLiteral("eventTable"))->selectRow(1);
        Dialogs::queueButton(QMessageBox::Yes);
        {
            // The limit applies to the whole process, so its object lives just in this inner
            // block, around the activation. Where the limit cannot be lowered the write would
            // succeed, so the test is skipped.
            FileSizeLimit limit(kEvent.size() + 1000);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            list->onActivate();
        }
        QCOMPARE(Dialogs::last().title, QStringLiteral("Ativar evento"));
        QCOMPARE(TestFiles::read(rel.live()), kEvent);
        QVERIFY(hub.statusIsError());
        QCOMPARE(hub.statusText(),
                 QStringLiteral("Falha ao trocar o evento ativo; o editor mostra de novo o NPCEvento.txt do disco."));
        // kEvent gives Guia no goldRequired, so 0 proves that the file was read again and the
        // unsaved 999 was dropped.
        QCOMPARE(hub.eventModel().blocks.first().goldRequired, 0);
        QCOMPARE(labels(hub.eventModel()), QStringList({"Guia", "Ferreiro", "Alquimista"}));
    }

    // What is typed in the editor is what "Salvar / Exportar" writes.
    void editorEditsReachTheExport()
    {
        Release rel;
        rel.write(5);
        rel.select();
        GameToolsPanel hub;
        auto* editor = hub.findChild<NpcEventEditorWidget*>();
        // Row 1 is Ferreiro. The row must be selected before typing, because the text goes into
        // the selected block.
        editor->findChild<QListWidget*>(QStringLiteral("blockList"))->setCurrentRow(1);
        editor->findChild<QTextEdit*>()->setPlainText(QStringLiteral("Volte sempre"));
        hub.onExportNpcEvento();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
        // Ferreiro had no npcName before. The line is added after the block's other keys, and
        // those keep their values and order.
        QVERIFY(TestFiles::read(rel.live()).contains("# Ferreiro\ngoldRequired=100\nitemEarned_0=6\nitemRate_0=299\n"
                                                     "npcName=Volte sempre\n"));
    }

    // The live file changed but cannot be read back: a red status with the
    // reason, never "Evento ativo atualizado", and no export over the file.
    void failedActivationReloadIsReported()
    {
        Release rel;
        rel.write(5);
        rel.select();
        GameToolsPanel hub;
        const QStringList before = editorBlocks(hub);
        QVERIFY(QFile::remove(rel.live()));
        // The first load succeeded, so the hub holds a good event; only now does a pipe take the
        // place of the file, and the reload caused by the signal fails.
        QCOMPARE(mkfifo(QFile::encodeName(rel.live()).constData(), 0600), 0);
        hub.findChild<EventListWidget*>()->activeEventChanged();
        QCOMPARE(hub.statusText(),
                 QStringLiteral("Falha ao recarregar o evento ativo: Arquivo não encontrado: %1").arg(rel.live()));
        QVERIFY(hub.statusIsError());
        QCOMPARE(labels(hub.eventModel()), QStringList({"Guia", "Ferreiro", "Alquimista"}));
        QCOMPARE(editorBlocks(hub), before);

        // Three valid blocks are still in the model, yet the export must refuse: the failed reload
        // means that they may no longer match what is on disk.
        hub.onExportNpcEvento();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar"));
        QVERIFY2(Dialogs::last().text.contains(QStringLiteral("nada foi gravado")), qPrintable(Dialogs::last().text));
        QCOMPARE(hub.statusText(), QStringLiteral("Falha ao exportar NPCEvento."));
        const QFileInfo info(rel.live());
        QVERIFY(info.exists() && !info.isFile());

        // Once the file reads again, the next reload lifts the refusal.
        QVERIFY(QFile::remove(rel.live()));
        // This content shares nothing with kEvent, so the final comparison shows that the export
        // wrote the reloaded event and not the one kept from before.
        rel.r.addFile(QStringLiteral("GameServer/Data/NPCEvento.txt"), "# Outro\n");
        hub.onReloadData();
        hub.onExportNpcEvento();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
        QCOMPARE(TestFiles::read(rel.live()), QByteArray("# Outro\n"));
    }

    // After the GameServer folder changed, nothing read from the old folder
    // is written into the new one: not the event, not a spawn move.
    void folderChangeWritesNothingOld_data()
    {
        QTest::addColumn<bool>("itemsInNewFolder");
        // Without items the load stops at the item list. With items it gets as far as the event
        // file and fails there, so the two rows leave the load at different points.
        QTest::newRow("new folder without items") << false;
        QTest::newRow("new folder without event") << true;
    }

    void folderChangeWritesNothingOld()
    {
        QFETCH(bool, itemsInNewFolder);
        Release a;
        a.write(5);
        a.select();
        GameToolsPanel hub;
        QCOMPARE(hub.spawns().spawns.size(), 1);

        Release b;
        // Folder b gets no event and no spawns in either row, so whatever turns up there could
        // only have come from folder a.
        b.write(itemsInNewFolder ? 5 : 0, QByteArray(), false);
        b.select();
        // select() changes just the saved path; reload() makes this hub act on it.
        hub.reload();
        QVERIFY(hub.statusIsError()); // "Erro: " without items, the event warning without the event
        QVERIFY(hub.spawns().spawns.isEmpty());
        // The move is tried on a copy of the catalog. It must fail because the list was emptied,
        // so index 0, which was Guia in folder a, no longer exists.
        NpcSpawnCatalog spawns = hub.spawns();
        QString why;
        QVERIFY(!spawns.updateSpawnPosition(0, 1, 1, &why));

        hub.onExportNpcEvento();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar"));
        QVERIFY2(Dialogs::last().text.contains(QStringLiteral("Nada foi gravado"), Qt::CaseInsensitive),
                 qPrintable(Dialogs::last().text));
        // Neither folder may change: b has no event file, a still has its own bytes, one file in
        // Data means no backup was made, and StartX is still 2100 and not the 1 asked for above.
        QVERIFY(!QFile::exists(b.live()));
        QCOMPARE(TestFiles::read(a.live()), kEvent);
        QCOMPARE(QDir(a.data(QString())).entryList(QDir::Files).size(), 1);
        QVERIFY(TestFiles::read(a.gs() + QStringLiteral("/NPCGener.txt")).contains("StartX: 2100\n"));

        // Back in a readable folder, the export works again.
        a.select();
        hub.reload();
        // The refusal belongs to the failed load, not to the hub as such, so one successful reload
        // is enough to lift it.
        hub.onExportNpcEvento();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
    }

    void exportWithoutBlocksWritesNothing()
    {
        Release rel;
        rel.write(0, QByteArray());
        rel.select();
        GameToolsPanel hub;
        hub.onExportNpcEvento();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar"));
        // The editor never got a model: the hub's own failure text.
        QCOMPARE(Dialogs::last().text, QStringLiteral("Falha ao exportar."));
        QCOMPARE(hub.statusText(), QStringLiteral("Falha ao exportar NPCEvento."));
        QVERIFY(!QFile::exists(rel.live()));
    }

    // The estimate counts, for each prize, the draws 0..299 above the
    // highest rate listed before it and up to its own rate.
    void roulette_data()
    {
        QTest::addColumn<QList<qint64>>("rates");
        QTest::addColumn<QStringList>("chances");
        // Draws 0 to 100 are 101 of 300, or 33.7%; 101 to 200 are 100, or 33.3%; 201 to 299 are
        // 99, or 33.0%. A rate of 300 is cut to the highest draw, 299.
        QTest::newRow("100 200 300") << QList<qint64>{100, 200, 300} << QStringList{"33.7", "33.3", "33.0"};
        QTest::newRow("299") << QList<qint64>{299} << QStringList{"100.0"};
        QTest::newRow("1000") << QList<qint64>{1000} << QStringList{"100.0"};
        // Rate 0 still wins for the draw 0, which is 1 of 300, or 0.3%.
        QTest::newRow("first 0") << QList<qint64>{0} << QStringList{"0.3"};
        // The first prize takes draws 0 to 200, 201 of 300. The second has a lower rate, so every
        // draw it could win is already taken.
        QTest::newRow("200 100") << QList<qint64>{200, 100} << QStringList{"67.0", "0.0"};
        // 50 takes 51 draws, or 17.0%, and 0 adds none. 150 is measured from the highest earlier
        // rate, 50, not from the 0 just before it, so it gets draws 51 to 150, or 33.3%.
        QTest::newRow("50 0 150") << QList<qint64>{50, 0, 150} << QStringList{"17.0", "0.0", "33.3"};
        // Adding 1 to this rate would overflow a 32-bit int, so the rate has to be limited to 299
        // before draws are counted.
        QTest::newRow("max int") << QList<qint64>{2147483647, 5} << QStringList{"100.0", "0.0"};
        // 10 takes 11 draws, or 3.7%, and the huge rate takes the remaining 289, or 96.3%. Nothing
        // is left for 299, although it equals the highest draw.
        QTest::newRow("max int later") << QList<qint64>{10, 2147483647, 299} << QStringList{"3.7", "96.3", "0.0"};
        // No draw is below 0, so -5 wins nothing and must not shift the count for the next prize:
        // 0 to 9 are 10 draws, or 3.3%.
        QTest::newRow("negative") << QList<qint64>{-5, 9} << QStringList{"0.0", "3.3"};
        // Written as a subtraction because 2147483648 does not fit an int, so negating it would
        // not give an int value.
        QTest::newRow("min int") << QList<qint64>{-2147483647 - 1, 0} << QStringList{"0.0", "0.3"};
    }

    void roulette()
    {
        QFETCH(QList<qint64>, rates);
        QFETCH(QStringList, chances);
        // The angle brackets in the label check that it is escaped before it goes into the HTML of
        // the dialog.
        QByteArray event = "# Roleta <1>\n";
        for (int i = 0; i < rates.size(); ++i) {
            // Ids start at 100, outside the list of five items, and the expected text shows them
            // as plain numbers.
            event += "itemEarned_" + QByteArray::number(i) + '=' + QByteArray::number(100 + i) + '\n';
            event += "itemRate_" + QByteArray::number(i) + '=' + QByteArray::number(rates.at(i)) + '\n';
        }
        Release rel;
        rel.write(5, event);
        rel.select();
        GameToolsPanel hub;
        hub.onSimulateRates();
        const Dialogs::Shown box = Dialogs::last();
        QCOMPARE(box.kind, QStringLiteral("information"));
        QCOMPARE(box.title, QStringLiteral("Simular roleta"));
        QString expected = QStringLiteral("<p style='font-size:13px'>Chance aproximada por faixa (servidor sorteia "
                                          "0–299 e pega o <b>primeiro</b> premio com Rate &gt;= sorteio).</p>"
                                          "<p><b>Roleta &lt;1&gt;</b></p><ul>");
        for (int i = 0; i < chances.size(); ++i)
            expected += QStringLiteral("<li>Item %1 — ~%2%</li>").arg(QString::number(100 + i), chances.at(i));
        expected += QStringLiteral("</ul>");
        QCOMPARE(box.text, expected);
    }

    void rouletteListsFourBlocks()
    {
        Release rel;
        // Six blocks, of which the dialog lists the first four. B0 sets only itemEarned_1, so its
        // entry 0 stays empty, and both entries have rate 0.
        rel.write(5, "# B0\nitemEarned_1=7\n# B1\n# B2\n# B3\n# B4\n# B5\n");
        rel.select();
        GameToolsPanel hub;
        hub.onSimulateRates();
        const QString text = Dialogs::last().text;
        // B3 is the last block listed; it has no prizes and still gets its heading with an empty
        // list.
        QVERIFY(text.contains(QStringLiteral("<p><b>B3</b></p><ul></ul>")));
        QVERIFY(!text.contains(QStringLiteral("B4")));
        // An empty place holder is listed too.
        QVERIFY(text.contains(QStringLiteral("<p><b>B0</b></p><ul><li>Item 0 — ~0.3%</li><li>Item 7 — ~0.0%</li></ul>")));
    }

    void rouletteWithoutBlocks()
    {
        Release rel;
        // NPCEvento.txt is on disk, but without ItemList.csv the load never reaches it, so the
        // model has no blocks.
        rel.write(0);
        rel.select();
        GameToolsPanel hub;
        hub.onSimulateRates();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Roleta"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum bloco carregado — abra o Editor primeiro."));
    }

    // A wizard closed without creating anything changes nothing.
    void cancelledWizardsChangeNothing()
    {
        Release rel;
        rel.write(5);
        rel.select();
        GameToolsPanel hub;
        const QString status = hub.statusText();
        // One timer per wizard, each started before its slot is called, because onNewEvent() and
        // onCreateNpc() return only once their dialog is closed.
        closeNextModal();
        hub.onNewEvent();
        closeNextModal();
        hub.onCreateNpc();
        QCOMPARE(hub.statusText(), status);
        QCOMPARE(labels(hub.eventModel()), QStringList({"Guia", "Ferreiro", "Alquimista"}));
        // The wizards are not message boxes and so do not appear in this record; it being empty
        // means that cancelling raised no question or warning.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void editorExportWithoutModel()
    {
        NpcEventEditorWidget editor;
        QString message = QStringLiteral("unchanged");
        // Without a model the export returns false and leaves the message alone. The caller must
        // have a text of its own for this case, as the hub does with "Falha ao exportar."
        QVERIFY(!editor.exportToGameServer(&message));
        QCOMPARE(message, QStringLiteral("unchanged"));
    }
};

QEL_TEST_MAIN(tst_GameToolsPanel)
#include "tst_GameToolsPanel.moc"
