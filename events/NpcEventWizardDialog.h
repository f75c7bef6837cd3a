#pragma once

#include <QDialog>
#include <QString>

// "Novo evento": creates a new NPC event template in the GameServer's Data
// folder. Until the wizard is in place it only says so and creates nothing,
// so it never returns Accepted.
class NpcEventWizardDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NpcEventWizardDialog(const QString& dataDir, QWidget* parent = nullptr);

    QString dataDir;     // folder the template is created in
    QString createdPath; // absolute path of the file created; empty until one was written
};
