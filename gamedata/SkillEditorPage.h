#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "SkillEntry.h"
#include "SkillLoadReport.h"

class ElidedLabel;
class FirstShowBuilder;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QTextEdit;

// Page "Skills": opens a skilldata.csv, lists its skills in a table, edits one
// skill at a time in a form (or a few values straight in the table), adds and
// removes skills, saves the table with its descriptions file and exports the
// client's SkillData.bin. The files themselves are read and written by SkillFiles.
//
// The form shows every value as stored (the spin boxes take the whole 32-bit
// range; a combo shows a code outside its list as "Outro (N)") and writes
// back only what the operator changed: each widget remembers the value it
// showed right after it was filled, and applying writes a field only when
// its widget now shows something else.
class SkillEditorPage : public QWidget
{
    Q_OBJECT

public:
    explicit SkillEditorPage(QWidget* parent = nullptr);
    ~SkillEditorPage() override;

protected:
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    // "Erro ao abrir" or "Erro ao salvar" when skilldata.csv cannot be read or written.
    void statusMessage(const QString& msg);

public Q_SLOTS:
    void onOpen();
    void onSave();
    void onExportBin();
    void onAddSkill();
    void onDeleteSkill();
    void onCellChanged(int row, int col);
    void onDescChanged();
    // Loads the table's current row into the form when it is within the list.
    void onSelectionChanged();

private:
    // A spin box of the form and the field it edits; `filled` is what it
    // showed right after the form was filled.
    struct SpinField
    {
        QSpinBox* spin = nullptr;
        int SkillEntry::*field = nullptr;
        int filled = 0;
    };
    // A combo of the form: an index into its list ("Nao"/"Sim" for 0 and 1);
    // a code outside the list shows as an extra "Outro (N)" entry.
    struct ComboField
    {
        QComboBox* combo = nullptr;
        int SkillEntry::*field = nullptr;
        bool yesNo = false;
        int listSize = 0;
        int filled = 0;
    };

    void ensureBuilt();
    void setupUI();
    // The parts of the page, each with its wiring.
    QHBoxLayout* buildToolbar();
    void buildTable(QSplitter* splitter);
    void buildForm(QSplitter* splitter);
    QGridLayout* buildIdentityGrid(QWidget* form);
    QGroupBox* buildCostGroup(QWidget* form);
    QGroupBox* buildEffectGroup(QWidget* form);
    QGroupBox* buildAttributeGroup(QWidget* form);
    static QSpinBox* mkSpin(QWidget* parent, int min, int max, const QString& tip);
    static QComboBox* mkCombo(QWidget* parent, const QStringList& items, const QString& tip);
    QSpinBox* addSpin(int SkillEntry::*field, QWidget* parent, const QString& tip);
    QComboBox* addCombo(int SkillEntry::*field, bool yesNo, QWidget* parent, const QStringList& items,
                        const QString& tip);

    void markModified();
    void refreshTable();
    void clearCurrentCell();
    void loadSkillIntoForm(int i);
    // False when the form holds something that cannot be stored (nothing is written then).
    bool saveFormToSkill(int i);
    // After a cell edit of the skill in the form: the widget of that field shows the new value.
    void refreshFormField(int col);
    void updateApplyButtonText();
    bool isInList(int i) const { return i >= 0 && i < skills.size(); }
    // Before a save that would lose what the load could not read: asks,
    // default No. True when the save may go on.
    bool confirmLossySave();
    // After the table was written; descriptionsWritten: and the descriptions.
    void clearLossCounts(bool descriptionsWritten);

    enum class StatusKind { Neutral, Saved, Error };
    void showStatus(const QString& text, StatusKind kind);
    // A text whose colour stays as it is, unless the line shows an error.
    void showPlainStatus(const QString& text);

    // The list, the loaded path and the form's current skill.
    QList<SkillEntry> skills;
    QString csvPath;
    int currentIndex = -1;
    FirstShowBuilder* firstShow = nullptr;
    bool updating = false;
    bool loadingForm = false;
    bool statusIsError = false;
    // The descriptions file beside csvPath was there but could not be read:
    // saves then write the table only, so the descriptions are not lost.
    bool keepDescriptionsFile = false;
    QString descriptionsReadError;
    // What the read of the open files left out (cleared by a save) and the
    // description lines of ids no skill has (written back by every save).
    SkillLoadReport loadReport;

    QList<SpinField> spinFields;
    QList<ComboField> comboFields;
    QString filledName;
    QString filledDescription;   // the editor's text right after filling
    QString originalDescription; // the skill's description when the form was filled

    QPushButton* openButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    ElidedLabel* pathLabel = nullptr;
    QTableWidget* table = nullptr;
    QScrollArea* formScroll = nullptr;
    QSpinBox* idSpin = nullptr;
    QSpinBox* skillPointSpin = nullptr;
    QSpinBox* rangeSpin = nullptr;
    QSpinBox* forceDamageSpin = nullptr;
    QLineEdit* nameEdit = nullptr;
    QTextEdit* descEdit = nullptr;
    QPushButton* applyButton = nullptr;
    QLabel* statusLabel = nullptr;
};
