#include "FormFields.h"

#include "QelTheme.h"
#include "WheelGuard.h"

#include <QComboBox>
#include <QSpinBox>

QSpinBox* FormFields::spinBox(QWidget* parent, int minimum, int maximum, const QString& accessibleName)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setValue(minimum <= 0 && maximum >= 0 ? 0 : minimum);
    QelTheme::styleSpinBox(spin);
    WheelGuard::install(spin);
    if (!accessibleName.isEmpty())
        spin->setAccessibleName(accessibleName);
    return spin;
}

QComboBox* FormFields::comboBox(QWidget* parent, const QString& accessibleName)
{
    auto* combo = new QComboBox(parent);
    QelTheme::styleComboBox(combo);
    WheelGuard::install(combo);
    if (!accessibleName.isEmpty())
        combo->setAccessibleName(accessibleName);
    return combo;
}
