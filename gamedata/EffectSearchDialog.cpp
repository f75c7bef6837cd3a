/*
 * Builds a modal picker over the registry's effect codes and refilters its list on each change of
 * the filter text. A rebuild empties the list and resets selectedIndex to 0, then offers the
 * matching rows, with the effect index stored in each row's user data. Activating a row only
 * records its index; Ok and a double-click record it and close the dialog. Read selectedIndex only
 * after exec() returned Accepted, since a cancelled dialog may still hold a recorded one.
 */
#include "EffectSearchDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "EffectRegistry.h"
#include "PickerButtons.h"
#include "Pickers.h"
#include "QelTheme.h"

EffectSearchDialog::EffectSearchDialog(const EffectRegistry* registry, QWidget* parent)
    : QDialog(parent)
    , registry(registry)
{
    setWindowTitle(QStringLiteral("Escolher bonus (efeito)"));
    resize(560, 460);

    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(QStringLiteral("Lista dos efeitos ADD (EF) usados em itens e recompensas. "
                                           "Busque por codigo, constante ou nome."),
                            this);
    info->setWordWrap(true);
    layout->addWidget(info);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Filtro:"), this));
    filterEdit = new QLineEdit(this);
    QelTheme::styleLineEdit(filterEdit, QelTheme::Search);
    filterEdit->setPlaceholderText(QStringLiteral("Ex.: 61, dano, EF_HP, critico…"));
    row->addWidget(filterEdit, 1);
    layout->addLayout(row);

    resultList = new QListWidget(this);
    resultList->setObjectName(QStringLiteral("resultList"));
    layout->addWidget(resultList, 1);

    auto* buttons = PickerButtons::create(this);
    layout->addWidget(buttons);

    connect(filterEdit, &QLineEdit::textChanged, this, &EffectSearchDialog::onFilterChanged);
    connect(resultList, &QListWidget::itemActivated, this, &EffectSearchDialog::onItemActivated);
    connect(resultList, &QListWidget::itemDoubleClicked, this, &EffectSearchDialog::onAccept);
    connect(buttons, &QDialogButtonBox::accepted, this, &EffectSearchDialog::onAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Fills the list once, as the untouched field has sent no textChanged yet.
    onFilterChanged(QString());
}

void EffectSearchDialog::setInitialFilter(const QString& text)
{
    // QLineEdit sends no textChanged for an equal text, so the rebuild is then called by hand.
    if (filterEdit->text() == text)
        onFilterChanged(text);
    else
        filterEdit->setText(text);
}

void EffectSearchDialog::onFilterChanged(const QString& text)
{
    resultList->clear();
    selectedIndex = 0;
    if (!registry)
        return;
    const QString filter = text.trimmed().toLower();
    // Matches anywhere in the lower-case label, so "61" would also find index 161.
    auto add = [&](const QString& label, int index) {
        if (!filter.isEmpty() && !label.toLower().contains(filter))
            return;
        auto* item = new QListWidgetItem(label);
        item->setData(Qt::UserRole, index);
        resultList->addItem(item);
    };
    add(QStringLiteral("0 — (sem bonus / nenhum efeito)"), 0);
    for (const int index : registry->sortedIndices()) {
        // Index 0 already has its fixed row above.
        if (index <= 0)
            continue;
        add(QStringLiteral("%1 — %2 — %3")
                .arg(QString::number(index), registry->nameForIndex(index), registry->friendlyLabel(index)),
            index);
    }
    if (resultList->count() == 1)
        resultList->setCurrentRow(0);
}

void EffectSearchDialog::onItemActivated()
{
    if (const QListWidgetItem* item = Pickers::chosenRow(resultList))
        selectedIndex = item->data(Qt::UserRole).toInt();
}

void EffectSearchDialog::onAccept()
{
    const QListWidgetItem* item = Pickers::chosenRow(resultList);
    // With no row to take the dialog stays open.
    if (!item)
        return;
    selectedIndex = item->data(Qt::UserRole).toInt();
    accept();
}

void EffectSearchDialog::keyPressEvent(QKeyEvent* event)
{
    // The list and the filter field pass Enter on to the dialog, where QDialog would press the
    // default button; swallowing it here prevents that.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EffectSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done on each show, since QDialog can pick a default button while it is being shown.
    PickerButtons::clearDefaults(this);
}
