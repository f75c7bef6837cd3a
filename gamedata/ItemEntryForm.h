#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <array>

#include "ItemEntry.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The item editor's form: name, the twelve number fields and the twelve
// effect pairs of one entry, and the apply button. It remembers what each
// field was filled with, and an apply writes back only the fields the
// operator changed: every widget holds the field's whole 32-bit range, and a
// field the operator did not touch stays as read.
class ItemEntryForm : public QWidget
{
    Q_OBJECT

public:
    explicit ItemEntryForm(QWidget* parent = nullptr);

    // Shows the entry, every value as it is stored.
    void fill(const ItemEntry& entry);
    // Writes into *entry every field whose widget differs from what it was
    // filled with; returns how many were written.
    int applyChanges(ItemEntry* entry) const;
    // The name field's text, and whether it differs from what it was filled
    // with.
    QString nameText() const;
    bool nameChanged() const;
    // After a table edit of the entry: the column's field (ID has none)
    // shows the entry's value and counts as unchanged.
    void refreshFromTable(int column, const ItemEntry& entry);

    QPushButton* applyButton() const { return apply; }
    // Effect pairs in a row: two, or one where the form is too narrow.
    int effectColumns() const { return effectsPerRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutEffects(int perRow);
    // One number field: the widget, the entry field it edits and the value
    // it was filled with.
    struct NumberField
    {
        QSpinBox* spin = nullptr;
        int ItemEntry::*member = nullptr;
        int filledWith = 0;
    };
    struct EffectField
    {
        QLabel* label = nullptr;
        QLabel* colon = nullptr;
        QSpinBox* index = nullptr;
        QSpinBox* value = nullptr;
        int filledIndex = 0;
        int filledValue = 0;
    };

    QSpinBox* addNumber(const QString& name, int ItemEntry::*member, int minimum, int maximum, const QString& tooltip,
                        QWidget* parent);
    static void setShown(QSpinBox* spin, int value, int* filledWith);

    QLineEdit* nameEdit = nullptr;
    QString filledName;
    QList<NumberField> numbers;
    std::array<EffectField, ItemEntry::kEffectCount> effects {};
    QPushButton* apply = nullptr;
    QGroupBox* effectsBox = nullptr;
    QGridLayout* effectsGrid = nullptr;
    int effectsPerRow = 0;
};
