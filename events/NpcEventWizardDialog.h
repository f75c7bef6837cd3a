#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QSpinBox;

// "Novo evento": creates a new NPC event template "NPCEvento_<name>.txt" in
// the GameServer's Data folder, holding N empty blocks "NPC 1".."NPC N" for
// the event merchants of levels 500 upwards. It writes nothing else: the
// template is neither activated nor is Data/NPCEvento.txt touched.
class NpcEventWizardDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NpcEventWizardDialog(const QString& dataDir, QWidget* parent = nullptr);

    // The template file name for a typed name: trimmed, blanks as '_', the
    // "NPCEvento_" prefix and the ".txt" extension added when missing (in
    // any letter case they are kept as typed). Empty, with the reason, when
    // the name is empty, would leave the Data folder (a '/', '\', "..", a
    // control character, a leading '.') or holds ".bak." (the event list
    // takes such files for backups and never shows them).
    static QString templateFileName(const QString& typed, QString* error);

    QLineEdit* nameField() const { return nameEdit; }
    QSpinBox* countField() const { return countSpin; }

    QString dataDir;     // folder the template is created in
    QString createdPath; // absolute path of the file created; empty until one was written

public Q_SLOTS:
    void onCreate();

private:
    QLineEdit* nameEdit = nullptr;
    QSpinBox* countSpin = nullptr;
};
