/*
 * Drives the event list page against throwaway GameServer folders and checks its tables, buttons,
 * dialogs, signals and the files it leaves on disk. Release creates a folder and points the shared
 * settings at it; Page then builds the widget and finds its children by object name. A Release
 * must therefore exist, with its files, before the Page that lists them. Answers to message boxes
 * are queued in Dialogs before the click that asks, and the boxes shown are read back from there.
 * The last tests show the window under a theme and measure colours and row heights.
 */
#include "TestMain.h"

#include "EventListWidget.h"
#include "FileSizeLimit.h"
#include "FirstShowBuilder.h"
#include "MobRecord.h"
#include "NpcSpawnCatalog.h"
#include "ProjectSettings.h"
#include "QelTheme.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <optional>

namespace {

const QString kGm = QStringLiteral("/admin +reload evento (alias: +reload npcevento)");
// The exact bytes a deactivation leaves in NPCEvento.txt. The tests compare against them and also
// write them to imitate a file that is already deactivated.
const QByteArray kStub = "// NPCEvento desativado pelo QEL Event Manager\n"
                         "// Recarregue no jogo: /admin +reload npcevento\n";

// Builds n event blocks, each a comment line and one reward line. Block i stands for level 500 + i
// in the page, so headers(2) is shown as levels 500–501.
QByteArray headers(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += "# Etapa " + QByteArray::number(i) + "\nitemEarned_0=1\n";
    return out;
}

// Fills in just the name and the level of a zeroed 1040-byte record. The level is what ties a mob
// to an event block in the position table.
QByteArray mob(const QString& name, int level)
{
    QByteArray rec(1040, '\0');
    MobRecord::setName(&rec, name);
    MobRecord::setLevel(&rec, level);
    return rec;
}

// A GameServer folder the settings point at.
struct Release
{
    QTemporaryDir dir;
    // The settings are one shared object, so the newest Release decides which folder the next
    // refresh reads. folderGoneMissing() relies on this to swap the folder under an open page.
    Release() { ProjectSettings::instance()->setGameServerPath(dir.path()); }
    QString data(const QString& name) const { return dir.filePath(QStringLiteral("Data/") + name); }
    QString live() const { return data(QStringLiteral("NPCEvento.txt")); }
    // QVERIFY expands to a plain return on failure, which is why this helper returns void.
    void add(const QString& name, const QByteArray& bytes) const { QVERIFY(TestFiles::write(data(name), bytes)); }
    QStringList backups() const
    {
        // A missing Data folder gives an empty list here, the same as a folder without backups.
        return QDir(dir.filePath(QStringLiteral("Data"))).entryList({QStringLiteral("*.bak.*")}, QDir::Files);
    }
    // The usual folder: the live file, a copy of it and another template.
    void standard() const
    {
        add(QStringLiteral("NPCEvento.txt"), "// ===== NPCEvento Boas-Vindas - presentes =====\n" + headers(3));
        add(QStringLiteral("NPCEvento_Boas_Vindas.txt"),
            "// ===== NPCEvento Boas-Vindas - presentes =====\n" + headers(3));
        add(QStringLiteral("NPCEvento_Natal.txt"), "// ===== NPCEvento de Natal =====\n" + headers(2));
    }
};

struct Page
{
    EventListWidget w;
    QTableWidget* table() { return w.findChild<QTableWidget*>(QStringLiteral("eventTable")); }
    QTableWidget* spawns() { return w.findChild<QTableWidget*>(QStringLiteral("spawnTable")); }
    QString spawnTitle() { return w.findChild<QLabel*>(QStringLiteral("spawnTitle"))->text(); }
    QPushButton* button(int i)
    {
        // Ativar, Desativar, Abrir no Editor, Atualizar, in the order built.
        return w.findChildren<QPushButton*>().value(i);
    }
    // Joins the label and the enabled state in one string, so "Ja ativo -" means that text on a
    // disabled button and a trailing + means enabled.
    QString buttonState(int i)
    {
        return button(i)->text() + (button(i)->isEnabled() ? QStringLiteral(" +") : QStringLiteral(" -"));
    }
    QStringList row(int r)
    {
        QStringList out;
        for (int c = 0; c < table()->columnCount(); ++c)
            out << table()->item(r, c)->text();
        return out;
    }
    // Compares the whole colour, alpha included, and looks at column 0 alone.
    bool highlighted(int r) { return table()->item(r, 0)->background().color() == QColor(30, 50, 40, 80); }
    QStringList spawnRows()
    {
        QStringList out;
        for (int r = 0; r < spawns()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < spawns()->columnCount(); ++c)
                cells << spawns()->item(r, c)->text();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

// The application look of a theme for one test; the plain look after it.
struct ThemeGuard
{
    explicit ThemeGuard(QelTheme::Mode mode) { QelTheme::apply(*qApp, mode); }
    ~ThemeGuard() { qApp->setStyleSheet(QString()); }
};

// Whether the cell (row, 0) draws a pixel close to the colour.
bool hasColour(QTableWidget* t, int row, const QColor& colour)
{
    const QRect cell = t->visualItemRect(t->item(row, 0));
    const QImage image = t->viewport()->grab(cell).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Sums the three channel differences, because antialiased text rarely has the exact
            // colour throughout. For #50b86c, which is (80, 184, 108), a pixel of (85, 180, 110)
            // gives 5 + 4 + 2 = 11 and counts as a match.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 24)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_EventListWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so the checks on how many dialogs were shown count
    // from zero.
    void init() { Dialogs::clear(); }

    void hint()
    {
        Release rel;
        Page p;
        QCOMPARE(p.w.findChild<QLabel*>(QStringLiteral("eventHint"))->text(),
                 QStringLiteral("O servidor le apenas <b>NPCEvento.txt</b>. Ative um template abaixo e depois use "
                                "<b>/admin +reload evento</b> no jogo."));
        QStringList headers;
        for (int c = 0; c < p.table()->columnCount(); ++c)
            headers << p.table()->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"Estado", "Evento", "Etapas", "Descricao"}));
        QCOMPARE(p.button(3)->text(), QStringLiteral("Atualizar"));
    }

