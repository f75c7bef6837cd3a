/*
 * Edits one ItemEntry through a name field, spin boxes for its numbers and a row of index and
 * value boxes for its effects, without knowing the list the entry comes from. fill shows an entry
 * and notes for each field the value it then showed; applyChanges compares the fields with those
 * notes and writes just the ones that differ. So fill has to run before applyChanges, and again
 * after it to move the notes on. refreshFromTable updates one field and its note after an edit in
 * the table. The effect pairs are laid out again, two or one to a row, as the width changes.
 */
#include "ItemEntryForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

#include "ItemEntryTableModel.h"
#include "QelTheme.h"
#include "FormFields.h"

namespace {

// Every column of ItemList.csv holds a 32-bit integer: the spin boxes show
// whatever the file holds. ItemList.bin keeps the low 16 bits of most fields;
// the export, not the form, narrows them.
constexpr int kMin32 = std::numeric_limits<int>::min();
constexpr int kMax32 = std::numeric_limits<int>::max();

// The effect fields keep their 65 px; without arrow buttons that leaves room
// for a sign and four digits inside the theme's padding (the keyboard's
// arrows still step them).
constexpr int kEffectWidth = 65;
// Two effect pairs to a row (one where even that is too wide): with three
// the form is wider than its half of the page at the window's usual sizes
// and has to scroll sideways.
constexpr int kEffectsPerRow = 2;

// The text may carry simple markup such as <b>, which QLabel detects by itself. An empty tooltip
// shows none.
QLabel* label(const QString& text, const QString& tooltip, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setToolTip(tooltip);
    return l;
}

QSpinBox* spinBox(int minimum, int maximum, const QString& tooltip, int maxWidth, QWidget* parent)
{
    QSpinBox* spin = FormFields::spinBox(parent, minimum, maximum);
    spin->setToolTip(tooltip);
    spin->setMaximumWidth(maxWidth);
    return spin;
}

} // namespace

// Makes a spin box and ties it to a member of ItemEntry. Being in numbers is what makes fill,
// applyChanges and refreshFromTable handle the field, so a new numeric field needs one call here
// and no change in those methods. The caller places the returned box in a layout.
QSpinBox* ItemEntryForm::addNumber(const QString& name, int ItemEntry::*member, int minimum, int maximum,
                                   const QString& tooltip, QWidget* parent)
{
    NumberField field;
    field.spin = spinBox(minimum, maximum, tooltip, 90, parent);
    // The visible caption is a separate label, so the box gets its own name for screen readers.
    field.spin->setAccessibleName(name);
    field.member = member;
    numbers.append(field);
    return field.spin;
}

