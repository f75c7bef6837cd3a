/*
 * Builds the scrolling page that shows and edits one character's skills, and moves the values
 * between its widgets and an AccountFormCharacter. The constructor makes the check boxes and spin
 * boxes once; relabel later changes only their texts, and load, clear and store find the boxes by
 * skill id through skillBox. A click on a class skill runs onSkillToggled, which copies the new
 * state to the boxes sharing its bit. The syncing flag ties these together: while it is set,
 * toggles made by the code itself are not copied on.
 */
#include "AccountSkillsTab.h"

#include "AccountEditorWidget.h"
#include "AccountFormCharacter.h"
#include "FormFields.h"
#include "ItemCatalog.h"
#include "QelTheme.h"
#include "SkillCatalog.h"
#include "SkillTreeLayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

constexpr int kClassCount = 4;
constexpr int kLineagesPerClass = 3;
// Equals kClassCount * kSkillsPerClass (4 * 24 = 96). Ids below it index skillBoxes directly, so
// the three constants have to change together.
constexpr int kClassSkills = 96;
constexpr int kSkillsPerClass = 24;
constexpr int kBarColumns = 4;

// A group box holding count spin boxes, kBarColumns to a row.
QGroupBox* makeBarGroup(const QString& title, int count, const QString& namePrefix, QWidget* parent,
                        QList<QSpinBox*>* spins)
{
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < count; ++k) {
        QSpinBox* spin = FormFields::spinBox(group, -1, 255, QStringLiteral("%1 %2").arg(namePrefix).arg(k));
        // Position 6 lands in row 6 / 4 = 1, column 6 % 4 = 2.
        grid->addWidget(spin, k / kBarColumns, k % kBarColumns);
        // Appended in index order, so a spin box's place in the list is its bar position; load and
        // store depend on that.
        spins->append(spin);
    }
    return group;
}

} // namespace

AccountSkillsTab::AccountSkillsTab(int slot, QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    // The page follows the tab's width: long skill names are cut in their
    // column (their tool tip tells them whole) instead of widening the page,
    // which scrolled sideways and cut the hint.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);

    hint = new QLabel(QStringLiteral("Classe: carregue uma conta para detectar pelo rosto (equip slot 0)."), page);
    hint->setWordWrap(true);
    // Light blue on a dark strip, readable whatever the page's ground.
    hint->setStyleSheet(QStringLiteral("color: #8ec8ff; padding: 4px; background-color: #222236; border-radius: 6px;"));
    layout->addWidget(hint);

    // Filled with nulls first so that the list can be indexed by skill id while the lineages are
    // walked. An id that no lineage covers stays null, which is why its readers test the pointer.
    skillBoxes.reserve(kClassSkills);
    for (int s = 0; s < kClassSkills; ++s)
        skillBoxes.append(nullptr);

    classTabs = new QTabWidget(page);
    for (int j = 0; j < kClassCount; ++j) {
        auto* classPage = new QWidget(classTabs);
        auto* classLayout = new QVBoxLayout(classPage);
        classLayout->setContentsMargins(6, 0, 6, 6);
        for (int k = 0; k < kLineagesPerClass; ++k) {
            const SkillLineage& line = SkillTreeLayout::lineage(j, k);
            auto* group = new QGroupBox(QStringLiteral("%1 (%2-%3)")
                                            .arg(QString::fromUtf8(line.lineageName))
                                            .arg(line.firstSkillId)
                                            .arg(line.lastSkillId),
                                        classPage);
            auto* grid = new QGridLayout(group);
            // Rows as close as the check boxes allow: more skills in view.
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setVerticalSpacing(2);
            for (int s = line.firstSkillId; s <= line.lastSkillId; ++s) {
                auto* box = new QCheckBox(group);
                // Ignored takes the text's width out of the layout, so a long name cannot push its
                // column wider.
                box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                box->setAccessibleName(QStringLiteral("Char %1 skill %2").arg(slot).arg(s));
                // Place within the lineage, two boxes to a row: if firstSkillId is 8, skill 13
                // gives n = 5, hence row 2, column 1.
                const int n = s - line.firstSkillId;
                grid->addWidget(box, n / 2, n % 2);
                if (s >= 0 && s < kClassSkills)
                    skillBoxes[s] = box;
                // The id is captured by value, so each box reports its own skill after the loop
                // has moved on.
                connect(box, &QCheckBox::toggled, this, [this, s](bool on) { onSkillToggled(s, on); });
            }
            classLayout->addWidget(group);
        }
        classLayout->addStretch(1);
        // Tabs are added in class order, so the tab index is the class number that selectClassTab
        // receives.
        classTabs->addTab(classPage, QString::fromUtf8(SkillTreeLayout::lineage(j, 0).className));
    }
    layout->addWidget(classTabs, 1);

    auto* sephira = new QGroupBox(QStringLiteral("Sephira / Celestial (96-102)"), page);
    auto* sephiraGrid = new QGridLayout(sephira);
    sephiraGrid->setContentsMargins(0, 0, 0, 0);
    sephiraGrid->setVerticalSpacing(2);
    // These boxes are not connected to onSkillToggled, so ticking one changes no other box. Their
    // order must stay that of kSephirSkillIds, because relabel and skillBox pair the two by index.
    for (int k = 0; k < int(std::size(AccountEditorWidget::kSephirSkillIds)); ++k) {
        const int id = AccountEditorWidget::kSephirSkillIds[k];
        auto* box = new QCheckBox(sephira);
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        box->setAccessibleName(QStringLiteral("Char %1 skill %2").arg(slot).arg(id));
        sephiraGrid->addWidget(box, k / 2, k % 2);
        sephiraBoxes.append(box);
    }
    layout->addWidget(sephira);

    layout->addWidget(makeBarGroup(QStringLiteral("Barra skills (16)"), 16,
                                   QStringLiteral("Char %1 barra").arg(slot), page, &barSpins));
    layout->addWidget(makeBarGroup(QStringLiteral("SkillBar mob (4)"), 4,
                                   QStringLiteral("Char %1 barra mob").arg(slot), page, &mobSpins));
    setWidget(page);
    // Has to come after setWidget, which turns the page's autoFillBackground on.
    page->setAutoFillBackground(false); // the scroll area's own background shows through
    // The boxes were made without text. With no catalogues the class skills get plain "Skill n"
    // names until relabel is called again.
    relabel(nullptr, nullptr);
}

