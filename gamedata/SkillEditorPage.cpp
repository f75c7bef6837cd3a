/*
 * Edits a skill table held in memory as a list: a CSV load fills it, table cells and a form beside
 * the table change it, and a CSV save or a binary export writes it out. The table is redrawn from
 * the list, and the form remembers what it was filled with, so that a save takes over just the
 * widgets the operator changed. Two flags, updating and loadingForm, keep the page's own widget
 * updates from counting as edits. The load's loss report stays with the page for the question
 * before a save. Widgets exist only after the first show or use.
 */
#include "SkillEditorPage.h"

#include "FirstShowBuilder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "ClientTableCipher.h"
#include "Dialogs.h"
#include "ElidedLabel.h"
#include "QelTheme.h"
#include "SkillFiles.h"
#include "FormFields.h"
#include "LoadLossQuestion.h"
#include "LoadLosses.h"
#include "StatusLine.h"

namespace {

// The position in the list is the code stored in the skill: "Fogo" is written as 1, "Trevas" as 6.
// Reordering the entries would change the meaning of files already saved; the same holds for the
// two lists below.
const QStringList ELEMENTS{QStringLiteral("Normal"), QStringLiteral("Fogo"),  QStringLiteral("Agua"),
                           QStringLiteral("Vento"),  QStringLiteral("Terra"), QStringLiteral("Luz"),
                           QStringLiteral("Trevas")};
const QStringList TARGETS{QStringLiteral("Self"), QStringLiteral("Inimigo"), QStringLiteral("Party"),
                          QStringLiteral("Area"), QStringLiteral("Todos")};
const QStringList BOOL_YN{QStringLiteral("Nao"), QStringLiteral("Sim")};

// Table columns.
enum Column { ColId = 0, ColSkillPoint = 1, ColName = 2, ColRange = 3, ColForceDamage = 4, ColumnCount = 5 };

// Status colours that read on the dark and on the light ground alike.
const char kStatusPadding[] = "padding:4px;";
const char kStatusNeutral[] = "#888";
const char kStatusSaved[] = "#3a9a4a";

// Converted with fromLatin1 where it is shown, so the text has to stay plain ASCII.
const char kNameRefused[] =
    "Nome invalido: o nome nao pode conter virgula nem quebra de linha (no skilldata.csv a virgula separa "
    "as colunas, e o nome deslocaria os valores ao abrir de novo). Nada foi alterado.";

// Each loss the read counted, as the load's status line says it (past) or
// the question before a save (future); only those there are.
QStringList lossList(const SkillLoadReport& report, bool future)
{
    // Each entry follows the field order of LoadLosses::Loss: count, past singular and plural,
    // then future singular and plural. With skippedLines at 2 and future false, the first text is
    // "2 linhas com menos de 23 campos foram ignoradas".
    return LoadLosses::texts({
        {report.skippedLines, "linha com menos de 23 campos foi ignorada", "linhas com menos de 23 campos foram ignoradas",
         "linha com menos de 23 campos será perdida", "linhas com menos de 23 campos serão perdidas"},
        {report.zeroedValues, "valor que não é número inteiro foi lido como 0",
         "valores que não são números inteiros foram lidos como 0",
         "valor que não era número inteiro será gravado como 0",
         "valores que não eram números inteiros serão gravados como 0"},
        {report.extraFields, "campo fora das 24 colunas foi descartado", "campos fora das 24 colunas foram descartados",
         "campo fora das 24 colunas será descartado", "campos fora das 24 colunas serão descartados"},
        {report.replacedFixedColumns, "valor das colunas fixas 14 e 15 difere de 10.0.0.10.0.0.0.0",
         "valores das colunas fixas 14 e 15 diferem de 10.0.0.10.0.0.0.0",
         "valor das colunas fixas 14 e 15 será trocado por 10.0.0.10.0.0.0.0",
         "valores das colunas fixas 14 e 15 serão trocados por 10.0.0.10.0.0.0.0"},
        {report.lostDescriptions, "linha de skill_descriptions.txt não foi lida",
         "linhas de skill_descriptions.txt não foram lidas", "linha de skill_descriptions.txt será perdida",
         "linhas de skill_descriptions.txt serão perdidas"},
    }, future);
}

// A name the table line can carry: the reader takes the text after the last
// comma of the line as the name.
bool nameIsStorable(const QString& name)
{
    // Of "Fogo,Luz" only "Luz" would come back as the name, and a line break would cut the record
    // in two.
    return !name.contains(QLatin1Char(',')) && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

// Maps a table column to the number it shows, as a pointer into s, so that onCellChanged handles
// the numeric columns with one piece of code. Null for the name column, which is text, and for an
// unknown column. The pointer is good only while s keeps its place in the list.
int* cellField(SkillEntry& s, int col)
{
    switch (col) {
    case ColId:
        return &s.id;
    case ColSkillPoint:
        return &s.skillPoint;
    case ColRange:
        return &s.range;
    case ColForceDamage:
        return &s.forceDamage;
    default:
        return nullptr;
    }
}

// The caller hands the new item to QTableWidget::setItem, which takes ownership of it.
QTableWidgetItem* numberItem(int value)
{
    auto* item = new QTableWidgetItem(QString::number(value));
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QLabel* hintLabel(const QString& text, const QString& tip, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    if (!tip.isEmpty())
        label->setToolTip(tip);
    return label;
}

// Label, widget, label, widget, then the spare room.
QGridLayout* groupGrid(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0); // the box's own padding is enough
    grid->setColumnStretch(4, 1);
    return grid;
}

} // namespace

SkillEditorPage::SkillEditorPage(QWidget* parent)
    : QWidget(parent)
{
    // The widgets are built when the page is first shown (or first used):
    // the main window builds every page at start-up, and styling this form's
    // many inputs would add to the time before its first window appears.
    firstShow = new FirstShowBuilder(this, [this] { setupUI(); });
}

// Code that may run before the page is first shown calls this before it touches a widget, because
// the widget members are set in setupUI and its helpers.
void SkillEditorPage::ensureBuilt()
{
    firstShow->ensureBuilt();
}

SkillEditorPage::~SkillEditorPage() = default;

void SkillEditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Has to come before the width is worked out: formScroll is created by the build.
    ensureBuilt();
    // The form is never narrower than its widgets need (known only once the
    // theme's sheet has been applied), so the splitter cannot crush it.
    const int bar = formScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The form's own minimum, the vertical scroll bar and the frame on both sides: a minimum of
    // 400, a bar of 16 and a frame of 1 give 418.
    formScroll->setMinimumWidth(formScroll->widget()->minimumSizeHint().width() + bar + 2 * formScroll->frameWidth());
}

