#include "ItemsUnifiedPage.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "FirstShowBuilder.h"
#include "ItemEditorPage.h"
#include "ItemsPage.h"

ItemsUnifiedPage::ItemsUnifiedPage(QWidget* parent)
    : QWidget(parent)
{
    // The title and tabs are built when the page is first shown or used.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    firstShow = new FirstShowBuilder(this, [this] { buildUi(); });
}

ItemsPage* ItemsUnifiedPage::catalogPage()
{
    setupUI();
    return itemsPage;
}

ItemEditorPage* ItemsUnifiedPage::itemEditorPage()
{
    setupUI();
    return editorPage;
}

void ItemsUnifiedPage::setupUI()
{
    firstShow->ensureBuilt();
}

void ItemsUnifiedPage::buildUi()
{
    auto* ui = new QWidget(this);
    this->layout()->addWidget(ui);
    auto* layout = new QVBoxLayout(ui);
    layout->setContentsMargins(20, 20, 20, 12);
    auto* title = new QLabel(QStringLiteral("Itens — catalogo + edicao CSV/bin"), ui);
    title->setObjectName(QStringLiteral("SectionTitle"));
    layout->addWidget(title);

    auto* tabs = new QTabWidget(ui);
    // The catalogue fills its tab: its table and detail pane take the height.
    itemsPage = new ItemsPage(tabs);
    editorPage = new ItemEditorPage(tabs);
    tabs->addTab(itemsPage, QStringLiteral("Catalogo"));
    tabs->addTab(editorPage, QStringLiteral("Editar / Exportar bin"));
    layout->addWidget(tabs, 1);

    // The catalogue's texts reach no log; only the editor reports.
    connect(editorPage, &ItemEditorPage::statusMessage, this, &ItemsUnifiedPage::logMessage);

    // Built while the page is being shown: show the new widgets now, laid out.
    if (isVisible()) {
        ui->show();
        this->layout()->activate();
    }
}