    void missingDataFolder()
    {
        Release rel;
        Page p;
        // Without a Data folder there are no rows at all; an existing but empty one still gets a
        // row for the live file, as emptyDataFolder() shows.
        QCOMPARE(p.table()->rowCount(), 0);
        QCOMPARE(p.buttonState(0), QStringLiteral("Ativar evento -"));
        QCOMPARE(p.buttonState(1), QStringLiteral("Desativar evento -"));
        QVERIFY(!p.button(2)->isEnabled());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // A folder that went missing: the live file of the folder listed before
    // is never deactivated.
    void folderGoneMissing()
    {
        Release a;
        a.standard();
        Page p;
        const QByteArray before = TestFiles::read(a.live());
        // Moves the settings to a folder without Data while the page still lists the files of the
        // first one.
        Release b;
        p.button(3)->click();
        QCOMPARE(p.table()->rowCount(), 0);
        // A Yes is waiting, so if the page did ask its question, the old live file would be
        // replaced and the byte comparison below would fail.
        Dialogs::queueButton(QMessageBox::Yes);
        // Called directly because the button is disabled when nothing is listed; the slot has to
        // hold its own check.
        p.w.onDeactivate();
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum NPCEvento.txt ativo no momento."));
        QCOMPARE(TestFiles::read(a.live()), before);
    }

    void emptyDataFolder()
    {
        Release rel;
        // An empty name makes the path end in "Data/", so this creates the folder and no file.
        QVERIFY(QDir().mkpath(rel.data(QString())));
        Page p;
        QCOMPARE(p.table()->rowCount(), 1);
        QCOMPARE(p.row(0), QStringList({"○ Desativado", "Evento Bone", "0", ""}));
        QCOMPARE(p.table()->item(0, 0)->toolTip(),
                 QStringLiteral("Este arquivo é lido pelo zrsrv ao iniciar e com /admin +reload evento (alias: "
                                "+reload npcevento)\nArquivo: NPCEvento.txt\nLevels: —"));
        QCOMPARE(p.table()->item(0, 0)->foreground().color(), QColor(QStringLiteral("#9898b0")));
        QCOMPARE(p.buttonState(0), QStringLiteral("Ativar template... +"));
        QCOMPARE(p.buttonState(1), QStringLiteral("Ja desativado -"));
        QSignalSpy changed(&p.w, &EventListWidget::activeEventChanged);
        // The button is enabled, yet with the live row selected and no template in the folder the
        // click must neither ask nor write anything.
        p.button(0)->click();
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(changed.size(), 0);
        QVERIFY(!QFile::exists(rel.live()));
        // Deactivating a missing file: said so, nothing asked.
        p.w.onDeactivate();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().title, QStringLiteral("Desativar evento"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum NPCEvento.txt ativo no momento."));
    }

    void rowsAndButtons()
    {
        Release rel;
        rel.standard();
        Page p;
        QCOMPARE(p.table()->rowCount(), 3);
        // The live file has no name of its own, so it takes the part of its description before " -
        // ". Templates are named after their file: NPCEvento_Boas_Vindas.txt becomes Boas Vindas.
        QCOMPARE(p.row(0), QStringList({"● Carregado", "NPCEvento Boas-Vindas", "3", "NPCEvento Boas-Vindas - presentes"}));
        QCOMPARE(p.row(1), QStringList({"● Em uso", "Boas Vindas", "3", "NPCEvento Boas-Vindas - presentes"}));
        QCOMPARE(p.row(2), QStringList({"○ Desativado", "Natal", "2", "NPCEvento de Natal"}));
        QCOMPARE(p.table()->item(0, 0)->foreground().color(), QColor(QStringLiteral("#50b86c")));
        QCOMPARE(p.table()->item(1, 0)->foreground().color(), QColor(QStringLiteral("#4a90d9")));
        QVERIFY(p.highlighted(0));
        QVERIFY(p.highlighted(1));
        QVERIFY(!p.highlighted(2));
        // The first column carries the full path of the row's file as user data, beside the
        // visible text.
        QCOMPARE(p.table()->item(2, 0)->data(Qt::UserRole).toString(), rel.data(QStringLiteral("NPCEvento_Natal.txt")));
        QCOMPARE(p.table()->item(2, 0)->toolTip(), QStringLiteral("Template — copie para NPCEvento.txt para ativar\n"
                                                                 "Arquivo: NPCEvento_Natal.txt\nLevels: 500–501"));
        QCOMPARE(p.table()->item(2, 1)->toolTip(), QStringLiteral("NPCEvento_Natal.txt"));

        QCOMPARE(p.table()->currentRow(), 0);
        QCOMPARE(p.buttonState(0), QStringLiteral("Ja ativo -"));
        QCOMPARE(p.buttonState(1), QStringLiteral("Desativar \"NPCEvento Boas-Vindas\" +"));
        p.table()->selectRow(1);
        QCOMPARE(p.buttonState(0), QStringLiteral("Ja ativo -"));
        // With a template in use selected, the label names that template, though the file that
        // gets replaced is NPCEvento.txt. For a template not in use the label falls back to the
        // general wording checked below.
        QCOMPARE(p.buttonState(1), QStringLiteral("Desativar \"Boas Vindas\" +"));
        p.table()->selectRow(2);
        QCOMPARE(p.buttonState(0), QStringLiteral("Ativar \"Natal\" +"));
        QCOMPARE(p.buttonState(1), QStringLiteral("Desativar evento atual +"));
        QVERIFY(p.button(2)->isEnabled());
        // The live row counts as live also when it holds only the stub.
        rel.add(QStringLiteral("NPCEvento.txt"), kStub);
        p.button(3)->click();
        p.table()->selectRow(2);
        // The button stays enabled because a template is selected. With the stub's own row
        // selected it reads "Ja desativado" and is disabled, as deactivateWithConfirmation()
        // checks.
        QCOMPARE(p.buttonState(1), QStringLiteral("Desativar evento atual +"));
    }

    void activateWithConfirmation()
    {
        Release rel;
        rel.standard();
        const QByteArray before = TestFiles::read(rel.live());
        Page p;
        QSignalSpy changed(&p.w, &EventListWidget::activeEventChanged);
        p.table()->selectRow(2);

        // A refusal comes first: the live file, the signal count and the selection must all be as
        // they were before the click.
        Dialogs::queueButton(QMessageBox::No);
        p.button(0)->click();
        const Dialogs::Shown asked = Dialogs::last();
        QCOMPARE(asked.kind, QStringLiteral("question"));
        QCOMPARE(asked.title, QStringLiteral("Ativar evento"));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        // The question passes no default button of its own, so the choice is left to the message
        // box.
        QCOMPARE(asked.defaultButton, QMessageBox::NoButton);
        QCOMPARE(asked.text, QStringLiteral("Substituir <b>NPCEvento.txt</b> pelo template:<br><br><b>Natal</b> "
                                            "(NPCEvento_Natal.txt)<br>2 blocos · Levels 500–501<br><br>Um backup do "
                                            "arquivo atual será criado.<br>Depois use <b>%1</b> no jogo.")
                                 .arg(kGm));
        QCOMPARE(TestFiles::read(rel.live()), before);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(p.table()->currentRow(), 2);

        Dialogs::queueButton(QMessageBox::Yes);
        p.button(0)->click();
        // The one backup belongs to the accepted change; the refused question before it made none.
        QCOMPARE(rel.backups().size(), 1);
        const QString backup = rel.data(rel.backups().first());
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Evento ativado"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Evento <b>Natal</b> ativado em NPCEvento.txt.<br><br>Backup: %1"
                                                      "<br><br>No jogo (GM): <b>%2</b>")
                                           .arg(backup, kGm));
        // Activation is a plain copy: the live file equals the template byte for byte, which is
        // also what lets the page mark Natal as in use afterwards.
        QCOMPARE(TestFiles::read(rel.live()), TestFiles::read(rel.data(QStringLiteral("NPCEvento_Natal.txt"))));
        QCOMPARE(TestFiles::read(backup), before);
        QCOMPARE(changed.size(), 1);
        // A successful change rebuilds the table and moves the selection from the template to the
        // live row.
        QCOMPARE(p.table()->currentRow(), 0);
        QCOMPARE(p.row(0).first(), QStringLiteral("● Carregado"));
        // The earlier template loses its mark because its bytes no longer match the live file.
        QCOMPARE(p.row(1).first(), QStringLiteral("○ Desativado"));
        QCOMPARE(p.row(2).first(), QStringLiteral("● Em uso"));
        QVERIFY(p.highlighted(0) && !p.highlighted(1) && p.highlighted(2));
        p.table()->selectRow(2);
        QCOMPARE(p.buttonState(0), QStringLiteral("Ja ativo -"));
        QCOMPARE(p.buttonState(1), QStringLiteral("Desativar \"Natal\" +"));
        p.button(0)->click(); // already live: nothing asked
        // Three in total: the refused question, the accepted one and the success message. The last
        // click adds none because the button is disabled.
        QCOMPARE(Dialogs::shown().size(), 3);
    }

