#pragma once

#include "AccountForm.h"
#include "AccountModel.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class AccountSkillsTab;
class EffectCodesWidget;
class FirstShowBuilder;
class ItemCatalog;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class SkillCatalog;

// The "Editor" tab of the accounts page: the accounts under the account root,
// and the chosen account's password, cash, bank and four characters (data,
// equipment, inventory, skills). Edits stay in the widgets until "Salvar
// conta"; the save writes back only the values the operator changed, after
// the DataServer warning, the confirmation and the backup question.
class AccountEditorWidget : public QWidget
{
    Q_OBJECT

public:
    // The Sephira and Celestial skills, listed apart from the class skills.
    static constexpr int kSephirSkillIds[7] = {96, 97, 98, 99, 100, 101, 102};

    explicit AccountEditorWidget(QWidget* parent = nullptr);

    // A root other than the current one first unloads the account shown, so
    // nothing of one root can be saved into another; then the list is read.
    void setAccountRoot(const QString& root);
    // Not owned; null when the catalogue is not loaded.
    void setItemCatalog(const ItemCatalog* catalog);
    void setSkillCatalog(const SkillCatalog* catalog);
    void setDataServerRunningCheck(std::function<bool()> check);
    // Reads the account list from the root again and applies the filter.
    void refreshAccountList();

    // The status line (red for an error); every text is also logMessage.
    void setStatus(const QString& text, bool isError);

    // The tabs of the account (bank, four characters with their equipment,
    // inventory and skills, effect codes) are built when first shown or
    // first needed, so the window's start-up does not pay for them; the list
    // (in the main window, built when the editor is first shown) and the
    // catalogues are taken at once.
    void ensureTabs();
    void buildTabs();
    bool tabsBuilt() const { return mainTabs != nullptr; }

    static QString sephiraSkillLabel(int skillId, const SkillCatalog* catalog);
    void refreshSkillsUi();
    void updateSkillClassHint(int slot);

Q_SIGNALS:
    void logMessage(const QString& text);

private Q_SLOTS:
    void onAccountFilterChanged(const QString& text);
    void onAccountSelected();
    void onReloadAccount();
    void onSaveAccount();
    void onPickItem();
    void onClearItem();
    void onItemCellChanged(int row, int column);

private:
    void buildFrame();
    QWidget* buildAccountTab();
    QWidget* buildCharacterTab(int slot);
    QTableWidget* makeItemTable(int rows, const QString& objectName);
    void loadAccount(const QString& name);
    void fillFromModel();
    void clearAccountView();
    void applyAccountFilter();
    void refreshItemTable(QTableWidget* table, const QList<AccountItemSlot>& slotList);
    void applyEffectCellTooltips(QTableWidget* table, int row);
    QTableWidget* currentItemTable() const;
    AccountForm formFromUi() const;
    static QList<QStringList> tableTexts(const QTableWidget* table);

    AccountModel model;
    const ItemCatalog* itemCatalog = nullptr;
    const SkillCatalog* skillCatalog = nullptr;
    QString accountRoot;
    std::function<bool()> dataServerRunning;
    bool updating = false;
    bool catalogsGiven = false; // the skills tabs are labelled from them once built
    // The account list as last read from the root; the filter works on it.
    QStringList allAccounts;
    // What the widgets were filled with; a save writes back only what differs.
    AccountForm filled;

    // Given before the list and the status line are built.
    bool rootGiven = false;
    bool statusGiven = false;
    QString statusText;
    bool statusIsError = false;

    FirstShowBuilder* frameOnFirstShow = nullptr;
    QLabel* rootLabel = nullptr;
    QLineEdit* filterEdit = nullptr;
    QListWidget* accountList = nullptr;
    QWidget* rightPane = nullptr;
    QVBoxLayout* rightLayout = nullptr;
    FirstShowBuilder* tabsOnFirstShow = nullptr;
    QTabWidget* mainTabs = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* userLabel = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QSpinBox* cashSpin = nullptr;
    QSpinBox* bankGoldSpin = nullptr;
    QTableWidget* bankTable = nullptr;
    QTabWidget* characterTabs = nullptr;
    EffectCodesWidget* effectCodes = nullptr;

    struct CharacterWidgets
    {
        QTabWidget* tabs = nullptr;
        QLineEdit* name = nullptr;
        QSpinBox* level = nullptr;
        QSpinBox* gold = nullptr;
        QLineEdit* exp = nullptr;
        QSpinBox* strength = nullptr;
        QSpinBox* intelligence = nullptr;
        QSpinBox* dexterity = nullptr;
        QSpinBox* constitution = nullptr;
        QSpinBox* attack = nullptr;
        QSpinBox* defense = nullptr;
        QSpinBox* hp = nullptr;
        QSpinBox* maxHp = nullptr;
        QTableWidget* equip = nullptr;
        QTableWidget* inventory = nullptr;
        AccountSkillsTab* skills = nullptr;
    };
    QList<CharacterWidgets> characterWidgets;
};
