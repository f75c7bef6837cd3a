#pragma once

#include <QString>

class EffectRegistry;
class ItemCatalog;
class QListWidget;
class QListWidgetItem;
class QWidget;

// The one way the pages open the item and effect pickers. In the test mode
// of Dialogs nothing modal opens: each call is recorded there (kind "item"
// or "effect", the filter as text, the catalogue or registry as source) and
// answered from its pick queue.
class Pickers
{
public:
    // Opens the item picker over catalog, its filter set to filter when not
    // empty. True, with the chosen id in *chosen, when a pick was accepted.
    static bool item(QWidget* parent, const ItemCatalog* catalog, const QString& filter, int* chosen);
    // Same for the effect picker; *chosen is the effect index.
    static bool effect(QWidget* parent, const EffectRegistry* registry, const QString& filter, int* chosen);

    // The row of a picker's result list that counts as chosen: the current
    // one, but only when it is selected. The list makes its first row current
    // (unselected) when it gains focus by Tab, and that row must never
    // replace a caller's value unasked.
    static const QListWidgetItem* chosenRow(const QListWidget* list);

private:
    Pickers() = delete;
};
