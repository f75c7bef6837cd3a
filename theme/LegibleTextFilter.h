#pragma once

#include <QObject>

class QApplication;
class QLabel;

// Keeps the labels whose own sheet gives their text a colour legible on
// their ground in the installed mode: after each styling of such a label its
// palette gets the legible shade (QelTheme::legibleOn), its sheet stays as
// the page wrote it.
class LegibleTextFilter : public QObject
{
    Q_OBJECT

public:
    // One filter per application; installing again does nothing.
    static void installOn(QApplication& app);
    static void adjust(QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
