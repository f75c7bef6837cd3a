/*
 * Shows the effect codes of a registry as a read-only table that narrows while the user types. The
 * constructor builds an empty table; setRegistry supplies the data, and both it and each edit of
 * the search box end in onSearchChanged, which rebuilds the rows from scratch. Names and labels
 * come from the registry, the last column from a fixed list here.
 */
#include "EffectCodesWidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "EffectRegistry.h"
#include "HeaderColumnFit.h"
#include "QelTheme.h"

namespace {

// Typical use of a few codes, by number whatever name the header gives it.
QString typicalUse(int index)
{
    switch (index) {
    case 2:
        return QStringLiteral("Dano físico base do item");
    case 3:
        return QStringLiteral("Defesa (AC)");
    case 26:
        return QStringLiteral("Velocidade de ataque (%)");
    case 29:
        return QStringLiteral("Velocidade de corrida");
    case 43:
        return QStringLiteral("Refino (+0 a +15)");
    case 73:
        return QStringLiteral("Dano em armas de duas mãos");
    default:
        return QStringLiteral("—");
    }
}

} // namespace

EffectCodesWidget::EffectCodesWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    infoLabel = new QLabel(this);
    infoLabel->setWordWrap(true);
    infoLabel->setTextFormat(Qt::RichText);
    infoLabel->setText(QStringLiteral("Referência dos códigos ADD (EF) usados em EF1, EF2 e EF3 dos itens. Fonte: "
                                      "<code>ItemEffect.h</code> — ex.: <b>2</b> = EF_DAMAGE (dano físico), "
                                      "<b>3</b> = EF_AC (defesa)."));
    infoLabel->setStyleSheet(QStringLiteral("color: #9898b0; font-size: 11px; padding-bottom: 6px;"));
    layout->addWidget(infoLabel);

    searchEdit = new QLineEdit(this);
    QelTheme::styleLineEdit(searchEdit, QelTheme::Search);
    searchEdit->setPlaceholderText(QStringLiteral("Buscar por código, constante ou nome (ex.: 2, dano, EF_DEX)…"));
    layout->addWidget(searchEdit);

    table = new QTableWidget(0, 4, this);
    table->setObjectName(QStringLiteral("effectCodesTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Constante"),
                                      QStringLiteral("Significado"), QStringLiteral("Uso típico")});
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    HeaderColumnFit::install(table, {64, 140, 180});
    layout->addWidget(table, 1);

    connect(searchEdit, &QLineEdit::textChanged, this, &EffectCodesWidget::onSearchChanged);
}

// Call it again after the registry is reloaded, since the rows hold copies of its texts. The
// registry must outlive its use here, because each later edit of the search box reads it again.
void EffectCodesWidget::setRegistry(const EffectRegistry* r)
{
    registry = r;
    // Passing the current text keeps a filter the user has already typed.
    onSearchChanged(searchEdit->text());
}

void EffectCodesWidget::onSearchChanged(const QString& text)
{
    // Cleared before the null check, so that taking the registry away also empties the table.
    table->setRowCount(0);
    if (!registry)
        return;
    const QString filter = text.trimmed().toLower();
    for (const int index : registry->sortedIndices()) {
        const QString name = registry->nameForIndex(index);
        const QString label = registry->friendlyLabel(index);
        // Code, name and label are searched as one lower-cased string, so "2" finds code 2 but
        // also 12 and 20, and "dano" finds the label "Dano físico". The typical use is not
        // searched.
        if (!filter.isEmpty()
            && !QStringLiteral("%1 %2 %3").arg(QString::number(index), name, label).toLower().contains(filter))
            continue;
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(QString::number(index)));
        table->setItem(row, 1, new QTableWidgetItem(name));
        table->setItem(row, 2, new QTableWidgetItem(label));
        table->setItem(row, 3, new QTableWidgetItem(typicalUse(index)));
    }
}