// Builds the groups from top to bottom. The first three share a grid of label, field, label, field
// in columns 0 to 3, with column 4 taking the spare width.
ItemEntryForm::ItemEntryForm(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* ident = new QGroupBox(QStringLiteral("Identificacao"), this);
    auto* identGrid = new QGridLayout(ident);
    identGrid->addWidget(label(QStringLiteral("<b>Nome:</b>"), QString(), ident), 0, 0);
    nameEdit = new QLineEdit(ident);
    QelTheme::styleLineEdit(nameEdit, QelTheme::Plain);
    nameEdit->setToolTip(QStringLiteral("Nome do item exibido no jogo"));
    nameEdit->setAccessibleName(QStringLiteral("Nome"));
    // Spans columns 1 to 3, the width of both fields in the row below.
    identGrid->addWidget(nameEdit, 0, 1, 1, 3);
    identGrid->addWidget(label(QStringLiteral("<b>Unique:</b>"), QStringLiteral("Codigo que define o tipo especial do item"),
                               ident),
                         1, 0);
    identGrid->addWidget(addNumber(QStringLiteral("Unique"), &ItemEntry::unique, kMin32, kMax32,
                                   QStringLiteral("Tipo/categoria do item (0=normal, 1=quest, etc)"), ident),
                         1, 1);
    identGrid->addWidget(label(QStringLiteral("<b>Preco:</b>"), QStringLiteral("Valor de venda/compra em Gold"), ident), 1,
                         2);
    identGrid->addWidget(addNumber(QStringLiteral("Preco"), &ItemEntry::price, kMin32, kMax32, QStringLiteral("Preco em Gold"), ident), 1, 3);
    identGrid->setColumnStretch(4, 1); // extra width goes after the fields
    layout->addWidget(ident);

    auto* visual = new QGroupBox(QStringLiteral("Visual (Modelo 3D)"), this);
    auto* visualGrid = new QGridLayout(visual);
    visualGrid->addWidget(label(QStringLiteral("Mesh:"), QStringLiteral("Modelo 3D principal (index no MeshList.txt)"),
                                visual),
                          0, 0);
    visualGrid->addWidget(addNumber(QStringLiteral("Mesh"), &ItemEntry::mesh, kMin32, kMax32, QStringLiteral("Indice do mesh principal"), visual),
                          0, 1);
    visualGrid->addWidget(label(QStringLiteral("Mesh Variant:"), QStringLiteral("Sub-indice do modelo"), visual), 0, 2);
    visualGrid->addWidget(addNumber(QStringLiteral("Mesh Variant"), &ItemEntry::meshVariant, kMin32, kMax32, QStringLiteral("Variante do mesh"), visual),
                          0, 3);
    visualGrid->addWidget(
        label(QStringLiteral("Slot Equip:"),
              QStringLiteral("Posicao: 0=rosto,1=arma,2=peito,3=calca,4=luva,5=bota,6-7=arma2,14=montaria,15=capa"),
              visual),
        1, 0);
    visualGrid->addWidget(addNumber(QStringLiteral("Slot Equip"), &ItemEntry::pos, kMin32, kMax32, QStringLiteral("Slot de equipamento"), visual), 1,
                          1);
    visualGrid->addWidget(
        label(QStringLiteral("Efeito Visual:"), QStringLiteral("Particula/brilho no item (+0 a +9)"), visual), 1, 2);
    visualGrid->addWidget(addNumber(QStringLiteral("Efeito Visual"), &ItemEntry::visualEffect, kMin32, kMax32, QStringLiteral("Efeito visual"), visual),
                          1, 3);
    visualGrid->setColumnStretch(4, 1);
    layout->addWidget(visual);

    auto* req = new QGroupBox(QStringLiteral("Requisitos (Level / Atributos)"), this);
    auto* reqGrid = new QGridLayout(req);
    // One label and its field: col is the label's column and the field goes into col + 1, so col
    // is 0 or 2.
    struct ReqRow
    {
        int row, col;
        const char* text;
        const char* labelTip;
        const char* fieldTip;
        int ItemEntry::*member;
    };
    const ReqRow reqRows[] = {
        {0, 0, "Raridade:", "0=comum, 1=magico, 2=raro, 3=epico, 4=lendario", "Raridade do item", &ItemEntry::rarity},
        {0, 2, "CON:", "Constituicao minima", "Constituicao necessaria", &ItemEntry::constitution},
        {1, 0, "Level:", "Level minimo necessario", "Level minimo para equipar", &ItemEntry::level},
        {1, 2, "STR:", "Forca minima para equipar", "Forca necessaria", &ItemEntry::strength},
        {2, 0, "INT:", "Inteligencia minima", "Inteligencia necessaria", &ItemEntry::intelligence},
        {2, 2, "DEX:", "Destreza minima", "Destreza necessaria", &ItemEntry::dexterity},
    };
    for (const ReqRow& r : reqRows) {
        reqGrid->addWidget(label(QString::fromLatin1(r.text), QString::fromLatin1(r.labelTip), req), r.row, r.col);
        // Drops the colon for the accessible name: "Level:" becomes "Level".
        reqGrid->addWidget(addNumber(QString::fromLatin1(r.text).chopped(1), r.member, kMin32, kMax32, QString::fromLatin1(r.fieldTip), req), r.row, r.col + 1);
    }
    reqGrid->setColumnStretch(4, 1);
    layout->addWidget(req);

    effectsBox = new QGroupBox(QStringLiteral("Efeitos do Item (Index : Valor) — Preencha apenas os usados"), this);
    // Its long title does not widen the form: the pairs below decide.
    effectsBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    effectsGrid = new QGridLayout(effectsBox);
    // The boxes are only created here; layOutEffects gives them their places, so that it can move
    // them later without making them anew.
    for (int k = 0; k < ItemEntry::kEffectCount; ++k) {
        effects[k].label = label(QStringLiteral("EFF%1:").arg(k),
                                 QStringLiteral("Efeito %1: Index = tipo do efeito, Valor = intensidade").arg(k),
                                 effectsBox);
        effects[k].index =
            spinBox(kMin32, kMax32, QStringLiteral("Tipo do efeito (ex: 1=EF_DAMAGE, 43=EF_HP, 60=EF_MP)"), kEffectWidth,
                    effectsBox);
        effects[k].index->setAccessibleName(QStringLiteral("EFF%1 Index").arg(k));
        // Without the arrows a number of a few digits fits into the narrow field.
        effects[k].index->setButtonSymbols(QAbstractSpinBox::NoButtons);
        effects[k].colon = new QLabel(QStringLiteral("<b>:</b>"), effectsBox);
        effects[k].value =
            spinBox(kMin32, kMax32, QStringLiteral("Valor do efeito (ex: 10 = +10 de dano)"), kEffectWidth, effectsBox);
        effects[k].value->setAccessibleName(QStringLiteral("EFF%1 Valor").arg(k));
        effects[k].value->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    layOutEffects(kEffectsPerRow);
    layout->addWidget(effectsBox);

    apply = new QPushButton(QStringLiteral("Aplicar Alteracoes ao Item Selecionado"), this);
    apply->setStyleSheet(QStringLiteral("background:#2d5a2d;color:#fff;padding:8px;font-weight:bold;"));
    layout->addWidget(apply);
    layout->addStretch(1);
}

// Puts pair k in row k / perRow, using four columns for label, index, colon and value. With two to
// a row pair 5 lands in row 2, columns 4 to 7; with one to a row it lands in row 5, columns 0 to
// 3.
void ItemEntryForm::layOutEffects(int perRow)
{
    // resizeEvent calls this on every change of size, so an unchanged count must not rebuild the
    // grid.
    if (perRow == effectsPerRow)
        return;
    // removeWidget only takes the widgets out of the grid; they stay children of the group box and
    // keep their values.
    for (const EffectField& e : effects) {
        for (QWidget* w : {static_cast<QWidget*>(e.label), static_cast<QWidget*>(e.index),
                           static_cast<QWidget*>(e.colon), static_cast<QWidget*>(e.value)})
            effectsGrid->removeWidget(w);
    }
    // The old spare column has to lose its stretch. Going from one pair to two, column 4 turns
    // from spare space into the second pair's label column, which would otherwise go on taking the
    // extra width.
    if (effectsPerRow > 0)
        effectsGrid->setColumnStretch(effectsPerRow * 4, 0);
    effectsPerRow = perRow;
    for (int k = 0; k < ItemEntry::kEffectCount; ++k) {
        const int row = k / perRow;
        const int col = (k % perRow) * 4;
        effectsGrid->addWidget(effects[k].label, row, col);
        effectsGrid->addWidget(effects[k].index, row, col + 1);
        effectsGrid->addWidget(effects[k].colon, row, col + 2);
        effectsGrid->addWidget(effects[k].value, row, col + 3);
    }
    effectsGrid->setColumnStretch(perRow * 4, 1);
}

// Chooses between two pairs and one from the form's new width. Since layOutEffects returns early
// when the count stays the same, the layout changes only when the width crosses the limit.
void ItemEntryForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pairs of one row side by side need this much of the group's width.
    const EffectField& e = effects[0];
    // The spacing can be reported as -1 when the style gives no single value; that counts as 0
    // here.
    const int spacing = qMax(0, effectsGrid->horizontalSpacing());
    // Four gaps per pair: three between its widgets and one to the next pair. Hints of 40, 65, 5
    // and 65 with a spacing of 6 make 175 + 24 = 199, so two pairs need 398: a room of 410 takes
    // both, 380 only one.
    const int pair = e.label->sizeHint().width() + e.index->sizeHint().width() + e.colon->sizeHint().width()
                     + e.value->sizeHint().width() + 4 * spacing;
    // What the group box uses around its grid, such as frame, title and margins. It is the
    // difference of two widths of the same box, so it can be taken off the form's own width below.
    const int chrome = effectsBox->width() - effectsGrid->contentsRect().width();
    const int room = width() - layout()->contentsMargins().left() - layout()->contentsMargins().right() - chrome;
    layOutEffects(room >= kEffectsPerRow * pair ? kEffectsPerRow : 1);
}

