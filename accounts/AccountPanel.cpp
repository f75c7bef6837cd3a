/*
 * Shows two tabs, a form that runs the external accountcreater tool and the account editor. A
 * create request passes from the form through the checks in onCreateAccount to the
 * AccountCreaterRun, whose finished signal brings the outcome back to onCreationFinished; success
 * also refreshes the editor's account list. The editor and the run exist from construction, but
 * the form's widgets only once buildPage has run. A root that arrives earlier is therefore stored
 * and shown later.
 */
#include "AccountPanel.h"

#include "FirstShowBuilder.h"

#include "AccountCreaterRun.h"
#include "AccountEditorWidget.h"
#include "ProjectSettings.h"
#include "QelTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each is a whole style sheet for statusLabel: showResult replaces the previous one, including the
// padding set in buildCreateTab.
const char kStyleWarning[] = "color: #FF9500;";
const char kStyleError[] = "color: #FF3B30;";
const char kStyleBusy[] = "color: #86868B;";
const char kStyleDone[] = "color: #34C759;";

} // namespace

AccountPanel::AccountPanel(QWidget* parent)
    : QWidget(parent)
{
    // The editor takes the account root, the list and the catalogues at
    // once; its widgets, like the page's, wait for their first showing in
    // the main window. It waits hidden until the tab widget takes it.
    editor = new AccountEditorWidget(this);
    // A child that is in no layout would otherwise appear on top of the page as soon as the page
    // is shown.
    editor->hide();
    firstShow = new FirstShowBuilder(this, [this] { buildPage(); });
    // buildPage may run inside this call, so editor must already exist here, and neither buildPage
    // nor buildCreateTab may use creation, which is still null.
    firstShow->buildUnlessDeferred();

    creation = new AccountCreaterRun(this);
    connect(creation, &AccountCreaterRun::finished, this, &AccountPanel::onCreationFinished);
    // Signal to signal: whoever listens to the page also gets the editor's messages.
    connect(editor, &AccountEditorWidget::logMessage, this, &AccountPanel::logMessage);
}

// Must run once only, since it installs the page's layout and hands the editor to the tabs.
void AccountPanel::buildPage()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Contas"), this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    layout->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Criar novas contas ou editar contas existentes (itens, gold, level, "
                                               "skills). Pare o DataServer antes de salvar alterações no editor."),
                                this);
    subtitle->setObjectName(QStringLiteral("AppSubtitle"));
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("accountTabs"));
    // Creates statusLabel, so it has to come before the text below is set.
    QWidget* createTab = buildCreateTab();
    // Catches up on a setAccountRoot call that came before the label existed; without a root the
    // label stays empty.
    if (rootGiven)
        statusLabel->setText(QStringLiteral("DataServer: %1").arg(dataServerFolder));
    layout->addWidget(tabs, 1);
    // The tab widget shows whichever page is current, which undoes this hide and the editor's from
    // the constructor.
    createTab->hide();
    tabs->addTab(createTab, QStringLiteral("Criar conta"));
    tabs->addTab(editor, QStringLiteral("Editor"));
}

// Left to its parent, creation would be deleted only in the base class destructor, after this
// class's own members are gone. Deleting a child directly also takes it off the parent's list, so
// it is not deleted twice.
AccountPanel::~AccountPanel()
{
    // Before any widget goes: the run is disconnected and its tool ended.
    delete creation;
    creation = nullptr;
}