void AccountSkillsTab::relabel(const ItemCatalog* items, const SkillCatalog* skills)
{
    for (int s = 0; s < skillBoxes.size(); ++s) {
        QCheckBox* box = skillBoxes.at(s);
        if (!box)
            continue;
        const QString name = skills ? skills->skillName(s) : QStringLiteral("Skill %1").arg(s);
        QString extra;
        // A book's name comes from the item catalogue; without one, extra stays empty and the
        // label is made from the skill name alone.
        if (SkillTreeLayout::isBookSkill(s) && items) {
            const int book = SkillTreeLayout::bookItemIdForSkill(s);
            extra = QStringLiteral("Livro %1: %2").arg(book).arg(items->itemLabel(book));
        }
        box->setText(SkillTreeLayout::formatSkillLabel(s, name, extra));
        box->setToolTip(box->text());
    }
    for (int k = 0; k < sephiraBoxes.size(); ++k)
    {
        QCheckBox* box = sephiraBoxes.at(k);
        box->setText(AccountEditorWidget::sephiraSkillLabel(AccountEditorWidget::kSephirSkillIds[k], skills));
        box->setToolTip(box->text());
    }
}

void AccountSkillsTab::setHint(const QString& text)
{
    hint->setText(text);
}

void AccountSkillsTab::selectClassTab(int classId)
{
    if (classId >= 0 && classId < classTabs->count())
        classTabs->setCurrentIndex(classId);
}

QCheckBox* AccountSkillsTab::skillBox(int skillId) const
{
    // Ids 0 to 95 are answered here even when the entry is null; higher ids are searched among the
    // Sephira boxes. Callers must expect null for an id without a box.
    if (skillId >= 0 && skillId < skillBoxes.size())
        return skillBoxes.at(skillId);
    for (int k = 0; k < sephiraBoxes.size(); ++k) {
        if (AccountEditorWidget::kSephirSkillIds[k] == skillId)
            return sephiraBoxes.at(k);
    }
    return nullptr;
}

void AccountSkillsTab::load(const AccountFormCharacter& form)
{
    {
        // setChecked emits toggled just as a click does. Without the guard, setting box 77 could
        // overwrite boxes 5, 29 and 53, which were already loaded. The inner block restores the
        // flag before the bars are filled.
        const QScopedValueRollback<bool> guard(syncing, true);
        for (int s = 0; s < AccountFormCharacter::kSkillCount; ++s) {
            if (QCheckBox* box = skillBox(s))
                box->setChecked(form.skills.value(s, false));
        }
    }
    // A bar list shorter than the row of spin boxes fills the rest with -1.
    for (int k = 0; k < barSpins.size(); ++k)
        barSpins.at(k)->setValue(form.skillBar.value(k, -1));
    for (int k = 0; k < mobSpins.size(); ++k)
        mobSpins.at(k)->setValue(form.mobSkillBar.value(k, -1));
}

void AccountSkillsTab::clear()
{
    {
        const QScopedValueRollback<bool> guard(syncing, true);
        for (int s = 0; s < AccountFormCharacter::kSkillCount; ++s) {
            if (QCheckBox* box = skillBox(s))
                box->setChecked(false);
        }
    }
    for (QSpinBox* spin : barSpins)
        spin->setValue(0);
    for (QSpinBox* spin : mobSpins)
        spin->setValue(0);
}

void AccountSkillsTab::store(AccountFormCharacter* form) const
{
    if (!form)
        return;
    form->skills.clear();
    // Appends one entry for each id, false where there is no box, so that an index in form->skills
    // is still the skill id.
    for (int s = 0; s < AccountFormCharacter::kSkillCount; ++s) {
        const QCheckBox* box = skillBox(s);
        form->skills.append(box && box->isChecked());
    }
    form->skillBar.clear();
    for (const QSpinBox* spin : barSpins)
        form->skillBar.append(spin->value());
    form->mobSkillBar.clear();
    for (const QSpinBox* spin : mobSpins)
        form->mobSkillBar.append(spin->value());
}

void AccountSkillsTab::onSkillToggled(int skillId, bool on)
{
    // Reached through the setChecked calls below and those in load and clear; returning here ends
    // the recursion.
    if (syncing)
        return;
    // The class skills of the four classes that share this bit follow.
    const QScopedValueRollback<bool> guard(syncing, true);
    // The remainder is the skill's place within its class. For skill 53 it is 53 % 24 = 5, so the
    // loop visits 5, 29, 53 and 77 and sets all but 53, which already has the new state.
    for (int s = skillId % kSkillsPerClass; s < kClassSkills; s += kSkillsPerClass) {
        QCheckBox* box = skillBoxes.value(s);
        if (s != skillId && box)
            box->setChecked(on);
    }
}