QSpinBox* SkillEditorPage::mkSpin(QWidget* parent, int min, int max, const QString& tip)
{
    QSpinBox* spin = FormFields::spinBox(parent, min, max);
    spin->setMaximumWidth(90);
    if (!tip.isEmpty())
        spin->setToolTip(tip);
    return spin;
}

QComboBox* SkillEditorPage::mkCombo(QWidget* parent, const QStringList& items, const QString& tip)
{
    QComboBox* combo = FormFields::comboBox(parent);
    combo->addItems(items);
    combo->setMaximumWidth(110);
    if (!tip.isEmpty())
        combo->setToolTip(tip);
    return combo;
}

// Creates a spin box and ties it to a SkillEntry field through a member pointer. loadSkillIntoForm
// and saveFormToSkill then walk spinFields without naming a field, so one call to this wires a new
// number into both directions.
QSpinBox* SkillEditorPage::addSpin(int SkillEntry::*field, QWidget* parent, const QString& tip)
{
    // Every number of the table is a signed 32-bit integer: the widget shows
    // whatever the file holds.
    QSpinBox* spin = mkSpin(parent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), tip);
    // The filled value is not set here; loadSkillIntoForm records it when a skill is shown.
    SpinField f;
    f.spin = spin;
    f.field = field;
    spinFields.append(f);
    return spin;
}

// The same wiring for a choice list, where the index of an entry is the value stored in the field.
// listSize keeps the number of regular entries, so that an extra entry added behind them for an
// unlisted code can be recognised and removed again.
QComboBox* SkillEditorPage::addCombo(int SkillEntry::*field, bool yesNo, QWidget* parent, const QStringList& items,
                                     const QString& tip)
{
    QComboBox* combo = mkCombo(parent, items, tip);
    ComboField f;
    f.combo = combo;
    f.field = field;
    f.yesNo = yesNo;
    f.listSize = int(items.size());
    comboFields.append(f);
    return combo;
}

void SkillEditorPage::setupUI()
{
    // Installs the layout on the page itself. A widget takes one layout, so this method must run
    // no more than once; ensureBuilt is the way to reach it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buildToolbar());

    pathLabel = new ElidedLabel(this);
    pathLabel->setObjectName(QStringLiteral("pathLabel"));
    pathLabel->setStyleSheet(QStringLiteral("color:#888;font-size:11px;"));
    layout->addWidget(pathLabel);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged to nothing; the minimum widths set in buildTable and showEvent
    // are the limit.
    splitter->setChildrenCollapsible(false);
    // The splitter orders its panes as they are added: the table first makes it pane 0, on the
    // left, and the form pane 1.
    buildTable(splitter);
    buildForm(splitter);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({1000, 1000}); // halves, as far as each pane's minimum allows
    layout->addWidget(splitter, 1);

    statusLabel = new QLabel(QStringLiteral("Pronto — Abra um skilldata.csv para comecar"), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // File paths and error texts end up in this label; as plain text, a "<" in them is shown and
    // not read as markup.
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setWordWrap(true);
    // With the width ignored, a long message wraps and does not force the whole page wider.
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLabel->setStyleSheet(
        StatusLine::styleSheet(QString::fromLatin1(kStatusNeutral), QString::fromLatin1(kStatusPadding)));
    layout->addWidget(statusLabel);
}

// The returned layout has no parent yet; addLayout in setupUI takes it over. The buttons belong to
// the page from the start.
QHBoxLayout* SkillEditorPage::buildToolbar()
{
    // Toolbar.
    auto* toolbar = new QHBoxLayout;
    openButton = new QPushButton(QStringLiteral("Abrir skilldata.csv"), this);
    saveButton = new QPushButton(QStringLiteral("Salvar CSV"), this);
    exportButton = new QPushButton(QStringLiteral("Exportar SkillData.bin"), this);
    addButton = new QPushButton(QStringLiteral("+ Nova Skill"), this);
    removeButton = new QPushButton(QStringLiteral("- Remover"), this);
    openButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    saveButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    exportButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#9b59b6")));
    addButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    removeButton->setStyleSheet(QelTheme::dangerButtonStyle(QelTheme::Dark));
    toolbar->addWidget(openButton);
    toolbar->addWidget(saveButton);
    toolbar->addStretch(1);
    toolbar->addWidget(exportButton);
    toolbar->addWidget(addButton);
    toolbar->addWidget(removeButton);

    connect(openButton, &QPushButton::clicked, this, &SkillEditorPage::onOpen);
    connect(saveButton, &QPushButton::clicked, this, &SkillEditorPage::onSave);
    connect(exportButton, &QPushButton::clicked, this, &SkillEditorPage::onExportBin);
    connect(addButton, &QPushButton::clicked, this, &SkillEditorPage::onAddSkill);
    connect(removeButton, &QPushButton::clicked, this, &SkillEditorPage::onDeleteSkill);
    return toolbar;
}

void SkillEditorPage::buildTable(QSplitter* splitter)
{
    // Table.
    table = new QTableWidget(0, ColumnCount, splitter);
    // Labels, and the widths further down, follow the order of the Column enum; a new column needs
    // an entry in each.
    table->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("SP"), QStringLiteral("Nome"),
                                      QStringLiteral("Alcance"), QStringLiteral("Dano Fixo")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because the form holds a single skill and onDeleteSkill removes a single
    // row.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    // The given widths, or more where the bold header text would be cut. The
    // name column takes the table's spare width (never less than 90), so that
    // table and form both fit beside each other at the window's smallest size.
    const int widths[ColumnCount] = {45, 40, 160, 55, 55};
    QFont headerFont = table->font();
    headerFont.setBold(true);
    const QFontMetrics headerMetrics(headerFont);
    int fixedColumns = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        const int needed = headerMetrics.horizontalAdvance(table->horizontalHeaderItem(c)->text()) + 20;
        // A header that needs 62 pixels wins over a given width of 55; one that needs 38 leaves
        // the 55 in place.
        table->setColumnWidth(c, qMax(widths[c], needed));
        // The name column stretches, so its width says nothing about the minimum; it enters the
        // sum below as 90.
        if (c != ColName)
            fixedColumns += table->columnWidth(c);
    }
    table->horizontalHeader()->setMinimumSectionSize(40);
    table->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // Fixed columns, the name's 90, the scroll bar, the frame on both sides and 4 to spare: with
    // 220, 16 and a frame of 1 that makes 220 + 90 + 16 + 2 + 4 = 332.
    table->setMinimumWidth(fixedColumns + 90 + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                           + 2 * table->frameWidth() + 4);
    splitter->addWidget(table);

    // This signal also comes when the page itself fills or corrects a cell, so those places set
    // updating, which the slot checks.
    connect(table, &QTableWidget::cellChanged, this, &SkillEditorPage::onCellChanged);
    // Comes for keyboard moves as well as clicks. While updating is set, the page is rebuilding
    // rows or moving the selection itself and loads the form on its own, if at all.
    connect(table, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!updating && isInList(row))
            loadSkillIntoForm(row);
    });
}

