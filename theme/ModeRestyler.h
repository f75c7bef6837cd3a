#pragma once

#include <QObject>
#include <QString>

class QApplication;
class QWidget;

// Carries the theme's mode to the widgets. The application sheet holds the
// rules of both modes, each rule scoped to the widgets whose "qelMode"
// property names its mode; a widget takes the installed mode when it is first
// polished. A mode change restyles at once only what is shown; a hidden
// widget keeps the mode it was styled in until it is next shown, and is
// restyled then, before it paints.
class ModeRestyler : public QObject
{
    Q_OBJECT

public:
    static const char* propertyName();
    // One filter per application; installing again does nothing.
    static void installOn(QApplication& app);
    // The mode every widget of the application is marked with, at once.
    static void markAll(const QString& mode);
    // Restyles every shown widget whose mode differs from the installed one.
    static void restyleShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static void restyleTree(QWidget* root, const QString& mode);
};
