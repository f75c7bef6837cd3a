#pragma once

#include <QString>

class QLabel;

// The colours of the pages' status lines, in one place: red for a failure,
// orange for unsaved edits, green for a success, grey for the rest. A page
// that needs its own shade of a kind passes the colour itself.
class StatusLine
{
public:
    enum class Kind { Plain, Modified, Success, Error };

    static QString colour(Kind kind);

    // "color: <colour>;" followed by extraStyle (padding, font size...).
    static QString styleSheet(Kind kind, const QString& extraStyle = QString());
    static QString styleSheet(const QString& colour, const QString& extraStyle = QString());

    // Sets label's text and its kind's colour.
    static void show(QLabel* label, const QString& text, Kind kind, const QString& extraStyle = QString());

private:
    StatusLine() = delete;
};