void SkillEditorPage::buildForm(QSplitter* splitter)
{
    // Form.
    auto* scroll = new QScrollArea(splitter);
    formScroll = scroll;
    // Lets the form grow and shrink with the pane; scroll bars come in once the pane is smaller
    // than the form's minimum.
    scroll->setWidgetResizable(true);
    auto* form = new QWidget(scroll);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(4, 4, 4, 4);

    formLayout->addLayout(buildIdentityGrid(form));
    formLayout->addWidget(buildCostGroup(form));
    formLayout->addWidget(buildEffectGroup(form));
    formLayout->addWidget(buildAttributeGroup(form));

    formLayout->addWidget(new QLabel(QStringLiteral("<b>Descricao:</b>"), form));
    descEdit = new QTextEdit(form);
    // Pasted text loses its formatting. Colours are written as literal & codes in the text, so
    // plain text carries the whole description.
    descEdit->setAcceptRichText(false);
    descEdit->setMaximumHeight(100);
    descEdit->setPlaceholderText(QStringLiteral("Descricao da skill (para o cliente). Use &cRRGGBB para cores.\n"
                                                "Ex: &cFF4444Dano de Fogo &c- Causa dano ao longo do tempo."));
    QelTheme::styleTextArea(descEdit);
    formLayout->addWidget(descEdit);

    applyButton = new QPushButton(QStringLiteral("Aplicar Alteracoes ao Item Selecionado"), form);
    applyButton->setStyleSheet(QStringLiteral("background:#2d5a2d;color:#fff;padding:6px;"));
    formLayout->addWidget(applyButton);
    formLayout->addStretch(1);

    // setWidget takes ownership of the form, expects the form's layout to be in place already and
    // turns on its automatic background fill. The fill therefore has to be switched off after this
    // call, not before.
    scroll->setWidget(form);
    // The scroll area's own background shows through, in either theme.
    form->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    splitter->addWidget(scroll);

    // The description goes into the skill while it is typed; the other form fields wait for the
    // apply button or a save.
    connect(descEdit, &QTextEdit::textChanged, this, &SkillEditorPage::onDescChanged);
    // currentIndex is read at the click, not at connection time. The result can be ignored here,
    // since saveFormToSkill shows its own message when it refuses a name.
    connect(applyButton, &QPushButton::clicked, this, [this] { saveFormToSkill(currentIndex); });
}

QGridLayout* SkillEditorPage::buildIdentityGrid(QWidget* form)
{
    auto* identity = new QGridLayout;
    auto* idLabel = hintLabel(QStringLiteral("ID:"), QStringLiteral("Numero que identifica a skill no jogo"), form);
    idLabel->setStyleSheet(QStringLiteral("font-weight:bold;"));
    // Kept in a member, like the boxes for SP, range and fixed damage, because the value is a
    // table column too and refreshFormField has to find its widget. The 0-255 of the tip is no
    // limit of the box, which takes any 32-bit integer.
    idSpin = addSpin(&SkillEntry::id, form, QStringLiteral("ID unico da skill (0-255)"));
    identity->addWidget(idLabel, 0, 0);
    identity->addWidget(idSpin, 0, 1);
    nameEdit = new QLineEdit(form);
    nameEdit->setToolTip(QStringLiteral("Nome da skill (ex: Imolacao)"));
    QelTheme::styleLineEdit(nameEdit);
    identity->addWidget(new QLabel(QStringLiteral("<b>Nome:</b>"), form), 1, 0);
    identity->addWidget(nameEdit, 1, 1);
    identity->setColumnStretch(1, 1);
    identity->setContentsMargins(0, 0, 0, 0);
    return identity;
}

