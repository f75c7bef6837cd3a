#include "ItemsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppSettings.h"
#include "Dialogs.h"
#include "FirstShowBuilder.h"
#include "ItemBrowserWidget.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

ItemsPage::ItemsPage(QWidget* parent)
    : QWidget(parent)
{
    // The widgets are built when the page is first shown or reloaded.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    firstShow = new FirstShowBuilder(this, [this] { buildUi(); });
}

ItemBrowserWidget* ItemsPage::browserWidget()
{
    setupUI();
    return browser;
}

void ItemsPage::setupUI()
{
    firstShow->ensureBuilt();
}

void ItemsPage::buildUi()
{
    auto* ui = new QWidget(this);
    this->layout()->addWidget(ui);
    auto* layout = new QVBoxLayout(ui);
    // Inside the items page's tab: the tab's frame is the page's edge.
    layout->setContentsMargins(12, 10, 12, 6);

    // The title shares its line with the reload button and the paths, so
    // the table below keeps the height.
    auto* row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Catálogo de Itens"), ui);
    title->setObjectName(QStringLiteral("SectionTitle"));
    row->addWidget(title);
    auto* reloadButton = new QPushButton(QStringLiteral("Recarregar ItemList.csv"), ui);
    reloadButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#3d8fd4")));
    row->addSpacing(12);
    row->addWidget(reloadButton);
    pathLabel = new QLabel(ui);
    pathLabel->setObjectName(QStringLiteral("pathLabel"));
    pathLabel->setStyleSheet(QStringLiteral("color: #6a6a88; font-size: 11px;"));
    pathLabel->setTextFormat(Qt::PlainText);
    pathLabel->setWordWrap(true);
    row->addWidget(pathLabel, 1);
    layout->addLayout(row);

    auto* subtitle = new WrappedLabel(QStringLiteral("Lista completa do <code>ItemList.csv</code> com todos os campos e "
                                               "códigos ADD (EF) do <code>ItemEffect.h</code>."),
                                ui);
    subtitle->setObjectName(QStringLiteral("AppSubtitle"));
    subtitle->setTextFormat(Qt::RichText);
    layout->addWidget(subtitle);

    browser = new ItemBrowserWidget(ui);
    layout->addWidget(browser, 1);

    connect(reloadButton, &QPushButton::clicked, this, &ItemsPage::reload);
    connect(browser, &ItemBrowserWidget::statusChanged, this, &ItemsPage::logMessage);

    // Built while the page is being shown: show the new widgets now, laid out.
    if (isVisible()) {
        ui->show();
        this->layout()->activate();
    }
}

void ItemsPage::reload()
{
    setupUI();
    AppSettings* settings = AppSettings::instance();
    settings->load();
    const QString listPath = settings->itemListPath();
    const QString effectPath = settings->itemEffectPath();
    pathLabel->setText(QStringLiteral("CSV: %1 · EF: %2").arg(listPath, effectPath));

    // The browser must not show items while the catalogue replaces them.
    browser->setCatalog(nullptr);
    if (catalog.load(listPath, effectPath)) {
        browser->setCatalog(&catalog);
        emit logMessage(QStringLiteral("ItemList carregado: %1 itens").arg(catalog.items.size()));
        return;
    }
    emit logMessage(QStringLiteral("Erro: ") + catalog.failureText());
    Dialogs::warning(this, QStringLiteral("ItemList.csv"), catalog.failureText());
}
