#include "TestMain.h"

#include "WrappedLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTextDocument>

namespace {

const char kTable[] = "<p>Fonte: <code>ItemList.csv</code>. Busque por <b>ID</b> ou <b>nome</b>.</p>"
                      "<table cellpadding='3'><tr><td><b>ID</b></td><td>Código único do item (drop, NPC)</td>"
                      "<td><b>Mesh</b></td><td>Modelo 3D (<i>servidor.cliente</i>)</td></tr>"
                      "<tr><td><b>ADD</b></td><td colspan='3'>Efeitos do item e código numérico</td></tr></table>";

const int kWidths[] = {0, 1, 40, 120, 333, 613, 1024, 4000};

// A plain QLabel set up as `label` is, to compare against.
void setUpAlike(QLabel* plain, const QLabel& label)
{
    plain->setTextFormat(label.textFormat());
    plain->setWordWrap(label.wordWrap());
    plain->setText(label.text());
    plain->setFont(label.font());
    plain->setContentsMargins(label.contentsMargins());
    plain->setMargin(label.margin());
    plain->setIndent(label.indent());
    plain->setAlignment(label.alignment());
}

// Its answers against QLabel's own, asked of the same label in its present
// state, for every width, asked once and again.
void compareAtEveryWidth(const WrappedLabel& label)
{
    for (int w : kWidths) {
        const int expected = label.QLabel::heightForWidth(w);
        QCOMPARE(label.heightForWidth(w), expected);
        QCOMPARE(label.heightForWidth(w), expected);
    }
}

} // namespace

class tst_WrappedLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The height for any width is the one a word-wrapped QLabel gives, asked
    // once or again, for rich text with a table, plain text and line breaks.
    void sameHeightAsALabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::newRow("rich table") << QString::fromUtf8(kTable) << int(Qt::RichText);
        QTest::newRow("plain words") << QStringLiteral("Natal (Data/ChristmasMission.txt). Formato: # Missao / Id= / "
                                                      "Title= / MobName_N= / MobTotal_N= / Reward_N=")
                                     << int(Qt::PlainText);
        QTest::newRow("auto with breaks") << QStringLiteral("<b>Posição:</b><br>X <b>1</b> · Y <b>2</b><br>X 3 · Y 4")
                                          << int(Qt::AutoText);
        QTest::newRow("empty") << QString() << int(Qt::AutoText);
    }
    void sameHeightAsALabel()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        WrappedLabel label;
        QVERIFY(label.wordWrap());
        label.setTextFormat(Qt::TextFormat(format));
        label.setText(text);
        compareAtEveryWidth(label);
    }

    // Whatever the height depends on changes: the next answers follow it.
    void followsWhatTheHeightDependsOn()
    {
        WrappedLabel label(QString::fromUtf8(kTable));
        const int before = label.heightForWidth(300);
        compareAtEveryWidth(label);

        label.setText(QString::fromUtf8(kTable) + QString::fromUtf8(kTable));
        QVERIFY(label.heightForWidth(300) > before);
        compareAtEveryWidth(label);

        QFont bigger = label.font();
        bigger.setPointSizeF(bigger.pointSizeF() * 2);
        label.setFont(bigger);
        compareAtEveryWidth(label);

        label.setStyleSheet(QStringLiteral("font-size: 30px;"));
        label.ensurePolished();
        compareAtEveryWidth(label);

        label.setContentsMargins(40, 5, 40, 5);
        compareAtEveryWidth(label);
        label.setFrameStyle(QFrame::Box | QFrame::Plain);
        label.setLineWidth(12);
        compareAtEveryWidth(label);
        label.setMargin(9);
        compareAtEveryWidth(label);
        label.setIndent(30);
        compareAtEveryWidth(label);
        label.setTextFormat(Qt::PlainText);
        compareAtEveryWidth(label);
        label.setWordWrap(false);
        compareAtEveryWidth(label);
    }

    // A width asked about again is answered without laying the text out
    // again; a plain QLabel lays its document out twice for every question.
    void layoutOncePerWidth()
    {
        WrappedLabel label(QString::fromUtf8(kTable));
        label.setTextFormat(Qt::RichText);
        QLabel plain;
        setUpAlike(&plain, label);
        label.heightForWidth(500);
        plain.heightForWidth(500);
        QTextDocument* labelDocument = label.findChild<QTextDocument*>();
        QTextDocument* plainDocument = plain.findChild<QTextDocument*>();
        QVERIFY(labelDocument && plainDocument);
        QSignalSpy labelLayouts(labelDocument->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged);
        QSignalSpy plainLayouts(plainDocument->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(label.heightForWidth(500), plain.heightForWidth(500));
            QCOMPARE(label.heightForWidth(250), plain.heightForWidth(250));
        }
        QVERIFY(plainLayouts.count() >= 40);
        QVERIFY(labelLayouts.count() <= 2);
    }
};

QEL_TEST_MAIN(tst_WrappedLabel)
#include "tst_WrappedLabel.moc"