QGroupBox* SkillEditorPage::buildCostGroup(QWidget* form)
{
    auto* costBox = new QGroupBox(QStringLiteral("Custo e Uso"), form);
    auto* cost = groupGrid(costBox);
    skillPointSpin = addSpin(&SkillEntry::skillPoint, costBox,
                             QStringLiteral("Quantos Pontos de Skill gasta para aprender"));
    cost->addWidget(hintLabel(QStringLiteral("SP:"), QStringLiteral("Pontos de Skill para aprender"), costBox), 0, 0);
    cost->addWidget(skillPointSpin, 0, 1);
    cost->addWidget(hintLabel(QStringLiteral("Mana:"), QStringLiteral("Gasto de MP por uso"), costBox), 0, 2);
    // Not kept in a member: from here on the box is reached through spinFields alone.
    cost->addWidget(addSpin(&SkillEntry::mana, costBox, QStringLiteral("Custo de Mana ao usar a skill")), 0, 3);
    cost->addWidget(hintLabel(QStringLiteral("Delay:"), QStringLiteral("Cooldown entre usos consecutivos"), costBox), 1, 0);
    cost->addWidget(addSpin(&SkillEntry::delay, costBox, QStringLiteral("Tempo entre usos (ms/10 aprox)")), 1, 1);
    rangeSpin = addSpin(&SkillEntry::range, costBox, QStringLiteral("Alcance em tiles"));
    cost->addWidget(hintLabel(QStringLiteral("Alcance:"), QStringLiteral("Distancia maxima para usar (tiles)"), costBox),
                    1, 2);
    cost->addWidget(rangeSpin, 1, 3);
    cost->addWidget(
        hintLabel(QStringLiteral("Alvo:"), QStringLiteral("0=Self, 1=Inimigo, 2=Party, 3=Area, 4=Todos"), costBox), 2, 0);
    // Stores the index in TARGETS, so choosing "Party" writes 2.
    cost->addWidget(addCombo(&SkillEntry::target, false, costBox, TARGETS, QStringLiteral("Quem a skill afeta")), 2, 1);
    cost->addWidget(hintLabel(QStringLiteral("Max Alvos:"), QStringLiteral("Numero maximo de alvos afetados"), costBox),
                    2, 2);
    cost->addWidget(addSpin(&SkillEntry::maxTarget, costBox, QStringLiteral("Quantos alvos sao atingidos")), 2, 3);
    return costBox;
}

// Each grid row holds two label and widget pairs in columns 0 to 3. The type fields are plain
// numbers, so codes beyond those listed in the tip can be shown and entered.
QGroupBox* SkillEditorPage::buildEffectGroup(QWidget* form)
{
    auto* effectBox = new QGroupBox(QStringLiteral("Efeitos e Dano"), form);
    auto* effect = groupGrid(effectBox);
    effect->addWidget(hintLabel(QStringLiteral("Tipo Inst.:"),
                                QStringLiteral("Tipo do efeito ao conjurar (0=nenhum, 1=dano, 2=cura, 3=buff, etc)"),
                                effectBox),
                      0, 0);
    effect->addWidget(addSpin(&SkillEntry::instanceType, effectBox,
                              QStringLiteral("Tipo de efeito instantaneo (dano, cura, etc)")),
                      0, 1);
    effect->addWidget(
        hintLabel(QStringLiteral("Valor Inst.:"), QStringLiteral("Potencia do efeito instantaneo"), effectBox), 0, 2);
    effect->addWidget(addSpin(&SkillEntry::instanceValue, effectBox,
                              QStringLiteral("Valor/forca do efeito instantaneo")),
                      0, 3);
    effect->addWidget(
        hintLabel(QStringLiteral("Tipo Tick:"), QStringLiteral("Efeito aplicado a cada tick (ex: veneno)"), effectBox), 1, 0);
    effect->addWidget(
        addSpin(&SkillEntry::tickType, effectBox, QStringLiteral("Tipo de efeito continuo (dano/s)")), 1, 1);
    effect->addWidget(hintLabel(QStringLiteral("Valor Tick:"), QStringLiteral("Potencia do efeito por tick"), effectBox),
                      1, 2);
    effect->addWidget(addSpin(&SkillEntry::tickValue, effectBox, QStringLiteral("Valor do efeito continuo")),
                      1, 3);
    effect->addWidget(hintLabel(QStringLiteral("Affect ID:"),
                                QStringLiteral("Numero do affect (buff ou debuff). Ex: 57=Imolacao, 58=Gelo"), effectBox),
                      2, 0);
    effect->addWidget(
        addSpin(&SkillEntry::affectId, effectBox, QStringLiteral("ID do affect/buff/debuff aplicado")), 2, 1);
    effect->addWidget(
        hintLabel(QStringLiteral("Affect Valor:"), QStringLiteral("Intensidade do affect aplicado"), effectBox), 2, 2);
    effect->addWidget(addSpin(&SkillEntry::affectValue, effectBox, QStringLiteral("Valor/forca do affect")),
                      2, 3);
    forceDamageSpin = addSpin(&SkillEntry::forceDamage, effectBox,
                              QStringLiteral("Dano extra fixo adicionado ao ataque"));
    effect->addWidget(hintLabel(QStringLiteral("Dano Fixo:"), QStringLiteral("Dano adicional fixo somado ao dano normal"),
                                effectBox),
                      3, 0);
    effect->addWidget(forceDamageSpin, 3, 1);
    effect->addWidget(
        hintLabel(QStringLiteral("Duracao:"), QStringLiteral("Tempo que o affect dura (em ticks de ~0.5s)"), effectBox), 3, 2);
    effect->addWidget(addSpin(&SkillEntry::duration, effectBox, QStringLiteral("Duracao do affect/tick")), 3, 3);
    return effectBox;
}

