/*
 * Drives a SettingsPage the way a user would, filling rows, clicking buttons found by their text
 * and switching the theme combo, then checks the outcome. A path can live in three places: the
 * text of a row's field, the ProjectSettings singleton in memory and the QSettings store, and many
 * tests turn on which of these an action changes. The singleton, the store and the recorded
 * dialogs outlive a single test, so init() resets them before each one. The last two tests show
 * the page and compare field geometry under an application-wide style sheet.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include "Dialogs.h"
#include "PathPickerRow.h"
#include "ProjectInfo.h"
#include "ProjectSettings.h"
#include "QelTheme.h"
#include "SettingsPage.h"
#include "TempRelease.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

// Object names of the ten path rows. The order matters: rowsAndLabels() and loadShowsEveryValue()
// pair entry i with entry i of their own lists, so index 3, gameServerBinRow, goes with the label
// "zrsrv (binário)".
const char* const kRows[] = {"releaseRootRow",       "dataServerBinRow", "dataServerDirRow", "gameServerBinRow",
                             "gameServerDirRow",     "accountCreaterBinRow", "accountDirRow", "clientExeRow",
                             "winePathRow",          "gameServerPathRow"};

// Matches the whole visible text among all nested buttons, including the "…" button inside a row.
// Gives null when nothing matches, and the tests that click the result at once rely on the text
// being exact.
QPushButton* button(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Finds a row by object name at any depth; null if the page has no such row.
PathPickerRow* row(SettingsPage& page, const char* name)
{
    return page.findChild<PathPickerRow*>(QLatin1String(name));
}

// Reaches the field inside the row, so a test sees the text on screen instead of what path()
// reports. The row must not be null.
QLineEdit* edit(PathPickerRow* r)
{
    return r->findChild<QLineEdit*>();
}

QLabel* status(SettingsPage& page)
{
    return page.findChild<QLabel*>(QStringLiteral("statusLabel"));
}

// The lookup needs both the type and the object name to match, so a second QComboBox named
// QelInput on the page would make the result ambiguous.
QComboBox* themeCombo(SettingsPage& page)
{
    return page.findChild<QComboBox*>(QStringLiteral("QelInput"));
}

// Reads the store, not the singleton, which lets a test tell a saved value from one only held in
// memory. A missing key comes back as an empty string.
QString storedValue(const char* key)
{
    QSettings store(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
    return store.value(QLatin1String(key)).toString();
}

void clearStore()
{
    QSettings store(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
    store.clear();
    store.sync();
}

// Moves the working folder for the life of the object.
class WorkingFolder
{
public:
    // The member is initialised before the body runs, so the old folder is recorded before the
    // move. The working folder belongs to the whole process, which is why it has to be put back.
    explicit WorkingFolder(const QString& path) : previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(previous); }

private:
    QString previous;
};

} // namespace

// Qt Test runs each private slot as a test, calls init() before every one and once per data row,
// and takes the rows for browse() from the slot with the _data suffix.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void rowsAndLabels();
    void loadShowsEveryValue();
    void saveTrimsAndStores();
    void gameServerFolderRowDecides();
    void saveFailureIsShownInRed();
    void detectWithoutRelease();
    void detectFillsRowsWithoutSaving();
    void editIpsOnlyEmits();
    void themeSwitchStoresAtOnce();
    void firstLoadWithLightThemeEmitsOnce();
    void browse_data();
    void browse();
    void pathFieldsAligned();
    void pathFieldsAsAFreshStartAfterASwitch_data();
    void pathFieldsAsAFreshStartAfterASwitch();
};

// Empties the store and then the singleton, since clearing one does not reset the other. The
// release root gets a path meant not to exist, so no folder from an earlier test stays current.
void TestSettingsPage::init()
{
    Dialogs::clear();
    clearStore();
    ProjectSettings* s = ProjectSettings::instance();
    s->setDataServerBin(QString());
    s->setDataServerDir(QString());
    s->setGameServerBin(QString());
    s->setAccountCreaterBin(QString());
    s->setAccountDir(QString());
    s->setClientExe(QString());
    s->setWinePath(QString());
    s->setGameServerPath(QString());
    s->setReleaseRoot(QStringLiteral("/nonexistent-release"));
}

void TestSettingsPage::rowsAndLabels()
{
    SettingsPage page;
    const QStringList labels = {"Pasta Release", "dbsrv (binário)", "DataServer (pasta)", "zrsrv (binário)",
                                "GameServer (pasta)", "accountcreater", "Pasta de contas",
                                "Cliente (QELVARIN/QEL.exe)", "Wine", "Pasta GameServer"};
    // True marks a row that picks a folder, false one that picks a file; the order is that of
    // kRows. Index 7, clientExeRow, is false and so expects the "Arquivo…" placeholder.
    const QList<bool> folder = {true, false, true, false, true, false, true, false, false, true};
    for (int i = 0; i < 10; ++i) {
        PathPickerRow* r = row(page, kRows[i]);
        QVERIFY2(r, kRows[i]);
        QCOMPARE(r->findChild<QLabel*>()->text(), labels.at(i));
        QCOMPARE(edit(r)->placeholderText(), folder.at(i) ? QStringLiteral("Pasta…") : QStringLiteral("Arquivo…"));
        // Empty even though init() gave the singleton a release root: building the page does not
        // load values, only loadFromSettings() does.
        QVERIFY(edit(r)->text().isEmpty());
    }
    QComboBox* combo = themeCombo(page);
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Escuro colorido"));
    QCOMPARE(combo->itemData(0).toInt(), 0);
    QCOMPARE(combo->itemText(1), QStringLiteral("Claro"));
    QCOMPARE(combo->itemData(1).toInt(), 1);
    // The texts hold non-ASCII characters such as "…", so they are decoded as UTF-8; Latin-1 would
    // turn them into other characters and no button would match.
    for (const char* text : {"Detectar automaticamente", "Salvar e aplicar", "Editar IPs…"})
        QVERIFY2(button(&page, QString::fromUtf8(text)), text);
    QVERIFY(status(page)->text().isEmpty());
}

void TestSettingsPage::loadShowsEveryValue()
{
    TempRelease release;
    ProjectSettings* s = ProjectSettings::instance();
    s->setReleaseRoot(release.root());
    s->setDataServerBin(QStringLiteral("/r/ds/dbsrv"));
    s->setDataServerDir(QStringLiteral("/r/ds"));
    s->setGameServerBin(QStringLiteral("/r/gs/zrsrv"));
    s->setAccountCreaterBin(QStringLiteral("/r/ds/accountcreater"));
    s->setAccountDir(QStringLiteral("/r/ds/account"));
    s->setClientExe(QStringLiteral("/c/QEL.exe"));
    s->setWinePath(QStringLiteral("/usr/bin/wine"));
    s->setGameServerPath(release.gameServer());

    SettingsPage page;
    page.loadFromSettings();
    // Expected values are read back through the getters because a setter or getter may change the
    // form of a path, and gameServerDir is never set directly here.
    const QStringList expected = {s->releaseRoot(),  s->dataServerBin(),     s->dataServerDir(),
                                  s->gameServerBin(), s->gameServerDir(),    s->accountCreaterBin(),
                                  s->accountDir(),    s->clientExe(),        s->winePath(),
                                  s->gameServerPath()};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(edit(row(page, kRows[i]))->text(), expected.at(i));
    // Guards the last comparison, which would also pass if the getter and the field were both
    // empty.
    QVERIFY(!expected.last().isEmpty());
    // Loading stores nothing.
    QVERIFY(storedValue("releaseRoot").isEmpty());
}

void TestSettingsPage::saveTrimsAndStores()
{
    TempRelease release;
    SettingsPage page;
    QSignalSpy applied(&page, &SettingsPage::settingsApplied);
    row(page, "releaseRootRow")->setPath(QStringLiteral("  ") + release.root() + QStringLiteral(" "));
    // The trailing tab checks that trimming covers other whitespace than spaces.
    row(page, "dataServerBinRow")->setPath(QStringLiteral(" /srv/ds/dbsrv_linux\t"));
    row(page, "winePathRow")->setPath(QStringLiteral(" wine64 "));
    row(page, "gameServerPathRow")->setPath(release.gameServer());
    button(&page, QStringLiteral("Salvar e aplicar"))->click();

    QCOMPARE(status(page)->text(), QStringLiteral("Configuração salva."));
    QCOMPARE(status(page)->styleSheet(), QStringLiteral("color: #50b86c;"));
    QCOMPARE(applied.count(), 1);
    ProjectSettings* s = ProjectSettings::instance();
    // The root is stored in canonical form, with symbolic links resolved, so comparing it with the
    // raw temporary path could fail where that path runs through a link.
    QCOMPARE(s->releaseRoot(), QDir(release.root()).canonicalPath());
    QCOMPARE(s->dataServerBin(), QStringLiteral("/srv/ds/dbsrv_linux"));
    QCOMPARE(s->winePath(), QStringLiteral("wine64"));
    QCOMPARE(storedValue("dataServerBin"), QStringLiteral("/srv/ds/dbsrv_linux"));
    QCOMPARE(storedValue("winePath"), QStringLiteral("wine64"));
    QCOMPARE(storedValue("releaseRoot"), QDir(release.root()).canonicalPath());
    // The field itself keeps what was typed.
    QCOMPARE(edit(row(page, "dataServerBinRow"))->text(), QStringLiteral(" /srv/ds/dbsrv_linux\t"));
}

// Two rows concern the game server folder. When they disagree on save, the value from
// gameServerPathRow wins and the text in gameServerDirRow is dropped.
void TestSettingsPage::gameServerFolderRowDecides()
{
    TempRelease release;
    ProjectSettings::instance()->setGameServerPath(release.gameServer());
    SettingsPage page;
    // Loading fills both rows from the singleton; the next line then changes only one, which
    // creates the conflict.
    page.loadFromSettings();
    row(page, "gameServerDirRow")->setPath(QStringLiteral("/somewhere/else"));
    QVERIFY(page.saveToSettings());
    // canonicalFilePath() is empty for a path that does not exist, so this expectation depends on
    // the release folder being on disk.
    const QString canonical = QFileInfo(release.gameServer()).canonicalFilePath();
    QCOMPARE(ProjectSettings::instance()->gameServerDir(), canonical);
    QCOMPARE(storedValue("gameServerDir"), canonical);
}

void TestSettingsPage::saveFailureIsShownInRed()
{
    // The store's folder is a regular file: the store cannot be written.
    const QString storeFile = QSettings(QStringLiteral("ZRProject"), QStringLiteral("QEL")).fileName();
    const QString storeDir = QFileInfo(storeFile).absolutePath();
    // Takes away the folder with everything in it, so that a plain file can take over its name.
    QVERIFY(QDir(storeDir).removeRecursively());
    QVERIFY(TestFiles::write(storeDir, "not a folder"));

    SettingsPage page;
    QSignalSpy applied(&page, &SettingsPage::settingsApplied);
    row(page, "winePathRow")->setPath(QStringLiteral("/opt/wine/bin/wine"));
    button(&page, QStringLiteral("Salvar e aplicar"))->click();

    // The message is copied and the folder restored before any check on the result, because a
    // failing QVERIFY returns at once and would leave the blocking file in place for later tests.
    const QString text = status(page)->text();
    QVERIFY(QFile::remove(storeDir));
    QVERIFY(QDir().mkpath(storeDir));

    QVERIFY2(text != QStringLiteral("Configuração salva."), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("Falha")));
    QCOMPARE(status(page)->styleSheet(), QStringLiteral("color: #e74c3c;"));
    QCOMPARE(applied.count(), 0);
}

void TestSettingsPage::detectWithoutRelease()
{
    // The outcome depends on the machine: where a release can be found from the current folder,
    // detection would succeed and the checks below would not apply.
    if (!ProjectSettings::findReleaseRoot().isEmpty())
        QSKIP("a release folder is detectable from where this test runs");
    SettingsPage page;
    row(page, "releaseRootRow")->setPath(QStringLiteral("/typed/by/hand"));
    row(page, "winePathRow")->setPath(QStringLiteral("/typed/wine"));
    button(&page, QStringLiteral("Detectar automaticamente"))->click();
    QCOMPARE(status(page)->text(), QStringLiteral("Release não encontrada. Selecione manualmente."));
    QCOMPARE(status(page)->styleSheet(), QStringLiteral("color: #e74c3c;"));
    // A failed detection leaves the typed text alone.
    QCOMPARE(edit(row(page, "releaseRootRow"))->text(), QStringLiteral("/typed/by/hand"));
    QCOMPARE(edit(row(page, "winePathRow"))->text(), QStringLiteral("/typed/wine"));
}

void TestSettingsPage::detectFillsRowsWithoutSaving()
{
    TempRelease release;
    QVERIFY(!release.addScript(QStringLiteral("DataServer/dbsrv"), "exit 0\n").isEmpty());
    QVERIFY(!release.addFile(QStringLiteral("GameServer/serverip.txt"), "192.0.2.61 7514\n").isEmpty());
    const QString canonical = QDir(release.root()).canonicalPath();
    // Detection starts from the working folder. Here that is the GameServer subfolder, yet the
    // root expected below is its parent. Declared after release, this object is destroyed first,
    // so the process leaves the folder before release goes away.
    WorkingFolder cwd(release.gameServer());

    SettingsPage page;
    QSignalSpy applied(&page, &SettingsPage::settingsApplied);
    QSignalSpy editIps(&page, &SettingsPage::editIpsRequested);
    button(&page, QStringLiteral("Detectar automaticamente"))->click();

    QCOMPARE(status(page)->text(), QStringLiteral("Detectado: ") + canonical);
    QCOMPARE(status(page)->styleSheet(), QStringLiteral("color: #50b86c;"));
    QCOMPARE(edit(row(page, "releaseRootRow"))->text(), canonical);
    QCOMPARE(edit(row(page, "dataServerBinRow"))->text(), canonical + QStringLiteral("/DataServer/dbsrv"));
    QCOMPARE(edit(row(page, "gameServerDirRow"))->text(), canonical + QStringLiteral("/GameServer"));
    QCOMPARE(edit(row(page, "accountDirRow"))->text(), canonical + QStringLiteral("/DataServer/account"));
    // Detecting is not saving: rows are filled, but no signal goes out and the store stays empty
    // until the user saves.
    QCOMPARE(applied.count(), 0);
    QCOMPARE(editIps.count(), 0);
    QVERIFY(storedValue("releaseRoot").isEmpty());

    // The IP editor, opened without saving, scans the detected folder.
    const ProjectInfo info = ProjectSettings::instance()->scanCurrentProject();
    QCOMPARE(info.basePath, canonical);
    QCOMPARE(info.configs.size(), 1);
    QCOMPARE(info.configs.first().ips, QStringList{"192.0.2.61"});
}

void TestSettingsPage::editIpsOnlyEmits()
{
    SettingsPage page;
    page.loadFromSettings();
    QSignalSpy editIps(&page, &SettingsPage::editIpsRequested);
    QSignalSpy applied(&page, &SettingsPage::settingsApplied);
    // Puts an unsaved edit in the page, so the checks below can show that the button neither
    // applies nor stores it.
    row(page, "winePathRow")->setPath(QStringLiteral("/not/saved/wine"));
    button(&page, QStringLiteral("Editar IPs…"))->click();
    QCOMPARE(editIps.count(), 1);
    QCOMPARE(applied.count(), 0);
    QVERIFY(ProjectSettings::instance()->winePath().isEmpty());
    QVERIFY(storedValue("winePath").isEmpty());
    QVERIFY(status(page)->text().isEmpty());
}

void TestSettingsPage::themeSwitchStoresAtOnce()
{
    // Must come before loadFromSettings(), which sets the combo from the stored mode.
    QelTheme::savePreferredMode(QelTheme::Dark);
    SettingsPage page;
    page.loadFromSettings();
    // Created after the load, so it counts only the switches made below.
    QSignalSpy theme(&page, &SettingsPage::themeChanged);
    QCOMPARE(themeCombo(page)->currentIndex(), 0);
    themeCombo(page)->setCurrentIndex(1);
    QCOMPARE(theme.count(), 1);
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Light);
    // Saving the paths leaves the theme as chosen.
    QVERIFY(page.saveToSettings());
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Light);
    themeCombo(page)->setCurrentIndex(0);
    QCOMPARE(theme.count(), 2);
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Dark);
}

void TestSettingsPage::firstLoadWithLightThemeEmitsOnce()
{
    QelTheme::savePreferredMode(QelTheme::Light);
    SettingsPage page;
    // Created before the load, unlike in themeSwitchStoresAtOnce(), because the signal sent by
    // loading is what is counted here.
    QSignalSpy theme(&page, &SettingsPage::themeChanged);
    page.loadFromSettings();
    QCOMPARE(themeCombo(page)->currentIndex(), 1);
    QCOMPARE(theme.count(), 1);
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Light);
    // The combo already stands at index 1, so the second load changes nothing and the count stays
    // at 1.
    page.loadFromSettings();
    QCOMPARE(theme.count(), 1);
}

// One row of each sort: kind is the dialog type that Dialogs records, "open" for a file and "dir"
// for a folder.
void TestSettingsPage::browse_data()
{
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("file row") << "clientExeRow" << "open" << "Selecionar arquivo";
    QTest::newRow("folder row") << "accountDirRow" << "dir" << "Selecionar pasta";
}

void TestSettingsPage::browse()
{
    QFETCH(QString, rowName);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    SettingsPage page;
    PathPickerRow* r = page.findChild<PathPickerRow*>(rowName);
    QVERIFY(r);
    QSignalSpy changed(r, &PathPickerRow::pathChanged);
    r->setPath(QStringLiteral(" /start/here "));
    QCOMPARE(changed.count(), 1);
    QPushButton* browseButton = r->findChild<QPushButton*>();
    QCOMPARE(browseButton->text(), QStringLiteral("…"));
    QCOMPARE(browseButton->toolTip(), QStringLiteral("Procurar"));

    // Queues the answer for the next dialog, so the click returns without a user.
    Dialogs::queuePath(QStringLiteral("/picked/path"));
    browseButton->click();
    QCOMPARE(Dialogs::last().kind, kind);
    QCOMPARE(Dialogs::last().title, caption);
    // The dialog receives the field's text untrimmed; trimming belongs to saving, not to the row.
    QCOMPARE(Dialogs::last().text, QStringLiteral(" /start/here "));
    QCOMPARE(r->path(), QStringLiteral("/picked/path"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toString(), QStringLiteral("/picked/path"));

    // A cancelled dialog changes nothing.
    browseButton->click();
    // The queue was used up by the first click, so this dialog counts as cancelled. It is still
    // recorded, which makes two since init() cleared the list.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(r->path(), QStringLiteral("/picked/path"));
    QCOMPARE(changed.count(), 2);
}

// Fault: "GameServer (pasta)" is wider than the labels' minimum and pushed
// its field 8 px to the right of the others.
void TestSettingsPage::pathFieldsAligned()
{
    QelTheme::apply(*qApp, QelTheme::Dark);
    SettingsPage page;
    page.resize(1100, 900);
    page.show();
    // Positions are read only once the window is exposed, as the layout of a page that has not
    // been shown is not final.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Each row has its own coordinate system, so the field's origin is mapped to the page before
    // comparing. The first row serves as the reference.
    const int left = edit(row(page, kRows[0]))->mapTo(&page, QPoint(0, 0)).x();
    for (const char* name : kRows) {
        PathPickerRow* r = row(page, name);
        QCOMPARE(edit(r)->mapTo(&page, QPoint(0, 0)).x(), left);
        // Each label shows its whole text.
        auto* label = r->findChild<QLabel*>();
        QVERIFY2(label->width() >= label->sizeHint().width(), name);
    }
    // The style sheet belongs to the application, not the page, so it is removed for the tests
    // that follow.
    qApp->setStyleSheet(QString());
}

void TestSettingsPage::pathFieldsAsAFreshStartAfterASwitch_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("dark to light") << int(QelTheme::Dark) << int(QelTheme::Light);
    QTest::newRow("light to dark") << int(QelTheme::Light) << int(QelTheme::Dark);
}

// Fault: a path field styled in the dark mode kept the dark rule's height
// after a switch to the light one, 2 px off a start in the light mode.
void TestSettingsPage::pathFieldsAsAFreshStartAfterASwitch()
{
    QFETCH(int, from);
    QFETCH(int, to);
    // Gives one string per field, so a mismatch names the row. A field at 200,40 that is 800 wide
    // and 30 high in winePathRow becomes "winePathRow 200,40 800x30".
    auto geometries = [](SettingsPage& page) {
        QStringList out;
        for (const char* name : kRows) {
            const QLineEdit* e = edit(row(page, name));
            const QRect r(e->mapTo(&page, QPoint(0, 0)), e->size());
            out << QStringLiteral("%1 %2,%3 %4x%5").arg(QLatin1String(name)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        return out;
    };
    // Both pages get the same size, so any difference comes from styling. The short wait runs the
    // event loop for layout work still pending after exposure.
    auto showAt = [](SettingsPage& page) {
        page.resize(1100, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::qWait(20);
    };
    QelTheme::apply(*qApp, QelTheme::Mode(from));
    SettingsPage switched;
    showAt(switched);
    // Restyles the page while it is on screen; the wait lets the new style and layout settle
    // before measuring.
    QelTheme::apply(*qApp, QelTheme::Mode(to));
    QTest::qWait(20);
    // Built only after the switch, so this page has never been styled with the first mode and
    // shows what a fresh start looks like.
    SettingsPage fresh;
    showAt(fresh);
    QCOMPARE(geometries(switched), geometries(fresh));
    qApp->setStyleSheet(QString());
}

// The test class is declared in a .cpp file with Q_OBJECT, so its moc output is included at the
// end, after the full declaration.
QEL_TEST_MAIN(TestSettingsPage)
#include "tst_SettingsPage.moc"