void ItemEntryForm::setShown(QSpinBox* spin, int value, int* filledWith)
{
    // The note is read back from the box instead of copied from value, so a number the box had to
    // clamp to its range would not count as an edit by the user.
    spin->setValue(value);
    *filledWith = spin->value();
}

// Overwrites what the user typed and sets a new starting point for every field. Right after it
// nameChanged is false and applyChanges writes nothing.
void ItemEntryForm::fill(const ItemEntry& entry)
{
    nameEdit->setText(entry.name);
    // Read back from the field, as a line edit can hold less than it was given, for instance past
    // its maximum length; the difference must not look like a change of name.
    filledName = nameEdit->text();
    for (NumberField& field : numbers)
        setShown(field.spin, entry.*(field.member), &field.filledWith);
    for (int k = 0; k < ItemEntry::kEffectCount; ++k) {
        setShown(effects[k].index, entry.effects[k].index, &effects[k].filledIndex);
        setShown(effects[k].value, entry.effects[k].value, &effects[k].filledValue);
    }
}

QString ItemEntryForm::nameText() const
{
    return nameEdit->text();
}

// Compares with the text as filled, so a name altered and then typed back counts as unchanged.
bool ItemEntryForm::nameChanged() const
{
    return nameEdit->text() != filledName;
}

