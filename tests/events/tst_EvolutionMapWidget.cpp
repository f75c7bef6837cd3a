/*
 * Tests the page that shows the character evolution rules as read-only text with a button asking
 * for a template. Most tests build the page alone and check its layout, its generated HTML and the
 * signal the button emits. The last test places the page inside a GameToolsPanel over a temporary
 * release folder and follows a click from the signal to the hub's model, section and status line.
 * Message boxes are read back from the Dialogs record, which is shared by the tests and therefore
 * cleared before each one.
 */
#include "TestMain.h"

#include "EvolutionMapWidget.h"
#include "GameToolsPanel.h"
#include "WizardTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Matches the exact visible label, so a changed caption gives nullptr; layout() checks for that
// case.
QPushButton* openButton(QWidget* page)
{
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Abrir template Progressao (NPCEvento)"))
            return b;
    }
    return nullptr;
}

} // namespace

class tst_EvolutionMapWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function, so a check such as "exactly one dialog shown"
    // counts from zero.
    void init() { Dialogs::clear(); }

    // Warning line, the button row, then the read-only text taking the rest.
    void layout()
    {
        EvolutionMapWidget page;
        // The cast gives null for any other kind of layout, and QVERIFY then leaves the test
        // before the pointer is used.
        auto* layout = qobject_cast<QVBoxLayout*>(page.layout());
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(layout->count(), 3);
        auto* warning = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
        QVERIFY(warning);
        QVERIFY(warning->wordWrap());
        QCOMPARE(warning->text(),
                 QStringLiteral("<b>Atencao:</b> as regras de evolucao estao <b>hardcoded</b> no servidor "
                                "(RequestMerchantNPC / RequestUseItem). Este mapa e somente leitura + checklist."));
        QCOMPARE(warning->styleSheet(), QStringLiteral("color: #e67e22; padding: 6px;"));
        // Item 1 must be a nested layout; for a plain widget, layout() on the item would be null.
        QVERIFY(layout->itemAt(1)->layout());
        QVERIFY(openButton(&page));
        QCOMPARE(layout->itemAt(1)->layout()->itemAt(0)->widget(), openButton(&page));
        auto* browser = qobject_cast<QTextBrowser*>(layout->itemAt(2)->widget());
        QVERIFY(browser);
        // Stretch 1 on the last item hands the spare height to the text.
        QCOMPARE(layout->stretch(2), 1);
        QVERIFY(browser->isReadOnly());
        QVERIFY(!browser->openExternalLinks());
        // openLinks covers navigation inside the browser and openExternalLinks covers handing a
        // link to the desktop, so both must be off for a click on a link to leave the page as it
        // is.
        QVERIFY(!browser->openLinks());
    }

    void helpText()
    {
        const QString html = EvolutionMapWidget::helpHtml();
        // The line break at each end makes the first and last entries of the split empty. The
        // checks on ol and on the headings below rely on that empty first line.
        QVERIFY(html.startsWith(QLatin1Char('\n')));
        QVERIFY(html.endsWith(QLatin1Char('\n')));
        const QStringList lines = html.split(QLatin1Char('\n'));
        const QStringList expected = {
            "<h2>Cadeia de evolucao</h2>",
            "<li><b>Mortal</b> (EFV2=1) — level ate 399</li>",
            "<li><b>Arch</b> (EFV2=2) — criado em slot novo da conta</li>",
            "<li><b>Celestial</b> (EFV2=3) — Pedra Ideal (volatile 211)</li>",
            "<li><b>SubCelestial</b> (EFV2=4 / Mobs.Sub) — mesma Pedra Ideal</li>",
            "<h3>1) Mortal → Arch</h3>",
            "<li>NPC de evolucao (merchant LOCAL_800 == 2)</li>",
            "<li>Mortal level ≥ <b>299</b> (base 0 = 300)</li>",
            "<li>Equip slot 10: item <b>1742</b></li>",
            "<li>Equip slot 11: Sephirot <b>1760–1763</b></li>",
            "<li>Slot livre na conta (max 4 chars)</li>",
            "<li>Resultado: MSG_DBNewArch → logout</li>",
            "<h3>2) Arch → Celestial</h3>",
            "<li>Usar item Pedra Ideal (<b>volatile 211</b>)</li>",
            "<li>Arch level ≥ <b>354</b></li>",
            "<li>Quests elementais: Elime / Sylphed / Noas / Thelion</li>",
            "<li>Mortal original level 399 no CharList</li>",
            "<li>Reino (capas 3197/3198/3199)</li>",
            "<li>Cythera desequipada (slot 1 vazio)</li>",
            "<h3>3) Celestial → SubCelestial</h3>",
            "<li>Mesma Pedra Ideal (volatile 211)</li>",
            "<li>Celestial level ≥ <b>119</b></li>",
            "<li>Sem Sub ativo (Sub.Status != 1)</li>",
            "<li>Sephirot no slot 11 (1760–1763)</li>",
            "<li>Cap Celestial: MAX_LEVEL_CELESTIAL = 209</li>",
            "<h3>Evento NPC Progressao (levels 500–509)</h3>",
            "<p>Template <code>NPCEvento_Progressao.txt</code>:</p>",
            "<li>500–503 Mortal (emblemas → refino → arma → armadura)</li>",
            "<li>504–506 Arch</li>",
            "<li>507–509 Celestial</li>",
            "<p>Ative pelo Hub de Eventos e use <b>/admin +reload evento</b>.</p>",
        };
        // Keeps whole lines that open a heading, a list item or a paragraph, so order, wording and
        // tags are compared at once. List wrappers such as <ol> are skipped here and checked
        // further down.
        QStringList elements;
        for (const QString& l : lines) {
            if (l.startsWith(QLatin1String("<h")) || l.startsWith(QLatin1String("<li>")) || l.startsWith(QLatin1String("<p>")))
                elements << l;
        }
        QCOMPARE(elements, expected);
        // The first four items form the ordered list, the others unordered
        // lists; an empty line comes before each third-level heading.
        const int ol = lines.indexOf(QStringLiteral("<ol>"));
        // Without an <ol> line indexOf gives -1, and at(0) is the empty first line, so this
        // comparison fails instead of reading out of range.
        QCOMPARE(lines.at(ol + 1), expected.at(1));
        // The four items sit at ol + 1 to ol + 4, so the closing tag must be at ol + 5.
        QCOMPARE(lines.at(ol + 5), QStringLiteral("</ol>"));
        QCOMPARE(html.count(QLatin1String("<ol>")), 1);
        QCOMPARE(html.count(QLatin1String("<ul>")), 4);
        QCOMPARE(html.count(QLatin1String("</ul>")), 4);
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(QLatin1String("<h3>")))
                QCOMPARE(lines.at(i - 1), QString());
        }
        EvolutionMapWidget page;
        // The plain text of the rendered document shows that the browser parsed the help as HTML;
        // had it been set as plain text, the <li> tags would still be visible.
        const QString shown = page.findChild<QTextBrowser*>()->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("Cadeia de evolucao")));
        QVERIFY(shown.contains(QStringLiteral("Cap Celestial: MAX_LEVEL_CELESTIAL = 209")));
        QVERIFY(!shown.contains(QLatin1String("<li>")));
    }

    void buttonEmitsTheSignal()
    {
        EvolutionMapWidget page;
        // The spy records only signals emitted after it is built, so it has to exist before the
        // click.
        QSignalSpy spy(&page, &EvolutionMapWidget::openProgressaoTemplate);
        openButton(&page)->click();
        QCOMPARE(spy.count(), 1);
    }

    // The page's button reaches the hub: without the template the hub warns
    // and keeps the event; with it the editor shows the template.
    void buttonOpensTheTemplateInTheHub()
    {
        WizardTest::HubRelease rel;
        // The files must be there before the hub is built, because the hub loads the event in its
        // constructor.
        rel.write();
        GameToolsPanel hub;
        hub.showSection(QStringLiteral("evo"));
        QCOMPARE(hub.currentSection(), 2);
        auto* page = hub.findChild<EvolutionMapWidget*>();
        QVERIFY(page);
        const QString path = rel.gs() + QStringLiteral("/Data/NPCEvento_Progressao.txt");

        openButton(page)->click();
        // A second connection of the same signal would show the warning twice, hence the exact
        // count.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Template Progressao"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Arquivo nao encontrado:\n%1").arg(path));
        QCOMPARE(hub.currentSection(), 2);
        QCOMPARE(hub.eventModel().blocks.size(), 1);
        QCOMPARE(hub.eventModel().blocks.first().label, QStringLiteral("Guia"));

        rel.r.addFile(QStringLiteral("GameServer/Data/NPCEvento_Progressao.txt"), "# Emblemas\n# Refino\n# Arma\n");
        // Emptying the record lets the next check prove that the second click raised no dialog.
        Dialogs::clear();
        openButton(page)->click();
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(hub.currentSection(), 1);
        QCOMPARE(hub.statusText(), QStringLiteral("Template Progressao — 3 etapas."));
        QCOMPARE(hub.eventModel().sourcePath, path);
        // Each "# " line opens a block even without keys below it, so the three lines of the
        // template give three blocks and "3 etapas".
        QCOMPARE(hub.eventModel().blocks.size(), 3);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc file is included right after it.
QEL_TEST_MAIN(tst_EvolutionMapWidget)
#include "tst_EvolutionMapWidget.moc"
