/*
 * Checks how ScheduledModel reads Scheduled.xml into its list of commands and writes it back.
 * Loading is judged through describe(), which turns a command into one line of text, and writing
 * by comparing toXml() or the file byte for byte. The later tests rest on one rule: after a load
 * the model still knows the original document, so writing changes only what was edited and keeps
 * comments, foreign elements and even bad numbers. A save that would break this rule or the XML is
 * refused, with the row and field named.
 */
#include "TestMain.h"

#include "DemoRelease.h"
#include "ScheduledModel.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Gives "month/day hour:min 'command'"; the quotes make blanks at either end visible. The command
// goes in last because a later arg() would replace a "%1" inside it.
QString describe(const ScheduledCommand& c)
{
    return QStringLiteral("%1/%2 %3:%4 '%5'").arg(c.month).arg(c.day).arg(c.hour).arg(c.min).arg(c.commandline);
}

QStringList describeAll(const ScheduledModel& model)
{
    QStringList out;
    for (const ScheduledCommand& c : model.commands)
        out << describe(c);
    return out;
}

// Must name the place where writeDemoMissions() puts the file below the root it is given.
QString demoPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("GameServer/Data/Scheduled.xml"));
}

// Returns the bytes as written, or an empty array when writing the demo fails.
QByteArray writeDemo(const QTemporaryDir& dir)
{
    DemoOptions options;
    options.root = dir.path();
    QString error;
    return writeDemoMissions(options, &error) ? TestFiles::read(demoPath(dir)) : QByteArray();
}

ScheduledCommand command(int month, int day, int hour, int min, const QString& line)
{
    ScheduledCommand c;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.min = min;
    c.commandline = line;
    return c;
}

} // namespace

