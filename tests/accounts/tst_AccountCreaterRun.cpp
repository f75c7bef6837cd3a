/*
 * Checks AccountCreaterRun from two sides. The static helpers for user names, the DataServer
 * folder and masking are fed tables of inputs and expected results, with no process started. The
 * other tests write small bash scripts into a temporary folder, hand one to start() with a folder,
 * a user and a password, and read the outcome from the finished(ok, crashed, output) signal. The
 * signal comes through the event loop, so a spy or a slot is connected before start() and the test
 * then lets the loop run.
 */
#include "AccountCreaterRun.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

// One run of the account tool, with stand-in tools that behave like the
// real one where it matters: they take the user and the password as their
// two arguments, run in the DataServer folder and end with 0 on success.
namespace {

// True once the process has ended (gone, or a zombie waiting to be reaped).
bool processEnded(qint64 pid)
{
    // Linux keeps this entry while the process exists, and a zombie keeps it until its parent
    // reaps it. A failed open therefore means gone, and the state letter below tells a zombie
    // apart.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself hold blanks or a ')', so the last ')'
    // is the anchor. The state letter stands two places later: in "123 (sleep) S 1" the ')' is at
    // index 10 and the 'S' at 12. A read without any ')' counts as ended, as when the process goes
    // away between open and read.
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace

// Qt Test calls the private slots. A slot ending in _data fills the table for the test of the same
// name, which then runs once per row. The temporary folder is one for the whole class, so a script
// written under a used name replaces the earlier one, as the rows of runs() rely on.
class tst_AccountCreaterRun : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    // Writes a script ready to be passed to start() and returns its path. The body holds bash
    // commands without an interpreter line. A failed write ends the program through qFatal,
    // because QVERIFY expands to a plain return and cannot leave a function that has a result.
    QString tool(const QString& name, const QByteArray& body)
    {
        const QString path = tmp.filePath(name);
        if (!TestFiles::writeScript(path, body))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void userNames_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters") << "balten" << true;
        QTest::newRow("letters and digits") << "Balten42" << true;
        QTest::newRow("digit first") << "1abc" << true;
        // The limit lies between this row and the next: 15 characters pass, 16 do not.
        QTest::newRow("fifteen") << "abcdefghijklmno" << true;
        QTest::newRow("sixteen") << "abcdefghijklmnop" << false;
        QTest::newRow("empty") << "" << false;
        // A leading dash would make the name look like an option on the tool's command line. The
        // rows below refuse path characters and further signs outside plain ASCII letters and
        // digits.
        QTest::newRow("option") << "-rf" << false;
        QTest::newRow("blank inside") << "a b" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot") << "a.b" << false;
        QTest::newRow("underscore") << "a_b" << false;
        QTest::newRow("accent") << "joão" << false;
        QTest::newRow("tab") << "a\tb" << false;
    }

    void userNames()
    {
        QFETCH(QString, user);
        QFETCH(bool, valid);
        QCOMPARE(AccountCreaterRun::isValidUserName(user), valid);
    }

    void dataServerFolder_data()
    {
        // The folder is the parent of the account root, taken after the path is normalised.
        // Without that, a trailing slash would count as a last, nameless part and
        // /r/DataServer/account/ would give /r/DataServer/account.
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/r/DataServer/account" << "/r/DataServer";
        QTest::newRow("trailing slash") << "/r/DataServer/account/" << "/r/DataServer";
        QTest::newRow("two slashes") << "/r/DataServer/account//" << "/r/DataServer";
        // The step into x and back is resolved first: the path becomes /r/DataServer/account,
        // whose parent is the result.
        QTest::newRow("dot dot") << "/r/x/../DataServer/account" << "/r/DataServer";
        QTest::newRow("empty") << "" << "";
        // A relative root is resolved against the current directory, so the folder handed on is
        // absolute.
        QTest::newRow("relative") << "DataServer/account" << QDir::currentPath() + "/DataServer";
    }

    void dataServerFolder()
    {
        QFETCH(QString, root);
        QFETCH(QString, folder);
        QCOMPARE(AccountCreaterRun::dataServerFolderFor(root), folder);
    }

    void mask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("user");
        QTest::newRow("once") << "senha s3nha ok" << "s3nha" << "senha ******** ok" << "";
        QTest::newRow("twice") << "s3nha/s3nha" << "s3nha" << "********/********" << "";
        // The secret is hidden both as given and without its outer blanks. In the first bracket
        // the two blanks belong to the secret and vanish with it; the second bracket holds just
        // the trimmed form.
        QTest::newRow("blanks kept in the secret") << "[ s3 ] [s3]" << " s3 " << "[********] [********]" << "";
        QTest::newRow("no secret") << "abc" << "" << "abc" << "";
        QTest::newRow("absent") << "abc" << "xyz" << "abc" << "";
        // Only where it stands as a word: never inside other words.
        QTest::newRow("one letter") << "Conta BOB criada com a senha a." << "a"
                                    << "Conta BOB criada com ******** senha ********." << "bob";
        // Letters, digits and the underscore all continue a word, on either side of the secret, so
        // none of these four is a match.
        QTest::newRow("inside a word") << "s3nhas s3nha_x xs3nha 1s3nha" << "s3nha"
                                       << "s3nhas s3nha_x xs3nha 1s3nha" << "";
        // Both ends of the text count as word edges, and so does '='.
        QTest::newRow("at both ends") << "s3nha=s3nha" << "s3nha" << "********=********" << "";
        // The edge is judged by the character next to the secret, not by the secret's own last
        // one. A regex \b would fail here, since '!' and the blank after it are both outside
        // words.
        QTest::newRow("punctuation in the secret") << "senha: p@ss! fim" << "p@ss!" << "senha: ******** fim" << "";
        // A password equal to the user name is shown as the name.
        QTest::newRow("same as the user") << "Conta BOB criada, senha BOB" << "BOB" << "Conta BOB criada, senha BOB"
                                          << "bob";
        // The A that follows makes BOBA another word, so the secret BOB is not found in it.
        QTest::newRow("user name holds it") << "Conta BOBA criada" << "BOB" << "Conta BOBA criada" << "boba";
    }

