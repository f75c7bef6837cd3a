#pragma once

#include <QString>
#include <QStringList>

#include <limits>
#include <type_traits>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The one way the forms make their number and choice fields. Every field
// made here carries the theme's input look and the WheelGuard, so a mouse
// wheel passing over an unfocused field scrolls the form instead of
// changing the value.
//
// A spin box's range is the range of the field where it is stored (the
// file's column or the record's bytes), never a narrower "sensible" range:
// a widget clamps what it shows, and a clamped value written back would
// change data the operator did not touch.
//
//   auto* level = FormFields::spinBox(form, 0, 999, QStringLiteral("Level"));
//   auto* slot  = FormFields::spinBoxFor<quint8>(form, QStringLiteral("Slot"));
//   auto* kind  = FormFields::comboBox(form, QStringLiteral("Classe"));
class FormFields
{
public:
    // A spin box over [minimum, maximum], value minimum (0 when the range
    // holds it). accessibleName, when given, names the field for screen
    // readers and tests.
    static QSpinBox* spinBox(QWidget* parent, int minimum, int maximum, const QString& accessibleName = QString());

    // A spin box over the whole range of the integer type T, as far as an
    // int holds it (quint32 and wider stop at INT_MAX).
    template <typename T>
    static QSpinBox* spinBoxFor(QWidget* parent, const QString& accessibleName = QString())
    {
        static_assert(std::is_integral<T>::value, "a storage type is an integer type");
        return spinBox(parent, clampToInt(std::numeric_limits<T>::min()), clampToInt(std::numeric_limits<T>::max()),
                       accessibleName);
    }

    // An empty combo box; the caller adds its items.
    static QComboBox* comboBox(QWidget* parent, const QString& accessibleName = QString());

    // A table of rows x headers.size() cells under the given headers, with
    // no row numbers and the last column taking the spare width.
    static QTableWidget* table(QWidget* parent, const QStringList& headers, int rows = 0);
    // Same, looking like a list: alternating rows, no grid, whole rows
    // selected.
    static QTableWidget* listTable(QWidget* parent, const QStringList& headers);

    // A push button with the given style sheet and the pointing-hand cursor.
    static QPushButton* button(const QString& text, const QString& styleSheet, QWidget* parent);

    // A cell's text (blanks around it ignored) as a decimal 32-bit integer.
    // A missing cell or other text reads as 0, with *ok false when given.
    static int cellNumber(const QTableWidgetItem* item, bool* ok = nullptr);
    static int cellNumber(const QTableWidget* table, int row, int column, bool* ok = nullptr);

private:
    FormFields() = delete;

    template <typename T>
    static constexpr int clampToInt(T v)
    {
        if constexpr (std::is_signed<T>::value) {
            if ((long long)v < (long long)std::numeric_limits<int>::min())
                return std::numeric_limits<int>::min();
            if ((long long)v > (long long)std::numeric_limits<int>::max())
                return std::numeric_limits<int>::max();
        } else if ((unsigned long long)v > (unsigned long long)std::numeric_limits<int>::max()) {
            return std::numeric_limits<int>::max();
        }
        return int(v);
    }
};
