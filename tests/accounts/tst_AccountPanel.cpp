/*
 * Drives an AccountPanel through its own widgets against a temporary release folder, and reads the
 * outcome from its status label, its logMessage signal and the files that small shell scripts
 * write. Before each test init builds a new release and panel, and cleanup destroys them. Tests of
 * account creation put a script where the panel looks for its tool, then call create(), which
 * types, clicks and runs the event loop until the button is enabled again. Tests of the editor
 * write a fixture account and push the account root again, so that the list reads it. Widgets are
 * found by object name, accessible name or visible text, so renaming one in the panel means
 * changing it here too.
 */
#include "AccountEditorWidget.h"
#include "AccountFixture.h"
#include "QelTheme.h"
#include <QScrollBar>
#include <QScrollArea>
#include "AccountModel.h"
#include "AccountPanel.h"
#include "AccountSkillsTab.h"
#include "Dialogs.h"
#include "ProjectSettings.h"
#include "TempRelease.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <memory>

// The accounts page: "Criar conta" with stand-in account tools (success with
// and without output, failure, one that prints the password, one that reads
// its input, a crash), the catalogues it lends the editor, and its end while
// a tool still runs.
namespace {

// Linux only. A missing stat file means the process is gone. State Z counts as ended too, because
// a killed child keeps its entry until its parent collects it.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself hold blanks or a parenthesis, so the
    // search runs from the end. In "123 (sleep) S 1" the last parenthesis is at 10 and the state
    // letter at 12, hence close + 2.
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// A stand-in that makes the account folder the model reads, like the real tool.
QByteArray creatingTool()
{
    // Needs bash for ${1^^}. "Novato" becomes NOVATO in bucket N, which gives account/N/NOVATO
    // with Account.bin and Chars/0.bin to 3.bin. The paths are relative, so the files land in the
    // right place only when the tool runs in the DataServer folder. It prints nothing, which
    // leaves the success text to the panel.
    return "name=${1^^}\n"
           "case \"${name:0:1}\" in [A-Z]) bucket=${name:0:1};; *) bucket=etc;; esac\n"
           "mkdir -p \"account/$bucket/$name/Chars\" || exit 1\n"
           "head -c 1808 /dev/zero > \"account/$bucket/$name/Account.bin\"\n"
           "for i in 0 1 2 3; do head -c 1904 /dev/zero > \"account/$bucket/$name/Chars/$i.bin\"; done\n";
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Helpers stay above the slots section so that they are not run as tests.
class tst_AccountPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempRelease> release;
    // Declared after release, so that it is also destroyed first when the members go without
    // cleanup().
    std::unique_ptr<AccountPanel> panel;

    // Searches for fields and buttons start from this tab, so that widgets of the editor tab
    // cannot match.
    QWidget* createTab() const { return panel->findChild<QTabWidget*>(QStringLiteral("accountTabs"))->widget(0); }
    QLineEdit* edit(const QString& accessible) const
    {
        for (QLineEdit* e : createTab()->findChildren<QLineEdit*>()) {
            if (e->accessibleName() == accessible)
                return e;
        }
        // qFatal ends the whole test program, so the return below is never reached.
        qFatal("no field %s", qPrintable(accessible));
        return nullptr;
    }
    QLineEdit* userEdit() const { return edit(QStringLiteral("Usuário")); }
    QLineEdit* passwordEdit() const { return edit(QStringLiteral("Senha")); }
    QLabel* status() const { return panel->findChild<QLabel*>(QStringLiteral("createStatus")); }
    QLabel* editorStatus() const { return panel->findChild<QLabel*>(QStringLiteral("editorStatus")); }
    QPushButton* createButton() const
    {
        // The tab's title has the same text, but it is not a QPushButton and so cannot be found
        // here.
        for (QPushButton* b : createTab()->findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("Criar conta"))
                return b;
        }
        return nullptr;
    }
    QStringList editorList() const
    {
        QStringList names;
        auto* list = panel->findChild<QListWidget*>(QStringLiteral("accountList"));
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    // The panel takes the DataServer folder to be this path's parent, which is why the tools run
    // there.
    QString accountRoot() const { return release->dataServer() + QStringLiteral("/account"); }

    // Types the fields, clicks "Criar conta" and waits for the run to end.
    bool create(const QString& user, const QString& password)
    {
        userEdit()->setText(user);
        passwordEdit()->setText(password);
        createButton()->click();
        // The wait processes events, so the end of the process can reach the panel. It relies on
        // click() disabling the button before it returns; otherwise the wait would end at once.
        // True means only that no run is under way: a failed run gives true as well, and false
        // means that 10 seconds passed.
        return QTest::qWaitFor([this] { return createButton()->isEnabled(); }, 10000);
    }

private Q_SLOTS:
    void init()
    {
        // Dialogs is used through static calls and does not belong to the fixture, so it is
        // cleared here for each test.
        Dialogs::clear();
        release = std::make_unique<TempRelease>();
        QVERIFY(AccountFixture::writeCatalogues(release->gameServer()));
        // The settings object is shared by the whole program, so it has to point at this test's
        // release before reloadCatalogs(), which takes no path of its own.
        ProjectSettings::instance()->setGameServerPath(release->gameServer());
        panel = std::make_unique<AccountPanel>();
        panel->setAccountRoot(accountRoot());
        // With no tool configured, the panel looks for accountcreater in the DataServer folder,
        // where most tests put their script.
        panel->setAccountCreaterPath(QString());
        panel->reloadCatalogs();
        panel->findChild<AccountEditorWidget*>()->ensureTabs(); // as when the editor is first shown
    }

    void cleanup()
    {
        // The panel goes first, since it holds paths into the release and may still have a tool
        // running there.
        panel.reset();
        release.reset();
    }

    void layout()
    {
        const auto* title = panel->findChild<QLabel*>(QStringLiteral("SectionTitle"));
        QCOMPARE(title->text(), QStringLiteral("Contas"));
        auto* tabs = panel->findChild<QTabWidget*>(QStringLiteral("accountTabs"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Criar conta"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Editor"));
        QVERIFY(qobject_cast<AccountEditorWidget*>(tabs->widget(1)));
        // QLineEdit also cuts text set by code at maxLength, so names and passwords used in these
        // tests must stay within 15 and 35 characters to arrive whole.
        QCOMPARE(userEdit()->maxLength(), 15);
        QCOMPARE(userEdit()->placeholderText(), QStringLiteral("Ex.: BALTEN"));
        QCOMPARE(passwordEdit()->maxLength(), 35);
        QCOMPARE(passwordEdit()->echoMode(), QLineEdit::Password);
        // No tool has run yet: this text comes from the setAccountRoot() call in init.
        QCOMPARE(status()->text(), QStringLiteral("DataServer: %1").arg(release->dataServer()));
    }

    // The DataServer folder is the root's parent after cleaning the path.
    void dataServerFolderFromTheRoot_data()
    {
        // Cutting the text at its last slash would do for the first row only:
        // ".../DataServer/account/./" would give ".../DataServer/account/." instead of
        // ".../DataServer".
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << "";
        QTest::newRow("trailing slash") << "/";
        QTest::newRow("dot segment") << "/./";
    }

    void dataServerFolderFromTheRoot()
    {
        QFETCH(QString, suffix);
        panel->setAccountRoot(accountRoot() + suffix);
        QCOMPARE(status()->text(), QStringLiteral("DataServer: %1").arg(release->dataServer()));
        // The script reports the folder it was started in, so the test covers the process's
        // working directory as well as the label.
        release->addScript(QStringLiteral("DataServer/accountcreater"), "echo \"$PWD\"\n");
        QVERIFY(create(QStringLiteral("balten"), QStringLiteral("s3nh@")));
        QCOMPARE(status()->text(), release->dataServer());
    }

    void runs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("success");
        // The blanks around the output are trimmed before it is shown.
        QTest::newRow("success with output") << QByteArray("echo '  Conta BALTEN criada!  '\n")
                                             << "Conta BALTEN criada!" << true;
        // A silent success gets the panel's own text, with the user name trimmed and in capitals:
        // " balten " becomes BALTEN.
        QTest::newRow("success without output") << QByteArray("exit 0\n") << "Conta criada: BALTEN" << true;
        // The exit code alone decides between success and failure. Text on the error stream is
        // shown, but does not turn code 0 into a failure.
        QTest::newRow("error text but code 0") << QByteArray("echo 'erro?' >&2\n") << "erro?" << true;
        QTest::newRow("failure with output") << QByteArray("echo 'Conta ja existe'\nexit 1\n") << "Conta ja existe"
                                             << false;
        QTest::newRow("failure without output") << QByteArray("exit 4\n") << "Falha ao criar conta." << false;
        // The mask has eight asterisks while the password typed in runs() has seven characters, so
        // its length does not show either.
        QTest::newRow("prints the password") << QByteArray("echo \"Criada $1 com senha $2\"\n")
                                             << "Criada balten com senha ********" << true;
        // The tool must find its input at an end instead of waiting for an answer nobody can give.
        // read then leaves the variable empty and the script exits with 2. bash prints the -p
        // prompt only on a terminal, so there is no output and the general failure text appears.
        QTest::newRow("reads its input") << QByteArray("read -r -p 'Senha de novo: ' again\n[ -n \"$again\" ] || exit 2\n")
                                         << "Falha ao criar conta." << false;
        // The shell kills itself with a signal, so there is no ordinary exit code to judge and the
        // panel uses a separate text.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$\n")
                               << "Falha ao criar conta: o accountcreater terminou de forma anormal." << false;
        QTest::newRow("crash after output") << QByteArray("echo 'Conta criada'\nkill -ABRT $$\n")
                                            << "Falha ao criar conta: o accountcreater terminou de forma anormal. "
                                               "Saída: Conta criada"
                                            << false;
    }

