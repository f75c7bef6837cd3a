#include "GameToolsPanel.h"

#include "AppSettings.h"
#include "QelTheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
struct Section
{
    const char* button;
    const char* title;
};

// Index = stack index = navigation button id.
const Section kSections[] = {
    {"Visao geral", "Visao geral — templates e ativacao"},
    {"Editor", "Editor — troca de itens do NPC"},
    {"Evolucao", "Evolucao do personagem"},
    {"Missoes", "Missoes diarias"},
    {"Agenda", "Agenda (Scheduled)"},
    {"Natal", "Missoes de Natal"},
    {"Quests", "Quests NPC"},
    {"Runtime", "Runtime e gameconfig"},
    {"Drop", "Drop de monstros"},
};
constexpr int kSectionCount = int(sizeof(kSections) / sizeof(kSections[0]));
}

GameToolsPanel::GameToolsPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->setSpacing(12);

    auto* nav = new QWidget(this);
    nav->setFixedWidth(168);
    // The faint panel and its flat buttons come from the application sheet
    // ("EventsNav"), in the colours of the current mode.
    nav->setObjectName(QStringLiteral("EventsNav"));
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->setContentsMargins(8, 12, 8, 12);
    navLayout->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("EVENTOS"), nav);
    caption->setStyleSheet(QStringLiteral("color: #6a6a88; font-size: 11px; letter-spacing: 1px; padding: 0 8px 8px;"));
    navLayout->addWidget(caption);
    navGroup = new QButtonGroup(this);
    navGroup->setExclusive(true);
    for (int i = 0; i < kSectionCount; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kSections[i].button), nav);
        b->setCheckable(true);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        navGroup->addButton(b, i);
        navButtons.append(b);
        navLayout->addWidget(b);
    }
    navLayout->addStretch(1);
    layout->addWidget(nav);

    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    titleLabel = new QLabel(QStringLiteral("Visao geral"), this);
    titleLabel->setObjectName(QStringLiteral("SectionTitle"));
    // The colour is the application sheet's title colour, readable in both modes.
    titleLabel->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    right->addWidget(titleLabel);

    stack = new QStackedWidget(this);
    for (int i = 0; i < kSectionCount; ++i)
        stack->addWidget(new QWidget(stack));
    right->addWidget(stack, 1);

    statusLabel = new QLabel(this);
    right->addWidget(statusLabel);
    layout->addLayout(right, 1);
    setStatus(QStringLiteral("Pronto."), false);

    connect(navGroup, &QButtonGroup::idClicked, this, &GameToolsPanel::setNavIndex);
    setNavIndex(0);

    reload();
}

bool GameToolsPanel::reload()
{
    AppSettings::instance()->load();
    return false;
}

int GameToolsPanel::sectionForKey(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("npc") || k == QLatin1String("editor"))
        return 1;
    if (k == QLatin1String("evo") || k == QLatin1String("evolution"))
        return 2;
    if (k == QLatin1String("missions"))
        return 3;
    if (k == QLatin1String("scheduled") || k == QLatin1String("agenda"))
        return 4;
    if (k == QLatin1String("christmas") || k == QLatin1String("natal"))
        return 5;
    if (k == QLatin1String("quests"))
        return 6;
    if (k == QLatin1String("server") || k == QLatin1String("runtime"))
        return 7;
    if (k == QLatin1String("drop"))
        return 8;
    return 0;
}

void GameToolsPanel::showSection(const QString& key)
{
    setNavIndex(sectionForKey(key));
}

void GameToolsPanel::setNavIndex(int index)
{
    if (index < 0 || index >= stack->count())
        return;
    stack->setCurrentIndex(index);
    if (index < navButtons.size())
        navButtons.at(index)->setChecked(true);
    titleLabel->setText(QString::fromUtf8(kSections[index].title));
}

void GameToolsPanel::setStatus(const QString& text, bool isError)
{
    statusLabel->setText(text);
    statusLabel->setStyleSheet(isError ? QStringLiteral("color: #e74c3c; padding: 2px 0; font-size: 12px;")
                                       : QStringLiteral("color: #7a7a98; padding: 2px 0; font-size: 12px;"));
    Q_EMIT logMessage(text);
}

int GameToolsPanel::currentSection() const { return stack->currentIndex(); }
QString GameToolsPanel::sectionTitle() const { return titleLabel->text(); }
QString GameToolsPanel::statusText() const { return statusLabel->text(); }
