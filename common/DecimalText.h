#pragma once

#include <QStringView>

// Decimal integers in the text tables. Plain "[+-]?[0-9]{1,9}" fields are
// by far the most common and are read directly; everything else goes
// through QStringView's own conversion, so the result is the same either way.
class DecimalText
{
public:
    // True, with *value set, when text is a sign (optional) and one to nine
    // digits and nothing else; false otherwise, *value untouched.
    static bool readPlain(QStringView text, int* value);

    // text as a base-10 32-bit integer; ok false (and 0) when it is not one.
    static int toInt(QStringView text, bool* ok = nullptr);

    // A table cell's text, blanks around it ignored, as toInt reads it: the
    // one reading of the number cells the forms and their readers share.
    static int cell(QStringView text, bool* ok = nullptr);

private:
    DecimalText() = delete;
};