// Fields with a fixed set of codes are choice lists here; affectResist is the one open number of
// the group.
QGroupBox* SkillEditorPage::buildAttributeGroup(QWidget* form)
{
    auto* attrBox = new QGroupBox(QStringLiteral("Atributos e Comportamento"), form);
    auto* attr = groupGrid(attrBox);
    attr->addWidget(hintLabel(QStringLiteral("Elemento Inst.:"),
                              QStringLiteral("Elemento do efeito instantaneo (Fogo, Agua, etc)"), attrBox),
                    0, 0);
    attr->addWidget(
        addCombo(&SkillEntry::instanceElement, false, attrBox, ELEMENTS, QStringLiteral("Elemento do dano instantaneo")),
        0, 1);
    attr->addWidget(hintLabel(QStringLiteral("Elemento Tick:"), QStringLiteral("Elemento do efeito continuo"), attrBox), 0, 2);
    attr->addWidget(
        addCombo(&SkillEntry::tickElement, false, attrBox, ELEMENTS, QStringLiteral("Elemento do dano continuo")), 0, 3);
    attr->addWidget(hintLabel(QStringLiteral("Agressiva:"), QStringLiteral("Atrai atencao de monstros ao usar"), attrBox),
                    1, 0);
    // "Nao" is stored as 0 and "Sim" as 1. A stored 2 shows as "Outro (2)" and stays 2 until the
    // operator chooses another entry.
    attr->addWidget(addCombo(&SkillEntry::aggressive, true, attrBox, BOOL_YN, QStringLiteral("Se atrai aggro de mobs")),
                    1, 1);
    attr->addWidget(hintLabel(QStringLiteral("Afeta Party:"), QStringLiteral("Pode ser usada em membros do grupo"), attrBox),
                    1, 2);
    attr->addWidget(
        addCombo(&SkillEntry::partyCheck, true, attrBox, BOOL_YN, QStringLiteral("Se afeta membros do grupo")), 1, 3);
    attr->addWidget(
        hintLabel(QStringLiteral("Passiva:"), QStringLiteral("Skill passiva fica sempre ativa apos aprendida"), attrBox), 2, 0);
    attr->addWidget(
        addCombo(&SkillEntry::passive, true, attrBox, BOOL_YN, QStringLiteral("Se e uma skill passiva (sempre ativa)")), 2, 1);
    attr->addWidget(hintLabel(QStringLiteral("Resistencia:"), QStringLiteral("Chance do alvo resistir ao affect"), attrBox),
                    2, 2);
    attr->addWidget(
        addSpin(&SkillEntry::affectResist, attrBox, QStringLiteral("Chance de resistir ao affect")), 2, 3);
    return attrBox;
}

// ---- status line ------------------------------------------------------------

void SkillEditorPage::showStatus(const QString& text, StatusKind kind)
{
    // Colour, text, tooltip and statusIsError are set together; showPlainStatus relies on the flag
    // to know whether the present colour has to go.
    const QString padding = QString::fromLatin1(kStatusPadding);
    statusLabel->setStyleSheet(
        kind == StatusKind::Error ? StatusLine::styleSheet(StatusLine::Kind::Error, padding)
                                  : StatusLine::styleSheet(QString::fromLatin1(kind == StatusKind::Saved ? kStatusSaved
                                                                                                          : kStatusNeutral),
                                                           padding));
    statusLabel->setText(text);
    statusLabel->setToolTip(text);
    statusIsError = kind == StatusKind::Error;
}

// Replaces the text and keeps the colour, except after an error. saveFormToSkill builds on this:
// it calls markModified first, so its success message still wears the colour of unsaved changes.
void SkillEditorPage::showPlainStatus(const QString& text)
{
    // An error colour would make a success look like a failure.
    if (statusIsError) {
        showStatus(text, StatusKind::Neutral);
        return;
    }
    statusLabel->setText(text);
    statusLabel->setToolTip(text);
}

// Sets the Modified style without going through showStatus, so it has to clear statusIsError
// itself; otherwise the next showPlainStatus would take the colour for an error and turn it
// neutral.
void SkillEditorPage::markModified()
{
    statusLabel->setStyleSheet(StatusLine::styleSheet(StatusLine::Kind::Modified, QString::fromLatin1(kStatusPadding)));
    statusIsError = false;
    const QString text = QStringLiteral("MODIFICADO — Clique Salvar CSV para gravar");
    statusLabel->setText(text);
    statusLabel->setToolTip(text);
}

// ---- table --------------------------------------------------------------------

void SkillEditorPage::refreshTable()
{
    // Each setItem below fires cellChanged, and a new row count can move the current cell; neither
    // may count as the operator's doing. The guard puts the former value back on return, so it
    // also works inside another guard.
    const QScopedValueRollback<bool> guard(updating, true);
    // Row r shows skills[r]. Row numbers are used as list indexes throughout the page, so sorting
    // the table's rows on their own would make edits hit the wrong skill.
    table->setRowCount(int(skills.size()));
    for (int r = 0; r < skills.size(); ++r) {
        const SkillEntry& s = skills.at(r);
        // setItem deletes the item the cell held before, so a pointer to a table item must not be
        // used after a refresh.
        table->setItem(r, ColId, numberItem(s.id));
        table->setItem(r, ColSkillPoint, numberItem(s.skillPoint));
        auto* name = new QTableWidgetItem(s.name);
        name->setToolTip(s.name); // the column may be too narrow for a long name
        table->setItem(r, ColName, name);
        table->setItem(r, ColRange, numberItem(s.range));
        table->setItem(r, ColForceDamage, numberItem(s.forceDamage));
    }
}

void SkillEditorPage::clearCurrentCell()
{
    // So that a click on the row that was current loads the form again.
    const QScopedValueRollback<bool> guard(updating, true);
    // Drops the current index along with the selection. clearSelection would leave the row
    // current, and a click on it would then fire no currentCellChanged.
    table->selectionModel()->clear();
}

// Loads the form from the table's current row, without the check of updating that the
// currentCellChanged handler makes.
void SkillEditorPage::onSelectionChanged()
{
    ensureBuilt();
    const int row = table->currentRow();
    if (isInList(row))
        loadSkillIntoForm(row);
}

