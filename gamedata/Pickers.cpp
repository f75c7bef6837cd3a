#include "Pickers.h"

#include "Dialogs.h"
#include "EffectSearchDialog.h"
#include "ItemSearchDialog.h"

#include <QListWidget>

#include <optional>

namespace {

// Answered from the pick queue in the test mode of Dialogs; else the picker
// dialog opened over source, on filter when not empty, its *result taken
// when accepted.
template <typename Dialog, typename Source>
bool pick(const QString& kind, QWidget* parent, const Source* source, const QString& filter, int Dialog::*result,
          int* chosen)
{
    std::optional<int> answer;
    if (Dialogs::takePick(kind, source, filter, &answer)) {
        if (answer)
            *chosen = *answer;
        return answer.has_value();
    }
    Dialog dialog(source, parent);
    if (!filter.isEmpty())
        dialog.setInitialFilter(filter);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.*result;
    return true;
}

} // namespace

bool Pickers::item(QWidget* parent, const ItemCatalog* catalog, const QString& filter, int* chosen)
{
    return pick(QStringLiteral("item"), parent, catalog, filter, &ItemSearchDialog::selectedId, chosen);
}

bool Pickers::effect(QWidget* parent, const EffectRegistry* registry, const QString& filter, int* chosen)
{
    return pick(QStringLiteral("effect"), parent, registry, filter, &EffectSearchDialog::selectedIndex, chosen);
}

const QListWidgetItem* Pickers::chosenRow(const QListWidget* list)
{
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item && item->isSelected() ? item : nullptr;
}