    void deactivateWithConfirmation()
    {
        Release rel;
        rel.standard();
        const QByteArray before = TestFiles::read(rel.live());
        Page p;
        QSignalSpy changed(&p.w, &EventListWidget::activeEventChanged);
        p.table()->selectRow(2); // works on the live file whatever is selected
        p.button(1)->click();    // no answer: not a yes
        QCOMPARE(Dialogs::last().title, QStringLiteral("Desativar evento"));
        QCOMPARE(Dialogs::last().defaultButton, QMessageBox::NoButton);
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Desativar o evento NPC atual?<br><br>O arquivo <b>NPCEvento.txt</b> sera substituido "
                                "por um stub vazio (backup automatico).<br><br>Depois use <b>%1</b> no jogo.")
                     .arg(kGm));
        QCOMPARE(TestFiles::read(rel.live()), before);

        Dialogs::queueButton(QMessageBox::Yes);
        p.button(1)->click();
        QCOMPARE(TestFiles::read(rel.live()), kStub);
        const QString backup = rel.data(rel.backups().value(0));
        QCOMPARE(TestFiles::read(backup), before);
        QCOMPARE(Dialogs::last().title, QStringLiteral("Evento desativado"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Evento NPC desativado.<br><br>Backup: %1<br><br>No jogo (GM): <b>%2</b>").arg(backup, kGm));
        QCOMPARE(changed.size(), 1);
        // The stub still has a comment line, which the page uses as both name and description.
        // With no blocks in it, the state is shown as deactivated even though the file exists.
        QCOMPARE(p.row(0), QStringList({"○ Desativado", "NPCEvento desativado pelo QEL Event Manager", "0",
                                        "NPCEvento desativado pelo QEL Event Manager"}));
        // The live row stays highlighted when deactivated, while the template that used to match
        // it loses its highlight.
        QVERIFY(p.highlighted(0));
        QCOMPARE(p.row(1).first(), QStringLiteral("○ Desativado"));
        QVERIFY(!p.highlighted(1));
        QCOMPARE(p.buttonState(0), QStringLiteral("Ativar template... +"));
        QCOMPARE(p.buttonState(1), QStringLiteral("Ja desativado -"));
    }

    // A change that failed once it had begun: the page shows the disk again
    // and asks for a reload; one that failed before it began changes nothing.
    void failedChanges_data()
    {
        QTest::addColumn<bool>("activate");
        QTest::newRow("activation") << true;
        QTest::newRow("deactivation") << false;
    }

    void failedChanges()
    {
        QFETCH(bool, activate);
        Release rel;
        rel.add(QStringLiteral("NPCEvento.txt"), "# A\n");
        // Two blocks of 25 bytes plus 4000 spaces make 4050 bytes, well above the limit set for
        // the activation case.
        rel.add(QStringLiteral("NPCEvento_Grande.txt"), headers(2) + QByteArray(4000, ' '));
        Page p;
        QSignalSpy changed(&p.w, &EventListWidget::activeEventChanged);
        QSignalSpy failed(&p.w, &EventListWidget::activeEventChangeFailed);
        p.table()->selectRow(1);
        Dialogs::queueButton(QMessageBox::Yes);
        {
            // Each limit lies between the backup and the file to be written. The 4-byte backup
            // fits under both, while the 4050-byte template exceeds 1000 and the 95-byte stub
            // exceeds 60. The enclosing block ends the limit's lifetime before the checks run.
            FileSizeLimit limit(activate ? 1000 : 60);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            if (activate)
                p.w.onActivate();
            else
                p.w.onDeactivate();
        }
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, activate ? QStringLiteral("Ativar evento") : QStringLiteral("Desativar evento"));
        QVERIFY2(Dialogs::last().text.contains(QStringLiteral("continua no lugar")), qPrintable(Dialogs::last().text));
        QCOMPARE(TestFiles::read(rel.live()), QByteArray("# A\n"));
        // The backup is written before the live file is touched, so it remains after the failure.
        // Its presence is what separates this case from failureBeforeAnythingChanged().
        QCOMPARE(rel.backups().size(), 1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(failed.size(), 1);
        // Row 1 was selected before the attempt, so a current row of 0 shows that the table was
        // rebuilt.
        QCOMPARE(p.table()->currentRow(), 0); // refreshed
    }

    void failureBeforeAnythingChanged()
    {
        Release rel;
        rel.standard();
        Page p;
        QSignalSpy changed(&p.w, &EventListWidget::activeEventChanged);
        QSignalSpy failed(&p.w, &EventListWidget::activeEventChangeFailed);
        p.table()->selectRow(2);
        // Removes the template after the page has listed it, so the row is still there to activate
        // but its source is gone.
        QVERIFY(QFile::remove(rel.data(QStringLiteral("NPCEvento_Natal.txt"))));
        Dialogs::queueButton(QMessageBox::Yes);
        p.button(0)->click();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Ativar evento"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Arquivo não encontrado: %1").arg(rel.data(QStringLiteral("NPCEvento_Natal.txt"))));
        // Neither signal may fire: nothing on disk changed, so listeners have no reason to reload.
        QCOMPARE(changed.size() + failed.size(), 0);
        QCOMPARE(p.table()->rowCount(), 3); // the table keeps what it showed
        QCOMPARE(p.table()->currentRow(), 2);
        // The missing source is noticed before a backup is made; otherwise each failed attempt
        // would leave one behind.
        QVERIFY(rel.backups().isEmpty());
    }

    void openInEditor()
    {
        Release rel;
        rel.standard();
        Page p;
        QSignalSpy requested(&p.w, &EventListWidget::editEventRequested);
        p.table()->selectRow(1);
        p.button(2)->click();
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.last().first().toString(), rel.data(QStringLiteral("NPCEvento_Boas_Vindas.txt")));
        // A double click on any cell of a row opens that row's file.
        emit p.table()->cellDoubleClicked(2, 3);
        QCOMPARE(requested.size(), 2);
        QCOMPARE(requested.last().first().toString(), rel.data(QStringLiteral("NPCEvento_Natal.txt")));
        // Clears the current cell; onEdit() is then called directly because the button is disabled
        // without a row.
        p.table()->setCurrentCell(-1, -1);
        p.w.onEdit();
        QCOMPARE(requested.size(), 2);
        QVERIFY(!p.button(2)->isEnabled());
    }

    void spawnPositions()
    {
        Release rel;
        rel.add(QStringLiteral("NPCEvento.txt"), headers(3));
        rel.add(QStringLiteral("NPCEvento_Longo.txt"), headers(12));
        rel.add(QStringLiteral("NPCEvento_Vazio.txt"), "// nada\n");
        QVERIFY(TestFiles::write(rel.dir.filePath(QStringLiteral("npc/Guia")), mob(QStringLiteral("Guia"), 500)));
        QVERIFY(TestFiles::write(rel.dir.filePath(QStringLiteral("npc/Mago")), mob(QStringLiteral("Mago"), 502)));
        // Three generators, numbered from 0: Guia, Mago, Guia. Guia has level 500 and Mago 502,
        // which leaves level 501 without a spawn.
        QVERIFY(TestFiles::write(rel.dir.filePath(QStringLiteral("NPCGener.txt")),
                                 "#\nLeader: Guia\nStartX: 10\nStartY: 11\n#\nLeader: Mago\nStartX: 30\nStartY: 31\n"
                                 "#\nLeader: Guia\nStartX: 12\nStartY: 13\n"));
        Page p;
        // Until a catalog is set, the title is a general one and no positions are listed, even
        // though a row is selected.
        QCOMPARE(p.spawnTitle(), QStringLiteral("Posicoes no mapa (somente leitura aqui)"));
        QCOMPARE(p.spawns()->rowCount(), 0);

        NpcSpawnCatalog spawns;
        spawns.scan(rel.dir.path());
        p.w.setSpawnCatalog(&spawns);
        QCOMPARE(p.spawnTitle(), QStringLiteral("Posicoes — Etapa 0 (Lv 500–502)"));
        // Block 0 is level 500 and gives one row for each Guia generator. Block 1 finds no mob of
        // level 501 and gets a placeholder row, and block 2 gives Mago: four rows for three
        // blocks.
        QCOMPARE(p.spawnRows(), QStringList({"Lv.500|10|11|Guia", "Lv.500|12|13|Guia", "Lv.501|—|—|nao encontrado",
                                             "Lv.502|30|31|Mago"}));
        // The second Guia row comes from the third generator, so its number, counted from 0, is 2.
        QCOMPARE(p.spawns()->item(1, 3)->toolTip(), QStringLiteral("npc/Guia · gerador #2"));
        QCOMPARE(p.spawns()->item(2, 1)->toolTip(), QStringLiteral("Nenhum spawn com este Level em NPCGener.txt"));
        QCOMPARE(p.spawns()->item(2, 1)->foreground().color(), QColor(QStringLiteral("#e67e22")));

        p.table()->selectRow(1);
        QCOMPARE(p.spawnTitle(), QStringLiteral("Posicoes — Longo (Lv 500–509)"));
        // Twelve blocks give 13 rows: level 500 appears twice and levels 501 to 511 once each. The
        // range in the title ends at 509 while the table lists them all.
        QCOMPARE(p.spawns()->rowCount(), 13);
        QCOMPARE(p.spawnRows().last(), QStringLiteral("Lv.511|—|—|nao encontrado"));
        p.table()->selectRow(2);
        // A file without blocks still gets a range, 500–500, beside an empty table.
        QCOMPARE(p.spawnTitle(), QStringLiteral("Posicoes — Vazio (Lv 500–500)"));
        QCOMPARE(p.spawns()->rowCount(), 0);
    }

    // ------------------------------------------------------------ the look

    // The selected row's state is drawn in the state's own colour, not in
    // the selection's text colour, in both themes.
    void selectedStateKeepsItsColour_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << int(QelTheme::Dark);
        QTest::newRow("light") << int(QelTheme::Light);
    }

    void selectedStateKeepsItsColour()
    {
        QFETCH(int, mode);
        // The braces matter: with parentheses the line would declare a function taking a parameter
        // called mode instead of creating the guard.
        ThemeGuard theme{QelTheme::Mode(mode)};
        Release rel;
        rel.standard();
        Page p;
        p.w.resize(900, 500);
        p.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.w));
        QCOMPARE(p.table()->currentRow(), 0);
        QCOMPARE(p.row(0).first(), QStringLiteral("● Carregado"));
        QTRY_VERIFY(hasColour(p.table(), 0, QColor(QStringLiteral("#50b86c"))));
        // Selected elsewhere, the template row is drawn in its own colour.
        p.table()->selectRow(1);
        QTRY_VERIFY(hasColour(p.table(), 1, QColor(QStringLiteral("#4a90d9"))));
    }

    // Rows grow to hold a description wrapped onto more lines; none is
    // lower than 36 px.
    void rowsHoldWrappedDescriptions()
    {
        ThemeGuard theme(QelTheme::Dark);
        Release rel;
        rel.standard();
        rel.add(QStringLiteral("NPCEvento_Longo.txt"),
                "# Um evento de descricao longa, que numa janela estreita ocupa duas ou tres linhas da tabela de "
                "templates sem perder nada do que diz\n");
        Page p;
        p.w.resize(700, 600);
        p.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.w));
        QTableWidget* t = p.table();
        int longRow = -1;
        for (int r = 0; r < t->rowCount(); ++r) {
            // The row is found by name, because its index depends on how the templates are sorted.
            if (t->item(r, 1)->text() == QStringLiteral("Longo"))
                longRow = r;
        }
        QVERIFY(longRow >= 0);
        const QString text = t->item(longRow, 3)->text();
        // Measures the text in 8 px less than the column, so the expected height allows for a cell
        // whose text area is narrower than the column.
        const int width = t->columnWidth(3) - 8;
        const int needed = t->fontMetrics().boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height();
        // Checks the test's own premise: if the text fitted on one or two lines, the height
        // comparison below would prove little.
        QVERIFY2(needed > 2 * t->fontMetrics().height(), "the description must wrap onto three lines");
        QTRY_VERIFY2(t->rowHeight(longRow) >= needed, qPrintable(QStringLiteral("%1 < %2").arg(t->rowHeight(longRow)).arg(needed)));
        for (int r = 0; r < t->rowCount(); ++r)
            QVERIFY(t->rowHeight(r) >= 36);
    }

    // At the page's size in the smallest window (1100 x 740) the template
    // table shows all five rows beside the position table's header and
    // first row (the gaps narrow there); in the start window (1320 x 860)
    // every row shows with the usual gaps, and the table takes no room
    // beyond its rows.
    void tablesShareThePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("deferred");
        // The page grows with the window: 220 px wider and 120 px higher turns 665 x 398 into 885
        // x 518. The rows built when shown use the same widths with 23 px less height, 375 and
        // 495.
        QTest::newRow("1100x740") << QSize(665, 398) << 5 << false;
        QTest::newRow("1320x860") << QSize(885, 518) << 5 << false;
        // In the main window the page is built when first shown, and the
        // general log below the hub leaves it 375 px at 1100 x 740.
        QTest::newRow("1100x740, built when shown") << QSize(665, 375) << 5 << true;
        QTest::newRow("1320x860, built when shown") << QSize(885, 495) << 5 << true;
    }

    void tablesShareThePage()
    {
        QFETCH(QSize, size);
        QFETCH(int, rows);
        QFETCH(bool, deferred);
        ThemeGuard theme(QelTheme::Dark);
        Release rel;
        rel.standard();
        rel.add(QStringLiteral("NPCEvento_Caca_Ovos.txt"), "// ===== NPCEvento Caca aos Ovos: ovos coloridos viram premios =====\n" + headers(2));
        rel.add(QStringLiteral("NPCEvento_Progressao.txt"),
                "// ===== NPCEvento Progressao: trilha de evolucao do personagem (500 a 509) =====\n" + headers(10));
        // Two generators share one level 500 leader, so the first block fills two rows of the
        // position table.
        QVERIFY(TestFiles::write(rel.dir.filePath(QStringLiteral("NPCGener.txt")),
                                 "#\nLeader: Guia\nStartX: 1\nStartY: 2\n#\nLeader: Guia\nStartX: 3\nStartY: 4\n"));
        QVERIFY(TestFiles::write(rel.dir.filePath(QStringLiteral("npc/Guia")), mob(QStringLiteral("Guia"), 500)));
        NpcSpawnCatalog spawns;
        spawns.scan(rel.dir.path());
        // The optional lets one body serve both cases. The deferral covers the construction of the
        // Page and is released right after it; resetting an empty optional does nothing.
        std::optional<FirstShowBuilder::Deferral> deferral;
        if (deferred)
            deferral.emplace();
        Page p;
        deferral.reset();
        p.w.setSpawnCatalog(&spawns);
        p.w.refresh();
        p.w.resize(size);
        p.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.w));
        // The child tables are looked up only after the window is exposed, since a deferred page
        // is not built before it is shown.
        QCOMPARE(p.table()->rowCount(), 5);
        QTableWidget* t = p.table();
        auto wholeRows = [t] {
            int n = 0;
            for (int r = 0; r < t->rowCount(); ++r) {
                const QRect cell = t->visualItemRect(t->item(r, 0));
                // QRect::bottom() is the last pixel inside the rectangle, so < is the right test:
                // a 36 px row at the top has bottom 35 and fits a viewport 36 px high.
                if (cell.top() >= 0 && cell.bottom() < t->viewport()->height())
                    ++n;
            }
            return n;
        };
        auto geometry = [&] {
            QStringList heights;
            for (int r = 0; r < t->rowCount(); ++r)
                heights << QString::number(t->rowHeight(r));
            return QStringLiteral("%1 whole rows; table %2 px, rows %3; positions %4 px")
                .arg(QString::number(wholeRows()), QString::number(t->height()), heights.join(QLatin1Char(' ')),
                     QString::number(p.spawns()->height()));
        };
        // Retried because row heights and the split between the two tables may settle after the
        // window is exposed. On failure the message gives the measured heights.
        QTRY_VERIFY2(wholeRows() >= rows, qPrintable(geometry()));
        QTableWidget* s = p.spawns();
        QVERIFY(s->rowCount() >= 1);
        const QRect first = s->visualItemRect(s->item(0, 0));
        QVERIFY2(first.bottom() < s->viewport()->height(), "the position table shows its first row");
        if (rows == t->rowCount()) {
            // The height the table needs without scrolling: its header, the sum of its row heights
            // and the frame at top and bottom. The check allows 2 px more, so spare room has to go
            // elsewhere on the page.
            const int content = t->horizontalHeader()->height() + t->verticalHeader()->length() + 2 * t->frameWidth();
            QVERIFY2(t->height() <= content + 2, qPrintable(QStringLiteral("%1 > %2").arg(t->height()).arg(content)));
        }
    }
};

QEL_TEST_MAIN(tst_EventListWidget)
#include "tst_EventListWidget.moc"