// Takes an edit made in the table into the list. Refused input is undone by writing the stored
// value back into the cell, with an error in the status line; accepted input also reaches the form
// when it shows the same skill.
void SkillEditorPage::onCellChanged(int row, int col)
{
    ensureBuilt();
    // Without the test of updating, each redraw would come back as a series of edits and mark the
    // page modified.
    if (updating || !isInList(row))
        return;
    QTableWidgetItem* item = table->item(row, col);
    if (!item)
        return;

    SkillEntry& skill = skills[row];
    const QString text = item->text();
    if (col == ColName) {
        if (!nameIsStorable(text)) {
            {
                // Putting the old name back changes the cell again; unguarded, it would call this
                // slot a second time.
                const QScopedValueRollback<bool> guard(updating, true);
                item->setText(skill.name);
            }
            showStatus(QString::fromLatin1(kNameRefused), StatusKind::Error);
            return;
        }
        skill.name = text;
        // A new tooltip counts as an item change as well and would also come back here.
        const QScopedValueRollback<bool> guard(updating, true);
        item->setToolTip(text);
    } else {
        int* field = cellField(skill, col);
        if (!field)
            return;
        bool ok = false;
        // Fails on empty text, on letters and on numbers beyond 32 bits such as 3000000000.
        const int value = text.toInt(&ok, 10);
        {
            const QScopedValueRollback<bool> guard(updating, true);
            // The cell is rewritten in both cases: an accepted "007" becomes "7", and a refused
            // "abc" gives way to the number still stored.
            item->setText(QString::number(ok ? value : *field));
        }
        if (!ok) {
            const QString header = table->horizontalHeaderItem(col)->text();
            showStatus(QStringLiteral("Valor invalido em %1: \"%2\" nao e um numero inteiro. O valor %3 foi mantido.")
                           .arg(header, text, QString::number(*field)),
                       StatusKind::Error);
            return;
        }
        *field = value;
    }
    // Refreshes just the edited column. Loading the whole skill again would also throw away other
    // form changes that have not been applied yet.
    if (row == currentIndex)
        refreshFormField(col);
    markModified();
}

// ---- form -----------------------------------------------------------------------

void SkillEditorPage::updateApplyButtonText()
{
    if (!isInList(currentIndex))
        return;
    const SkillEntry& s = skills.at(currentIndex);
    applyButton->setText(QStringLiteral("Aplicar Alteracoes — Skill %1: %2").arg(s.id).arg(s.name));
}

// Shows skill i in the form and records what each widget displays afterwards. Those records are
// the base for saveFormToSkill, so a value typed for the former skill and not applied is gone
// after this call.
void SkillEditorPage::loadSkillIntoForm(int i)
{
    if (!isInList(i))
        return;
    currentIndex = i;
    // Filling the description editor fires textChanged; with loadingForm set, onDescChanged
    // ignores it, and merely choosing a row does not mark the page modified.
    const QScopedValueRollback<bool> guard(loadingForm, true);
    const SkillEntry& s = skills.at(i);

    // Each widget remembers what it shows now; a value it cannot hold shows
    // as its nearest bound, and is written back only if the operator changes it.
    for (SpinField& f : spinFields) {
        f.spin->setValue(s.*f.field);
        f.filled = f.spin->value();
    }
    for (ComboField& f : comboFields) {
        // A code outside the list shows as an entry of its own, "Outro (N)".
        while (f.combo->count() > f.listSize)
            f.combo->removeItem(f.combo->count() - 1);
        const int value = s.*f.field;
        // ELEMENTS has 7 entries: a stored 3 selects "Vento", while a stored 9 adds "Outro (9)" at
        // index 7 and selects that.
        if (value >= 0 && value < f.listSize) {
            f.combo->setCurrentIndex(value);
        } else {
            f.combo->addItem(QStringLiteral("Outro (%1)").arg(value));
            f.combo->setCurrentIndex(f.listSize);
        }
        f.filled = f.combo->currentIndex();
    }
    nameEdit->setText(s.name);
    filledName = nameEdit->text();
    descEdit->setPlainText(s.description);
    // Read back from the editor because toPlainText may differ from the text put in, for instance
    // in its line ends. Compared with the stored text, an untouched description could look edited.
    filledDescription = descEdit->toPlainText();
    // The exact stored text, for onDescChanged to return to when an edit is undone.
    originalDescription = s.description;

    updateApplyButtonText();
}

// Brings the form widget of one table column up to date after a cell edit, and its filled record
// with it, so that the new value does not count as a form change. The caller makes sure that
// currentIndex is in the list and that col is a table column.
void SkillEditorPage::refreshFormField(int col)
{
    const SkillEntry& s = skills.at(currentIndex);
    if (col == ColName) {
        nameEdit->setText(s.name);
        filledName = nameEdit->text();
    } else {
        QSpinBox* spin = col == ColId ? idSpin
                         : col == ColSkillPoint ? skillPointSpin
                         : col == ColRange      ? rangeSpin
                                                : forceDamageSpin;
        // The record to update sits in spinFields, so the entry is looked up by its widget.
        for (SpinField& f : spinFields) {
            if (f.spin == spin) {
                spin->setValue(s.*f.field);
                f.filled = spin->value();
            }
        }
    }
    updateApplyButtonText();
}

