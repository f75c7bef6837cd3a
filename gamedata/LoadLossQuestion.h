#pragma once

#include <QStringList>

class QWidget;

// The question the item and skill editors ask before a save that would lose
// what their load could not read (see LoadLosses), No by default.
class LoadLossQuestion
{
public:
    // True when there is nothing to lose (lossesToCome empty) or the
    // operator answered Yes.
    static bool confirm(QWidget* parent, const QStringList& lossesToCome);

private:
    LoadLossQuestion() = delete;
};
