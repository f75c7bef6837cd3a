#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLineEdit;
class QSpinBox;

// "Criar NPC de evento": makes the merchant mob of one NPC event block and
// puts it on the map. The new mob file in npc/ is a copy of a template mob
// (the first file, by name without regard to case, whose name has no '.'
// and which is 1040 or 824 bytes long) with the name at bytes 0..15 and the
// level (500..509, block = level - 500) at 92 and 44; the copy is patched in
// memory and written once. Then a generator leading that mob is appended to
// NPCGener.txt, written back whole after a timestamped backup. When the
// generator cannot be written, the new mob file is removed again.
class NpcCreateWizardDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NpcCreateWizardDialog(const QString& gameServerPath, QWidget* parent = nullptr);

    // The template mob of a folder: absolute path, or empty when none fits.
    static QString chooseTemplate(const QString& npcDir);
    // The generator appended to NPCGener.txt for a mob at x, y (UTF-8, LF).
    static QByteArray generatorBlock(const QString& name, int x, int y);

    QLineEdit* nameField() const { return nameEdit; }
    QSpinBox* levelField() const { return levelSpin; }
    QSpinBox* xField() const { return xSpin; }
    QSpinBox* yField() const { return ySpin; }

    QString gameServerPath; // the GameServer folder
    QString createdName;    // file name in npc/ of the mob created; empty until one was written

public Q_SLOTS:
    void onCreate();

private:
    QLineEdit* nameEdit = nullptr;
    QSpinBox* levelSpin = nullptr;
    QSpinBox* xSpin = nullptr;
    QSpinBox* ySpin = nullptr;
};
