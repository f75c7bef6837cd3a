/*
 * Generates a demo DataServer folder once, then checks that AccountModel can read its accounts and
 * that accountcreater, run as a real process, adds readable accounts and refuses bad input. The
 * last test does the same creation through AccountPanel. The tests share that one folder, so
 * initTestCase has to succeed first, and accounts made by one test are still there for the next.
 * The check for exactly 20 accounts therefore has to run before the tests that create more; Qt
 * Test runs the slots in the order they are declared.
 */
#include "AccountModel.h"
#include "AccountPanel.h"
#include "DemoRelease.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

// The generator's own file helpers live beside its main(); these stand in for them.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    // error is written only on failure and must then point to a string; success leaves it as it
    // was.
    if (TestFiles::write(path, data))
        return true;
    *error = QStringLiteral("Falha ao gravar %1").arg(path);
    return false;
}

bool demoWriteScript(const QString& path, const QByteArray& body, QString* error)
{
    if (TestFiles::writeScript(path, body))
        return true;
    *error = QStringLiteral("Falha ao gravar %1").arg(path);
    return false;
}

// The demo release's accounts and its stand-in account tool: what the tool
// creates, the account model reads.
class tst_DemoAccounts : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Set by initTestCase once the release is written. It is the tool's working directory and the
    // base of the account root.
    QString dataServer;

    struct Run
    {
        // Stays -1 when the tool does not start or does not end in time, which fails both the test
        // for 0 and the test for a positive code.
        int code = -1;
        QString output;
    };

    // Runs the tool with args handed over as a list, with no shell in between, so a password such
    // as " a b " arrives as one argument with its blanks.
    Run tool(const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(dataServer);
        // Refusal text counts as output whether the tool writes it to stdout or stderr.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(dataServer + QStringLiteral("/accountcreater"), args);
        // The tool sees end of input at once, should it read stdin, instead of waiting for the
        // time limit.
        p.closeWriteChannel();
        Run r;
        if (p.waitForFinished(10000)) {
            r.code = p.exitCode();
            // The trailing line end is dropped so that the message can be compared whole.
            r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
        }
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DemoOptions options;
        options.root = tmp.path();
        options.accounts = 20;
        QString error;
        // A failure here keeps Qt Test from running the test functions, which would have no folder
        // to work on.
        QVERIFY2(writeDemoAccounts(options, &error), qPrintable(error));
        dataServer = tmp.path() + QStringLiteral("/DataServer");
    }

    void demoAccountsLoad()
    {
        AccountModel m;
        m.setAccountRoot(dataServer + QStringLiteral("/account"));
        const QStringList names = m.listAccounts(QString());
        // Matches options.accounts, and holds only while no other test has added an account.
        QCOMPARE(names.size(), 20);
        for (const QString& name : names)
            QVERIFY2(m.load(name), qPrintable(m.lastError));
    }

    void toolCreatesAReadableAccount_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        // The third column is the stored name: the user name in upper case, whatever case was
        // typed.
        QTest::newRow("letters") << "novato" << "s3nha" << "NOVATO";
        QTest::newRow("digit first, blanks in the password") << "7sete" << " a b " << "7SETE";
        // Fifteen letters are accepted here and sixteen are refused in toolRefuses, which pins the
        // limit from both sides.
        QTest::newRow("longest") << "abcdefghijklmno" << QString(35, QLatin1Char('p')) << "ABCDEFGHIJKLMNO";
    }

    void toolCreatesAReadableAccount()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, name);
        const Run r = tool({user, password});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.output, QStringLiteral("Conta %1 criada.").arg(name));
        AccountModel m;
        m.setAccountRoot(dataServer + QStringLiteral("/account"));
        QVERIFY(m.listAccounts(QString()).contains(name));
        QVERIFY2(m.load(name), qPrintable(m.lastError));
        QCOMPARE(m.password, password);
        // The account data starts with the name and a zero byte: for NOVATO, seven bytes are
        // compared.
        QCOMPARE(m.accountBytes.left(name.size() + 1), name.toLatin1() + '\0');
        QCOMPARE(m.characters.size(), 4);
        QCOMPARE(m.charBytes.at(3).size(), AccountModel::kCharSize);
        QCOMPARE(TestFiles::read(AccountModel::accountPath(m.accountRoot, name) + QStringLiteral("/Account.bin")).size(),
                 AccountModel::kAccountSize);
    }

    void toolRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        // Relies on the generated accounts including this one, here typed in lower case.
        QTest::newRow("existing account") << QStringList{"aldair1", "x"};
        QTest::newRow("separator") << QStringList{"a/b", "x"};
        QTest::newRow("option") << QStringList{"-x", "x"};
        QTest::newRow("sixteen letters") << QStringList{"abcdefghijklmnop", "x"};
        QTest::newRow("empty password") << QStringList{"vazio", ""};
        QTest::newRow("one argument") << QStringList{"sozinho"};
    }

    void toolRefuses()
    {
        QFETCH(QStringList, args);
        const QStringList before = QDir(dataServer + QStringLiteral("/account")).entryList(QDir::Dirs);
        const Run r = tool(args);
        // Not just non-zero: the -1 of a tool that never finished must not pass as a refusal.
        QVERIFY(r.code > 0);
        QVERIFY(!r.output.isEmpty());
        // A refused call must leave no new or half-made account folder behind.
        QCOMPARE(QDir(dataServer + QStringLiteral("/account")).entryList(QDir::Dirs), before);
    }

    // "Criar conta" of the page over the demo release, end to end.
    void pageCreatesWithTheDemoTool()
    {
        AccountPanel page;
        page.setAccountRoot(dataServer + QStringLiteral("/account"));
        page.setAccountCreaterPath(QString());
        QLineEdit* user = nullptr;
        QLineEdit* password = nullptr;
        // The fields are found by what the user meets. The password also needs its placeholder to
        // match, so that another field named "Senha" is not taken.
        for (QLineEdit* e : page.findChildren<QLineEdit*>()) {
            if (e->accessibleName() == QStringLiteral("Usuário"))
                user = e;
            else if (e->accessibleName() == QLatin1String("Senha") && e->placeholderText() == QLatin1String("Senha da conta"))
                password = e;
        }
        QVERIFY(user && password);
        user->setText(QStringLiteral("Pagina1"));
        password->setText(QStringLiteral("segredo"));
        QPushButton* create = nullptr;
        for (QPushButton* b : page.findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("Criar conta"))
                create = b;
        }
        create->click();
        // qWaitFor keeps the event loop running, so the page can handle the end of the tool and
        // enable its button again.
        QVERIFY(QTest::qWaitFor([create] { return create->isEnabled(); }, 10000));
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("createStatus"))->text(), QStringLiteral("Conta PAGINA1 criada."));
        auto* list = page.findChild<QListWidget*>(QStringLiteral("accountList"));
        // The test never refreshes the list, so the page itself must have added the new account.
        QVERIFY(!list->findItems(QStringLiteral("PAGINA1"), Qt::MatchExactly).isEmpty());
    }
};

QEL_TEST_MAIN(tst_DemoAccounts)
#include "tst_DemoAccounts.moc"
