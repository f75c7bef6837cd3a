/*
 * Lays out a reference page: a warning, one button and a help text written into the program as
 * HTML. The constructor passes setupUi to a FirstShowBuilder, which runs it at once or puts it off
 * until the page is first shown. A click on the button leaves the page as a signal, and whoever is
 * connected opens the template.
 */
#include "EvolutionMapWidget.h"

#include "FirstShowBuilder.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

EvolutionMapWidget::EvolutionMapWidget(QWidget* parent)
    : QWidget(parent)
{
    // Built at once, or, in the main window, when first shown: laid out
    // before the help text is shown, which keeps its start in sight.
    firstShow = new FirstShowBuilder(this, [this] { setupUi(); }, FirstShowBuilder::Order::LayOutThenShow);
    // Where building is put off, the constructor ends with no layout and with browser still null;
    // anything added here that touches the widgets belongs in setupUi.
    firstShow->buildUnlessDeferred();
}

// Needs no page to exist, being static. The levels, item numbers and slots are typed into this
// text, not read from the server, so a rule changed there has to be changed here by hand.
QString EvolutionMapWidget::helpHtml()
{
    return QStringLiteral(
        "\n"
        "<h2>Cadeia de evolucao</h2>\n"
        "<ol>\n"
        "<li><b>Mortal</b> (EFV2=1) — level ate 399</li>\n"
        "<li><b>Arch</b> (EFV2=2) — criado em slot novo da conta</li>\n"
        "<li><b>Celestial</b> (EFV2=3) — Pedra Ideal (volatile 211)</li>\n"
        "<li><b>SubCelestial</b> (EFV2=4 / Mobs.Sub) — mesma Pedra Ideal</li>\n"
        "</ol>\n"
        "\n"
        "<h3>1) Mortal → Arch</h3>\n"
        "<ul>\n"
        "<li>NPC de evolucao (merchant LOCAL_800 == 2)</li>\n"
        "<li>Mortal level ≥ <b>299</b> (base 0 = 300)</li>\n"
        "<li>Equip slot 10: item <b>1742</b></li>\n"
        "<li>Equip slot 11: Sephirot <b>1760–1763</b></li>\n"
        "<li>Slot livre na conta (max 4 chars)</li>\n"
        "<li>Resultado: MSG_DBNewArch → logout</li>\n"
        "</ul>\n"
        "\n"
        "<h3>2) Arch → Celestial</h3>\n"
        "<ul>\n"
        "<li>Usar item Pedra Ideal (<b>volatile 211</b>)</li>\n"
        "<li>Arch level ≥ <b>354</b></li>\n"
        "<li>Quests elementais: Elime / Sylphed / Noas / Thelion</li>\n"
        "<li>Mortal original level 399 no CharList</li>\n"
        "<li>Reino (capas 3197/3198/3199)</li>\n"
        "<li>Cythera desequipada (slot 1 vazio)</li>\n"
        "</ul>\n"
        "\n"
        "<h3>3) Celestial → SubCelestial</h3>\n"
        "<ul>\n"
        "<li>Mesma Pedra Ideal (volatile 211)</li>\n"
        "<li>Celestial level ≥ <b>119</b></li>\n"
        "<li>Sem Sub ativo (Sub.Status != 1)</li>\n"
        "<li>Sephirot no slot 11 (1760–1763)</li>\n"
        "<li>Cap Celestial: MAX_LEVEL_CELESTIAL = 209</li>\n"
        "</ul>\n"
        "\n"
        "<h3>Evento NPC Progressao (levels 500–509)</h3>\n"
        "<p>Template <code>NPCEvento_Progressao.txt</code>:</p>\n"
        "<ul>\n"
        "<li>500–503 Mortal (emblemas → refino → arma → armadura)</li>\n"
        "<li>504–506 Arch</li>\n"
        "<li>507–509 Celestial</li>\n"
        "</ul>\n"
        "<p>Ative pelo Hub de Eventos e use <b>/admin +reload evento</b>.</p>\n");
}

void EvolutionMapWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* warning = new WrappedLabel(QStringLiteral("<b>Atencao:</b> as regras de evolucao estao <b>hardcoded</b> no servidor "
                                                    "(RequestMerchantNPC / RequestUseItem). Este mapa e somente leitura + "
                                                    "checklist."),
                                     this);
    warning->setStyleSheet(QStringLiteral("color: #e67e22; padding: 6px;"));
    layout->addWidget(warning);

    auto* row = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("Abrir template Progressao (NPCEvento)"), this);
    open->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    row->addWidget(open);
    row->addStretch(1);
    layout->addLayout(row);
    // Signal joined to signal: the click is passed straight on, and its checked argument is
    // dropped because the page's signal takes none.
    connect(open, &QPushButton::clicked, this, &EvolutionMapWidget::openProgressaoTemplate);

    browser = new QTextBrowser(this);
    // With both settings off, a link added to the help text would neither start an outside program
    // nor replace the page shown here.
    browser->setOpenExternalLinks(false);
    browser->setOpenLinks(false);
    QelTheme::styleTextArea(browser);
    browser->setHtml(helpHtml());
    // The stretch of 1 gives the browser the height left over by the warning and the button row.
    layout->addWidget(browser, 1);
}
