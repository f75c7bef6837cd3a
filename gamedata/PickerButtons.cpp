/*
 * Builds the Ok/Cancel box of a picker and strips the default flags from its buttons, at creation
 * and again on request, when the box is found by its object name.
 */
#include "PickerButtons.h"

#include "QelTheme.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

static void clearBoxDefaults(QDialogButtonBox* box)
{
    // findChild gives null for a dialog without a box of that name.
    if (!box)
        return;
    for (QAbstractButton* b : box->buttons()) {
        if (auto* pb = qobject_cast<QPushButton*>(b)) {
            pb->setAutoDefault(false);
            pb->setDefault(false);
        }
    }
}

QDialogButtonBox* PickerButtons::create(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    clearBoxDefaults(buttons);
    return buttons;
}

void PickerButtons::clearDefaults(QDialog* dialog)
{
    clearBoxDefaults(dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttons")));
}