// Writes the changed form fields into skill i and redraws the table. False means the name was
// refused. With no skill selected it shows a hint but returns true, so that onSave can still write
// the list.
bool SkillEditorPage::saveFormToSkill(int i)
{
    if (!isInList(i)) {
        showPlainStatus(QStringLiteral("Selecione uma skill na tabela primeiro."));
        return true;
    }
    const QString name = nameEdit->text();
    const bool nameChanged = name != filledName;
    // Tested before the first field is written, so a refusal leaves the skill as it was. A name
    // the operator did not touch is not tested.
    if (nameChanged && !nameIsStorable(name)) {
        showStatus(QString::fromLatin1(kNameRefused), StatusKind::Error);
        return false;
    }

    SkillEntry& s = skills[i];
    for (const SpinField& f : spinFields) {
        // Compared with what the box showed after filling, not with the skill: a box left alone
        // writes nothing.
        if (f.spin->value() != f.filled)
            s.*f.field = f.spin->value();
    }
    for (const ComboField& f : comboFields) {
        // The "Outro (N)" entry is there only while it is what was filled.
        const int index = f.combo->currentIndex();
        // For a list of 7, index 7 is the "Outro" entry, which stands for a code and is not one
        // itself; -1 would mean that nothing is selected.
        if (index != f.filled && index >= 0 && index < f.listSize)
            s.*f.field = index;
    }
    if (nameChanged)
        s.name = name;
    const QString description = descEdit->toPlainText();
    // onDescChanged has usually stored this text by now. When the editor still shows what it was
    // filled with, the description stays exactly as it was read.
    if (description != filledDescription)
        s.description = description;

    refreshTable();
    markModified();
    {
        // selectRow may fire currentCellChanged, and its handler would load the form. The guard
        // leaves that to the call below, which also runs when row i was current already.
        const QScopedValueRollback<bool> guard(updating, true);
        table->selectRow(i);
    }
    // The form now shows what the skill holds; later changes count from here.
    loadSkillIntoForm(i);
    showPlainStatus(QStringLiteral("Skill %1 atualizada. Nao esqueca de Salvar CSV!").arg(s.name));
    return true;
}

// Stores the description on each change of the text. With "ab" stored, typing a "c" stores "abc",
// and deleting it again brings back originalDescription and not the editor's copy.
void SkillEditorPage::onDescChanged()
{
    ensureBuilt();
    if (loadingForm || !isInList(currentIndex))
        return;
    const QString text = descEdit->toPlainText();
    // Back to what the editor showed: the description as read, not the
    // editor's rendering of it.
    skills[currentIndex].description = text == filledDescription ? originalDescription : text;
    markModified();
}

// ---- actions --------------------------------------------------------------------

void SkillEditorPage::onOpen()
{
    ensureBuilt();
    const QString path = Dialogs::getOpenFileName(this, QStringLiteral("skilldata.csv"), csvPath,
                                                  QStringLiteral("CSV(*.csv)"));
    if (path.isEmpty())
        return;

    // Everything is read into locals first, so a failed load leaves the open file's list, path and
    // loss report untouched.
    QList<SkillEntry> loaded;
    QString error;
    SkillFiles::DescriptionsRead descriptions = SkillFiles::DescriptionsRead::Missing;
    QString descriptionsError;
    SkillLoadReport report;
    if (!SkillFiles::loadCsv(path, &loaded, &error, &descriptions, &descriptionsError, &report)) {
        emit statusMessage(QStringLiteral("Erro ao abrir"));
        showStatus(QStringLiteral("Erro ao abrir — %1").arg(error), StatusKind::Error);
        return;
    }

    skills = loaded;
    csvPath = path;
    // The form still shows a skill of the former file. Keeping its index would let the next save
    // apply those widgets to whichever skill of the new list has the same row.
    currentIndex = -1;
    // Set for Failed alone. A missing descriptions file does not set it, and a later save then
    // goes through saveCsv as usual.
    keepDescriptionsFile = descriptions == SkillFiles::DescriptionsRead::Failed;
    descriptionsReadError = descriptionsError;
    loadReport = report;
    pathLabel->setFullText(path);
    refreshTable();
    clearCurrentCell();

    const QString losses = report.hasLosses()
                               ? QStringLiteral(" Atenção: ") + lossList(report, false).join(QStringLiteral("; "))
                                     + QLatin1Char('.')
                               : QString();
    // Tested before the plain losses because it changes what a save does; the losses are appended,
    // so neither message hides the other.
    if (keepDescriptionsFile) {
        showStatus(QStringLiteral("%1 skills carregadas, mas as descricoes nao puderam ser lidas (%2). "
                                  "Ao salvar, skill_descriptions.txt nao sera substituido.")
                           .arg(skills.size())
                           .arg(descriptionsError)
                       + losses,
                   StatusKind::Error);
        return;
    }
    const QString text = QStringLiteral("%1 skills carregadas. Selecione uma para editar.").arg(skills.size());
    if (!report.hasLosses()) {
        showPlainStatus(text);
        return;
    }
    // Not an error, but not to be missed: the colour of unsaved changes.
    showStatus(text + losses, StatusKind::Neutral);
    // Has to follow showStatus, which sets a colour of its own; statusIsError is already false by
    // then.
    statusLabel->setStyleSheet(StatusLine::styleSheet(StatusLine::Kind::Modified, QString::fromLatin1(kStatusPadding)));
}

// Uses the future wording of the counts kept since the load. clearLossCounts drops settled counts
// after a save, so the operator is not asked about them again.
bool SkillEditorPage::confirmLossySave()
{
    return LoadLossQuestion::confirm(this, lossList(loadReport, true));
}

