/*
 * Checks two sides of Dialogs: how setBoxText chooses a message box's text format, and how the
 * test mode stands in for a user. The first part compares the chosen format and the text as a
 * reader would see it. The second fills the answer queues, calls getItem and takePick, and reads
 * back through last() and shown() what each call recorded.
 */
#include "TestMain.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

// The message boxes show their texts as written: tags make rich text, whose
// line breaks stay breaks; everything else is shown as it is.
class tst_Dialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatFollowsTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("shown");
        // Qt::mightBeRichText looks for tags only before the first line break, so that test alone
        // would take this text for plain.
        QTest::newRow("tag after a plain first line")
            << QStringLiteral("gameconfig.txt atualizado.\n\nNo jogo: <code>/admin +reloadall</code>")
            << int(Qt::RichText)
            << QStringLiteral("gameconfig.txt atualizado.\n\nNo jogo: /admin +reloadall");
        QTest::newRow("breaks after a tagged first line")
            << QStringLiteral("Mob <b>m.txt</b> salvo.\n\nNo jogo: <code>/admin +reloadnpc</code>") << int(Qt::RichText)
            << QStringLiteral("Mob m.txt salvo.\n\nNo jogo: /admin +reloadnpc");
        // Here <nome> has the shape of a tag but must stay visible, so angle brackets alone do not
        // make a text rich.
        QTest::newRow("angle brackets that are no tag")
            << QStringLiteral("Use <nome> ou a < b > c.\nSegunda linha") << int(Qt::PlainText)
            << QStringLiteral("Use <nome> ou a < b > c.\nSegunda linha");
        QTest::newRow("plain") << QStringLiteral("Falha ao gravar /tmp/x & y") << int(Qt::PlainText)
                               << QStringLiteral("Falha ao gravar /tmp/x & y");
    }

    void formatFollowsTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QString, shown);
        QMessageBox box;
        Dialogs::setBoxText(box, text);
        QCOMPARE(int(box.textFormat()), format);
        // What the operator reads: the box's label as a document.
        QLabel probe;
        probe.setTextFormat(box.textFormat());
        probe.setText(box.text());
        QString read = probe.text();
        // HTML folds raw newlines into spaces, so the rich rows pass only if setBoxText put the
        // breaks in a form that HTML keeps.
        if (format == int(Qt::RichText)) {
            QTextDocument doc;
            doc.setHtml(box.text());
            read = doc.toPlainText();
        }
        QCOMPARE(read, shown);
    }

    // In test mode a choice and a picker are recorded and answered from
    // their queues, in order; an empty queue cancels.
    void choicesAndPicksComeFromTheQueues()
    {
        // Records outlive a single call, so the count starts from none here: two choices and three
        // picks make the five checked at the end.
        Dialogs::clear();
        const QStringList mobs{QStringLiteral("Alfa"), QStringLiteral("beta")};
        Dialogs::queueChoice(QStringLiteral("beta"));
        bool ok = false;
        QCOMPARE(Dialogs::getItem(nullptr, QStringLiteral("Copiar drop"), QStringLiteral("Mob de origem:"), mobs, 0, &ok),
                 QStringLiteral("beta"));
        QVERIFY(ok);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("choice"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Copiar drop"));
        QCOMPARE(Dialogs::last().items, mobs);
        // Nothing is queued any more: the result is an empty string with ok false, not the current
        // entry "Alfa".
        QCOMPARE(Dialogs::getItem(nullptr, QString(), QString(), mobs, 0, &ok), QString());
        QVERIFY(!ok);

        QVERIFY(!Dialogs::last().source); // a choice is opened over nothing

        // Picks and cancels share one order: the first takePick gets 29, the second the cancel,
        // the third finds nothing left.
        Dialogs::queuePick(29);
        Dialogs::queuePickCancel();
        std::optional<int> answer;
        // Both hold 0 because only their addresses matter, as marks of what a picker was opened
        // over.
        const int catalogue = 0;
        const int registry = 0;
        QVERIFY(Dialogs::takePick(QStringLiteral("item"), &catalogue, QStringLiteral("14"), &answer));
        QCOMPARE(answer, std::optional<int>(29));
        QCOMPARE(Dialogs::last().kind, QStringLiteral("item"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("14"));
        QCOMPARE(Dialogs::last().source, static_cast<const void*>(&catalogue));
        // A cancel also returns true; only the empty answer tells it from a pick.
        QVERIFY(Dialogs::takePick(QStringLiteral("effect"), &registry, QString(), &answer));
        QVERIFY(!answer);
        QCOMPARE(Dialogs::last().source, static_cast<const void*>(&registry));
        // A leftover value shows that takePick clears the answer when the queue is empty.
        answer = 3;
        QVERIFY(Dialogs::takePick(QStringLiteral("effect"), nullptr, QString(), &answer));
        QVERIFY(!answer);
        QVERIFY(!Dialogs::last().source);
        QCOMPARE(Dialogs::shown().size(), 5);
    }
};

QEL_TEST_MAIN(tst_Dialogs)
#include "tst_Dialogs.moc"
