#include "TestMain.h"

#include "InPlaceXmlDocument.h"
#include "InPlaceXmlEdit.h"

#include <QElapsedTimer>

class tst_InPlaceXmlDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Documents already in the written form come back byte for byte.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("declaration with encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n <b>1</b>\n</a>\n");
        QTest::newRow("single quotes") << QByteArray("<?xml version='1.0'?>\n<a/>\n");
        QTest::newRow("no declaration") << QByteArray("<a>\n <b/>\n</a>\n");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a>\xC3\xA9</a>\n");
        QTest::newRow("comments and instructions")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- top -->\n<a>\n <!-- inside -->\n <?tool run?>\n <b/>\n</a>\n"
                          "<!-- end -->\n");
        // Many attributes: their order is the file's, never the DOM's hash order.
        QTest::newRow("attribute order")
            << QByteArray("<?xml version=\"1.0\"?>\n<a>\n <i zeta=\"1\" index=\"0\" amount=\"1\" itemId=\"7\" ef0=\"2\" "
                          "efv0=\"3\" alpha=\"x\" ef1=\"0\" efv1=\"0\" ef2=\"0\" efv2=\"0\"/>\n</a>\n");
        QTest::newRow("escapes")
            << QByteArray("<?xml version=\"1.0\"?>\n<a q=\"&quot;&lt;&amp;&gt;&#xa;&#x9;\">x &lt; y &amp;&amp; z &gt; w</a>\n");
        QTest::newRow("cdata") << QByteArray("<?xml version=\"1.0\"?>\n<a><![CDATA[ if (a < b) ]]></a>\n");
        QTest::newRow("mixed content") << QByteArray("<?xml version=\"1.0\"?>\n<a>\n <p>um <b>dois</b> tres</p>\n</a>\n");
        QTest::newRow("text with blanks") << QByteArray("<?xml version=\"1.0\"?>\n<a>\n <n>  dois espacos  </n>\n</a>\n");
        // Mixed content is told by any text child, not only the first child.
        QTest::newRow("element before text") << QByteArray("<?xml version=\"1.0\"?>\n<a>\n <d><b/>x</d>\n</a>\n");
        QTest::newRow("doctype") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"a.dtd\">\n<a/>\n");
        QTest::newRow("doctype with internal subset")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- antes -->\n<!DOCTYPE a [\n <!ELEMENT a ANY>\n"
                          " <!ENTITY nome \"Natal\">\n]>\n<a>\n <b>&amp;nome;</b>\n</a>\n");
    }

    void roundTrip()
    {
        QFETCH(QByteArray, xml);
        InPlaceXmlDocument file;
        QString message;
        QVERIFY2(file.parse(xml, &message), qPrintable(message));
        QCOMPARE(file.toBytes(), xml);
    }

    // Other layouts are rewritten in the one-blank indentation, nothing lost.
    void normalisesLayout()
    {
        InPlaceXmlDocument file;
        QVERIFY(file.parse("<a><b>1</b>\n\n      <c x='1'/></a>"));
        QCOMPARE(file.toBytes(), QByteArray("<a>\n <b>1</b>\n <c x=\"1\"/>\n</a>\n"));
    }

    // A declaration naming another encoding would lie about the UTF-8 we
    // write: it becomes the plain one, and the text survives.
    void otherEncodingBecomesUtf8()
    {
        InPlaceXmlDocument file;
        QVERIFY(file.parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xE9</a>\n"));
        QCOMPARE(file.toBytes(), QByteArray("<?xml version=\"1.0\"?>\n<a>\xC3\xA9</a>\n"));
    }

    // A reference to an entity of the file's own DOCTYPE has been replaced
    // by its text when the file was read: the document is not written.
    void usedEntityRefusesTheWrite()
    {
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n <!ENTITY nome \"Natal\">\n]>\n"
                               "<a>\n <b>Evento &nome;</b>\n</a>\n";
        InPlaceXmlDocument file;
        QVERIFY(file.parse(xml));
        QCOMPARE(file.doc.documentElement().firstChildElement().text(), QStringLiteral("Evento Natal"));
        QByteArray bytes = "x";
        QString error;
        QVERIFY(!file.write(&bytes, &error));
        QVERIFY(bytes.isEmpty());
        QVERIFY2(error.contains(QLatin1String("&nome;")) && error.contains(QLatin1String("DOCTYPE"))
                     && error.contains(QLatin1String("Nada foi gravado")),
                 qPrintable(error));
        QCOMPARE(file.unwritableReason(), error);

        // Declared but not used: written back as it was.
        InPlaceXmlDocument unused;
        const QByteArray plain = QByteArray(xml).replace("Evento &nome;", "Evento");
        QVERIFY(unused.parse(plain));
        QVERIFY(unused.unwritableReason().isEmpty());
        QVERIFY(unused.write(&bytes, &error));
        QCOMPARE(bytes, plain);
    }

    // Characters XML 1.0 does not allow are never written; tab, line feed
    // and carriage return are.
    void forbiddenCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("inAttribute");
        QTest::addColumn<QString>("code"); // empty: allowed
        QTest::newRow("U+0001 in text") << QStringLiteral("a\x01" "b") << false << "U+0001";
        QTest::newRow("U+0008 in text") << QStringLiteral("\x08") << false << "U+0008";
        QTest::newRow("U+000B in text") << QStringLiteral("a\x0B") << false << "U+000B";
        QTest::newRow("U+000C in attribute") << QStringLiteral("\x0C") << true << "U+000C";
        QTest::newRow("U+001F in attribute") << QStringLiteral("x\x1F") << true << "U+001F";
        QTest::newRow("U+FFFF") << QString(QChar(0xFFFF)) << false << "U+FFFF";
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false << "U+D800";
        QTest::newRow("tab, line feed, carriage return") << QStringLiteral("a\tb\nc\rd") << false << "";
        QTest::newRow("same in attribute") << QStringLiteral("a\tb\nc\rd") << true << "";
        QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x8E\x84") << false << "";
    }

    void forbiddenCharacters()
    {
        QFETCH(QString, value);
        QFETCH(bool, inAttribute);
        QFETCH(QString, code);
        InPlaceXmlDocument file;
        QVERIFY(file.parse("<a><b/></a>"));
        QDomElement b = file.doc.documentElement().firstChildElement();
        if (inAttribute)
            b.setAttribute(QStringLiteral("v"), value);
        else
            InPlaceXmlEdit::setText(b, value);
        QByteArray bytes;
        QString error;
        const bool written = file.write(&bytes, &error);
        QCOMPARE(written, code.isEmpty());
        if (!written) {
            QVERIFY2(error.contains(code), qPrintable(error));
            QVERIFY(bytes.isEmpty());
            QCOMPARE(InPlaceXmlDocument::forbiddenCharacter(value) >= 0, true);
            return;
        }
        // What was written reads back as the same value.
        InPlaceXmlDocument again;
        QVERIFY(again.parse(bytes));
        const QDomElement back = again.doc.documentElement().firstChildElement();
        QCOMPARE(inAttribute ? back.attribute(QStringLiteral("v")) : back.text(), value);
    }

    // Nesting beyond the limit is refused before any tree is built, with
    // the position of the element that goes too deep.
    void nestingLimit_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("at the limit") << InPlaceXmlDocument::kMaxDepth;
        QTest::newRow("one more") << InPlaceXmlDocument::kMaxDepth + 1;
        QTest::newRow("100000") << 100000;
    }

    void nestingLimit()
    {
        QFETCH(int, depth);
        QByteArray xml;
        for (int i = 0; i < depth; ++i)
            xml += "<e>\n";
        for (int i = 0; i < depth; ++i)
            xml += "</e>\n";
        InPlaceXmlDocument file;
        QString message;
        int line = 0;
        int column = 0;
        const bool ok = file.parse(xml, &message, &line, &column);
        QCOMPARE(ok, depth <= InPlaceXmlDocument::kMaxDepth);
        if (!ok) {
            QVERIFY2(message.contains(QString::number(InPlaceXmlDocument::kMaxDepth)), qPrintable(message));
            QCOMPARE(line, InPlaceXmlDocument::kMaxDepth + 1);
            QVERIFY(file.doc.documentElement().isNull());
            return;
        }
        // One blank per level: the written size grows with the depth only
        // as far as the limit lets it.
        const QByteArray out = file.toBytes();
        QVERIFY(out.size() < 2 * depth * (depth + 8));
        InPlaceXmlDocument again;
        QVERIFY(again.parse(out));
    }

    // Many attributes on one element are written back in their order, in a
    // time that grows with their number only; beyond the limit the file is
    // not read at all.
    void manyAttributes_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("at the limit") << InPlaceXmlDocument::kMaxAttributes;
        QTest::newRow("one more") << InPlaceXmlDocument::kMaxAttributes + 1;
        QTest::newRow("30000") << 30000;
    }

    void manyAttributes()
    {
        QFETCH(int, count);
        QByteArray xml = "<a>\n <!-- a=1 b=2 -->\n <i";
        for (int i = count; i > 0; --i)
            xml += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i % 7) + (i % 5 ? "\"" : "=x\"");
        xml += "/>\n</a>\n";
        InPlaceXmlDocument file;
        QString message;
        int line = 0;
        const bool ok = file.parse(xml, &message, &line);
        QCOMPARE(ok, count <= InPlaceXmlDocument::kMaxAttributes);
        if (!ok) {
            QVERIFY2(message.contains(QString::number(InPlaceXmlDocument::kMaxAttributes)), qPrintable(message));
            QCOMPARE(line, 3);
            return;
        }
        QCOMPARE(file.toBytes(), xml);
    }

    // The writer's time grows with the number of attributes only: tens of
    // thousands on one element, in the known order of its tag, are written
    // at once and in that order.
    void attributeOrderIsLinear()
    {
        InPlaceXmlDocument file;
        QVERIFY(file.parse("<a><i z=\"1\"/></a>"));
        QDomElement i = file.doc.documentElement().firstChildElement();
        const int count = 40000;
        QStringList names;
        for (int n = count - 1; n >= 0; --n)
            names << QStringLiteral("a%1").arg(n);
        file.setAttributeOrder(QStringLiteral("i"), names);
        for (const QString& name : names)
            i.setAttribute(name, 1);
        QElapsedTimer timer;
        timer.start();
        const QByteArray out = file.toBytes();
        // A linear writer needs under a second here with sanitizers (tens of
        // seconds were seen on a machine loaded far beyond its cores); a
        // quadratic one takes minutes.
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(out.startsWith("<a>\n <i z=\"1\" a39999=\"1\" a39998=\"1\" a39997=\"1\""));
        QCOMPARE(out.count('='), count + 1);
    }

    void parseErrorHasPosition()
    {
        InPlaceXmlDocument file;
        QString message;
        int line = 0;
        int column = 0;
        QVERIFY(!file.parse("<a>\n<b>\n</a>", &message, &line, &column));
        QVERIFY(!message.isEmpty());
        QCOMPARE(line, 3);
        QVERIFY(column > 0);
        QVERIFY(file.doc.isNull() || file.doc.documentElement().isNull());
    }

    // New attributes take the known order, others follow alphabetically;
    // the attributes the file had keep theirs.
    void newAttributesTakeTheKnownOrder()
    {
        InPlaceXmlDocument file;
        file.setAttributeOrder(QStringLiteral("i"), {QStringLiteral("index"), QStringLiteral("amount"),
                                                     QStringLiteral("itemId")});
        QVERIFY(file.parse("<a><i itemId=\"7\" zeta=\"1\"/></a>"));
        QDomElement root = file.doc.documentElement();
        QDomElement old = root.firstChildElement();
        old.setAttribute(QStringLiteral("amount"), 2);
        QDomElement fresh = file.doc.createElement(QStringLiteral("i"));
        for (const char* name : {"beta", "itemId", "alpha", "amount", "index"})
            fresh.setAttribute(QLatin1String(name), 0);
        root.appendChild(fresh);
        QCOMPARE(file.toBytes(), QByteArray("<a>\n <i itemId=\"7\" zeta=\"1\" amount=\"2\"/>\n"
                                            " <i index=\"0\" amount=\"0\" itemId=\"0\" alpha=\"0\" beta=\"0\"/>\n</a>\n"));
    }

    void createdDocument()
    {
        InPlaceXmlDocument file;
        file.create(QStringLiteral("scheduled"));
        QCOMPARE(file.toBytes(), QByteArray("<?xml version=\"1.0\"?>\n<scheduled/>\n"));
    }

    // An element that holds other elements has no text of its own to set:
    // its value as read is the text of all of them.
    void setTextRefusesAnElementWithChildren_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("only a child") << QByteArray("<a><id><x>3</x></id></a>");
        QTest::newRow("text and a child") << QByteArray("<a><name>a<b>c</b></name></a>");
    }

    void setTextRefusesAnElementWithChildren()
    {
        QFETCH(QByteArray, xml);
        InPlaceXmlDocument file;
        QVERIFY(file.parse(xml));
        const QByteArray before = file.toBytes();
        QDomElement e = file.doc.documentElement().firstChildElement();
        QVERIFY(!InPlaceXmlEdit::setText(e, QStringLiteral("9")));
        QCOMPARE(file.toBytes(), before);
    }

    // setText keeps comments, and only the first text.
    void setTextKeepsOtherChildren()
    {
        InPlaceXmlDocument file;
        QVERIFY(file.parse("<a><id>1<!-- c -->2</id></a>"));
        QDomElement id = file.doc.documentElement().firstChildElement();
        InPlaceXmlEdit::setText(id, QStringLiteral("9"));
        QCOMPARE(file.toBytes(), QByteArray("<a>\n <id>9<!-- c --></id>\n</a>\n"));
    }

    void insertOrdered_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("between") << QByteArray("<m><id/><!--x--><type/></m>") << "name"
                                 << QByteArray("<m>\n <id/>\n <name/>\n <!--x-->\n <type/>\n</m>\n");
        QTest::newRow("before the first later") << QByteArray("<m><other/><type/></m>") << "id"
                                                << QByteArray("<m>\n <other/>\n <id/>\n <type/>\n</m>\n");
        QTest::newRow("after the last of its rank") << QByteArray("<m><mob/><mob/><drop/></m>") << "mob"
                                                    << QByteArray("<m>\n <mob/>\n <mob/>\n <mob/>\n <drop/>\n</m>\n");
        QTest::newRow("at the end") << QByteArray("<m><other/></m>") << "rewards"
                                    << QByteArray("<m>\n <other/>\n <rewards/>\n</m>\n");
    }

    void insertOrdered()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, tag);
        QFETCH(QByteArray, expected);
        InPlaceXmlDocument file;
        QVERIFY(file.parse(xml));
        const QStringList order = {QStringLiteral("id"),  QStringLiteral("name"), QStringLiteral("type"),
                                   QStringLiteral("mob"), QStringLiteral("drop"), QStringLiteral("rewards")};
        InPlaceXmlEdit::insertOrdered(file.doc.documentElement(), file.doc.createElement(tag), order);
        QCOMPARE(file.toBytes(), expected);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<qint64>("value64");
        QTest::newRow("plain") << "42" << 42 << qint64(42);
        QTest::newRow("blanks") << " 7 " << 7 << qint64(7);
        QTest::newRow("negative") << "-30" << -30 << qint64(-30);
        QTest::newRow("letter") << "7a" << 0 << qint64(0);
        QTest::newRow("empty") << "" << 0 << qint64(0);
        QTest::newRow("fraction") << "1.5" << 0 << qint64(0);
        QTest::newRow("hex") << "0x10" << 0 << qint64(0);
        QTest::newRow("above 32 bits") << "3000000000" << 0 << qint64(3000000000LL);
        QTest::newRow("int64 max") << "9223372036854775807" << 0 << qint64(9223372036854775807LL);
        QTest::newRow("above 64 bits") << "9223372036854775808" << 0 << qint64(0);
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(qint64, value64);
        QCOMPARE(InPlaceXmlEdit::toInt(text), value);
        QCOMPARE(InPlaceXmlEdit::toInt64(text), value64);
    }
};

QEL_TEST_MAIN(tst_InPlaceXmlDocument)
#include "tst_InPlaceXmlDocument.moc"