    void mask()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        QFETCH(QString, masked);
        QFETCH(QString, user);
        QCOMPARE(AccountCreaterRun::maskSecret(text, secret, user), masked);
    }

    void runs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QString>("output");
        // The $1 shows that the user arrived, and the blanks around the text that they are trimmed
        // off the output.
        QTest::newRow("success with output") << QByteArray("echo \"  Conta $1 criada  \"\nexit 0\n") << true << false
                                             << "Conta balten criada";
        QTest::newRow("success without output") << QByteArray("exit 0\n") << true << false << "";
        QTest::newRow("failure with output") << QByteArray("echo 'Conta ja existe' >&2\nexit 1\n") << false << false
                                             << "Conta ja existe";
        // An exit code other than 0 is a failure but not a crash; the crashed flag is for an end
        // by signal, as in the last row.
        QTest::newRow("failure without output") << QByteArray("exit 7\n") << false << false << "";
        // Standard output and standard error go into one text in the order written, with nothing
        // put between them.
        QTest::newRow("output then error, joined") << QByteArray("printf 'um'\nprintf 'dois' >&2\nexit 0\n") << true
                                                   << false << "umdois";
        QTest::newRow("prints the password") << QByteArray("echo \"senha=$2 usuario=$1 de novo $2\"\nexit 0\n") << true
                                             << false << "senha=******** usuario=balten de novo ********";
        // The tool gets no input: read meets the end at once, leaves the answer blank and the
        // script goes on to exit 3. Were the input left open, the script would wait and the test
        // would time out.
        QTest::newRow("asks for input") << QByteArray("read -r -p 'Confirma? ' answer\necho \"resposta=[$answer]\"\nexit 3\n")
                                        << false << false << "resposta=[]";
        // The shell sends the signal to itself, so its exit 0 is not reached. What it printed
        // before is still delivered.
        QTest::newRow("crash") << QByteArray("echo antes\nkill -SEGV $$\nexit 0\n") << false << true << "antes";
    }

    void runs()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(bool, crashed);
        QFETCH(QString, output);
        const QString program = tool(QStringLiteral("accountcreater"), body);
        AccountCreaterRun run;
        QSignalSpy finished(&run, &AccountCreaterRun::finished);
        // The password holds a sign and a blank, so the row that prints it also shows that it
        // travels as one argument and is masked as a whole.
        QVERIFY(run.start(program, tmp.path(), QStringLiteral("balten"), QStringLiteral("s3nh@ x")));
        QVERIFY(run.isRunning());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), ok);
        QCOMPARE(finished.at(0).at(1).toBool(), crashed);
        QCOMPARE(finished.at(0).at(2).toString(), output);
        QVERIFY(!run.isRunning());
    }

    // The tool's output keeps its words: only the password itself is masked,
    // and a password equal to the user name leaves the name shown.
    void outputMaskedWordByWord_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("output");
        QTest::newRow("one letter") << "a" << "Conta BOB criada com ******** senha ********.";
        QTest::newRow("the user name") << "bob" << "Conta BOB criada com a senha bob.";
    }

    void outputMaskedWordByWord()
    {
        QFETCH(QString, password);
        // ${1^^} turns bob into BOB, so the output carries the name in another case than the one
        // given to start(). The password bob must still be recognised as the name.
        const QString program = tool(QStringLiteral("echoes"), "echo \"Conta ${1^^} criada com a senha $2.\"\n");
        AccountCreaterRun run;
        QSignalSpy finished(&run, &AccountCreaterRun::finished);
        QVERIFY(run.start(program, tmp.path(), QStringLiteral("bob"), password));
        QVERIFY(finished.wait(10000));
        QTEST(finished.at(0).at(2).toString(), "output");
    }

    // Exactly the two arguments, as given, in the folder given.
    void argumentsAndFolder()
    {
        const QString folder = tmp.filePath(QStringLiteral("DataServer"));
        QVERIFY(QDir().mkpath(folder));
        // The script prints the argument count, the user, the length of the password and its
        // working folder. The password " a b " has 5 characters; a trimmed one would give 3, and
        // one split at its blanks would raise the count.
        const QString program = tool(QStringLiteral("args"), "echo \"$#|$1|${#2}|$PWD\"\n");
        AccountCreaterRun run;
        QSignalSpy finished(&run, &AccountCreaterRun::finished);
        QVERIFY(run.start(program, folder, QStringLiteral("balten"), QStringLiteral(" a b ")));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(2).toString(), QStringLiteral("2|balten|5|%1").arg(folder));
    }

    void secondStartIsRefused()
    {
        const QString marker = tmp.filePath(QStringLiteral("runs"));
        // The marker is appended to, so a second process would leave a second line. The sleep
        // keeps the first run under way while start() is called again.
        const QString program = tool(QStringLiteral("slow"), "echo run >> '" + marker.toLocal8Bit() + "'\nsleep 1\n");
        AccountCreaterRun run;
        QSignalSpy finished(&run, &AccountCreaterRun::finished);
        QVERIFY(run.start(program, tmp.path(), QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(!run.start(program, tmp.path(), QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(finished.wait(10000));
        // The refused start sends no signal of its own.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(TestFiles::read(marker), QByteArray("run\n"));
        // Once ended, the next run may start.
        QVERIFY(run.start(program, tmp.path(), QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(finished.wait(10000));
    }

    // A file that exists but cannot be executed: a failed run, reported from
    // the event loop, never a run that stays under way.
    void programThatCannotStart()
    {
        const QString path = tmp.filePath(QStringLiteral("not-executable"));
        QVERIFY(TestFiles::write(path, "#!/bin/bash\nexit 0\n"));
        AccountCreaterRun run;
        QSignalSpy finished(&run, &AccountCreaterRun::finished);
        // True here means that the run was accepted, not that the program could be executed; the
        // failure follows by signal.
        QVERIFY(run.start(path, tmp.path(), QStringLiteral("a"), QStringLiteral("b")));
        // Nothing may be sent from inside start(), so that the caller has its return value before
        // the result comes.
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(finished.at(0).at(2).toString(), QString());
        QVERIFY(!run.isRunning());
    }

    void missingFolderCannotStart()
    {
        const QString program = tool(QStringLiteral("ok"), "exit 0\n");
        AccountCreaterRun run;
        QSignalSpy finished(&run, &AccountCreaterRun::finished);
        // The program itself is fine, but its working folder does not exist. This too is accepted
        // first and then reported as failed.
        QVERIFY(run.start(program, tmp.filePath(QStringLiteral("nao-existe")), QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
    }

    // Destroyed while the tool runs: the tool ends and no finished() follows.
    void destroyedWhileRunning()
    {
        const QString pidFile = tmp.filePath(QStringLiteral("pid"));
        // exec replaces the shell by sleep under the same process id, so the id in the file
        // belongs to the process that has to end.
        const QString program = tool(QStringLiteral("hang"), "echo $$ > '" + pidFile.toLocal8Bit() + "'\nexec sleep 60\n");
        int finishes = 0;
        auto* run = new AccountCreaterRun;
        connect(run, &AccountCreaterRun::finished, this, [&finishes] { ++finishes; });
        QVERIFY(run->start(program, tmp.path(), QStringLiteral("a"), QStringLiteral("b")));
        // The shell creates the file before it writes the id, so the wait is for content and not
        // for existence.
        QTRY_VERIFY_WITH_TIMEOUT(!TestFiles::read(pidFile).trimmed().isEmpty(), 10000);
        const qint64 pid = TestFiles::read(pidFile).trimmed().toLongLong();
        QVERIFY(!processEnded(pid));
        delete run;
        // The 5 seconds are far below the 60 of the sleep, so an end within them comes from the
        // delete and not from the script running out.
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(pid), 5000);
        // A signal already queued would be delivered during this wait and raise the count.
        QTest::qWait(100);
        QCOMPARE(finishes, 0);
    }
};

// Q_OBJECT stands in a .cpp file here, so the code moc generates for the class has to be included
// below.
QEL_TEST_MAIN(tst_AccountCreaterRun)
#include "tst_AccountCreaterRun.moc"
