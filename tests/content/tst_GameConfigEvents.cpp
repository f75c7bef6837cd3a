/*
 * Exercises how GameConfigEvents reads three on/off flags from an XML server config and writes
 * them back while leaving the rest of the file alone. The usual path is: put bytes on disk in a
 * fresh folder, load them, flip a flag in `toggles` directly or through findById, save, then
 * compare the file's bytes or its parsed form. A save is accepted only after a successful load, so
 * several tests make a load fail and check that the file stays as it was. Quotes, spacing, line
 * ends and encodings in the XML samples are part of what is tested; tidying a sample removes its
 * check.
 */
#include "TestMain.h"

#include "FileSizeLimit.h"
#include "GameConfigEvents.h"
#include "TestFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Finds the encoding name with a pattern instead of an XML parser, so it reports what the file
// literally says, letter case included. A document without a declaration, or with one that names
// no encoding, gives a null string, which compares equal to the empty one the data rows use.
QString declaredEncodingOf(const QByteArray& bytes)
{
    // The declaration is ASCII in every encoding these files use.
    const QRegularExpression re(QStringLiteral("^(?:\\xEF\\xBB\\xBF)?<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    // Latin-1 maps each byte to one character, so no byte is lost or rejected, and a UTF-8 byte
    // order mark shows up as the three characters the pattern allows for. UTF-16 bytes would not
    // match, because zero bytes sit between the letters.
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(200)));
    return m.hasMatch() ? m.captured(1) : QString();
}

// The parse result is not reported: for malformed bytes the root element is null, its tag name and
// attributes are empty, and the caller's comparison fails there.
QDomDocument parsed(const QByteArray& bytes)
{
    QDomDocument doc;
    doc.setContent(bytes);
    return doc;
}

} // namespace

// Qt Test runs the private slots on one object, so `tmp` and `counter` are shared by all tests and
// data rows. The temporary folder is removed when that object is destroyed.
class tst_GameConfigEvents : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Goes up with every path handed out by writeConfig or freshPath, so the two never return the
    // same folder (gs1, gs2 and so on) and no test sees another's leftovers.
    int counter = 0;

    // Puts the bytes on disk exactly as given, under a new folder number, and returns the path for
    // load. Tests that compare bytes rely on nothing being converted here.
    QString writeConfig(const QByteArray& bytes)
    {
        const QString path = tmp.filePath(QStringLiteral("gs%1/gameconfig_v2.xml").arg(++counter));
        TestFiles::write(path, bytes);
        return path;
    }

    // A GameServer folder without the file.
    QString freshPath()
    {
        const QString folder = tmp.filePath(QStringLiteral("gs%1").arg(++counter));
        // Only the folder is made. The caller decides whether the path stays missing or becomes a
        // folder itself.
        QDir().mkpath(folder);
        return folder + QStringLiteral("/gameconfig_v2.xml");
    }

