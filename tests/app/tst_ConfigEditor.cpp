/*
 * Drives ConfigEditor over a small temporary release and checks its rows, status line, message
 * boxes and the bytes of the files. Fixture writes and backdates the files and scans them; the
 * dialog is built from that scan, and Ui finds its widgets. A test then fills in fields, triggers
 * an action and compares the outcome. The backdated file times tell a file left alone from one
 * rewritten with the same bytes. Message boxes go through the shared Dialogs record, where an
 * answer has to be queued before the action that asks for it.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "ConfigEditor.h"
#include "Dialogs.h"
#include "ProjectScanner.h"
#include "TempRelease.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

// Far in the past, so that any later write gives the file a different time, and in whole seconds,
// so that it compares equal after being stored.
const QDateTime kOldTime(QDate(2001, 2, 3), QTime(4, 5, 6));

// Opens the file without truncating it, as setFileTime needs an open file. If opening fails, the
// time stays recent and untouched() returns false, so the test fails instead of passing by
// mistake.
void setOldTime(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(kOldTime, QFileDevice::FileModificationTime);
}

// True only while the file still has the time from setOldTime. A missing file has no valid time
// and gives false too.
bool untouched(const QString& path)
{
    return QFileInfo(path).lastModified() == kOldTime;
}

// The dialog over a small release:
//   DataServer/localip.txt      10.0.0.1 (CRLF)
//   GameServer/gameconfig.txt   10.0.0.10 only
//   GameServer/serverip.txt     10.0.0.10 and 10.0.0.1
//   QELVARIN/serverlist.txt     192.0.2.5
struct Fixture
{
    // Owns the folder on disk, which goes away with the Fixture; a test has to keep the Fixture
    // for as long as it needs the files.
    TempRelease release;
    QString localIp, gameConfig, serverIp, serverList;

    Fixture()
    {
        localIp = release.addFile(QStringLiteral("DataServer/localip.txt"), "10.0.0.1\r\n");
        gameConfig = release.addFile(QStringLiteral("GameServer/gameconfig.txt"), "[net]\r\nhost=10.0.0.10\r\n");
        serverIp = release.addFile(QStringLiteral("GameServer/serverip.txt"), "10.0.0.10 7514\n10.0.0.1 7515\n");
        serverList = release.addFile(QStringLiteral("QELVARIN/serverlist.txt"), "1 Mundo 192.0.2.5 8281\n");
        // Done after the last file is written, since writing sets a new time.
        for (const QString& p : files())
            setOldTime(p);
    }
    // Only the fixture's own four files. A file that a test adds later is not in the list.
    QStringList files() const { return {localIp, gameConfig, serverIp, serverList}; }
    // Reads the disk anew at each call. The result is a snapshot: a dialog built from it does not
    // know of later changes until it scans again.
    ProjectInfo scan() const { return ProjectScanner().scanProject(release.root()); }
};

// Returns the first field with exactly this placeholder, or null.
QLineEdit* lineEdit(QWidget* parent, const QString& placeholder)
{
    for (QLineEdit* e : parent->findChildren<QLineEdit*>()) {
        if (e->placeholderText() == placeholder)
            return e;
    }
    return nullptr;
}

// Compares the whole label. Callers click the result straight away, so a label changed in the
// dialog has to be changed in the tests as well.
QPushButton* button(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Pointers to widgets that belong to the dialog, so a Ui is made after its dialog and must not be
// used once the dialog is gone.
struct Ui
{
    QTreeWidget* tree;
    QLineEdit* oldIp;
    QLineEdit* newIp;
    QLineEdit* autoIp;
    QLabel* status;

    // A widget that is not found stays null. listsEveryAddressPerFile checks all five pointers;
    // the other tests count on them.
    explicit Ui(ConfigEditor& d)
        : tree(d.findChild<QTreeWidget*>(QStringLiteral("ipTree")))
        , oldIp(lineEdit(&d, QStringLiteral("IP antigo")))
        , newIp(lineEdit(&d, QStringLiteral("IP novo")))
        , autoIp(lineEdit(&d, QStringLiteral("Novo IP para TODOS os arquivos…")))
        , status(d.findChild<QLabel*>(QStringLiteral("statusLabel")))
    {
    }
    // Success and failure are told apart by the colour in the label's style sheet. With neither
    // colour set, both functions return false.
    bool statusOk() const { return status->styleSheet().contains(QLatin1String("#50b86c")); }
    bool statusFailed() const { return status->styleSheet().contains(QLatin1String("#e74c3c")); }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            out << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        }
        return out;
    }
};

} // namespace

class TestConfigEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls it before each test function and each data row, so the counts of shown dialogs
    // start from zero.
    void init() { Dialogs::clear(); }

    void configType_data();
    void configType();
    void listsEveryAddressPerFile();
    void fileColumnElidesInTheMiddle();
    void noneRow();
    void vanishedFolderShowsNoneAfterRefresh();
    void doubleClickFillsOldIp();
    void changeIpTouchesOnlyExactMatches();
    void changeIpTrimsAndRewritesEqual();
    void changeIpEmptyFields_data();
    void changeIpEmptyFields();
    void changeIpRejectsInvalidAddress_data();
    void changeIpRejectsInvalidAddress();
    void changeIpNotListed();
    void changeIpCountsOnlyRewrittenAndListsFailures();
    void changeIpAddressGoneSinceScan();
    void autoIpRewritesEverything();
    void autoIpDeclined();
    void autoIpAllAlreadyEqual();
    void autoIpEmptyOrInvalid();
    void autoIpListsFailures();
    void closeAccepts();
};

void TestConfigEditor::configType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    // None of these paths exists on disk. The first rows show that the file name is matched
    // without regard to case and wins over the folder: ServerList.txt is a ServerList even in
    // DataServer.
    QTest::newRow("serverlist") << "/r/QELVARIN/serverlist.txt" << "ServerList";
    QTest::newRow("serverlist in DataServer") << "/r/DataServer/ServerList.txt" << "ServerList";
    QTest::newRow("biserver") << "/r/GameServer/BIServer.txt" << "BIServer";
    QTest::newRow("localip") << "/r/DataServer/localip.txt" << "LocalIP";
    QTest::newRow("serverip") << "/r/GameServer/serverip.txt" << "ServerIP";
    // For SQL.ini the folder decides: DataServer here, MySQL two rows further down.
    QTest::newRow("SQL.ini in DataServer") << "/r/DataServer/SQL.ini" << "DataServer";
    QTest::newRow("Config.txt in DataServer") << "/r/DataServer/Config.txt" << "DataServer";
    QTest::newRow("sql.ini") << "/r/db/sql.ini" << "MySQL";
    // Config.txt says little by itself, so its folder gives the type.
    QTest::newRow("mysql folder") << "/r/mysql/Config.txt" << "MySQL";
    QTest::newRow("client server.txt") << "/r/Cliente/server.txt" << "Cliente";
    QTest::newRow("json") << "/r/api/config.json" << "JSON";
    QTest::newRow("gameconfig") << "/r/GameServer/gameconfig.txt" << "Outro";
    // A name that merely begins like Config.txt must not be taken for it.
    QTest::newRow("Configuration.ini") << "/r/GameServer/Configuration.ini" << "Outro";
}

void TestConfigEditor::configType()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    QCOMPARE(ConfigEditor::configType(path), type);
}

void TestConfigEditor::listsEveryAddressPerFile()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    QVERIFY(ui.tree && ui.oldIp && ui.newIp && ui.autoIp && ui.status);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Editor de IPs — ") + QDir(f.release.root()).dirName());
    QCOMPARE(ui.tree->columnCount(), 3);
    QCOMPARE(ui.tree->headerItem()->text(0), QStringLiteral("IP"));
    QCOMPARE(ui.tree->headerItem()->text(1), QStringLiteral("Arquivo"));
    QCOMPARE(ui.tree->headerItem()->text(2), QStringLiteral("Tipo"));
    QCOMPARE(ui.rows(), QStringList({
                            QStringLiteral("10.0.0.1|") + f.localIp + QStringLiteral("|LocalIP"),
                            QStringLiteral("10.0.0.10|") + f.gameConfig + QStringLiteral("|Outro"),
                            QStringLiteral("10.0.0.10|") + f.serverIp + QStringLiteral("|ServerIP"),
                            QStringLiteral("10.0.0.1|") + f.serverIp + QStringLiteral("|ServerIP"),
                            QStringLiteral("192.0.2.5|") + f.serverList + QStringLiteral("|ServerList"),
                        }));
    // The status line stays empty until an action has run.
    QVERIFY(ui.status->text().isEmpty());
}

// Paths share their start (the release folder) and differ at the file: the
// column cuts them in the middle and the tip holds the whole path.
void TestConfigEditor::fileColumnElidesInTheMiddle()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    QCOMPARE(ui.tree->textElideMode(), Qt::ElideMiddle);
    // Without it, an empty tree would pass the loop below with nothing checked.
    QVERIFY(ui.tree->topLevelItemCount() > 0);
    for (int i = 0; i < ui.tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui.tree->topLevelItem(i);
        QCOMPARE(item->toolTip(1), item->text(1));
        QVERIFY(QFileInfo(item->toolTip(1)).isAbsolute());
    }
}

void TestConfigEditor::noneRow()
{
    TempRelease release;
    // The file is a configuration file, but a port number alone is not an address, so there is
    // nothing to list.
    release.addFile(QStringLiteral("DataServer/SQL.ini"), "[MySQL]\nPort=3306\n");
    ConfigEditor dialog(ProjectScanner().scanProject(release.root()));
    Ui ui(dialog);
    // A single row explains the empty list. Its type column is blank, hence the bar at the end.
    QCOMPARE(ui.rows(), QStringList{"nenhum|Nenhum arquivo de configuração com IP encontrado|"});
    ui.oldIp->setText(QStringLiteral("1.2.3.4"));
    QTreeWidgetItem* item = ui.tree->topLevelItem(0);
    // Emitting the signal does the work of a real double click without showing the window. The
    // word "nenhum" must not land in the field as if it were an address.
    emit ui.tree->itemDoubleClicked(item, 0);
    QCOMPARE(ui.oldIp->text(), QStringLiteral("1.2.3.4"));
}

void TestConfigEditor::vanishedFolderShowsNoneAfterRefresh()
{
    // On the heap, so that the folder can be deleted while the dialog is still open.
    auto* f = new Fixture;
    ConfigEditor dialog(f->scan());
    Ui ui(dialog);
    QCOMPARE(ui.tree->topLevelItemCount(), 5);
    delete f;  // the release folder goes away
    button(&dialog, QStringLiteral("Atualizar lista"))->click();
    // The five old rows must not stay on show when the folder can no longer be scanned.
    QCOMPARE(ui.tree->topLevelItemCount(), 1);
    QCOMPARE(ui.tree->topLevelItem(0)->text(0), QStringLiteral("nenhum"));
}

void TestConfigEditor::doubleClickFillsOldIp()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    ui.newIp->setText(QStringLiteral("192.0.2.99"));
    // Row 4 is the last of the five, from serverlist.txt. The click is on the file column, yet the
    // address is taken from the first one.
    emit ui.tree->itemDoubleClicked(ui.tree->topLevelItem(4), 1);
    QCOMPARE(ui.oldIp->text(), QStringLiteral("192.0.2.5"));
    QCOMPARE(ui.newIp->text(), QStringLiteral("192.0.2.99"));
}

void TestConfigEditor::changeIpTouchesOnlyExactMatches()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    ui.oldIp->setText(QStringLiteral("10.0.0.1"));
    ui.newIp->setText(QStringLiteral("192.0.2.77"));
    button(&dialog, QStringLiteral("Trocar IP"))->click();

    // A change of one address is carried out without asking first.
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(ui.status->text(), QStringLiteral("2 arquivo(s) atualizado(s)."));
    QVERIFY(ui.statusOk());
    // The line end must come back as CRLF, not as a bare newline.
    QCOMPARE(TestFiles::read(f.localIp), QByteArray("192.0.2.77\r\n"));
    // Both addresses stand in this one file and only the second may change.
    QCOMPARE(TestFiles::read(f.serverIp), QByteArray("10.0.0.10 7514\n192.0.2.77 7515\n"));
    QVERIFY(untouched(f.gameConfig));
    QVERIFY(untouched(f.serverList));
    // The list was scanned again.
    QVERIFY(ui.rows().contains(QStringLiteral("192.0.2.77|") + f.localIp + QStringLiteral("|LocalIP")));
    QVERIFY(!ui.rows().join(QLatin1Char('\n')).contains(QLatin1String("10.0.0.1|")));
}

void TestConfigEditor::changeIpTrimsAndRewritesEqual()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    // Blanks and tabs around either address, as left by pasting, must not stop the match.
    ui.oldIp->setText(QStringLiteral("  192.0.2.5 \t"));
    ui.newIp->setText(QStringLiteral(" 192.0.2.5  "));
    dialog.onChangeIp();
    // With old and new equal the file is still written and counted. autoIpAllAlreadyEqual expects
    // the opposite of the other action.
    QCOMPARE(ui.status->text(), QStringLiteral("1 arquivo(s) atualizado(s)."));
    QVERIFY(ui.statusOk());
    // The bytes are the same as before, so only the file time can show that it was written.
    QVERIFY(!untouched(f.serverList));
    QCOMPARE(TestFiles::read(f.serverList), QByteArray("1 Mundo 192.0.2.5 8281\n"));
}

void TestConfigEditor::changeIpEmptyFields_data()
{
    QTest::addColumn<QString>("oldIp");
    QTest::addColumn<QString>("newIp");
    QTest::newRow("both empty") << "" << "";
    // The fields are trimmed before the check, so blanks alone count as empty.
    QTest::newRow("old blank") << "   " << "192.0.2.1";
    QTest::newRow("new empty") << "10.0.0.1" << "";
}

void TestConfigEditor::changeIpEmptyFields()
{
    QFETCH(QString, oldIp);
    QFETCH(QString, newIp);
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    ui.oldIp->setText(oldIp);
    ui.newIp->setText(newIp);
    dialog.onChangeIp();
    // One warning in all, even when both fields are empty.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("Erro"));
    QCOMPARE(Dialogs::last().text, QStringLiteral("Preencha ambos os campos de IP."));
    QCOMPARE(Dialogs::last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The refusal is told in the dialog only; the status line and the files stay as they were.
    QVERIFY(ui.status->text().isEmpty());
    for (const QString& p : f.files())
        QVERIFY(untouched(p));
}

void TestConfigEditor::changeIpRejectsInvalidAddress_data()
{
    QTest::addColumn<QString>("newIp");
    // Each row breaks the rule of four numbers from 0 to 255 in its own way. The last two begin
    // with a valid address, so the whole field has to be checked and not just its start.
    QTest::newRow("octet above 255") << "192.0.2.300";
    QTest::newRow("three groups") << "10.0.0";
    QTest::newRow("host name") << "servidor.local";
    QTest::newRow("trailing text") << "10.0.0.2; rm -rf /";
    QTest::newRow("port") << "10.0.0.2:7514";
}

void TestConfigEditor::changeIpRejectsInvalidAddress()
{
    QFETCH(QString, newIp);
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    ui.oldIp->setText(QStringLiteral("10.0.0.1"));
    ui.newIp->setText(newIp);
    dialog.onChangeIp();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("Erro"));
    // The warning has to quote the rejected text, so that the user sees what was wrong.
    QVERIFY2(Dialogs::last().text.contains(newIp), qPrintable(Dialogs::last().text));
    QVERIFY(Dialogs::last().text.contains(QLatin1String("0 a 255")));
    QVERIFY(ui.status->text().isEmpty());
    for (const QString& p : f.files())
        QVERIFY(untouched(p));
}

void TestConfigEditor::changeIpNotListed()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    // Listed only as part of longer addresses.
    f.release.addFile(QStringLiteral("GameServer/biserver.txt"), "110.0.0.1\n");
    ui.oldIp->setText(QStringLiteral("10.0.0.2"));
    ui.newIp->setText(QStringLiteral("192.0.2.1"));
    dialog.onChangeIp();
    // A valid address that no row holds is reported in the status line as a failure, with no
    // message box.
    QCOMPARE(ui.status->text(), QStringLiteral("Nenhum arquivo contém o IP '10.0.0.2'."));
    QVERIFY(ui.statusFailed());
    // Not rescanned: the file added after the scan is not listed.
    QCOMPARE(ui.tree->topLevelItemCount(), 5);
    for (const QString& p : f.files())
        QVERIFY(untouched(p));
}

void TestConfigEditor::changeIpCountsOnlyRewrittenAndListsFailures()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    // After the scan, the file becomes something that cannot be read.
    QVERIFY(QFile::remove(f.serverIp));
    // A folder now stands at the file's path. Opening it as a file fails whatever the user's
    // rights, which removing permissions would not ensure for root.
    QVERIFY(QDir().mkpath(f.serverIp));
    ui.oldIp->setText(QStringLiteral("10.0.0.1"));
    ui.newIp->setText(QStringLiteral("192.0.2.77"));
    dialog.onChangeIp();
    QVERIFY(ui.statusFailed());
    // One bad file does not stop the others or undo them: localip.txt is rewritten and counted,
    // and serverip.txt is named as the failure.
    QVERIFY2(ui.status->text().startsWith(QLatin1String("1 arquivo(s) atualizado(s).")), qPrintable(ui.status->text()));
    QVERIFY(ui.status->text().contains(QLatin1String("Falha em 1 arquivo(s)")));
    QVERIFY(ui.status->text().contains(f.serverIp));
    QVERIFY(!ui.status->text().contains(f.localIp));
    QCOMPARE(TestFiles::read(f.localIp), QByteArray("192.0.2.77\r\n"));
    QVERIFY(QFileInfo(f.serverIp).isDir());
}

void TestConfigEditor::changeIpAddressGoneSinceScan()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    QVERIFY(TestFiles::write(f.serverList, "1 Mundo 192.0.2.6 8281\n"));
    // The write above gave the file a new time, so it is set back before the action is tried.
    setOldTime(f.serverList);
    ui.oldIp->setText(QStringLiteral("192.0.2.5"));
    ui.newIp->setText(QStringLiteral("192.0.2.7"));
    dialog.onChangeIp();
    // The file no longer holds the address: nothing was rewritten, nothing is counted.
    QCOMPARE(ui.status->text(), QStringLiteral("Nenhum arquivo contém o IP '192.0.2.5'."));
    QVERIFY(ui.statusFailed());
    QVERIFY(untouched(f.serverList));
    // The old address was in the list, so this time the release is scanned again and the row shows
    // what the file holds now. In changeIpNotListed the list stays as it was.
    QVERIFY(ui.rows().contains(QStringLiteral("192.0.2.6|") + f.serverList + QStringLiteral("|ServerList")));
}

void TestConfigEditor::autoIpRewritesEverything()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    ui.autoIp->setText(QStringLiteral(" 127.0.0.1 "));
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    Dialogs::queueButton(QMessageBox::Yes);
    button(&dialog, QStringLiteral("Aplicar em tudo"))->click();

    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("question"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("Confirmar"));
    QCOMPARE(Dialogs::last().text, QStringLiteral("Trocar TODOS os IPs de configuração para:\n127.0.0.1\n\nContinuar?"));
    QCOMPARE(Dialogs::last().buttons, QMessageBox::Yes | QMessageBox::No);

    // Files are counted, not addresses: five addresses change in four files.
    QCOMPARE(ui.status->text(), QStringLiteral("4 arquivo(s) atualizado(s) para 127.0.0.1."));
    QVERIFY(ui.statusOk());
    QCOMPARE(TestFiles::read(f.localIp), QByteArray("127.0.0.1\r\n"));
    QCOMPARE(TestFiles::read(f.gameConfig), QByteArray("[net]\r\nhost=127.0.0.1\r\n"));
    QCOMPARE(TestFiles::read(f.serverIp), QByteArray("127.0.0.1 7514\n127.0.0.1 7515\n"));
    QCOMPARE(TestFiles::read(f.serverList), QByteArray("1 Mundo 127.0.0.1 8281\n"));
    // The two addresses in serverip.txt are now the same and share one row, so the list drops from
    // five rows to four.
    QCOMPARE(ui.tree->topLevelItemCount(), 4);
}

void TestConfigEditor::autoIpDeclined()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    // Added after the scan as a probe: a new scan would list it as a sixth row.
    f.release.addFile(QStringLiteral("GameServer/biserver.txt"), "192.0.2.200\n");
    ui.autoIp->setText(QStringLiteral("127.0.0.1"));
    Dialogs::queueButton(QMessageBox::No);
    dialog.onAutoIp();
    QCOMPARE(Dialogs::last().kind, QStringLiteral("question"));
    QVERIFY(ui.status->text().isEmpty());
    // Still five rows, so declining neither writes nor scans again.
    QCOMPARE(ui.tree->topLevelItemCount(), 5);
    for (const QString& p : f.files())
        QVERIFY(untouched(p));
}

void TestConfigEditor::autoIpAllAlreadyEqual()
{
    TempRelease release;
    const QString a = release.addFile(QStringLiteral("DataServer/localip.txt"), "192.0.2.9\n");
    const QString b = release.addFile(QStringLiteral("GameServer/serverip.txt"), "192.0.2.9 7514\n");
    // Set before the dialog exists, so any write by it would show.
    setOldTime(a);
    setOldTime(b);
    ConfigEditor dialog(ProjectScanner().scanProject(release.root()));
    Ui ui(dialog);
    ui.autoIp->setText(QStringLiteral("192.0.2.9"));
    Dialogs::queueButton(QMessageBox::Yes);
    dialog.onAutoIp();
    // Files that already hold the address are skipped, unlike in changeIpTrimsAndRewritesEqual. A
    // count of 0 is still a success here, shown in the success colour.
    QCOMPARE(ui.status->text(), QStringLiteral("0 arquivo(s) atualizado(s) para 192.0.2.9."));
    QVERIFY(ui.statusOk());
    QVERIFY(untouched(a));
    QVERIFY(untouched(b));
}

void TestConfigEditor::autoIpEmptyOrInvalid()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    // Blanks alone are refused with a warning, and no confirmation is asked.
    ui.autoIp->setText(QStringLiteral("   "));
    dialog.onAutoIp();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("Erro"));
    QCOMPARE(Dialogs::last().text, QStringLiteral("Informe o novo IP."));

    ui.autoIp->setText(QStringLiteral("256.0.0.1"));
    // Should the question be asked by mistake, this answer would let the change go ahead, and the
    // checks on the files below would catch it.
    Dialogs::queueButton(QMessageBox::Yes);
    dialog.onAutoIp();
    // Refused before the confirmation is asked.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QVERIFY(Dialogs::last().text.contains(QLatin1String("256.0.0.1")));
    QVERIFY(ui.status->text().isEmpty());
    for (const QString& p : f.files())
        QVERIFY(untouched(p));
}

void TestConfigEditor::autoIpListsFailures()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    Ui ui(dialog);
    // The file is still in the dialog's list but gone from the disk, so it is the one that fails.
    QVERIFY(QFile::remove(f.gameConfig));
    ui.autoIp->setText(QStringLiteral("127.0.0.1"));
    Dialogs::queueButton(QMessageBox::Yes);
    dialog.onAutoIp();
    QVERIFY(ui.statusFailed());
    // The count covers the three files that could be written; the failed one is named after it.
    QVERIFY2(ui.status->text().startsWith(QLatin1String("3 arquivo(s) atualizado(s) para 127.0.0.1.")),
             qPrintable(ui.status->text()));
    QVERIFY(ui.status->text().contains(f.gameConfig));
    // serverlist.txt comes after the missing file in the list, so its new content shows that the
    // work went on past the failure.
    QCOMPARE(TestFiles::read(f.serverList), QByteArray("1 Mundo 127.0.0.1 8281\n"));
}

void TestConfigEditor::closeAccepts()
{
    Fixture f;
    ConfigEditor dialog(f.scan());
    // The spy has to be connected before the click, or the signal would go uncounted.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    button(&dialog, QStringLiteral("Fechar"))->click();
    QCOMPARE(accepted.count(), 1);
    // The dialog offers no cancel result through this button: closing it counts as accepting.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QEL_TEST_MAIN(TestConfigEditor)
#include "tst_ConfigEditor.moc"
