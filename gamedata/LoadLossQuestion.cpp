/*
 * Puts a Yes/No question before a lossy save and lets the save through unasked when the list of
 * losses is empty.
 */
#include "LoadLossQuestion.h"

#include "Dialogs.h"
#include "LoadLosses.h"

bool LoadLossQuestion::confirm(QWidget* parent, const QStringList& lossesToCome)
{
    if (lossesToCome.isEmpty())
        return true;
    return Dialogs::question(parent, QStringLiteral("Salvar CSV"), LoadLosses::saveQuestion(lossesToCome),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