class tst_ScheduledModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the inside of one command element; loadTable() puts it in a root and expects
    // exactly one command. Fields that are absent read as 0 or an empty text.
    void loadTable_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all fields") << QByteArray("<month>12</month><day>24</day><hour>20</hour><min>5</min>"
                                                  "<commandline>+boss status 1</commandline>")
                                    << "12/24 20:5 '+boss status 1'";
        QTest::newRow("blanks around a number") << QByteArray("<hour> 7 </hour>") << "0/0 7:0 ''";
        // The whole text must be a number: "7a" gives 0, not 7.
        QTest::newRow("letter after a number") << QByteArray("<hour>7a</hour>") << "0/0 0:0 ''";
        QTest::newRow("only a command line") << QByteArray("<commandline>+x</commandline>") << "0/0 0:0 '+x'";
        QTest::newRow("command line blanks kept")
            << QByteArray("<commandline>  +notice oi  </commandline>") << "0/0 0:0 '  +notice oi  '";
        // No calendar check takes place; the numbers come through as written.
        QTest::newRow("out of calendar") << QByteArray("<month>13</month><day>40</day><hour>25</hour><min>-30</min>")
                                         << "13/40 25:-30 ''";
        // 2147483648 is one too large for a 32-bit integer and reads as 0, while -2147483648 is
        // the smallest one and still fits.
        QTest::newRow("beyond 32 bits") << QByteArray("<month>2147483648</month><day>-2147483648</day>")
                                        << "0/-2147483648 0:0 ''";
        // An empty element reads as 0, and of two equal elements the first counts: day 3, not 4.
        QTest::newRow("empty and repeated") << QByteArray("<month></month><day>3</day><day>4</day>") << "0/3 0:0 ''";
        QTest::newRow("markup in the command")
            << QByteArray("<commandline>+say &lt;GM&gt; &amp; cia</commandline>") << "0/0 0:0 '+say <GM> & cia'";
    }

    void loadTable()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Scheduled.xml"));
        QVERIFY(TestFiles::write(path, "<scheduled><command>" + command + "</command></scheduled>"));
        ScheduledModel model;
        QVERIFY2(model.load(path), qPrintable(model.lastError));
        QCOMPARE(describeAll(model), QStringList{expected});
    }

    // The name of the root does not matter when loading, but depth does: the command inside
    // "outro" is not a direct child of the root, so two commands are found and not three.
    void rootAndOtherChildren()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Scheduled.xml"));
        QVERIFY(TestFiles::write(path, "<agenda><command><month>2</month></command><outro><command/></outro>"
                                       "<command><month>3</month></command></agenda>"));
        ScheduledModel model;
        QVERIFY(model.load(path));
        QCOMPARE(describeAll(model), (QStringList{"2/0 0:0 ''", "3/0 0:0 ''"}));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("missing") << "missing" << "Arquivo nao encontrado: ";
        QTest::newRow("folder") << "folder" << "Falha ao abrir ";
        // The closing root tag on the second line does not match the open command, hence position
        // "2:".
        QTest::newRow("not well-formed") << "broken" << "XML invalido (2:";
    }

    void loadFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Scheduled.xml"));
        // For "missing" neither branch applies and nothing is created at the path.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("broken"))
            QVERIFY(TestFiles::write(path, "<scheduled>\n<command></scheduled>"));
        ScheduledModel model;
        // A leftover command, to show that a failed load empties the list instead of keeping old
        // data.
        model.commands.append(ScheduledCommand());
        QVERIFY(!model.load(path));
        QVERIFY(model.commands.isEmpty());
        // Tells a file that is absent from one that exists but cannot be used; only the first case
        // sets the flag.
        QCOMPARE(model.fileMissing, kind == QLatin1String("missing"));
        QVERIFY2(model.lastError.startsWith(prefix), qPrintable(model.lastError));
    }

    // A file written from scratch is exactly the written form.
    void freshDocumentBytes()
    {
        ScheduledModel model;
        // With nothing loaded and no commands the root closes itself.
        QCOMPARE(model.toXml(), QByteArray("<?xml version=\"1.0\"?>\n<scheduled/>\n"));
        // The second command puts a month of 13, a negative minute, outer blanks and three
        // characters that need escaping through the writer; none may be corrected or trimmed.
        model.commands = {command(12, 24, 20, 0, QStringLiteral("+boss status 1")),
                          command(13, 1, 0, -5, QStringLiteral(" +say <a> & b "))};
        QCOMPARE(model.toXml(), QByteArray("<?xml version=\"1.0\"?>\n"
                                           "<scheduled>\n"
                                           " <command>\n"
                                           "  <month>12</month>\n"
                                           "  <day>24</day>\n"
                                           "  <hour>20</hour>\n"
                                           "  <min>0</min>\n"
                                           "  <commandline>+boss status 1</commandline>\n"
                                           " </command>\n"
                                           " <command>\n"
                                           "  <month>13</month>\n"
                                           "  <day>1</day>\n"
                                           "  <hour>0</hour>\n"
                                           "  <min>-5</min>\n"
                                           "  <commandline> +say &lt;a&gt; &amp; b </commandline>\n"
                                           " </command>\n"
                                           "</scheduled>\n"));
        ScheduledModel blank;
        blank.commands = {ScheduledCommand()};
        // A command left at its defaults still writes all its fields: numbers as 0 and the empty
        // text as a self-closing element.
        QVERIFY(blank.toXml().contains("  <min>0</min>\n  <commandline/>\n"));
    }

    void saveAndLoadAgain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Scheduled.xml"));
        ScheduledModel model;
        model.commands = {command(13, 1, 0, -5, QStringLiteral("  +x  "))};
        // The error pointer may be null.
        QVERIFY(model.save(path, nullptr));
        ScheduledModel again;
        QVERIFY(again.load(path));
        QCOMPARE(describeAll(again), QStringList{"13/1 0:-5 '  +x  '"});
    }

    void saveFailureNamesThePath()
    {
        QTemporaryDir dir;
        // The Data folder does not exist, and save() must fail rather than create it.
        const QString path = dir.filePath(QStringLiteral("Data/Scheduled.xml.tmp"));
        ScheduledModel model;
        QString error;
        QVERIFY(!model.save(path, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao gravar %1").arg(path)), qPrintable(error));
    }

    void demoRoundTrip()
    {
        QTemporaryDir dir;
        const QByteArray bytes = writeDemo(dir);
        ScheduledModel model;
        QVERIFY(model.load(demoPath(dir)));
        QCOMPARE(describeAll(model), (QStringList{"12/24 20:0 '+boss status 1'", "13/1 0:0 '+event natal 0'",
                                                  "6/15 18:-30 '+notice Guerra de guildas em 30 minutos'"}));
        // Loading and writing without an edit gives the same bytes, including the comment and the
        // timezone element.
        QCOMPARE(model.toXml(), bytes);
    }

    // An edit changes its own line only; a new command goes after the last
    // one, before the element this format does not know; a removed one goes
    // alone.
    void editsKeepTheRest()
    {
        QTemporaryDir dir;
        const QByteArray bytes = writeDemo(dir);
        ScheduledModel model;
        QVERIFY(model.load(demoPath(dir)));

        // The second command is the only one with day 1 at this point, so the replacement below
        // touches one place. It has to come before the append, which brings in another day 1.
        model.commands[1].day = 2;
        QByteArray expected = bytes;
        expected.replace("  <day>1</day>\n", "  <day>2</day>\n");
        QCOMPARE(model.toXml(), expected);

        // From here on "expected" builds up: each step adds its change to those before it, and the
        // model is not loaded again.
        model.commands.append(command(1, 1, 0, 0, QStringLiteral("+boss status 1")));
        expected.replace(" <timezone>", " <command>\n  <month>1</month>\n  <day>1</day>\n  <hour>0</hour>\n"
                                        "  <min>0</min>\n  <commandline>+boss status 1</commandline>\n </command>\n"
                                        " <timezone>");
        QCOMPARE(model.toXml(), expected);

        // The remaining commands move down one place in the list but must keep their own elements,
        // or the wrong text would be rewritten. The month of 12 in the pattern tells the removed
        // command from the appended one, whose command line is the same.
        model.commands.removeAt(0);
        expected.replace(" <command>\n  <month>12</month>\n  <day>24</day>\n  <hour>20</hour>\n  <min>0</min>\n"
                         "  <commandline>+boss status 1</commandline>\n </command>\n",
                         "");
        QCOMPARE(model.toXml(), expected);

        // With every command gone the root stays open, because the timezone element is still in
        // it.
        model.commands.clear();
        QCOMPARE(model.toXml(), QByteArray("<?xml version=\"1.0\"?>\n<!-- Agenda de comandos GM da release de "
                                           "demonstracao -->\n<scheduled>\n <timezone>America/Sao_Paulo</timezone>\n"
                                           "</scheduled>\n"));
    }

    // A command holding a character XML does not allow is refused, naming
    // its row and the character; nothing is written.
    void controlCharacterRefusesTheSave()
    {
        QTemporaryDir dir;
        const QByteArray bytes = writeDemo(dir);
        ScheduledModel model;
        QVERIFY(model.load(demoPath(dir)));
        // Index 2 is reported as "linha 3", since the message counts from 1.
        model.commands[2].commandline = QStringLiteral("+notice \x07");
        QString error;
        QVERIFY(!model.save(demoPath(dir), &error));
        QVERIFY2(error.contains(QLatin1String("\"Comando\" da linha 3")) && error.contains(QLatin1String("U+0007"))
                     && error.contains(QLatin1String("Nada foi gravado")),
                 qPrintable(error));
        // The demo file is untouched, so the check comes before anything is written.
        QCOMPARE(TestFiles::read(demoPath(dir)), bytes);
        // A tab is one of the few control characters XML 1.0 allows, so this save goes through on
        // the same model.
        model.commands[2].commandline = QStringLiteral("+notice\ttab");
        QVERIFY(model.save(demoPath(dir), &error));
    }

    // A value in an element that holds other elements is not rewritten.
    void valueWithChildElements()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Scheduled.xml"));
        const QByteArray xml = "<scheduled>\n <command>\n  <hour>1<b>2</b></hour>\n  <commandline>+x</commandline>\n"
                               " </command>\n</scheduled>\n";
        QVERIFY(TestFiles::write(path, xml));
        ScheduledModel model;
        QVERIFY(model.load(path));
        // The text of the nested element is joined to its parent's: "1" and "2" read as 12.
        QCOMPARE(model.commands.at(0).hour, 12);
        // An unchanged value is not written again, so the nested element survives.
        QCOMPARE(model.toXml(), xml);
        // Putting 13 in would mean dropping the b element, so the save is refused and the message
        // names that element.
        model.commands[0].hour = 13;
        QString error;
        QVERIFY(!model.save(path, &error));
        QVERIFY2(error.contains(QLatin1String("\"Hora\" da linha 1")) && error.contains(QLatin1String("<b>")),
                 qPrintable(error));
        QCOMPARE(TestFiles::read(path), xml);
    }

    // What the model read as 0 from bad text stays as written until changed;
    // a missing child is added in its place once its value changes.
    void untouchedValuesStay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Scheduled.xml"));
        const QByteArray xml = "<agenda>\n <command>\n  <hour>7a</hour>\n  <commandline>+x</commandline>\n"
                               "  <nota>manter</nota>\n </command>\n</agenda>\n";
        QVERIFY(TestFiles::write(path, xml));
        ScheduledModel model;
        QVERIFY(model.load(path));
        // The root is always written as "scheduled", whatever it was called in the file; the
        // pattern catches both its opening and closing tag. The copy is needed because replace()
        // changes the array it is called on. No XML declaration is added where the file had none.
        QCOMPARE(model.toXml(), QByteArray(xml).replace("agenda>", "scheduled>"));
        // Day goes in before hour, following the order of the written form. Month and min are
        // still 0 and stay absent, and "7a" is kept because the hour did not change.
        model.commands[0].day = 9;
        QCOMPARE(model.toXml(), QByteArray("<scheduled>\n <command>\n  <day>9</day>\n  <hour>7a</hour>\n"
                                           "  <commandline>+x</commandline>\n  <nota>manter</nota>\n </command>\n"
                                           "</scheduled>\n"));
    }
};

QEL_TEST_MAIN(tst_ScheduledModel)
#include "tst_ScheduledModel.moc"
