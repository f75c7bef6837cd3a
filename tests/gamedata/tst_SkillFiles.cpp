/*
 * Checks the skill table code in SkillFiles on real files in a temporary folder: the CSV table,
 * the descriptions text file beside it and the scrambled binary export. The CSV cases write a
 * fixture through writeCsv, pass its path to loadCsv or saveCsv, and compare the entries or the
 * raw bytes left on disk. The export cases build entries with sample and read the image back with
 * plainInt. The cases share just the temporary folder and its counter, and no case relies on files
 * left by another. Failure cases also check what the caller's list and out parameters hold
 * afterwards.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <limits>

#include <sys/stat.h>

#include "ClientTableCipher.h"
#include "SkillFiles.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

// The numbers after id differ from one another, so a comparison of the whole entry shows two
// swapped columns. forceDamage is negative to prove that the sign survives the CSV and the export.
SkillEntry sample(int id)
{
    SkillEntry s;
    s.id = id;
    s.skillPoint = 1;
    s.target = 2;
    s.mana = 3;
    s.delay = 4;
    s.range = 5;
    s.instanceType = 6;
    s.instanceValue = 7;
    s.tickType = 8;
    s.tickValue = 9;
    s.affectId = 10;
    s.affectValue = 11;
    s.duration = 12;
    s.instanceElement = 13;
    s.tickElement = 14;
    s.aggressive = 15;
    s.maxTarget = 16;
    s.partyCheck = 17;
    s.affectResist = 18;
    s.passive = 19;
    s.forceDamage = -20;
    s.name = QStringLiteral("Golpe_%1").arg(id);
    return s;
}

// Lists the number fields in CSV column order, leaving out the two text columns between duration
// and instanceElement and the name at the end. The expected lists in csvLines_data follow this
// order, so a change here must be made there too.
QList<int> numbers(const SkillEntry& s)
{
    return {s.id,          s.skillPoint,      s.target,      s.mana,       s.delay,      s.range,
            s.instanceType, s.instanceValue,  s.tickType,    s.tickValue,  s.affectId,   s.affectValue,
            s.duration,    s.instanceElement, s.tickElement, s.aggressive, s.maxTarget,  s.partyCheck,
            s.affectResist, s.passive,        s.forceDamage};
}

// The offset counts bytes from the start of the image, and four bytes must exist from there on.
// Tests pass id * 104 + field offset, such as 7 * 104 + 8 = 736 for the mana of skill 7.
qint32 plainInt(const QByteArray& image, int offset)
{
    // Undo the scrambling of four bytes and read them little-endian.
    uchar b[4];
    // XOR with the same key undoes itself, so the byte that was scrambled comes back. Working on
    // single bytes before joining them keeps the result the same on hosts of either byte order.
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uchar>(image.at(offset + i)) ^ ClientTableCipher::kKey;
    return qFromLittleEndian<qint32>(b);
}

} // namespace

// Qt Test runs the private slots as test cases and calls a slot named like a test with _data
// first, to fill its rows. The test then runs once for each row and picks its columns with QFETCH
// or QTEST by name, so column names and types must match on both sides.
class tst_SkillFiles : public QObject
{
    Q_OBJECT

private:
    // Removed with its content when the test object is destroyed, so cases need no cleanup of
    // their own.
    QTemporaryDir tmp;
    // Raised before use, so the first folder is case1 and no number comes twice in a run. A reused
    // folder could hand one case the descriptions file of another, since loadCsv picks that file
    // up from beside the table.
    int counter = 0;

    // A fresh folder holding skilldata.csv with the text; returns the csv path.
    QString writeCsv(const QByteArray& text)
    {
        const QString dir = tmp.filePath(QStringLiteral("case%1").arg(++counter));
        const QString path = dir + QStringLiteral("/skilldata.csv");
        // QVERIFY returns without a value and so can't be used in a function that returns a
        // string; qFatal ends the whole run instead.
        if (!TestFiles::write(path, text))
            qFatal("cannot write fixture");
        return path;
    }

private Q_SLOTS:
    // Runs before the other slots. A failure here keeps them from running, as their paths lie
    // below this folder.
    void initTestCase() { QVERIFY(tmp.isValid()); }

    // Pins how a line is split: columns 0 to 12 are numbers, 13 and 14 are passed over, 15 to 22
    // are numbers again, and the name is whatever follows the last comma. That is why the counting
    // list jumps from 12 to 15.
    void csvLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("yields");
        QTest::addColumn<QList<int>>("values"); // the 21 numbers, id first
        QTest::addColumn<QString>("name");

        const QList<int> counting{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22};
        QTest::newRow("24 fields") << QByteArray("0,1,2,3,4,5,6,7,8,9,10,11,12,a,b,15,16,17,18,19,20,21,22,Fogo_Vivo")
                                   << true << counting << "Fogo_Vivo";
        // With 23 fields the last one is column 22 and also the text after the last comma, so 7
        // turns up both as forceDamage and as the name. One field fewer and the line is skipped.
        QTest::newRow("23 fields: last is both")
            << QByteArray("0,1,2,3,4,5,6,7,8,9,10,11,12,a,b,15,16,17,18,19,20,21,7") << true
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 7} << "7";
        QTest::newRow("22 fields skipped") << QByteArray("0,1,2,3,4,5,6,7,8,9,10,11,12,a,b,15,16,17,18,19,20,21")
                                           << false << QList<int>{} << "";
        // The name is taken from the last comma on, not from column 23: "Golpe, o Forte" yields "o
        // Forte", with the blank after the comma trimmed.
        QTest::newRow("25 fields: name after last comma")
            << QByteArray("0,1,2,3,4,5,6,7,8,9,10,11,12,a,b,15,16,17,18,19,20,21,22,Golpe, o Forte") << true
            << counting << "o Forte";
        // Only a leading # marks a line as a comment. A header without it has enough fields to
        // pass as a skill, so it becomes an entry with id 0 and zeros in the other numbers.
        QTest::newRow("header without #")
            << QByteArray("id,sp,alvo,mana,delay,alc,it,iv,tt,tv,ai,av,dur,x,y,ie,te,ag,mt,pc,ar,pa,fd,nome") << true
            << QList<int>(21, 0) << "nome";
        QTest::newRow("comment") << QByteArray("#0,1,2,3,4,5,6,7,8,9,10,11,12,a,b,15,16,17,18,19,20,21,22,X")
                                 << false << QList<int>{} << "";
        QTest::newRow("blanks and crlf")
            << QByteArray("  0,1,2,3,4,5,6,7,8,9,10,11,12,a,b,15,16,17,18,19,20,21,22,  Gelo  \r") << true << counting
            << "Gelo";
        // Blanks around a number are accepted, so " 1 " gives 1. "x" is no number and 3000000000
        // exceeds the int maximum of 2147483647, so both become 0 and the line still counts.
        QTest::newRow("numbers with blanks, bad and too big")
            << QByteArray("5, 1 ,x,3000000000,-4,5,6,7,8,9,10,11,12,a,b,15,16,17,18,19,20,21,22,N") << true
            << QList<int>{5, 1, 0, 0, -4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22} << "N";
        QTest::newRow("empty fields") << QByteArray(",,,,,,,,,,,,,,,,,,,,,,,") << true << QList<int>(21, 0) << "";
    }

    void csvLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, yields);

        // The entry with id 99 is there to be replaced. If loadCsv appended to the list, the sizes
        // checked below would be 2 and 1 instead of 1 and 0.
        QList<SkillEntry> skills{sample(99)};
        QString error;
        QVERIFY(SkillFiles::loadCsv(writeCsv(line + '\n'), &skills, &error));
        QCOMPARE(skills.size(), yields ? 1 : 0);
        // A skipped line leaves the list empty, and first() may not be called on an empty list.
        if (!yields)
            return;
        QTEST(numbers(skills.first()), "values");
        QTEST(skills.first().name, "name");
        QVERIFY(skills.first().description.isEmpty());
    }

    // What a line loses at the next save is counted: skipped lines, text
    // read as 0, fields before the name that no column reads, and fixed
    // columns that held something else.
    void csvLineLosses_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<int>>("losses"); // skipped, zeroed, extra fields, fixed columns
        // The exact text a save puts into columns 13 and 14. Anything else found there counts as a
        // loss, because the next save replaces it.
        const QByteArray fixed = "10.0.0.10.0.0.0.0";
        const QByteArray head = "0,1,2,3,4,5,6,7,8,9,10,11,12,";
        const QByteArray tail = ",15,16,17,18,19,20,21,22,";
        QTest::newRow("as written") << head + fixed + ',' + fixed + tail + "Nome" << QList<int>{0, 0, 0, 0};
        QTest::newRow("fixed columns with blanks") << head + ' ' + fixed + " , " + fixed + tail + "Nome"
                                                   << QList<int>{0, 0, 0, 0};
        QTest::newRow("other fixed columns") << head + "a,b" + tail + "Nome" << QList<int>{0, 0, 0, 2};
        // An empty number field reads as 0 without being counted as zeroed, while the two empty
        // fixed columns do count, since a save fills them.
        QTest::newRow("empty fields") << QByteArray(",,,,,,,,,,,,,,,,,,,,,,,") << QList<int>{0, 0, 0, 2};
        // A skipped line adds to the first counter alone; its "a" and "b" are not counted as
        // replaced columns as well.
        QTest::newRow("22 fields") << QByteArray("0,1,2,3,4,5,6,7,8,9,10,11,12,a,b,15,16,17,18,19,20,21")
                                   << QList<int>{1, 0, 0, 0};
        // The two zeroed values are x and 3000000000. The blanks around 1 are no loss, because the
        // number itself is kept.
        QTest::newRow("text and too big") << "5, 1 ,x,3000000000,-4,5,6,7,8,9,10,11,12," + fixed + ',' + fixed + tail + "N"
                                          << QList<int>{0, 2, 0, 0};
        // "Golpe" stands in the forceDamage column and reads as 0 there, but it is kept as the
        // name, so the zero is not reported.
        QTest::newRow("23 fields: the name is no loss") << head + fixed + ',' + fixed + ",15,16,17,18,19,20,21,Golpe"
                                                        << QList<int>{0, 0, 0, 0};
        // "Golpe, o, Forte" spreads over three fields and only "Forte" becomes the name, which
        // leaves "Golpe" and " o" as the two extra fields.
        QTest::newRow("name with commas") << head + fixed + ',' + fixed + tail + "Golpe, o, Forte"
                                          << QList<int>{0, 0, 2, 0};
    }

    void csvLineLosses()
    {
        QFETCH(QByteArray, line);
        QFETCH(QList<int>, losses);
        QList<SkillEntry> skills;
        SkillLoadReport report;
        // The error and descriptions arguments may be null when the caller wants only the report.
        QVERIFY(SkillFiles::loadCsv(writeCsv(line + '\n'), &skills, nullptr, nullptr, nullptr, &report));
        QCOMPARE((QList<int>{report.skippedLines, report.zeroedValues, report.extraFields, report.replacedFixedColumns}),
                 losses);
        QCOMPARE(report.hasLosses(), losses != QList<int>(4, 0));
    }

    // Compares whole files byte for byte, so column order, the fixed columns and line ends are all
    // pinned. The first entry shows what a save normalises: "lixo" and the empty column 14 become
    // the fixed text, and the comment and blank line disappear.
    void saveWritesTheFixedLayout()
    {
        const QString csv = writeCsv("3,1,2,3,4,5,6,7,8,9,10,11,12,lixo,,15,16,17,18,19,20,21,22,Golpe, o Forte\n"
                                     "# comentario\n\n");
        QList<SkillEntry> skills;
        QVERIFY(SkillFiles::loadCsv(csv, &skills));
        skills.append(sample(4));
        bool tableSaved = false;
        QString error;
        QVERIFY2(SkillFiles::saveCsv(csv, skills, &error, &tableSaved), qPrintable(error));
        QVERIFY(tableSaved);
        QCOMPARE(TestFiles::read(csv),
                 QByteArray("3,1,2,3,4,5,6,7,8,9,10,11,12,10.0.0.10.0.0.0.0,10.0.0.10.0.0.0.0,"
                            "15,16,17,18,19,20,21,22,o Forte\n"
                            "4,1,2,3,4,5,6,7,8,9,10,11,12,10.0.0.10.0.0.0.0,10.0.0.10.0.0.0.0,"
                            "13,14,15,16,17,18,19,-20,Golpe_4\n"));
        // The descriptions file is written even when no skill has a description; it then holds the
        // header line and nothing else.
        QCOMPARE(TestFiles::read(SkillFiles::descriptionsPathFor(csv)),
                 QByteArray("# id|descricao (cores: &cRRGGBB) — usado pelo QEL Manager / cliente\n"));

        // Loading the saved table again must give the same entry, -20 included, which proves that
        // reader and writer agree on the columns.
        QList<SkillEntry> again;
        QVERIFY(SkillFiles::loadCsv(csv, &again));
        QCOMPARE(again.size(), 2);
        QCOMPARE(numbers(again.at(1)), numbers(skills.at(1)));
        QCOMPARE(again.at(1).name, skills.at(1).name);
    }

    void byteOrderMarkIsNoPartOfTheFirstId()
    {
        QList<SkillEntry> skills;
        // The literal is split after \xbf because a hex escape takes in as many hex digits as
        // follow, and would swallow the 9. If the mark stayed on the line, the first field would
        // be no number and the id would read as 0.
        QVERIFY(SkillFiles::loadCsv(writeCsv("\xef\xbb\xbf" "9,0,0,0,0,0,0,0,0,0,0,0,0,a,b,0,0,0,0,0,0,0,0,X\n"),
                                    &skills));
        QCOMPARE(skills.size(), 1);
        QCOMPARE(skills.first().id, 9);
    }

    // A file that opens but holds no usable line is a success with an empty list, unlike a file
    // that can't be opened, which leaves the list as it was.
    void noValidLineGivesEmptyList()
    {
        QList<SkillEntry> skills{sample(1)};
        QVERIFY(SkillFiles::loadCsv(writeCsv("# so comentario\n\ncurta,linha\n"), &skills));
        QVERIFY(skills.isEmpty());
    }

    void unreadableCsvChangesNothing()
    {
        QList<SkillEntry> skills{sample(1), sample(2)};
        QString error;
        // The folder "nada" does not exist, so the open fails. The message must name the path
        // exactly as the caller gave it.
        const QString missing = tmp.filePath(QStringLiteral("nada/skilldata.csv"));
        QVERIFY(!SkillFiles::loadCsv(missing, &skills, &error));
        QCOMPARE(skills.size(), 2);
        QCOMPARE(error, QStringLiteral("Nao foi possivel abrir %1").arg(missing));
        QVERIFY(!SkillFiles::loadCsv(tmp.path(), &skills, &error)); // a folder
        QCOMPARE(skills.size(), 2);
    }

    // Lines that are not valid UTF-8 are read as Latin-1, so a load and save keeps
    // accented names instead of turning them into U+FFFD; valid lines stay as they are.
    void latin1LinesSurviveLoadAndSave()
    {
        // mid(2) cuts off the leading "0," so that each line can start with its own id.
        const QByteArray fields = "0,0,0,0,0,0,0,0,0,0,0,0,0,a,b,0,0,0,0,0,0,0,0,";
        // The encoding is chosen line by line, as one file mixes both here. The first line has the
        // single bytes e7 and e3, which are not valid UTF-8. The third holds a genuine U+FFFD in
        // valid UTF-8, so finding that character in decoded text is no proof of a failed decoding.
        const QString csv = writeCsv("1," + fields.mid(2) + "Maldi\xe7\xe3o\n"
                                     "2," + fields.mid(2) + "Cora\xc3\xa7\xc3\xa3o\n"
                                     "3," + fields.mid(2) + "Marca\xef\xbf\xbd\n");
        QList<SkillEntry> skills;
        QVERIFY(SkillFiles::loadCsv(csv, &skills));
        QCOMPARE(skills.size(), 3);
        QCOMPARE(skills.at(0).name, QString::fromUtf8("Maldição"));
        QCOMPARE(skills.at(1).name, QString::fromUtf8("Coração"));
        QCOMPARE(skills.at(2).name, QString::fromUtf8("Marca\xef\xbf\xbd"));

        QVERIFY(SkillFiles::saveCsv(csv, skills));
        const QByteArray saved = TestFiles::read(csv);
        QVERIFY(saved.contains("Maldi\xc3\xa7\xc3\xa3o\n"));
        QVERIFY(saved.contains("Cora\xc3\xa7\xc3\xa3o\n"));
        QVERIFY(saved.contains("Marca\xef\xbf\xbd\n"));
        // The one U+FFFD is that of the third line; a second would mean that an accent had been
        // lost.
        QCOMPARE(saved.count("\xef\xbf\xbd"), 1);
    }

    // Follows one description from memory to the file and back. A line break is stored as a
    // backslash and an n so that each description stays on one line.
    void descriptionRoundTrip_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("fileLine"); // empty: no line is written
        QTest::addColumn<QString>("readBack");

        QTest::newRow("plain") << "Dano de fogo" << QByteArray("7|Dano de fogo\n") << "Dano de fogo";
        QTest::newRow("two lines") << "Linha um\nLinha dois" << QByteArray("7|Linha um\\nLinha dois\n")
                                   << "Linha um\nLinha dois";
        // A typed backslash and n look the same in the file as an escaped line break, so this text
        // comes back as a real break. The round trip is not exact for it.
        QTest::newRow("literal backslash n") << "a\\nb" << QByteArray("7|a\\nb\n") << "a\nb";
        // A description of blanks alone writes no line, while blanks around real text are kept.
        QTest::newRow("blank") << "   " << QByteArray() << "";
        QTest::newRow("outer blanks kept") << "  centro  " << QByteArray("7|  centro  \n") << "  centro  ";
        // Only the first bar separates the id from the text; later bars belong to the text.
        QTest::newRow("bars kept") << "a|b||c" << QByteArray("7|a|b||c\n") << "a|b||c";
        QTest::newRow("colours and accents") << QString::fromUtf8("&cFF4444Chama &c- Ação contínua")
                                             << QByteArray("7|&cFF4444Chama &c- A\xc3\xa7\xc3\xa3o cont\xc3\xadnua\n")
                                             << QString::fromUtf8("&cFF4444Chama &c- Ação contínua");
    }

    void descriptionRoundTrip()
    {
        QFETCH(QString, description);
        QFETCH(QByteArray, fileLine);
        QFETCH(QString, readBack);

        const QString csv = writeCsv("");
        SkillEntry s = sample(7);
        s.description = description;
        QVERIFY(SkillFiles::saveCsv(csv, {s}));

        const QByteArray header = "# id|descricao (cores: &cRRGGBB) — usado pelo QEL Manager / cliente\n";
        QCOMPARE(TestFiles::read(SkillFiles::descriptionsPathFor(csv)), header + fileLine);

        QList<SkillEntry> skills;
        QVERIFY(SkillFiles::loadCsv(csv, &skills));
        QCOMPARE(skills.size(), 1);
        QCOMPARE(skills.first().description, readBack);
    }

    // Puts the line rules into one file. Blanks around a key are dropped, so " 12 " matches skill
    // 12, and a key of blanks alone counts as 0, but a line starting with the bar has no key and
    // is ignored.
    void descriptionLines()
    {
        const QString csv = writeCsv("");
        QVERIFY(TestFiles::write(SkillFiles::descriptionsPathFor(csv),
                                 "# comentario|x\n"
                                 "   # outro\n"
                                 "\n"
                                 "|sem chave\n"
                                 "sem barra\n"
                                 "  |chave em branco\n"
                                 "12|primeira\n"
                                 " 12 |segunda\r\n"
                                 "40|ninguem\n"
                                 "5|Maldi\xe7\xe3o\n"));
        // Id 12 is listed twice, and both entries must get the text. The last line for an id wins,
        // so "segunda" replaces "primeira".
        QList<SkillEntry> skills{sample(0), sample(12), sample(5), sample(12), sample(6)};
        // No line has key 6, so this old text must survive: loading changes only the skills that
        // the file names.
        skills[4].description = QStringLiteral("antiga");
        SkillLoadReport report;
        QVERIFY(SkillFiles::loadDescriptions(SkillFiles::descriptionsPathFor(csv), &skills, nullptr, &report));
        QCOMPARE(skills.at(0).description, QStringLiteral("chave em branco"));
        QCOMPARE(skills.at(1).description, QStringLiteral("segunda"));
        QCOMPARE(skills.at(2).description, QString::fromUtf8("Maldição"));
        QCOMPARE(skills.at(3).description, QStringLiteral("segunda"));
        QCOMPARE(skills.at(4).description, QStringLiteral("antiga"));
        // No skill 40: its line is kept as read. A line without a key and
        // one without a bar give nothing, nor does the first text of 12.
        QCOMPARE(report.unmatchedDescriptions, QList<QByteArray>{"40|ninguem"});
        QCOMPARE(report.lostDescriptions, 3);
        // Lines without a skill can be handed back to the writer, which puts them after the
        // header, so a save need not drop the text of skill 40.
        QCOMPARE(SkillFiles::descriptionsBytes({}, report.unmatchedDescriptions),
                 QByteArray("# id|descricao (cores: &cRRGGBB) — usado pelo QEL Manager / cliente\n40|ninguem\n"));
    }

    // A CR can only come from the file: a save ends every line in LF, so what a
    // load shows must be what a save and a reload give.
    void descriptionCarriageReturns_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("readBack");

        // A carriage return is removed wherever it stands, not just before the line feed, and is
        // not turned into a break: "a\rb" becomes "ab".
        QTest::newRow("CR before CR LF") << QByteArray("7|x\r\r\n") << "x";
        QTest::newRow("CR inside") << QByteArray("7|a\rb\n") << "ab";
        QTest::newRow("CR at the end, no LF") << QByteArray("7|x\r\r") << "x";
        QTest::newRow("CR in the key") << QByteArray("\r7\r|dano\n") << "dano";
        // The return goes but the escaped break beside it stays, so exactly one line break is
        // left.
        QTest::newRow("CR next to an escaped break") << QByteArray("7|um\r\\ndois\r\n") << "um\ndois";
    }

    void descriptionCarriageReturns()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, readBack);

        const QString csv = writeCsv("7,0,0,0,0,0,0,0,0,0,0,0,0,a,b,0,0,0,0,0,0,0,0,Sete\n");
        QVERIFY(TestFiles::write(SkillFiles::descriptionsPathFor(csv), file));
        QList<SkillEntry> skills;
        QVERIFY(SkillFiles::loadCsv(csv, &skills));
        QCOMPARE(skills.size(), 1);
        QCOMPARE(skills.first().description, readBack);

        // Saving and loading again must show the same text as the first load; otherwise a user
        // would see a description change without an edit.
        QVERIFY(SkillFiles::saveCsv(csv, skills));
        QVERIFY(!TestFiles::read(SkillFiles::descriptionsPathFor(csv)).contains('\r'));
        QList<SkillEntry> again;
        QVERIFY(SkillFiles::loadCsv(csv, &again));
        QCOMPARE(again.first().description, readBack);
    }

    // The caller learns whether the descriptions were read, absent, or there
    // but unreadable (then a save must not replace them).
    void descriptionsReadState()
    {
        const QByteArray row = "1,0,0,0,0,0,0,0,0,0,0,0,0,a,b,0,0,0,0,0,0,0,0,Um\n";
        // Both out parameters start with values that the first load must replace, so a load that
        // leaves them untouched fails the checks.
        SkillFiles::DescriptionsRead state = SkillFiles::DescriptionsRead::Failed;
        QString why = QStringLiteral("antes");
        QList<SkillEntry> skills;

        const QString missing = writeCsv(row);
        QVERIFY(SkillFiles::loadCsv(missing, &skills, nullptr, &state, &why));
        QCOMPARE(state, SkillFiles::DescriptionsRead::Missing);
        QVERIFY(why.isEmpty());

        const QString present = writeCsv(row);
        QVERIFY(TestFiles::write(SkillFiles::descriptionsPathFor(present), "1|texto\n"));
        QVERIFY(SkillFiles::loadCsv(present, &skills, nullptr, &state, &why));
        QCOMPARE(state, SkillFiles::DescriptionsRead::Loaded);
        QCOMPARE(skills.first().description, QStringLiteral("texto"));

        const QString folder = writeCsv(row);
        // A folder in the file's place exists but can't be read as a file, which tells Failed
        // apart from Missing.
        QVERIFY(QDir().mkpath(SkillFiles::descriptionsPathFor(folder)));
        // The table still loads when its descriptions do not. Only the state and the reason tell
        // the caller, so the return value alone is not enough before a save.
        QVERIFY(SkillFiles::loadCsv(folder, &skills, nullptr, &state, &why));
        QCOMPARE(state, SkillFiles::DescriptionsRead::Failed);
        QVERIFY2(why.contains(QStringLiteral("skill_descriptions.txt")), qPrintable(why));
        QCOMPARE(skills.size(), 1);
        QVERIFY(skills.first().description.isEmpty());
    }

    // A FIFO (or device) in place of either file is refused at once, never waited on.
    void fifoIsRefusedNotWaitedOn()
    {
        const QString csv = writeCsv("1,0,0,0,0,0,0,0,0,0,0,0,0,a,b,0,0,0,0,0,0,0,0,Um\n");
        const QString descriptions = SkillFiles::descriptionsPathFor(csv);
        // Opening a FIFO for reading normally blocks until a writer appears, and there is none
        // here. A loader that opened it without looking at the file type would hang this test
        // rather than fail a comparison.
        QCOMPARE(::mkfifo(QFile::encodeName(descriptions).constData(), 0600), 0);
        QList<SkillEntry> skills;
        SkillFiles::DescriptionsRead state = SkillFiles::DescriptionsRead::Loaded;
        QVERIFY(SkillFiles::loadCsv(csv, &skills, nullptr, &state));
        QCOMPARE(state, SkillFiles::DescriptionsRead::Failed);
        QCOMPARE(skills.size(), 1);

        const QString fifoCsv = tmp.filePath(QStringLiteral("fifo.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifoCsv).constData(), 0600), 0);
        QString error;
        QVERIFY(!SkillFiles::loadCsv(fifoCsv, &skills, &error));
        // The entry is left over from the first load; a refused table must not clear the list.
        QCOMPARE(skills.size(), 1);
        QVERIFY(error.contains(fifoCsv));
    }

    // saveTable writes the CSV alone, so a changed description in memory stays out of the
    // descriptions file. saveCsv writes both.
    void saveTableLeavesDescriptionsAlone()
    {
        const QString csv = writeCsv("");
        QVERIFY(TestFiles::write(SkillFiles::descriptionsPathFor(csv), "1|intocada\n"));
        SkillEntry s = sample(1);
        s.description = QStringLiteral("nova");
        QString error;
        QVERIFY2(SkillFiles::saveTable(csv, {s}, &error), qPrintable(error));
        QVERIFY(TestFiles::read(csv).startsWith("1,1,2,"));
        QCOMPARE(TestFiles::read(SkillFiles::descriptionsPathFor(csv)), QByteArray("1|intocada\n"));
    }

    // A key that is not a number reads as 0, like a bad number in the table, so its text lands on
    // skill 0 if there is one.
    void keyNotANumberGoesToSkillZero()
    {
        const QString path = tmp.filePath(QStringLiteral("desc_zero.txt"));
        QVERIFY(TestFiles::write(path, "abc|texto\n"));
        QList<SkillEntry> skills{sample(0), sample(1)};
        QVERIFY(SkillFiles::loadDescriptions(path, &skills));
        QCOMPARE(skills.at(0).description, QStringLiteral("texto"));
        QVERIFY(skills.at(1).description.isEmpty());
    }

    void missingDescriptionsAreNoFailure()
    {
        QList<SkillEntry> skills;
        QVERIFY(SkillFiles::loadCsv(writeCsv("1,0,0,0,0,0,0,0,0,0,0,0,0,a,b,0,0,0,0,0,0,0,0,Um\n"), &skills));
        QCOMPARE(skills.size(), 1);
        QVERIFY(skills.first().description.isEmpty());
        // Called directly, loadDescriptions does report a missing file as false; it is loadCsv
        // that accepts the absence.
        QVERIFY(!SkillFiles::loadDescriptions(tmp.filePath(QStringLiteral("nenhum.txt")), &skills));
    }

    // A save writes one line for each entry, even when ids repeat. On loading, the later line
    // applies to both entries, so "um" is lost after a round trip.
    void duplicateIdsGiveTwoDescriptionLines()
    {
        const QString csv = writeCsv("");
        SkillEntry a = sample(12);
        a.description = QStringLiteral("um");
        SkillEntry b = sample(12);
        b.description = QStringLiteral("dois");
        QVERIFY(SkillFiles::saveCsv(csv, {a, b}));
        QVERIFY(TestFiles::read(SkillFiles::descriptionsPathFor(csv)).endsWith("\n12|um\n12|dois\n"));
        QList<SkillEntry> skills;
        QVERIFY(SkillFiles::loadCsv(csv, &skills));
        QCOMPARE(skills.at(0).description, QStringLiteral("dois"));
        QCOMPARE(skills.at(1).description, QStringLiteral("dois"));
    }

    void paths()
    {
        const QString rel = QStringLiteral("sub/skilldata.csv");
        // A relative table path is made absolute against the current folder, so the expected
        // result is built from that folder.
        QCOMPARE(SkillFiles::descriptionsPathFor(rel),
                 QDir::current().absoluteFilePath(QStringLiteral("sub")) + QStringLiteral("/skill_descriptions.txt"));
        QCOMPARE(SkillFiles::defaultExportPathFor(QStringLiteral("/a/b/skilldata.csv")),
                 QStringLiteral("/a/b/SkillData.bin"));
    }

    // Every save is checked and the caller learns of a failure.
    void tableWriteFailureIsReported()
    {
        // An ordinary file stands where a folder is needed, so nothing can be created below it,
        // whatever rights the user running the test has.
        const QString blocker = tmp.filePath(QStringLiteral("arquivo_comum"));
        QVERIFY(TestFiles::write(blocker, "x"));
        const QString csv = blocker + QStringLiteral("/skilldata.csv");
        // Starts as true so that the failed save has to set it to false.
        bool tableSaved = true;
        QString error;
        QVERIFY(!SkillFiles::saveCsv(csv, {sample(1)}, &error, &tableSaved));
        QVERIFY(!tableSaved);
        QVERIFY(error.contains(csv));
        QVERIFY(!QFileInfo::exists(SkillFiles::descriptionsPathFor(csv)));
    }

    void descriptionsWriteFailureIsReported()
    {
        const QString csv = writeCsv("");
        // The descriptions file's place is taken by a folder.
        QVERIFY(QDir().mkpath(SkillFiles::descriptionsPathFor(csv)));
        SkillEntry s = sample(1);
        s.description = QStringLiteral("texto");
        bool tableSaved = false;
        QString error;
        // The table is written before the descriptions, so the call can fail with the table
        // already on disk. tableSaved lets the caller tell this half-done save from one that wrote
        // nothing.
        QVERIFY(!SkillFiles::saveCsv(csv, {s}, &error, &tableSaved));
        QVERIFY(tableSaved);
        QVERIFY2(error.contains(QStringLiteral("skill_descriptions.txt")), qPrintable(error));
        QVERIFY(TestFiles::read(csv).startsWith("1,1,2,"));

        error.clear();
        QVERIFY(!SkillFiles::saveDescriptions(SkillFiles::descriptionsPathFor(csv), {s}, &error));
        QVERIFY(!error.isEmpty());
    }

    // The image has 256 records of 104 bytes, 26624 in all, whatever the list holds. A zero byte
    // XORed with the key is the key itself, so an empty table is that one byte repeated.
    void emptyExport()
    {
        const QByteArray image = SkillFiles::binImage({});
        QCOMPARE(image.size(), 26624);
        QCOMPARE(image, QByteArray(26624, static_cast<char>(ClientTableCipher::kKey)));
        // The editors show the key as two upper-case digits.
        QCOMPARE(ClientTableCipher::keyHex(), QStringLiteral("5A"));
    }

    // Offsets within one record, as 26 numbers of four bytes. The twelve values from skillPoint to
    // duration come first, then four zeros, then instanceElement to forceDamage from 64 on. Unlike
    // in the CSV, the id comes near the end, at 96.
    void exportLayout_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        const QList<QPair<int, int>> rows{{0, 1},   {4, 2},   {8, 3},   {12, 4},  {16, 5},  {20, 6},   {24, 7},
                                          {28, 8},  {32, 9},  {36, 10}, {40, 11}, {44, 12}, {48, 0},   {52, 0},
                                          {56, 0},  {60, 0},  {64, 13}, {68, 14}, {72, 15}, {76, 16},  {80, 17},
                                          {84, 18}, {88, 19}, {92, -20}, {96, 7}, {100, 0}};
        for (const auto& r : rows)
            QTest::newRow(qPrintable(QStringLiteral("offset %1").arg(r.first))) << r.first << r.second;
    }

    void exportLayout()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        const QByteArray image = SkillFiles::binImage({sample(7)});
        // The id is the record's index, so skill 7 starts at byte 728 even though it is the only
        // entry in the list.
        QCOMPARE(plainInt(image, 7 * 104 + offset), value);
        // The neighbours stay empty.
        QCOMPARE(plainInt(image, 6 * 104 + offset), 0);
        QCOMPARE(plainInt(image, 8 * 104 + offset), 0);
    }

    // Covers both ends of the table and of int. Record 255 starts at 26520 and ends with the
    // image, and the values at its offsets 8 and 92 must not be clamped or lose their sign.
    void exportFullRangeAndExtremes()
    {
        SkillEntry big = sample(255);
        big.mana = std::numeric_limits<int>::min();
        big.forceDamage = std::numeric_limits<int>::max();
        SkillEntry zero = sample(0);
        const QByteArray image = SkillFiles::binImage({big, zero});
        QCOMPARE(plainInt(image, 255 * 104 + 8), std::numeric_limits<int>::min());
        QCOMPARE(plainInt(image, 255 * 104 + 92), std::numeric_limits<int>::max());
        QCOMPARE(plainInt(image, 255 * 104 + 96), 255);
        QCOMPARE(plainInt(image, 0 + 0), 1);
        QCOMPARE(plainInt(image, 96), 0);
    }

    void exportSkipsOutOfRangeAndKeepsLaterDuplicate()
    {
        SkillEntry first = sample(5);
        // Apart from id and mana this entry is blank, while the first has 1 and -20 at offsets 0
        // and 92. Zeros there prove that the later record replaces the earlier one whole instead
        // of being merged into it.
        SkillEntry later = SkillEntry();
        later.id = 5;
        later.mana = 77;
        // Ids -1 and 300 have no record among 0 to 255 and are left out; they must not wrap into
        // another record.
        const QByteArray image = SkillFiles::binImage({sample(-1), first, sample(300), later});
        QByteArray plain = image;
        ClientTableCipher::apply(plain);
        QCOMPARE(plainInt(image, 5 * 104 + 8), 77);
        QCOMPARE(plainInt(image, 5 * 104 + 0), 0);
        QCOMPARE(plainInt(image, 5 * 104 + 92), 0);
        QCOMPARE(plainInt(image, 5 * 104 + 96), 5);
        // Only record 5 holds anything.
        plain.replace(5 * 104, 104, QByteArray(104, '\0'));
        QCOMPARE(plain, QByteArray(26624, '\0'));
    }

    void exportFileAlwaysWholeTable()
    {
        QList<SkillEntry> many;
        // Ids 256 to 299 don't fit, yet the export succeeds and the file keeps its full size.
        for (int i = 0; i < 300; ++i)
            many << sample(i);
        const QString path = tmp.filePath(QStringLiteral("export/SkillData.bin"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QString error;
        QVERIFY2(SkillFiles::exportBin(path, many, &error), qPrintable(error));
        const QByteArray written = TestFiles::read(path);
        QCOMPARE(written.size(), 26624);
        QCOMPARE(written, SkillFiles::binImage(many));
        QCOMPARE(plainInt(written, 200 * 104 + 96), 200);
    }

    void exportFailureIsReportedAndKeepsOldFile()
    {
        QString error;
        QVERIFY(!SkillFiles::exportBin(tmp.path(), {sample(1)}, &error)); // a folder
        QVERIFY(!error.isEmpty());

        const QString blocker = tmp.filePath(QStringLiteral("bloqueio"));
        // This ordinary file stands where the target's folder would be. The export must fail
        // without replacing or emptying it.
        QVERIFY(TestFiles::write(blocker, "velho"));
        error.clear();
        QVERIFY(!SkillFiles::exportBin(blocker + QStringLiteral("/SkillData.bin"), {sample(1)}, &error));
        QVERIFY(error.contains(QStringLiteral("SkillData.bin")));
        QCOMPARE(TestFiles::read(blocker), QByteArray("velho"));
    }
};

// The class has Q_OBJECT in a source file, so the moc output is included here at the end, where
// the class is already declared.
QEL_TEST_MAIN(tst_SkillFiles)
#include "tst_SkillFiles.moc"
