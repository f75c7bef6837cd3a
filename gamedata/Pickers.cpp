#include "Pickers.h"

#include "Dialogs.h"
#include "EffectSearchDialog.h"
#include "ItemSearchDialog.h"

#include <QListWidget>

#include <optional>

namespace {

bool answered(const QString& kind, const void* source, const QString& filter, int* chosen, bool* accepted)
{
    std::optional<int> answer;
    if (!Dialogs::takePick(kind, source, filter, &answer))
        return false;
    if (answer)
        *chosen = *answer;
    *accepted = answer.has_value();
    return true;
}

} // namespace

bool Pickers::item(QWidget* parent, const ItemCatalog* catalog, const QString& filter, int* chosen)
{
    bool accepted = false;
    if (answered(QStringLiteral("item"), catalog, filter, chosen, &accepted))
        return accepted;
    ItemSearchDialog dialog(catalog, parent);
    if (!filter.isEmpty())
        dialog.setInitialFilter(filter);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.selectedId;
    return true;
}

bool Pickers::effect(QWidget* parent, const EffectRegistry* registry, const QString& filter, int* chosen)
{
    bool accepted = false;
    if (answered(QStringLiteral("effect"), registry, filter, chosen, &accepted))
        return accepted;
    EffectSearchDialog dialog(registry, parent);
    if (!filter.isEmpty())
        dialog.setInitialFilter(filter);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.selectedIndex;
    return true;
}

const QListWidgetItem* Pickers::chosenRow(const QListWidget* list)
{
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item && item->isSelected() ? item : nullptr;
}
