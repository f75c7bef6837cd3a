#pragma once

class QDialog;
class QDialogButtonBox;

// The Ok and Cancel buttons of the item and effect pickers. Enter must never
// press one of them (it only takes the current row), so neither is a default
// or auto-default button.
class PickerButtons
{
public:
    // Ok and Cancel in the pickers' look, without defaults; named "buttons".
    static QDialogButtonBox* create(QDialog* dialog);
    // Clears the default again: the box makes Ok the default when shown.
    static void clearDefaults(QDialog* dialog);

private:
    PickerButtons() = delete;
};
