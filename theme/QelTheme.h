#pragma once

#include <QString>

class QApplication;
class QColor;
class QLabel;
class QWidget;
class QComboBox;
class QLineEdit;
class QPalette;
class QPushButton;
class QSpinBox;
class QTextEdit;

// The look shared by qel_manager and qel_launcher: static functions only.
class QelTheme
{
public:
    // Fixed underlying type: any int may be passed (unknown values fall back
    // to the light variant and to Plain respectively).
    enum Mode : int { Dark = 0, Light = 1 };
    enum InputStyle : int { Plain = 0, Search = 1, Path = 2, Header = 3 };

    static void apply(QApplication& app, Mode mode);
    static QString globalStyleSheet(Mode mode);
    // The colours Fusion draws with, matching the global sheet of the mode:
    // every role of the active, inactive and disabled groups.
    static QPalette palette(Mode mode);

    static Mode loadPreferredMode();
    static void savePreferredMode(Mode mode);

    static void styleLineEdit(QLineEdit* edit, InputStyle style = Plain);
    static void styleSpinBox(QSpinBox* spin);
    static void styleComboBox(QComboBox* combo);
    static void styleTextArea(QTextEdit* text);
    // The "…" button beside a path field: object name "QelBrowseButton" (the
    // dark secondary look with room for its text), 36 px wide, pointing hand.
    static void styleBrowseButton(QPushButton* button);

    static QString sidebarButtonStyle(bool selected, Mode mode);
    static QString primaryButtonStyle(Mode mode);
    static QString secondaryButtonStyle(Mode mode);
    static QString dangerButtonStyle(Mode mode);
    static QString cardStyle(Mode mode);
    static QString logViewStyle();
    static QString accentForType(const QString& kind);
    static QString accentButtonStyle(const QString& color);
    static QString typeBadgeStyle(const QString& kind);
    static QString headerBarStyle(const QString& startColor, const QString& endColor);

    // Texts in a colour of their own. Where the colour reads on the ground
    // behind the widget (contrast 4.5 : 1 or more) it is kept; where it does
    // not, in the installed mode, a shade of the same hue that does is used.
    // Without one of the theme's sheets installed the colour is kept as given.
    // apply() sees to labels whose own sheet gives their colour; rich texts
    // with inline colours go through setRichText.
    static QColor legibleOn(const QColor& colour, const QColor& ground);
    static QColor groundBehind(const QWidget* widget);
    static QString legibleTextColour(const QString& colour, const QWidget* widget);
    // Rich text whose inline "color:#rrggbb" colours are kept legible the same way.
    static void setRichText(QLabel* label, const QString& html);

private:
    QelTheme() = delete;
};
