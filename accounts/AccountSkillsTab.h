#pragma once

#include <QList>
#include <QScrollArea>

struct AccountFormCharacter;
class ItemCatalog;
class QCheckBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class SkillCatalog;

// The "Skills" sub-tab of one character in the account editor: the class
// skills by class and lineage, the Sephira skills, the skill bar and the mob
// skill bar. The four classes share the bits of the learned-skill word, so
// the check boxes of one bit (skill s and the skills 24, 48 and 72 ids away)
// always show the same state: ticking or unticking one ticks or unticks all.
class AccountSkillsTab : public QScrollArea
{
    Q_OBJECT

public:
    explicit AccountSkillsTab(int slot, QWidget* parent = nullptr);

    // Names the check boxes from the catalogues (either may be null).
    void relabel(const ItemCatalog* items, const SkillCatalog* skills);
    void setHint(const QString& text);
    void selectClassTab(int classId);

    // Ticks and sets the widgets from the character's values, or clears them.
    void load(const AccountFormCharacter& form);
    void clear();
    // The current states into form.skills, form.skillBar, form.mobSkillBar.
    void store(AccountFormCharacter* form) const;

    // Skill ids 0..95 and the Sephira ids 96..102.
    QCheckBox* skillBox(int skillId) const;
    QSpinBox* skillBarSpin(int k) const { return barSpins.value(k); }
    QSpinBox* mobBarSpin(int k) const { return mobSpins.value(k); }
    QLabel* hintLabel() const { return hint; }
    QTabWidget* classTabWidget() const { return classTabs; }

private:
    void onSkillToggled(int skillId, bool on);

    QLabel* hint = nullptr;
    QTabWidget* classTabs = nullptr;
    QList<QCheckBox*> skillBoxes;   // by skill id 0..95
    QList<QCheckBox*> sephiraBoxes; // in the order of AccountEditorWidget::kSephirSkillIds
    QList<QSpinBox*> barSpins;      // 16
    QList<QSpinBox*> mobSpins;      // 4
    bool syncing = false;
};