    void runs()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(bool, success);
        const QString tool = release->addScript(QStringLiteral("DataServer/accountcreater"), body);
        QVERIFY(!tool.isEmpty());
        QSignalSpy log(panel.get(), &AccountPanel::logMessage);
        // The blanks around the name test the trimming, and the one inside the password tests that
        // it stays a single argument and is masked whole.
        QVERIFY(create(QStringLiteral(" balten "), QStringLiteral("s3nh@ x")));
        QCOMPARE(status()->text(), shown);
        QCOMPARE(status()->styleSheet(), success ? QStringLiteral("color: #34C759;") : QStringLiteral("color: #FF3B30;"));
        QCOMPARE(log.count(), success ? 2 : 1); // a success also reads the account list again
        // The result is logged first; the line about the account list follows it.
        QCOMPARE(log.at(0).at(0).toString(), shown);
        // A success empties the password field, while a failure keeps it for another try. The user
        // field stays as typed in both cases.
        QCOMPARE(passwordEdit()->text(), success ? QString() : QStringLiteral("s3nh@ x"));
        QCOMPARE(userEdit()->text(), QStringLiteral(" balten "));
        // Looks for the first part of the password only, so a line that masked just some of it
        // would fail too.
        for (const QList<QVariant>& line : log)
            QVERIFY(!line.at(0).toString().contains(QStringLiteral("s3nh@")));
    }

    // The user trimmed, the password as typed, exactly two arguments.
    void toolArguments()
    {
        const QString out = release->path(QStringLiteral("args"));
        // printf repeats its format for each argument, which gives one line each for the count,
        // the user and the password. The quotes keep the blanks of " a b " visible in the file.
        release->addScript(QStringLiteral("DataServer/accountcreater"),
                           "printf '%s\\n' \"$#\" \"$1\" \"$2\" > '" + out.toLocal8Bit() + "'\n");
        QVERIFY(create(QStringLiteral("  Balten "), QStringLiteral(" a b ")));
        QCOMPARE(TestFiles::read(out), QByteArray("2\nBalten\n a b \n"));
    }

    // A configured tool elsewhere still runs in the DataServer folder.
    void configuredToolPath()
    {
        // Nothing is placed at DataServer/accountcreater here, so the expected text can come only
        // from the configured tool.
        const QString tool = release->addScript(QStringLiteral("tools/creator"), "echo \"ok em $PWD\"\n");
        panel->setAccountCreaterPath(tool);
        QVERIFY(create(QStringLiteral("balten"), QStringLiteral("s3nh@")));
        QCOMPARE(status()->text(), QStringLiteral("ok em %1").arg(release->dataServer()));
    }

    // While a run is under way, the button and Enter start nothing more.
    void oneRunAtATime()
    {
        const QString marker = release->path(QStringLiteral("runs"));
        // Each start appends one line, so the file counts the runs. The sleep keeps the first one
        // alive while the Enter keys are sent.
        release->addScript(QStringLiteral("DataServer/accountcreater"),
                           "echo run >> '" + marker.toLocal8Bit() + "'\nsleep 1\n");
        userEdit()->setText(QStringLiteral("balten"));
        passwordEdit()->setText(QStringLiteral("x"));
        createButton()->click();
        // Read before any event is processed: the button must be disabled within click() itself.
        QVERIFY(!createButton()->isEnabled());
        QCOMPARE(status()->text(), QStringLiteral("Criando conta…"));
        QTest::keyClick(userEdit(), Qt::Key_Return);
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([this] { return createButton()->isEnabled(); }, 10000));
        // A run that Enter had started would have written its line long
        // before the next run ends.
        QVERIFY(create(QStringLiteral("balten"), QStringLiteral("x")));
        // One line from the first click and one from create(). A third would mean that Enter had
        // started a run.
        QCOMPARE(TestFiles::read(marker), QByteArray("run\nrun\n"));
    }

    void refusedInput_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shown");
        const QString empty = QStringLiteral("Informe usuário e senha.");
        const QString bad = QStringLiteral("Usuário inválido: use só letras e números (sem espaços, pontos, traços ou acentos).");
        // The name is trimmed before the check, so blanks alone count as missing, not as invalid.
        QTest::newRow("no user") << "   " << "x" << empty;
        QTest::newRow("no password") << "balten" << "" << empty;
        // A leading dash could be read by the tool as an option. In the next two rows, a tool that
        // uses the name as a folder, as creatingTool() does, would be led to another place.
        QTest::newRow("option") << "-h" << "x" << bad;
        QTest::newRow("dot dot") << ".." << "x" << bad;
        QTest::newRow("path") << "a/b" << "x" << bad;
        QTest::newRow("blank inside") << "a b" << "x" << bad;
        // Only unaccented letters pass. QChar::isLetter() accepts "ã", so it would be too wide a
        // test for this rule.
        QTest::newRow("accent") << "joão" << "x" << bad;
    }

    void refusedInput()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        const QString marker = release->path(QStringLiteral("ran"));
        release->addScript(QStringLiteral("DataServer/accountcreater"),
                           "echo \"$1\" >> '" + marker.toLocal8Bit() + "'\n");
        QSignalSpy log(panel.get(), &AccountPanel::logMessage);
        userEdit()->setText(user);
        passwordEdit()->setText(password);
        createButton()->click();
        QCOMPARE(status()->text(), shown);
        // Refused input has its own colour, different from the red of a failed run, and it is not
        // logged.
        QCOMPARE(status()->styleSheet(), QStringLiteral("color: #FF9500;"));
        QVERIFY(createButton()->isEnabled());
        // A run makes its process at once: none was made.
        QVERIFY(panel->findChildren<QProcess*>().isEmpty());
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(log.count(), 0);
        // The next valid run is the first the tool sees.
        QVERIFY(create(QStringLiteral("balten"), QStringLiteral("x")));
        QCOMPARE(TestFiles::read(marker), QByteArray("balten\n"));
    }

    void toolNotFound()
    {
        // This click stops at the input check. It must leave the button enabled, so that the
        // second click gets as far as the search for the tool.
        createButton()->click(); // empty fields first
        userEdit()->setText(QStringLiteral("balten"));
        passwordEdit()->setText(QStringLiteral("x"));
        createButton()->click();
        // No wait is needed, because the missing tool is reported within click().
        QCOMPARE(status()->text(),
                 QStringLiteral("accountcreater não encontrado em %1/accountcreater").arg(release->dataServer()));
        QCOMPARE(status()->styleSheet(), QStringLiteral("color: #FF3B30;"));
    }

    // A program that exists but cannot be started leaves the page usable.
    void toolThatCannotStart()
    {
        QVERIFY(!release->addFile(QStringLiteral("DataServer/accountcreater"), "#!/bin/bash\n").isEmpty());
        QSignalSpy log(panel.get(), &AccountPanel::logMessage);
        // QProcess does not emit finished() for a program that failed to start, so the panel must
        // end the run on the error as well. Otherwise the button would stay disabled and this wait
        // would time out.
        QVERIFY(create(QStringLiteral("balten"), QStringLiteral("x")));
        QCOMPARE(status()->text(), QStringLiteral("Falha ao criar conta."));
        QCOMPARE(status()->styleSheet(), QStringLiteral("color: #FF3B30;"));
        QCOMPARE(log.count(), 1);
    }

    // A created account appears in the editor's list at once.
    void createdAccountIsListed()
    {
        release->addScript(QStringLiteral("DataServer/accountcreater"), creatingTool());
        QCOMPARE(editorList(), QStringList());
        QVERIFY(create(QStringLiteral("Novato"), QStringLiteral("x")));
        QCOMPARE(status()->text(), QStringLiteral("Conta criada: NOVATO"));
        // create() does not push the root again, so the panel itself must have read the folder by
        // the time the button is enabled.
        QCOMPARE(editorList(), QStringList({"NOVATO"}));
        // Pushing the paths again shows the DataServer folder in its place.
        panel->setAccountRoot(accountRoot());
        QCOMPARE(status()->text(), QStringLiteral("DataServer: %1").arg(release->dataServer()));
    }

    // The page goes while the tool runs: the tool ends, its end reaches nothing.
    void destroyedWhileTheToolRuns()
    {
        const QString pidFile = release->path(QStringLiteral("pid"));
        // exec puts sleep in place of the shell under the same pid, so the recorded number is that
        // of the process the panel has to end. Its 60 seconds far exceed the 5 second wait below,
        // so it cannot simply have run out.
        release->addScript(QStringLiteral("DataServer/accountcreater"),
                           "echo $$ > '" + pidFile.toLocal8Bit() + "'\nexec sleep 60\n");
        userEdit()->setText(QStringLiteral("balten"));
        passwordEdit()->setText(QStringLiteral("x"));
        createButton()->click();
        // The shell creates the file before echo writes to it, so the wait is for content and not
        // just for the file to exist.
        QVERIFY(QTest::qWaitFor([&] { return !TestFiles::read(pidFile).trimmed().isEmpty(); }, 10000));
        const qint64 pid = TestFiles::read(pidFile).trimmed().toLongLong();
        int logged = 0;
        connect(panel.get(), &AccountPanel::logMessage, this, [&logged] { ++logged; });
        panel.reset();
        QVERIFY(QTest::qWaitFor([pid] { return processEnded(pid); }, 5000));
        // Gives late events time to arrive, so that a message sent after the panel's end would
        // still be counted.
        QTest::qWait(100);
        QCOMPARE(logged, 0);
    }

    // Catalogues that do not load: said on the editor's status line and in
    // the log, with the catalogue's own error.
    void catalogueFailuresAreShownAndLogged()
    {
        // init has already loaded both catalogues, so the reload must also drop the names it held:
        // skill 9 falls back to its bare number.
        QFile::remove(release->gameServer() + QStringLiteral("/ItemEffect.h"));
        QFile::remove(release->gameServer() + QStringLiteral("/skilldata.csv"));
        QSignalSpy log(panel.get(), &AccountPanel::logMessage);
        panel->reloadCatalogs();
        // Both errors are joined into one message, hence a single log line. One arg() call fills
        // both places, since it replaces every %1.
        const QString expected =
            QStringLiteral("Catálogo de itens não carregado: Não foi possível ler: %1/ItemEffect.h · "
                           "Catálogo de skills não carregado: Não foi possível abrir %1/skilldata.csv")
                .arg(release->gameServer());
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.at(0).at(0).toString(), expected);
        QCOMPARE(editorStatus()->text(), expected);
        QVERIFY(editorStatus()->styleSheet().contains(QStringLiteral("#e74c3c")));
        auto* skills = panel->findChild<AccountSkillsTab*>();
        QCOMPARE(skills->skillBox(9)->text(), QStringLiteral("9 — Skill 9"));

        // Loaded again: the names come back, nothing more is logged.
        QVERIFY(AccountFixture::writeCatalogues(release->gameServer()));
        // The skills pointer was taken before this reload, so the tab must be updated in place and
        // not built anew.
        panel->reloadCatalogs();
        QCOMPARE(log.count(), 1);
        QCOMPARE(skills->skillBox(9)->text(), QStringLiteral("9 — Nome 9 [Livro 5009: [5009] Livro_da_Furia]"));
    }

    void editorMessagesReachTheLog()
    {
        QVERIFY(AccountFixture::write(accountRoot(), AccountFixture::balten()));
        QSignalSpy log(panel.get(), &AccountPanel::logMessage);
        // The path is the same as in init, but the folder now holds an account. Setting an
        // unchanged root must therefore read it again.
        panel->setAccountRoot(accountRoot());
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("1 contas"));
    }

    // Fault: in the window's smallest size the skills tab scrolled sideways,
    // cut its class hint at the right and showed about a row and a half.
    void skillsTabFitsTheSmallestWindow()
    {
        QVERIFY(AccountFixture::write(accountRoot(), AccountFixture::balten()));
        // Fonts and padding from the theme change the widths, so the fit is measured with it
        // applied.
        QelTheme::apply(*qApp, QelTheme::Dark);
        panel->setAccountRoot(accountRoot());
        // The accounts page's place in the window at 1100x740.
        panel->resize(870, 500);
        panel->show();
        // Sizes and isVisible() mean something only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        panel->findChild<QTabWidget*>(QStringLiteral("accountTabs"))->setCurrentIndex(1);
        auto* list = panel->findChild<QListWidget*>(QStringLiteral("accountList"));
        list->setCurrentRow(0);
        // Personagens, the first character, its Skills tab.
        QTabWidget* main = nullptr;
        // The editor's main tabs are recognised by their number and a title, as the panel holds
        // several tab widgets.
        for (QTabWidget* t : panel->findChildren<QTabWidget*>())
            if (t->count() == 4 && t->tabText(2) == QStringLiteral("Personagens"))
                main = t;
        QVERIFY(main);
        main->setCurrentIndex(2);
        auto* characters = qobject_cast<QTabWidget*>(main->widget(2));
        QVERIFY(characters);
        auto* sub = qobject_cast<QTabWidget*>(characters->currentWidget());
        QVERIFY(sub && sub->tabText(3) == QStringLiteral("Skills"));
        sub->setCurrentIndex(3);
        QTest::qWait(20);
        // The page may be the scroll area itself or contain it; both are accepted.
        auto* skills = qobject_cast<QScrollArea*>(sub->currentWidget());
        if (!skills)
            skills = sub->currentWidget()->findChild<QScrollArea*>();
        QVERIFY(skills);
        // Tried repeatedly, because the layout may need several rounds of events to settle.
        QTRY_VERIFY(skills->widget()->width() <= skills->viewport()->width());
        QVERIFY(!skills->horizontalScrollBar()->isVisible());
        // The hint wraps inside the view.
        QLabel* hint = nullptr;
        for (QLabel* l : skills->widget()->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("Classe")))
                hint = l;
        QVERIFY(hint);
        QVERIFY(hint->text().contains(QStringLiteral("compartilham")));
        // The hint's right edge in the view's coordinates: a hint starting at 10 and 600 wide ends
        // at 610, and the view must be at least that wide.
        const int right = hint->mapTo(skills->viewport(), QPoint(hint->width(), 0)).x();
        QVERIFY2(right <= skills->viewport()->width(), qPrintable(QString::number(right)));
        // More than a row and a half of skills in view.
        int whole = 0;
        for (QCheckBox* box : skills->widget()->findChildren<QCheckBox*>()) {
            if (!box->isVisible())
                continue;
            const QRect at(box->mapTo(skills->viewport(), QPoint(0, 0)), box->size());
            // isVisible() stays true for a box that is scrolled out of view, so its rectangle
            // decides. A box cut by the edge does not count.
            whole += skills->viewport()->rect().contains(at) ? 1 : 0;
        }
        QVERIFY2(whole >= 4, qPrintable(QString::number(whole)));
        // The stylesheet belongs to the application and would outlast the panel, changing the
        // tests that follow.
        qApp->setStyleSheet(QString());
    }

    void dataServerCheckReachesTheEditor()
    {
        QVERIFY(AccountFixture::write(accountRoot(), AccountFixture::balten()));
        panel->setAccountRoot(accountRoot());
        int calls = 0;
        // Answers that the DataServer is running, which makes the editor ask before it saves.
        panel->setDataServerRunningCheck([&calls] {
            ++calls;
            return true;
        });
        panel->findChild<QListWidget*>(QStringLiteral("accountList"))->setCurrentRow(0);
        // The answer must be queued before the click, because the question is asked while click()
        // is still running.
        Dialogs::queueButton(QMessageBox::No);
        for (QPushButton* b : panel->findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("Salvar conta"))
                b->click();
        }
        // Selecting the account and saving it consult the check once in all.
        QCOMPARE(calls, 1);
        QCOMPARE(Dialogs::last().title, QStringLiteral("DataServer em execução"));
    }
};

// The moc output is included after this line because the Q_OBJECT class is declared in a .cpp and
// not in a header.
QEL_TEST_MAIN(tst_AccountPanel)
#include "tst_AccountPanel.moc"