// Checks that a file is open, asks about losses, applies the form and then writes. The question
// comes before the form is applied, so answering No leaves the list as it was.
void SkillEditorPage::onSave()
{
    ensureBuilt();
    if (csvPath.isEmpty()) {
        showStatus(QStringLiteral("Abra um skilldata.csv primeiro."), StatusKind::Error);
        return;
    }
    if (!confirmLossySave())
        return;
    // Form changes that were not applied are saved too. A refused name ends the save here with its
    // error on show; the hint for a missing selection is replaced by the save's own message.
    if (!saveFormToSkill(currentIndex))
        return;

    QString error;
    // The descriptions could not be read at load, so the list lacks them. Writing the table alone
    // keeps the file on disk from being replaced by that gap.
    if (keepDescriptionsFile) {
        if (!SkillFiles::saveTable(csvPath, skills, &error)) {
            emit statusMessage(QStringLiteral("Erro ao salvar"));
            showStatus(QStringLiteral("Erro ao salvar — %1").arg(error), StatusKind::Error);
            return;
        }
        // Passes false because the descriptions file was not rewritten: its lost lines have to be
        // named again before a later save.
        clearLossCounts(false);
        showStatus(QStringLiteral("%1 skills salvas em %2. As descricoes NAO foram salvas: skill_descriptions.txt "
                                  "nao pode ser lido ao abrir (%3) e foi mantido como estava.")
                       .arg(skills.size())
                       .arg(csvPath, descriptionsReadError),
                   StatusKind::Error);
        return;
    }

    bool tableSaved = false;
    // A false result has two meanings, told apart by tableSaved: the table was not saved, or it
    // was saved and the descriptions failed. Only in the second case are the table's losses
    // settled and their counts cleared.
    if (!SkillFiles::saveCsv(csvPath, skills, &error, &tableSaved, loadReport.unmatchedDescriptions)) {
        if (!tableSaved) {
            emit statusMessage(QStringLiteral("Erro ao salvar"));
            showStatus(QStringLiteral("Erro ao salvar — %1").arg(error), StatusKind::Error);
            return;
        }
        clearLossCounts(false);
        showStatus(QStringLiteral("%1 skills salvas em %2, mas as descricoes NAO foram salvas — %3")
                       .arg(skills.size())
                       .arg(csvPath, error),
                   StatusKind::Error);
        return;
    }
    clearLossCounts(true);
    showStatus(QStringLiteral("%1 skills + descricoes salvas em %2").arg(skills.size()).arg(csvPath), StatusKind::Saved);
}

// Starts from a new report and copies back what has to survive. After a load with 2 skipped lines
// and 3 lost description lines, a save of the table alone leaves the 3, and a full save leaves
// neither count.
void SkillEditorPage::clearLossCounts(bool descriptionsWritten)
{
    // What is on disk now was written by this page; the kept description
    // lines stay for the saves to come.
    SkillLoadReport kept;
    kept.unmatchedDescriptions = loadReport.unmatchedDescriptions;
    if (!descriptionsWritten)
        kept.lostDescriptions = loadReport.lostDescriptions;
    loadReport = kept;
}

// Exports the list in memory, not the CSV on disk, and does not apply the form first: spin box,
// choice and name changes go in once they have been applied. The open CSV's path is needed for the
// suggested file name.
void SkillEditorPage::onExportBin()
{
    ensureBuilt();
    if (csvPath.isEmpty()) {
        showStatus(QStringLiteral("Abra um skilldata.csv primeiro."), StatusKind::Error);
        return;
    }
    const QString key = ClientTableCipher::keyHex();
    const QString path = Dialogs::getSaveFileName(this, QStringLiteral("SkillData.bin (cliente XOR 0x%1)").arg(key),
                                                  SkillFiles::defaultExportPathFor(csvPath), QStringLiteral("BIN(*.bin)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SkillFiles::exportBin(path, skills, &error)) {
        showStatus(QStringLiteral("Erro ao gravar SkillData.bin — %1").arg(error), StatusKind::Error);
        return;
    }
    QString text = QStringLiteral("SkillData.bin exportado (%1 skills, %2 bytes, XOR 0x%3, passive+forceDamage)")
                       .arg(skills.size())
                       .arg(SkillFiles::kBinSize)
                       .arg(key);
    // The table has room for ids 0 to 255 only: say what it left out.
    const int outside = SkillFiles::countOutsideTable(skills);
    // With ids 5, 300 and 301 the count is 2, and the plural sentence is added.
    if (outside > 0)
        text += QLatin1Char(' ')
                + LoadLosses::counted(outside, "skill com id fora de 0 a 255 ficou de fora do arquivo.",
                          "skills com id fora de 0 a 255 ficaram de fora do arquivo.");
    // An export does not save the CSV, so the colour of unsaved changes has to stay;
    // showPlainStatus keeps it.
    showPlainStatus(text);
}

void SkillEditorPage::onAddSkill()
{
    ensureBuilt();
    // The largest id plus one, where a largest id below 0 (or none) counts as 0.
    qint64 largest = 0;
    for (const SkillEntry& s : skills)
        largest = qMax<qint64>(largest, s.id);
    // Computed in 64 bits, because 2147483647 + 1 would overflow an int. Ids 3 and 7 give 8, and
    // an empty list gives 1.
    qint64 id = largest + 1;
    if (id > std::numeric_limits<int>::max()) {
        // No id above the largest: take the smallest free one from 1.
        const auto inUse = [this](qint64 candidate) {
            return std::any_of(skills.cbegin(), skills.cend(),
                               [candidate](const SkillEntry& s) { return s.id == candidate; });
        };
        id = 1;
        // With 1, 2 and 2147483647 in use this stops at 3. It ends because the list cannot hold
        // every positive id.
        while (inUse(id))
            ++id;
    }

    SkillEntry entry;
    entry.id = int(id);
    entry.name = QStringLiteral("Nova_Skill_%1").arg(entry.id);
    // Appended at the end, so existing rows keep their numbers and currentIndex still points to
    // the skill in the form.
    skills.append(entry);
    refreshTable();
    table->scrollToBottom();
    markModified();
}

// Removes the skill of the table's current row, after a question that names it. The change stays
// in memory until the CSV is saved.
void SkillEditorPage::onDeleteSkill()
{
    ensureBuilt();
    const int row = table->currentRow();
    if (!isInList(row))
        return;
    const QMessageBox::StandardButton answer =
        Dialogs::question(this, QStringLiteral("Confirmar"), QStringLiteral("Remover %1?").arg(skills.at(row).name),
                          QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    skills.removeAt(row);
    // Later skills move up by one: when row 2 goes, row 3 becomes row 2. A kept index would let
    // the next save write the removed skill's form values into its neighbour.
    currentIndex = -1;
    refreshTable();
    clearCurrentCell();
    markModified();
}