// Writes only the fields that differ from what fill showed and returns how many. With price filled
// as 100 and typed as 150, only price is written and the result is 1; the entry's other values
// stay as the caller passed them. The notes are not moved, so the same changes count again until
// the next fill.
int ItemEntryForm::applyChanges(ItemEntry* entry) const
{
    int written = 0;
    if (nameChanged()) {
        entry->name = nameEdit->text();
        ++written;
    }
    for (const NumberField& field : numbers) {
        if (field.spin->value() != field.filledWith) {
            entry->*(field.member) = field.spin->value();
            ++written;
        }
    }
    // Index and value are compared separately, so changing just the value leaves the stored index
    // alone, and changing both counts as two.
    for (int k = 0; k < ItemEntry::kEffectCount; ++k) {
        if (effects[k].index->value() != effects[k].filledIndex) {
            entry->effects[k].index = effects[k].index->value();
            ++written;
        }
        if (effects[k].value->value() != effects[k].filledValue) {
            entry->effects[k].value = effects[k].value->value();
            ++written;
        }
    }
    return written;
}

// Follows an edit of one table column and leaves the other fields alone, including values typed
// but not applied. The note moves with the field, so applyChanges does not take the table's edit
// for one made here. A value typed into this same field is replaced.
void ItemEntryForm::refreshFromTable(int column, const ItemEntry& entry)
{
    int ItemEntry::*member = nullptr;
    switch (column) {
    case ItemEntryTableModel::NameColumn:
        nameEdit->setText(entry.name);
        filledName = nameEdit->text();
        return;
    case ItemEntryTableModel::LevelColumn:
        member = &ItemEntry::level;
        break;
    case ItemEntryTableModel::PriceColumn:
        member = &ItemEntry::price;
        break;
    case ItemEntryTableModel::UniqueColumn:
        member = &ItemEntry::unique;
        break;
    default:
        return; // the id is not part of the form
    }
    // Finds the box by its member pointer, so the table's columns and the order of the addNumber
    // calls do not depend on each other.
    for (NumberField& field : numbers) {
        if (field.member == member)
            setShown(field.spin, entry.*member, &field.filledWith);
    }
}