private Q_SLOTS:
    // Pins the order hellGate, kefraDead, firstKefra, since other tests reach the toggles by index
    // 0, 1 and 2, and the default states on, off, on, which later tests expect when the file gives
    // no value.
    void defaultsAndLookup()
    {
        GameConfigEvents events;
        events.resetDefaults();
        QCOMPARE(events.toggles.size(), 3);
        QCOMPARE(events.toggles.at(0).id, QStringLiteral("hellGate"));
        QCOMPARE(events.toggles.at(0).title, QStringLiteral("Portao do Inferno"));
        QCOMPARE(events.toggles.at(1).xmlElement, QStringLiteral("kefra"));
        QCOMPARE(events.toggles.at(1).xmlAttribute, QStringLiteral("kefraDead"));
        QCOMPARE(events.toggles.at(1).note, QStringLiteral("Alterar reinicia estado — use com cuidado em producao."));
        QCOMPARE(events.toggles.at(2).xmlAttribute, QStringLiteral("firstKefra"));
        QVERIFY(events.toggles.at(0).enabled);
        QVERIFY(!events.toggles.at(1).enabled);
        QVERIFY(events.toggles.at(2).enabled);
        // The result must be the address of the list's own entry, not of a copy: tests change a
        // flag through this pointer and then save. The lookup is case-sensitive, as the next check
        // shows.
        QCOMPARE(events.findById(QStringLiteral("kefraDead")), &events.toggles[1]);
        QVERIFY(!events.findById(QStringLiteral("kefradead")));
    }

    // Qt Test calls this before read() and runs read() once per row. The last three columns are
    // the flags expected after the load; rows with `ok` false expect the defaults on, off, on,
    // whatever the XML says.
    void read_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hellGate");
        QTest::addColumn<bool>("kefraDead");
        QTest::addColumn<bool>("firstKefra");

        // All three values are the opposite of their defaults, so a flag that was not read from
        // the file cannot pass by luck.
        QTest::newRow("values") << QByteArray("<configs><hellGate enabled=\"0\"/><kefra kefraDead=\"1\" firstKefra=\"0\"/></configs>")
                                << true << false << true << false;
        // The value is read as a number. A text that is not one counts as off; it does not fall
        // back to the default, which would be on for hellGate.
        QTest::newRow("true reads off") << QByteArray("<configs><hellGate enabled=\"true\"/></configs>") << true << false << false << true;
        QTest::newRow("2 reads on") << QByteArray("<configs><hellGate enabled=\"2\"/><kefra kefraDead=\"-1\"/></configs>")
                                    << true << true << true << true;
        // 99999999999 is above 2147483647, the largest 32-bit int, so the conversion fails and the
        // flag is off, although the digits stand for a number other than zero.
        QTest::newRow("beyond int reads off") << QByteArray("<configs><hellGate enabled=\"99999999999\"/></configs>")
                                              << true << false << false << true;
        QTest::newRow("empty value reads off") << QByteArray("<configs><hellGate enabled=\"\"/></configs>") << true << false << false << true;
        // An element that is present but lacks the attribute reads as on, so kefraDead is on here.
        // With no kefra element at all it takes its default, off. Save has to respect this
        // difference when it creates an element.
        QTest::newRow("kefra without attributes") << QByteArray("<configs><kefra/></configs>") << true << true << true << true;
        QTest::newRow("one attribute missing") << QByteArray("<configs><kefra kefraDead=\"0\"/></configs>") << true << true << false << true;
        // Only direct children of the root count. The nested elements are ignored, and the flags
        // keep their defaults instead of 0 and 1.
        QTest::newRow("nested not found")
            << QByteArray("<configs><events><hellGate enabled=\"0\"/><kefra kefraDead=\"1\"/></events></configs>")
            << true << true << false << true;
        QTest::newRow("first of two") << QByteArray("<configs><hellGate enabled=\"0\"/><hellGate enabled=\"1\"/></configs>")
                                      << true << false << false << true;
        QTest::newRow("no flags") << QByteArray("<configs><other x=\"1\"/></configs>") << true << true << false << true;
        // The bytes E7 and E3 are not valid UTF-8 in this order, so the row loads only if the
        // declared encoding is used.
        QTest::newRow("latin-1 declaration")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<configs><motd>Promo\xe7\xe3o</motd>"
                          "<hellGate enabled=\"0\"/></configs>")
            << true << false << false << true;
        // The file is well-formed and holds hellGate as 0, yet the flag must stay on: nothing is
        // taken from a document with the wrong root.
        QTest::newRow("root in other case") << QByteArray("<Configs><hellGate enabled=\"0\"/></Configs>") << false << true << false << true;
        QTest::newRow("other root") << QByteArray("<config><hellGate enabled=\"0\"/></config>") << false << true << false << true;
        QTest::newRow("empty file") << QByteArray() << false << true << false << true;
        QTest::newRow("not xml") << QByteArray("hellGate=0\n") << false << true << false << true;
        QTest::newRow("unclosed") << QByteArray("<configs><hellGate enabled=\"0\">") << false << true << false << true;
    }

    void read()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, ok);
        QFETCH(bool, hellGate);
        QFETCH(bool, kefraDead);
        QFETCH(bool, firstKefra);
        const QString path = writeConfig(xml);
        GameConfigEvents events;
        QCOMPARE(events.load(path), ok);
        // The path is kept even when the load fails; the refused save further down has to name it
        // in its error.
        QCOMPARE(events.configPath, path);
        QCOMPARE(events.toggles.size(), 3);
        QCOMPARE(events.toggles.at(0).enabled, hellGate);
        QCOMPARE(events.toggles.at(1).enabled, kefraDead);
        QCOMPARE(events.toggles.at(2).enabled, firstKefra);
        // Sorts the failing rows by the error they must give. "<configs>" does not start with
        // "<config>", because an "s" comes before the bracket, so the unclosed row goes to the XML
        // error branch, as do the empty file and the plain text.
        if (ok) {
            QVERIFY(events.lastError.isEmpty());
        } else if (xml.startsWith("<C") || xml.startsWith("<config>")) {
            QCOMPARE(events.lastError, QStringLiteral("Raiz esperada: <configs>"));
        } else {
            QVERIFY2(QRegularExpression(QStringLiteral("^XML invalido \\(\\d+:\\d+\\): .+")).match(events.lastError).hasMatch(),
                     qPrintable(events.lastError));
        }
        // A failed load never leaves the file changed, not even by a save.
        if (!ok) {
            // Without a real change the save could have nothing to write, and the untouched file
            // would prove little.
            events.toggles[1].enabled = !events.toggles[1].enabled;
            QString error;
            QVERIFY(!events.save(&error));
            QVERIFY(error.contains(path));
            QCOMPARE(TestFiles::read(path), xml);
        }
    }

    // A missing file counts as a successful load with default values, unlike one that cannot be
    // read or parsed. The save that follows has no changed flag, but it still has to create the
    // file.
    void missingFileReadsDefaultsAndSaveCreatesIt()
    {
        const QString path = freshPath();
        GameConfigEvents events;
        QVERIFY(events.load(path));
        QVERIFY(events.lastError.isEmpty());
        QVERIFY(events.toggles.at(0).enabled && !events.toggles.at(1).enabled && events.toggles.at(2).enabled);
        QString error;
        QVERIFY2(events.save(&error), qPrintable(error));
        const QByteArray bytes = TestFiles::read(path);
        QVERIFY(!bytes.startsWith("<?xml"));
        const QDomElement root = parsed(bytes).documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("configs"));
        // QDom drops text made only of whitespace when it parses, so the indentation is not
        // counted and the two children are the elements hellGate and kefra.
        QCOMPARE(root.childNodes().size(), 2);
        QCOMPARE(root.firstChildElement().tagName(), QStringLiteral("hellGate"));
        QCOMPARE(root.firstChildElement().attribute(QStringLiteral("enabled")), QStringLiteral("1"));
        const QDomElement kefra = root.firstChildElement().nextSiblingElement();
        QCOMPARE(kefra.tagName(), QStringLiteral("kefra"));
        QCOMPARE(kefra.attribute(QStringLiteral("kefraDead")), QStringLiteral("0"));
        QCOMPARE(kefra.attribute(QStringLiteral("firstKefra")), QStringLiteral("1"));
        QVERIFY(bytes.contains("\n  <hellGate")); // indent of 2
    }

    // Everything the tool does not know is still there after a save: the
    // saved document equals the original with the one attribute changed.
    void otherContentSurvivesSave()
    {
        const QByteArray original =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- servidor de teste -->\n"
            "<configs version=\"2\">\n"
            "  <hellGate enabled=\"1\" map=\"Uxmal\" level=\"4\"/>\n"
            "  <drop rate=\"150\">texto &amp; mais <b>negrito</b></drop>\n"
            "  <kefra kefraDead=\"0\" firstKefra=\"1\" hp=\"900000\"><spawn x=\"2\"/></kefra>\n"
            "  <motd><![CDATA[Bem-vindo <ao> servidor]]></motd>\n"
            "  <?server-hint keep?>\n"
            "</configs>\n";
        const QString path = writeConfig(original);
        GameConfigEvents events;
        QVERIFY(events.load(path));
        events.findById(QStringLiteral("hellGate"))->enabled = false;
        QString error;
        QVERIFY2(events.save(&error), qPrintable(error));

        // The expected document is the original with one attribute set through QDom. Both sides
        // then pass through the same parser and the same printer, so the comparison covers content
        // but not spacing; onlyTheToggledElementChanges checks the exact bytes.
        QDomDocument expected = parsed(original);
        expected.documentElement().firstChildElement(QStringLiteral("hellGate")).setAttribute(QStringLiteral("enabled"), QStringLiteral("0"));
        const QByteArray saved = TestFiles::read(path);
        QCOMPARE(parsed(saved).toString(2), expected.toString(2));
        // Looked up in the raw bytes, so that the comment and the CDATA section are seen to be
        // kept in their own form, not merely as equal text.
        QVERIFY(saved.contains("<!-- servidor de teste -->"));
        QVERIFY(saved.contains("<![CDATA[Bem-vindo <ao> servidor]]>"));
    }

    // A value the operator did not change stays as the file had it: "2"
    // stays "2". A missing attribute of an element that is written gets the
    // value the page showed for it (a missing one reads as on).
    void untouchedValuesStayAsRead()
    {
        // Here hellGate is on through "2" and firstKefra is on because its attribute is missing.
        // Only kefra is rewritten, so firstKefra appears as "1" while hellGate keeps its "2".
        const QString path = writeConfig("<configs><hellGate enabled=\"2\"/><kefra kefraDead=\"0\"/></configs>");
        GameConfigEvents events;
        QVERIFY(events.load(path));
        events.findById(QStringLiteral("kefraDead"))->enabled = true;
        QVERIFY(events.save());
        const QDomElement root = parsed(TestFiles::read(path)).documentElement();
        QCOMPARE(root.firstChildElement(QStringLiteral("hellGate")).attribute(QStringLiteral("enabled")), QStringLiteral("2"));
        const QDomElement kefra = root.firstChildElement(QStringLiteral("kefra"));
        QCOMPARE(kefra.attribute(QStringLiteral("kefraDead")), QStringLiteral("1"));
        QCOMPARE(kefra.attribute(QStringLiteral("firstKefra")), QStringLiteral("1"));
    }

    // One toggle changes the toggled element's start tag and nothing else:
    // not the declaration, the indentation, the quotes or the order of the
    // attributes of any element, however often it is saved.
    void onlyTheToggledElementChanges()
    {
        const QByteArray original =
            "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<configs>\n"
            "    <server name='Teste' port=\"8281\" zeta=\"1\" alpha=\"2\" mid=\"3\" beta=\"4\"/>\n"
            "    <hellGate   enabled = '1' map=\"Uxmal\" level=\"4\" zz=\"9\" aa=\"8\"/>\n"
            "    <kefra firstKefra=\"1\" hp=\"900000\" kefraDead=\"0\">\n"
            "\t<spawn x=\"2\" y=\"3\"/>\n"
            "    </kefra>\n"
            "</configs>\n";
        const QString path = writeConfig(original);
        // Each round loads what the round before saved. Round 0 writes 0, round 1 turns it back to
        // 1 and must restore the original bytes, and round 2 writes 0 again, so any drift from
        // repeated saving shows up.
        for (int round = 0; round < 3; ++round) {
            GameConfigEvents events;
            QVERIFY(events.load(path));
            const bool on = round % 2 == 1;
            events.findById(QStringLiteral("hellGate"))->enabled = on;
            QString error;
            QVERIFY2(events.save(&error), qPrintable(error));
            QByteArray expected = original;
            // The spaces around the equals sign and the single quotes are part of the expected
            // result: only the digit may differ.
            if (!on)
                expected.replace("enabled = '1'", "enabled = '0'");
            QCOMPARE(TestFiles::read(path), expected);
        }
        // The last round left hellGate at 0, so the expected bytes below carry that replacement as
        // well as the new one for kefraDead.
        GameConfigEvents events;
        QVERIFY(events.load(path));
        events.findById(QStringLiteral("kefraDead"))->enabled = true;
        QVERIFY(events.save());
        QCOMPARE(TestFiles::read(path), QByteArray(original)
                                            .replace("enabled = '1'", "enabled = '0'")
                                            .replace("kefraDead=\"0\"", "kefraDead=\"1\""));
    }

    // An element that is created, or lacks an attribute one of its flags
    // reads, is written with every flag of it as the page showed them, so a
    // flag nobody touched reads back as it was shown.
    void writtenElementGetsEveryFlag_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<QByteArray>("expected");
        // kefraDead must be written as 0 although nobody touched it. Left out, it would read back
        // as on once the element exists, while the page showed the default, off.
        QTest::newRow("no kefra element")
            << QByteArray("<configs>\n  <hellGate enabled=\"1\"/>\n</configs>\n") << "firstKefra"
            << QByteArray("<configs>\n  <hellGate enabled=\"1\"/>\n  <kefra kefraDead=\"0\" firstKefra=\"0\"/>\n"
                          "</configs>\n");
        // Both flags read as on here because the attributes are missing, so kefraDead is written
        // as 1, not as its default 0.
        QTest::newRow("kefra without attributes")
            << QByteArray("<configs>\n  <kefra/>\n</configs>\n") << "firstKefra"
            << QByteArray("<configs>\n  <kefra kefraDead=\"1\" firstKefra=\"0\"/>\n</configs>\n");
        // The existing attributes keep their order, the missing one goes to the end of the tag,
        // and it takes over the single quotes used there.
        QTest::newRow("kefra without firstKefra")
            << QByteArray("<configs>\n\t<kefra kefraDead='1' hp='5'/>\n</configs>\n") << "kefraDead"
            << QByteArray("<configs>\n\t<kefra kefraDead='0' hp='5' firstKefra='1'/>\n</configs>\n");
        // The self-closing root has to be opened into a start and an end tag. The new lines follow
        // the file's CR LF, and with no child to copy from, the indent is two spaces.
        QTest::newRow("empty root, line ends CR LF")
            << QByteArray("<?xml version=\"1.0\"?>\r\n<configs/>\r\n") << "hellGate"
            << QByteArray("<?xml version=\"1.0\"?>\r\n<configs>\r\n  <hellGate enabled=\"0\"/>\r\n</configs>\r\n");
        // Checks that the right spot in the bytes is found. The accented letters take two bytes
        // each and the euro sign three, so counting characters would land too early; the comment
        // and the note value hold a ">" that does not end a tag; and the kefra tag itself runs
        // over two lines.
        QTest::newRow("line ends CR LF, non-ASCII before")
            << QByteArray("<?xml version=\"1.0\"?>\r\n<configs>\r\n  <motd>Promo\xc3\xa7\xc3\xa3o \xe2\x82\xac</motd>\r\n"
                          "  <!-- a > b -->\r\n  <kefra kefraDead=\"1\"\r\n     firstKefra=\"1\" note=\"x>y\"/>\r\n</configs>\r\n")
            << "kefraDead"
            << QByteArray("<?xml version=\"1.0\"?>\r\n<configs>\r\n  <motd>Promo\xc3\xa7\xc3\xa3o \xe2\x82\xac</motd>\r\n"
                          "  <!-- a > b -->\r\n  <kefra kefraDead=\"0\"\r\n     firstKefra=\"1\" note=\"x>y\"/>\r\n</configs>\r\n");
        // The new element copies the tab of its sibling. There is no kefra element, so kefraDead
        // starts from off and is flipped to on, and firstKefra is written with its default, on.
        QTest::newRow("indented like the child before")
            << QByteArray("<configs>\n\t<motd>oi</motd>\n</configs>") << "kefraDead"
            << QByteArray("<configs>\n\t<motd>oi</motd>\n\t<kefra kefraDead=\"1\" firstKefra=\"1\"/>\n</configs>");
    }

    void writtenElementGetsEveryFlag()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, toggle);
        QFETCH(QByteArray, expected);
        const QString path = writeConfig(original);
        GameConfigEvents events;
        QVERIFY(events.load(path));
        // The states are noted before the flip, since they are what the page showed and what the
        // untouched flags must read back as.
        QList<bool> shown;
        for (const ServerEventToggle& t : events.toggles)
            shown << t.enabled;
        ServerEventToggle* t = events.findById(toggle);
        t->enabled = !t->enabled;
        // Works only because findById points into the storage of `toggles`; the distance from the
        // first entry is then the index.
        const int index = int(t - events.toggles.data());
        shown[index] = t->enabled;
        QString error;
        QVERIFY2(events.save(&error), qPrintable(error));
        QCOMPARE(TestFiles::read(path), expected);
        // A second object is used so that the flags can only come from the file, not from state
        // left in the first one.
        GameConfigEvents again;
        QVERIFY(again.load(path));
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(again.toggles.at(i).enabled, shown.at(i));
    }

    // A document nested far beyond any config file is not read, and so
    // never written.
    void hostileNestingIsRefused()
    {
        // The tags are balanced and hellGate is a direct child of the root, so the depth of 20001
        // elements is the only reason to refuse the document.
        QByteArray xml = "<configs>";
        for (int i = 0; i < 20000; ++i)
            xml += "<x>";
        for (int i = 0; i < 20000; ++i)
            xml += "</x>";
        xml += "<hellGate enabled=\"1\"/></configs>";
        const QString path = writeConfig(xml);
        GameConfigEvents events;
        QVERIFY(!events.load(path));
        QVERIFY2(events.lastError.startsWith(QLatin1String("XML invalido (")) && events.lastError.contains(QLatin1String("aninhados")),
                 qPrintable(events.lastError));
        // Turning off a flag that is on by default gives the save something to write, so its
        // refusal comes from the failed load.
        events.toggles[0].enabled = false;
        QVERIFY(!events.save());
        QCOMPARE(TestFiles::read(path), xml);
    }

    // "-1" reads as on. After going off and on again it must come back as "1": the old spelling
    // survives only while the flag is not changed.
    void changedValueIsWrittenAsOneOrZero()
    {
        const QString path = writeConfig("<configs><hellGate enabled=\"-1\"/></configs>");
        GameConfigEvents events;
        QVERIFY(events.load(path));
        events.findById(QStringLiteral("hellGate"))->enabled = false;
        QVERIFY(events.save());
        // Loading again into the same object makes the saved 0 the new starting point, so that
        // turning the flag on counts as a change.
        QVERIFY(events.load(path));
        QVERIFY(!events.toggles.at(0).enabled);
        events.findById(QStringLiteral("hellGate"))->enabled = true;
        QVERIFY(events.save());
        QCOMPARE(parsed(TestFiles::read(path)).documentElement().firstChildElement().attribute(QStringLiteral("enabled")),
                 QStringLiteral("1"));
    }

    // Only the state at the time of the save counts, not the assignments in between. The missing
    // firstKefra attribute is not filled in either, because no flag of kefra changed.
    void unchangedFlagsLeaveTheFileAlone()
    {
        const QByteArray original = "<configs>\n<hellGate   enabled='1'/>\n\n<kefra kefraDead=\"0\"/></configs>";
        const QString path = writeConfig(original);
        GameConfigEvents events;
        QVERIFY(events.load(path));
        events.toggles[0].enabled = false;
        events.toggles[0].enabled = true;
        QVERIFY(events.save());
        QCOMPARE(TestFiles::read(path), original);
    }

    // The nested hellGate is not seen by load, so the flag shows its default, on. Turning it off
    // adds a new hellGate at the end of the root, after x, and leaves the nested one at 1.
    void nestedElementGetsADirectSibling()
    {
        const QString path = writeConfig("<configs><events><hellGate enabled=\"1\"/></events><x/></configs>");
        GameConfigEvents events;
        QVERIFY(events.load(path));
        events.findById(QStringLiteral("hellGate"))->enabled = false;
        QVERIFY(events.save());
        const QDomElement root = parsed(TestFiles::read(path)).documentElement();
        QCOMPARE(root.lastChildElement().tagName(), QStringLiteral("hellGate"));
        QCOMPARE(root.lastChildElement().attribute(QStringLiteral("enabled")), QStringLiteral("0"));
        QCOMPARE(root.firstChildElement(QStringLiteral("events")).firstChildElement().attribute(QStringLiteral("enabled")),
                 QStringLiteral("1"));
        QVERIFY(root.lastChildElement().previousSiblingElement().tagName() == QStringLiteral("x"));
    }

    void saveErrors()
    {
        // Defaults alone give the object no path, so there is nowhere to save to. The error
        // pointer is optional: the same failure must also work with nullptr.
        GameConfigEvents notLoaded;
        notLoaded.resetDefaults();
        QString error;
        QVERIFY(!notLoaded.save(&error));
        QCOMPARE(error, QStringLiteral("Caminho do gameconfig_v2.xml nao definido."));
        QVERIFY(!notLoaded.save(nullptr));

        // The file changed after the load: a root or content the tool cannot
        // edit is never overwritten.
        const QByteArray good = "<configs><hellGate enabled=\"1\"/></configs>";
        // Three ways the file can go bad between load and save: another root, no content, and an
        // unclosed root. Save has to look at the file as it is now, not rely on the earlier load.
        for (const QByteArray& now : {QByteArray("<Configs/>"), QByteArray(), QByteArray("<configs>")}) {
            const QString path = writeConfig(good);
            GameConfigEvents events;
            QVERIFY(events.load(path));
            QVERIFY(TestFiles::write(path, now));
            events.toggles[0].enabled = false;
            QVERIFY(!events.save(&error));
            if (now.startsWith("<C"))
                QCOMPARE(error, QStringLiteral("Raiz esperada: <configs>"));
            else
                QVERIFY2(error.startsWith(QStringLiteral("XML invalido (")), qPrintable(error));
            QCOMPARE(TestFiles::read(path), now);
        }

        // A file made unreadable (a folder in its place) after the load.
        const QString path = writeConfig(good);
        GameConfigEvents events;
        QVERIFY(events.load(path));
        // The file must go first, because a folder cannot be created under a name that a file
        // still holds.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        events.toggles[0].enabled = false;
        QVERIFY(!events.save(&error));
        QCOMPARE(error, QStringLiteral("Nao foi possivel ler %1").arg(path));
        QVERIFY(QFileInfo(path).isDir());
    }

    // The counterpart of the missing file: something exists at the path but cannot be opened as a
    // file, so the load must fail instead of returning the defaults as a success.
    void folderInPlaceOfTheFileFailsLoad()
    {
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(path));
        GameConfigEvents events;
        QVERIFY(!events.load(path));
        QVERIFY2(events.lastError.startsWith(QStringLiteral("Nao foi possivel abrir %1").arg(path)), qPrintable(events.lastError));
    }

    // Rule: a failed load never turns into a save, even once the file is
    // fine again; a new load is needed first.
    void saveAfterFailedLoadIsRefusedUntilReloaded()
    {
        const QString path = writeConfig("<configs><hellGate enabled=\"0\"");
        GameConfigEvents events;
        QVERIFY(!events.load(path));
        const QByteArray fixed = "<configs><hellGate enabled=\"0\"/><kefra kefraDead=\"1\" firstKefra=\"0\"/></configs>";
        QVERIFY(TestFiles::write(path, fixed));
        // After the failed load the flags hold defaults, with kefraDead off, while the mended file
        // has it on. Saving now would mix states the operator never saw in the file with the real
        // ones.
        events.findById(QStringLiteral("firstKefra"))->enabled = false;
        QString error;
        QVERIFY(!events.save(&error));
        QVERIFY2(error.contains(QStringLiteral("Recarregar")), qPrintable(error));
        QCOMPARE(TestFiles::read(path), fixed);
        QVERIFY(events.load(path));
        // The new load takes off, on, off from the file, the opposite of the defaults, which shows
        // that the values were really read.
        QVERIFY(!events.toggles.at(0).enabled && events.toggles.at(1).enabled && !events.toggles.at(2).enabled);
    }

    void fullDiskLeavesTheFileWhole()
    {
        QByteArray original = "<configs><hellGate enabled=\"1\"/><notes>";
        // The hex digits make the file far larger than the limit of 1024 set below, and they
        // contain no character that XML would treat as markup.
        original += TestFiles::pseudoRandom(3000).toHex();
        original += "</notes></configs>";
        const QString path = writeConfig(original);
        GameConfigEvents events;
        QVERIFY(events.load(path));
        events.toggles[0].enabled = false;
        QString error;
        {
            // The block ties the limit to this one save. If it is not in force the test stops
            // here, since a save that succeeds would say nothing about a failed write.
            FileSizeLimit limit(1024);
            QVERIFY(limit.isActive());
            QVERIFY(!events.save(&error));
        }
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao salvar %1").arg(path)), qPrintable(error));
        QCOMPARE(TestFiles::read(path), original);
        // Hidden files are counted too, so a temporary file left behind by the failed save would
        // be noticed. The count of 1 holds because writeConfig gave this test its own folder.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The rewritten file is in the encoding its declaration names, or the
    // declaration says UTF-8: never bytes of one encoding under another.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("writtenEncoding"); // declaration after the save; empty = none
        QTest::addColumn<QString>("text");            // content of <motd>
        QTest::addColumn<QByteArray>("mustContain");  // bytes of the text in the written file
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("readText");        // <motd> as an XML reader sees it; empty = text

        const QString promo = QString::fromUtf8("Promoção de Natal");
        QTest::newRow("latin-1 kept") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                                    "<configs><motd>Promo\xe7\xe3o de Natal</motd><hellGate enabled=\"1\"/></configs>")
                                      << "ISO-8859-1" << promo << QByteArray("Promo\xe7\xe3o") << false << QString();
        // The character reference the encoding needs is left as it is.
        QTest::newRow("latin-1 keeps its reference to the euro")
            << QByteArray("<?xml version='1.0' encoding='iso-8859-1'?>\n"
                          "<configs><motd>Promo\xe7\xe3o de Natal &#8364;5</motd><hellGate enabled=\"1\"/></configs>")
            << "iso-8859-1" << QString::fromUtf8("Promoção de Natal &#8364;5") << QByteArray("Promo\xe7\xe3o de Natal &#8364;5")
            << false << QString::fromUtf8("Promoção de Natal €5");
        // Byte 80 is the euro sign in windows-1252 but a control character in Latin-1, so this row
        // fails if the two encodings are treated as one.
        QTest::newRow("windows-1252 kept")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                          "<configs><motd>\x80 Promo\xe7\xe3o de Natal</motd><hellGate enabled=\"1\"/></configs>")
            << "windows-1252" << QString::fromUtf8("€ Promoção de Natal") << QByteArray("\x80 Promo\xe7\xe3o") << false
            << QString();
        QTest::newRow("utf-8 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                      "<configs><motd>Promo\xc3\xa7\xc3\xa3o de Natal</motd></configs>")
                                        << "UTF-8" << promo << QByteArray("Promo\xc3\xa7\xc3\xa3o") << false << QString();
        QTest::newRow("no declaration") << QByteArray("<configs><motd>Promo\xc3\xa7\xc3\xa3o de Natal</motd></configs>") << ""
                                        << promo << QByteArray("Promo\xc3\xa7\xc3\xa3o") << false << QString();
        // The byte order mark and the lower-case spelling of the name must both survive.
        QTest::newRow("utf-8 bom kept") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                      "<configs><motd>Promo\xc3\xa7\xc3\xa3o de Natal</motd></configs>")
                                        << "utf-8" << promo << QByteArray("Promo\xc3\xa7\xc3\xa3o") << true << QString();
        // The mark at the start tells a reader the byte order, which the name UTF-16 alone leaves
        // open.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        const QByteArray wide = utf16.encode(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                                               "<configs><motd>Promoção de Natal</motd></configs>"));
        // The one row where the encoding changes: the bytes become UTF-8 without a mark, and the
        // declaration has to change with them.
        QTest::newRow("utf-16 becomes utf-8") << wide << "UTF-8" << promo << QByteArray("Promo\xc3\xa7\xc3\xa3o") << false
                                              << QString();
    }

    void encodings()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, writtenEncoding);
        QFETCH(QString, text);
        QFETCH(QByteArray, mustContain);
        QFETCH(bool, bom);
        QFETCH(QString, readText);

        const QString path = writeConfig(original);
        GameConfigEvents events;
        QVERIFY2(events.load(path), qPrintable(events.lastError));
        // No row has a kefra element, so the save has to insert new text into the file, not just
        // replace a digit.
        events.findById(QStringLiteral("kefraDead"))->enabled = true;
        QString error;
        QVERIFY2(events.save(&error), qPrintable(error));

        const QByteArray saved = TestFiles::read(path);
        QCOMPARE(declaredEncodingOf(saved), writtenEncoding);
        QVERIFY2(saved.contains(mustContain), saved.constData());
        QCOMPARE(saved.startsWith("\xEF\xBB\xBF"), bom);
        // Decoded by the encoding it declares, the file holds the text.
        const QByteArray name = writtenEncoding.isEmpty() ? QByteArray("UTF-8") : writtenEncoding.toLatin1();
        // Uses the name from the row, which was just compared with the written declaration;
        // without a declaration XML means UTF-8. An encoding this Qt build does not know makes the
        // decoder invalid and fails the next check.
        QStringDecoder decoder(name.constData());
        QVERIFY(decoder.isValid());
        const QString decoded = decoder.decode(saved);
        QVERIFY(!decoder.hasError());
        QVERIFY(decoded.contains(text));
        // And an XML reader sees the same document.
        const QDomDocument doc = parsed(saved);
        // The parser resolves references, so a motd holding &#8364; reads as the euro sign here,
        // while the decoded file above still has the reference. Only that row needs `readText`.
        QCOMPARE(doc.documentElement().firstChildElement(QStringLiteral("motd")).text(),
                 readText.isEmpty() ? text : readText);
        QCOMPARE(doc.documentElement().firstChildElement(QStringLiteral("kefra")).attribute(QStringLiteral("kefraDead")),
                 QStringLiteral("1"));
        GameConfigEvents again;
        QVERIFY(again.load(path));
        QVERIFY(again.toggles.at(1).enabled);
    }
};

// A Q_OBJECT class defined in a .cpp file needs the output of moc included after it; without that
// include the class has no meta-object and the program does not link.
QEL_TEST_MAIN(tst_GameConfigEvents)
#include "tst_GameConfigEvents.moc"