QWidget* AccountPanel::buildCreateTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 12, 4, 4);
    layout->setSpacing(16);

    auto* hint = new QLabel(QStringLiteral("Usa o binário accountcreater (32-bit). Terminal: cd DataServer && "
                                           "./accountcreater USUARIO SENHA"),
                            page);
    hint->setObjectName(QStringLiteral("AppSubtitle"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* card = new QWidget(page);
    card->setObjectName(QStringLiteral("Card"));
    // The card is dark in both modes; its own labels are light on it.
    card->setStyleSheet(QelTheme::cardStyle(QelTheme::Dark) + QStringLiteral("QWidget#Card QLabel { color: #e8e8f0; }"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    auto* form = new QFormLayout;
    form->setSpacing(12);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    userEdit = new QLineEdit(card);
    userEdit->setPlaceholderText(QStringLiteral("Ex.: BALTEN"));
    // The login field in Account.bin is 16 bytes wide and AccountModel::writeText fills at most
    // width - 1 of them, hence 15.
    userEdit->setMaxLength(15);
    QelTheme::styleLineEdit(userEdit, QelTheme::Plain);
    userEdit->setAccessibleName(QStringLiteral("Usuário"));
    form->addRow(QStringLiteral("Usuário"), userEdit);
    passwordEdit = new QLineEdit(card);
    passwordEdit->setPlaceholderText(QStringLiteral("Senha da conta"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    // Same rule as for the login: a field of 36 bytes leaves 35 for text.
    passwordEdit->setMaxLength(35);
    QelTheme::styleLineEdit(passwordEdit, QelTheme::Plain);
    passwordEdit->setAccessibleName(QStringLiteral("Senha"));
    form->addRow(QStringLiteral("Senha"), passwordEdit);
    cardLayout->addLayout(form);
    statusLabel = new QLabel(card);
    statusLabel->setObjectName(QStringLiteral("createStatus"));
    statusLabel->setWordWrap(true);
    statusLabel->setStyleSheet(QStringLiteral("color: #86868B; padding-top: 8px;"));
    cardLayout->addWidget(statusLabel);
    layout->addWidget(card);

    createButton = new QPushButton(QStringLiteral("Criar conta"), page);
    createButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    createButton->setCursor(Qt::PointingHandCursor);
    layout->addWidget(createButton, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // Disabling createButton stops clicks only; Enter in either field still reaches the slot,
    // which therefore tests isRunning itself.
    connect(createButton, &QPushButton::clicked, this, &AccountPanel::onCreateAccount);
    connect(userEdit, &QLineEdit::returnPressed, this, &AccountPanel::onCreateAccount);
    connect(passwordEdit, &QLineEdit::returnPressed, this, &AccountPanel::onCreateAccount);
    return page;
}

// Works before and after the page is built: the folder is kept for buildPage and for later runs,
// and the label is updated only if it exists.
void AccountPanel::setAccountRoot(const QString& root)
{
    accountRoot = root;
    dataServerFolder = AccountCreaterRun::dataServerFolderFor(root);
    rootGiven = true;
    if (statusLabel)
        statusLabel->setText(QStringLiteral("DataServer: %1").arg(dataServerFolder));
    editor->setAccountRoot(root);
}

void AccountPanel::setAccountCreaterPath(const QString& path)
{
    // Not checked here but at each creation; an empty path selects the tool inside
    // dataServerFolder.
    accountCreaterPath = path;
}

void AccountPanel::setDataServerRunningCheck(std::function<bool()> check)
{
    editor->setDataServerRunningCheck(std::move(check));
}

// The editor is given the addresses of this page's members, which are reloaded in place. The two
// loads are independent: if one fails, the other catalogue is still lent.
void AccountPanel::reloadCatalogs()
{
    const ProjectSettings* ps = ProjectSettings::instance();
    QStringList failures;
    if (itemCatalog.load(ps->itemListPath(), ps->itemEffectPath())) {
        editor->setItemCatalog(&itemCatalog);
    } else {
        editor->setItemCatalog(nullptr);
        // A load can fail without leaving an error text; the path then stands in for it.
        const QString why = itemCatalog.lastError.isEmpty() ? ps->itemListPath() : itemCatalog.lastError;
        failures << QStringLiteral("Catálogo de itens não carregado: %1").arg(why);
    }
    const QString skillPath = QDir(ps->gameServerDir()).filePath(QStringLiteral("skilldata.csv"));
    if (skillCatalog.load(skillPath)) {
        editor->setSkillCatalog(&skillCatalog);
    } else {
        editor->setSkillCatalog(nullptr);
        const QString why =
            skillCatalog.lastError.isEmpty() ? QStringLiteral("nenhuma skill em %1").arg(skillPath) : skillCatalog.lastError;
        failures << QStringLiteral("Catálogo de skills não carregado: %1").arg(why);
    }
    // On the editor's status line (where the names are missing) and, through
    // it, in the log: one line for both catalogues.
    if (!failures.isEmpty())
        editor->setStatus(failures.join(QStringLiteral(" · ")), true);
}

// Needs the built page, as statusLabel is not tested. Both callers act only after the form has
// been used.
void AccountPanel::showResult(const QString& text, const QString& style)
{
    statusLabel->setStyleSheet(style);
    statusLabel->setText(text);
}

void AccountPanel::onCreateAccount()
{
    // Enter in a field while the tool runs starts nothing more.
    if (creation->isRunning())
        return;
    // Only the name is trimmed: " BALTEN " becomes "BALTEN", while spaces in the password are kept
    // as part of it.
    const QString user = userEdit->text().trimmed();
    const QString password = passwordEdit->text();
    if (user.isEmpty() || password.isEmpty()) {
        showResult(QStringLiteral("Informe usuário e senha."), QLatin1String(kStyleWarning));
        return;
    }
    if (!AccountCreaterRun::isValidUserName(user)) {
        showResult(QStringLiteral("Usuário inválido: use só letras e números (sem espaços, pontos, traços ou acentos)."),
                   QLatin1String(kStyleWarning));
        return;
    }
    // With the folder /srv/DataServer and no path set, this gives /srv/DataServer/accountcreater.
    const QString program =
        accountCreaterPath.isEmpty() ? dataServerFolder + QStringLiteral("/accountcreater") : accountCreaterPath;
    if (!QFileInfo::exists(program)) {
        showResult(QStringLiteral("accountcreater não encontrado em %1").arg(program), QLatin1String(kStyleError));
        return;
    }

    // Button, text and creatingUser are set before start, so a finished signal sent from within
    // start would find them ready and its result would not be overwritten.
    createButton->setEnabled(false);
    showResult(QStringLiteral("Criando conta…"), QLatin1String(kStyleBusy));
    // The user field stays editable during the run, so the name is kept for the final message.
    creatingUser = user;
    creation->start(program, dataServerFolder, user, password);
}

// The tool's own output takes precedence; the fixed texts fill in when it is empty, except after a
// crash, where the note always leads.
void AccountPanel::onCreationFinished(bool ok, bool crashed, const QString& output)
{
    createButton->setEnabled(true);
    QString text = output;
    if (ok) {
        if (text.isEmpty())
            text = QStringLiteral("Conta criada: %1").arg(creatingUser.toUpper());
        showResult(text, QLatin1String(kStyleDone));
        // Cleared on success only, so a failed attempt can be repeated without typing the password
        // again.
        passwordEdit->clear();
        emit logMessage(text);
        editor->refreshAccountList();
        return;
    }
    if (crashed) {
        // Whatever its exit code said: a tool that crashed created nothing
        // one can rely on.
        const QString note = QStringLiteral("Falha ao criar conta: o accountcreater terminou de forma anormal.");
        // Both values go into one arg call, so a "%1" or "%2" within the tool's output is not
        // taken for a placeholder.
        text = text.isEmpty() ? note : QStringLiteral("%1 Saída: %2").arg(note, text);
    } else if (text.isEmpty()) {
        text = QStringLiteral("Falha ao criar conta.");
    }
    showResult(text, QLatin1String(kStyleError));
    emit logMessage(text);
}
