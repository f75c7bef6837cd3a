#pragma once

#include <QDialog>
#include <QString>

// "Criar NPC de evento": copies a mob of npc/ as a new event merchant and
// adds its generator to NPCGener.txt. Until the wizard is in place it only
// says so and creates nothing, so it never returns Accepted.
class NpcCreateWizardDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NpcCreateWizardDialog(const QString& gameServerPath, QWidget* parent = nullptr);

    QString gameServerPath; // the GameServer folder
    QString createdName;    // file name in npc/ of the mob created; empty until one was written
};
