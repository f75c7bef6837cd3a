#include "ItemsUnifiedPage.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ItemEditorPage.h"
#include "ItemsPage.h"

ItemsUnifiedPage::ItemsUnifiedPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    auto* title = new QLabel(QStringLiteral("Itens — catalogo + edicao CSV/bin"), this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    layout->addWidget(title);

    auto* tabs = new QTabWidget(this);
    itemsPage = new ItemsPage;
    editorPage = new ItemEditorPage(tabs);
    // The catalogue needs more height than the smallest window leaves it:
    // it scrolls rather than crushing its table and detail pane.
    auto* catalogScroll = new QScrollArea(tabs);
    catalogScroll->setFrameShape(QFrame::NoFrame);
    catalogScroll->setWidgetResizable(true);
    catalogScroll->setWidget(itemsPage);
    itemsPage->setAutoFillBackground(false);
    tabs->addTab(catalogScroll, QStringLiteral("Catalogo"));
    tabs->addTab(editorPage, QStringLiteral("Editar / Exportar bin"));
    layout->addWidget(tabs, 1);

    // The catalogue's texts reach no log; only the editor reports.
    connect(editorPage, &ItemEditorPage::statusMessage, this, &ItemsUnifiedPage::logMessage);
}
