/*
 * Drives the schedule page as a user would: it sets cell texts, clicks buttons found by their
 * labels, then compares the table, the last recorded dialog, the status signal and the bytes on
 * disk. Most tests start from a Fixture, which writes the demo Scheduled.xml and keeps its
 * original bytes for comparison. setGameServerPath() loads the file, so it comes before any edit
 * of loaded rows. The failure tests share one theme: a save that cannot finish must say why and
 * leave the old file as it was.
 */
#include "TestMain.h"

#include "DemoRelease.h"
#include "FileSizeLimit.h"
#include "ScheduledEditorWidget.h"
#include "ScheduledModel.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

// Matches the whole label and returns null when no button has it. Callers click the result
// directly, so a label changed in the page has to be changed here too.
QPushButton* button(QWidget& page, const QString& text)
{
    for (QPushButton* b : page.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QTableWidget* table(QWidget& page)
{
    return page.findChild<QTableWidget*>();
}

// Turns each row into one string with cells joined by '|'. A cell without an item becomes "-",
// which keeps it apart from an item with empty text.
QStringList rows(QWidget& page)
{
    QStringList out;
    QTableWidget* t = table(page);
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QStringLiteral("-"));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The error label is known only by the colour in its style sheet, so a new colour in the page
// needs the same change here. Returns null when no label carries it.
QLabel* errorLabel(QWidget& page)
{
    for (QLabel* l : page.findChildren<QLabel*>()) {
        if (l->styleSheet().contains(QStringLiteral("#e74c3c")))
            return l;
    }
    return nullptr;
}

// A release folder holding the demo files, plus shortcuts to the one file the page edits. file()
// and backups() read the disk on every call, so they show the state after a save, while demo stays
// as it was at the start.
struct Fixture
{
    Fixture()
    {
        DemoOptions options;
        options.root = release.root();
        QString error;
        writeDemoMissions(options, &error);
        // Read before a page exists, so these are the bytes from before any load or save.
        demo = file();
    }
    QString gameServer() const { return release.gameServer(); }
    QString dataDir() const { return release.gameServer() + QStringLiteral("/Data"); }
    QString path() const { return dataDir() + QStringLiteral("/Scheduled.xml"); }
    QByteArray file() const { return TestFiles::read(path()); }
    // The page puts a suffix after ".bak.", hence the wildcard. Only plain files count.
    QStringList backups() const
    {
        return QDir(dataDir()).entryList({QStringLiteral("Scheduled.xml.bak.*")}, QDir::Files);
    }

    TempRelease release;
    QByteArray demo;
};

} // namespace

class tst_ScheduledEditorWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so Dialogs::last() cannot
    // return a box left by an earlier one.
    void init() { Dialogs::clear(); }

    // Without a path the page already has its columns, headers and buttons, just no rows.
    void layout()
    {
        ScheduledEditorWidget page;
        QTableWidget* t = table(page);
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << t->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"Mes", "Dia", "Hora", "Min", "Comando"}));
        QVERIFY(button(page, QStringLiteral("Adicionar")));
        QVERIFY(button(page, QStringLiteral("Remover")));
        QVERIFY(button(page, QStringLiteral("Salvar Scheduled.xml")));
    }

    // The demo file shows as is, a month of 13 and a negative minute
    // included, and a save without an edit writes it back byte for byte
    // after a backup; the box names the GM command.
    void loadAndSaveUnchanged()
    {
        Fixture f;
        ScheduledEditorWidget page;
        QSignalSpy status(&page, &ScheduledEditorWidget::statusMessage);
        page.setGameServerPath(f.gameServer());
        // A load that succeeds is silent; the signal is spied on before the path is set so that
        // nothing is missed.
        QVERIFY(status.isEmpty());
        QCOMPARE(rows(page), (QStringList{"12|24|20|0|+boss status 1", "13|1|0|0|+event natal 0",
                                          "6|15|18|-30|+notice Guerra de guildas em 30 minutos"}));
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        QCOMPARE(f.file(), f.demo);
        QCOMPARE(f.backups().size(), 1);
        // The backup lies beside the original in the Data folder, and the box shows its full path.
        const QString backup = f.dataDir() + QLatin1Char('/') + f.backups().first();
        QCOMPARE(TestFiles::read(backup), f.demo);
        QVERIFY(!QFile::exists(f.path() + QStringLiteral(".tmp")));
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Agenda"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Salvo: %1\nBackup: %2\n\nGM: /admin +reload scheduled").arg(f.path(), backup));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Scheduled.xml salvo."));
        // The second signal argument marks an error: false here, true in the failure tests below.
        QCOMPARE(status.last().at(1).toBool(), false);
    }

    // A control character pasted into a command stops the save with a
    // message naming the row, the field and the character; nothing is
    // written, not even a backup.
    void controlCharacterStopsTheSave()
    {
        Fixture f;
        ScheduledEditorWidget page;
        page.setGameServerPath(f.gameServer());
        auto* table = page.findChild<QTableWidget*>();
        QVERIFY(table);
        // Table indexes start at 0, the message counts from 1: row 1 is reported as "linha 2".
        // Column 4 is "Comando".
        table->item(1, 4)->setText(QStringLiteral("+event \x1B natal"));
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Agenda"));
        QVERIFY2(Dialogs::last().text.contains(QLatin1String("\"Comando\" da linha 2"))
                     && Dialogs::last().text.contains(QLatin1String("U+001B")),
                 qPrintable(Dialogs::last().text));
        QCOMPARE(f.file(), f.demo);
        QVERIFY(f.backups().isEmpty());
        QVERIFY(!QFile::exists(f.path() + QStringLiteral(".tmp")));
    }

    // Edits survive adding and removing rows, and the file changes only
    // where the edits are.
    void editsSurviveRowChanges()
    {
        Fixture f;
        ScheduledEditorWidget page;
        page.setGameServerPath(f.gameServer());
        QTableWidget* t = table(page);
        t->item(0, 1)->setText(QStringLiteral("25"));
        // Blanks around a command are part of it and must reach the file untrimmed, unlike those
        // around a number.
        t->item(2, 4)->setText(QStringLiteral("  +notice Guerra agora  "));
        // A new row goes to the end with fixed starting values, 1|1|0|0|+boss status 1. The two
        // edits above must still be there afterwards.
        button(page, QStringLiteral("Adicionar"))->click();
        QCOMPARE(rows(page), (QStringList{"12|25|20|0|+boss status 1", "13|1|0|0|+event natal 0",
                                          "6|15|18|-30|  +notice Guerra agora  ", "1|1|0|0|+boss status 1"}));
        // Remover acts on the current row, here the one with month 13. The rows after it move up
        // with their edited texts.
        t->setCurrentCell(1, 0);
        button(page, QStringLiteral("Remover"))->click();
        QCOMPARE(rows(page), (QStringList{"12|25|20|0|+boss status 1", "6|15|18|-30|  +notice Guerra agora  ",
                                          "1|1|0|0|+boss status 1"}));
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();

        // The expected file is the demo with the same four changes made by hand: day 24 to 25, the
        // second command cut out, the notice text replaced, and the new command put in before the
        // timezone element. Any other byte that differs fails the test.
        QByteArray expected = f.demo;
        expected.replace("  <day>24</day>\n", "  <day>25</day>\n");
        expected.replace(" <command>\n  <month>13</month>\n  <day>1</day>\n  <hour>0</hour>\n  <min>0</min>\n"
                         "  <commandline>+event natal 0</commandline>\n </command>\n",
                         "");
        expected.replace("+notice Guerra de guildas em 30 minutos", "  +notice Guerra agora  ");
        expected.replace(" <timezone>", " <command>\n  <month>1</month>\n  <day>1</day>\n  <hour>0</hour>\n"
                                        "  <min>0</min>\n  <commandline>+boss status 1</commandline>\n"
                                        " </command>\n <timezone>");
        QCOMPARE(f.file(), expected);
    }

    // A cell still open in its editor is taken in before rows move.
    void openEditorIsCommitted()
    {
        Fixture f;
        ScheduledEditorWidget page;
        page.setGameServerPath(f.gameServer());
        page.show();
        QTableWidget* t = table(page);
        t->setCurrentCell(1, 2);
        t->editItem(t->item(1, 2));
        // While a cell is being edited, indexWidget() returns its editor, which is a line edit for
        // plain text items.
        auto* editor = qobject_cast<QLineEdit*>(t->indexWidget(t->currentIndex()));
        QVERIFY(editor);
        // This changes only the editor; the item keeps its old text until the editor is committed.
        editor->setText(QStringLiteral("23"));
        // Called directly, with no focus change that could close the editor first, so onAdd()
        // itself has to take in the 23 before it changes the rows.
        page.onAdd();
        QCOMPARE(t->item(1, 2)->text(), QStringLiteral("23"));
        QCOMPARE(t->rowCount(), 4);
    }

    // A number cell refuses text that is not an integer: it shows the
    // stored value again, and the file keeps it.
    void numberCellsRefuseText_data()
    {
        // The edited cell is the hour of the first command, which is 20 in the demo; "shown" is 20
        // wherever the typed text must be refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters") << "abc" << "20";
        QTest::newRow("number then letter") << "7a" << "20";
        QTest::newRow("empty") << "" << "20";
        // One more than the largest 32-bit integer, 2147483647, so it is refused and not wrapped
        // round.
        QTest::newRow("beyond 32 bits") << "2147483648" << "20";
        // Accepted as 7, though the cell keeps the blanks until the table is filled again.
        QTest::newRow("blanks around") << " 7 " << " 7 ";
        // Only the form of the number is checked, not its range: an hour of -1 is taken.
        QTest::newRow("negative") << "-1" << "-1";
    }

    void numberCellsRefuseText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture f;
        ScheduledEditorWidget page;
        page.setGameServerPath(f.gameServer());
        // setText() raises the table's change signals just as a finished edit does, so the page's
        // check runs at once.
        table(page)->item(0, 2)->setText(typed);
        QCOMPARE(table(page)->item(0, 2)->text(), shown);
        button(page, QStringLiteral("Adicionar"))->click();
        // Adding a row shows every cell from its stored number again. " 7 " becomes "7", and a
        // refused "abc" is still 20.
        QCOMPARE(table(page)->item(0, 2)->text(), QString::number(shown.trimmed().toInt()));
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        ScheduledModel saved;
        QVERIFY(saved.load(f.path()));
        // The saved file is read through the model, which proves that the stored number was
        // written and not the cell text.
        QCOMPARE(saved.commands.at(0).hour, shown.trimmed().toInt());
    }

    void removeWithoutCurrentRow()
    {
        Fixture f;
        ScheduledEditorWidget page;
        page.setGameServerPath(f.gameServer());
        // With no current cell there is nothing to remove, and the click must leave all three rows
        // alone.
        table(page)->setCurrentItem(nullptr);
        button(page, QStringLiteral("Remover"))->click();
        QCOMPARE(table(page)->rowCount(), 3);
    }

    // An empty list is saved as an empty root; the element this format does
    // not know and the comment stay.
    void emptyTableSaves()
    {
        Fixture f;
        ScheduledEditorWidget page;
        page.setGameServerPath(f.gameServer());
        for (int i = 0; i < 3; ++i) {
            // Each removal moves the next command to row 0. The current cell is set every time, so
            // the loop does not depend on where a removal leaves it.
            table(page)->setCurrentCell(0, 0);
            button(page, QStringLiteral("Remover"))->click();
        }
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        QCOMPARE(f.file(), QByteArray("<?xml version=\"1.0\"?>\n<!-- Agenda de comandos GM da release de demonstracao -->\n"
                                      "<scheduled>\n <timezone>America/Sao_Paulo</timezone>\n</scheduled>\n"));
        // Saving an empty list still backs up the old file.
        QCOMPARE(f.backups().size(), 1);
    }

    // A file that exists but cannot be read is never saved over.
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
        // The demo file must go first, since mkpath() cannot make a folder where a file of that
        // name exists.
        QFile::remove(f.path());
        const QByteArray broken = "<scheduled>\n <command>\n";
        if (folder)
            QVERIFY(QDir().mkpath(f.path()));
        else
            QVERIFY(TestFiles::write(f.path(), broken));
        ScheduledEditorWidget page;
        QSignalSpy status(&page, &ScheduledEditorWidget::statusMessage);
        page.setGameServerPath(f.gameServer());
        // The XML message goes on with a position after the bracket, so only its start is
        // compared.
        const QString reason = folder ? QStringLiteral("Falha ao abrir %1").arg(f.path()) : QStringLiteral("XML invalido (");
        QCOMPARE(status.size(), 1);
        QVERIFY(status.last().at(0).toString().startsWith(reason));
        QCOMPARE(status.last().at(1).toBool(), true);
        // The reason stays visible on the page as well as going out once through the signal.
        QVERIFY(errorLabel(page));
        QVERIFY(errorLabel(page)->text().startsWith(reason));

        // A row can still be added after a failed load, but that does not unlock saving: the box
        // repeats the load error and says nothing was written.
        button(page, QStringLiteral("Adicionar"))->click();
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Agenda"));
        QVERIFY(Dialogs::last().text.startsWith(reason));
        QVERIFY(Dialogs::last().text.contains(QStringLiteral("Nada foi gravado")));
        if (!folder)
            QCOMPARE(f.file(), broken);
        QVERIFY(f.backups().isEmpty());
    }

    // A missing file is created in the written form, without a backup.
    void missingFileIsCreated()
    {
        Fixture f;
        QFile::remove(f.path());
        ScheduledEditorWidget page;
        QSignalSpy status(&page, &ScheduledEditorWidget::statusMessage);
        page.setGameServerPath(f.gameServer());
        QCOMPARE(status.size(), 1);
        // A missing file is reported too, yet unlike the failed loads above it does not block the
        // save that follows.
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Arquivo nao encontrado: %1").arg(f.path()));
        button(page, QStringLiteral("Adicionar"))->click();
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        // With no old file there is no "Backup:" line in the box.
        QCOMPARE(Dialogs::last().text, QStringLiteral("Salvo: %1\n\nGM: /admin +reload scheduled").arg(f.path()));
        QCOMPARE(f.file(), QByteArray("<?xml version=\"1.0\"?>\n<scheduled>\n <command>\n  <month>1</month>\n"
                                      "  <day>1</day>\n  <hour>0</hour>\n  <min>0</min>\n"
                                      "  <commandline>+boss status 1</commandline>\n </command>\n</scheduled>\n"));
        QVERIFY(f.backups().isEmpty());
    }

    // A relative path is treated like no path at all, since it would depend on the folder the
    // program was started in.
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
        QVERIFY(QDir::setCurrent(work.path()));
        // This makes "GameServer" a path that would really resolve, so the refusal cannot be put
        // down to a missing folder.
        QVERIFY(QDir().mkpath(QStringLiteral("GameServer/Data")));
        ScheduledEditorWidget page;
        if (set)
            page.setGameServerPath(dir);
        button(page, QStringLiteral("Adicionar"))->click();
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        // Restored before the checks, because a failing check returns from the function and would
        // leave later tests in the temporary folder.
        QDir::setCurrent(previous);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QVERIFY(Dialogs::last().text.startsWith(QStringLiteral("Nenhuma pasta do GameServer configurada")));
        // Hidden entries are listed as well, so a stray file of any name would show next to the
        // one folder made above.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("GameServer")});
        QVERIFY(QDir(work.path() + QStringLiteral("/GameServer/Data")).isEmpty());
    }

    // Every failed write says why and names the path.
    void failedWritesNameTheirReason()
    {
        Fixture f;
        ScheduledEditorWidget page;
        QSignalSpy status(&page, &ScheduledEditorWidget::statusMessage);
        page.setGameServerPath(f.gameServer());
        const QString temporary = f.path() + QStringLiteral(".tmp");
        // A folder sitting on the temporary file's name makes opening it for writing fail,
        // whatever the user's rights.
        QVERIFY(QDir().mkpath(temporary));
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        // The system's reason follows the colon and varies, so the comparison stops before it.
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao gravar %1: ").arg(temporary)),
                 qPrintable(Dialogs::last().text));
        QCOMPARE(status.last().at(1).toBool(), true);
        QCOMPARE(f.file(), f.demo);
    }

    // A full disk: the backup of a large old file fails, the file stays.
    void failedBackupStopsTheSave()
    {
        Fixture f;
        ScheduledModel big;
        ScheduledCommand c;
        // Makes the old file far larger than the 8192 bytes allowed below.
        c.commandline = QString(60000, QLatin1Char('x'));
        big.commands = {c};
        QVERIFY(big.save(f.path()));
        const QByteArray before = f.file();
        ScheduledEditorWidget page;
        page.setGameServerPath(f.gameServer());
        // The new document becomes short enough to fit under the limit, so only the copy of the
        // old one can go over it.
        table(page)->item(0, 4)->setText(QStringLiteral("+curto"));
        {
            // The limit object lives only in this block and is gone before the results are
            // checked.
            FileSizeLimit limit(8192);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        }
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao criar backup: %1.bak.").arg(f.path())),
                 qPrintable(Dialogs::last().text));
        QCOMPARE(f.file(), before);
        // The temporary file is cleaned up even though the save stopped at the backup.
        QVERIFY(!QFile::exists(f.path() + QStringLiteral(".tmp")));
    }

    // Without a Data folder the save stops at the temporary file.
    void noDataFolder()
    {
        // A bare release without the demo files, so it has no Data folder. Saving must not create
        // one.
        TempRelease release;
        ScheduledEditorWidget page;
        page.setGameServerPath(release.gameServer());
        button(page, QStringLiteral("Salvar Scheduled.xml"))->click();
        const QString temporary = release.gameServer() + QStringLiteral("/Data/Scheduled.xml.tmp");
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao gravar %1").arg(temporary)),
                 qPrintable(Dialogs::last().text));
        QVERIFY(!QFileInfo::exists(release.gameServer() + QStringLiteral("/Data")));
    }

    // reload() reads the file again: the unsaved month 3 is lost and the stored 12 returns.
    void reloadDropsEdits()
    {
        Fixture f;
        ScheduledEditorWidget page;
        page.setGameServerPath(f.gameServer());
        table(page)->item(0, 0)->setText(QStringLiteral("3"));
        page.reload();
        QCOMPARE(table(page)->item(0, 0)->text(), QStringLiteral("12"));
    }
};

QEL_TEST_MAIN(tst_ScheduledEditorWidget)
#include "tst_ScheduledEditorWidget.moc"
