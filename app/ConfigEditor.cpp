/*
 * Shows the addresses found by a project scan and replaces them in the files on request. The
 * project member holds the last scan and drives everything: refreshIpList renews it from disk and
 * fills the tree, while onChangeIp and onAutoIp walk it to decide which files to rewrite. Both
 * check the new address before any file is touched, collect failures instead of stopping at the
 * first, report through updateStatus and then scan again so that the next change starts from the
 * files' present contents.
 */
#include "ConfigEditor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "IpRewriter.h"
#include "ProjectScanner.h"
#include "QelTheme.h"

namespace {

// Serves both as the text of the placeholder row and as the mark by which the double-click handler
// recognises that row, so both uses must share this constant.
const char* const kNoneIp = "nenhum";

QString failureText(const QStringList& failures)
{
    return QStringLiteral("Falha em %1 arquivo(s):\n%2").arg(failures.size()).arg(failures.join(QLatin1Char('\n')));
}

} // namespace

ConfigEditor::ConfigEditor(const ProjectInfo& info, QWidget* parent)
    : QDialog(parent)
    , project(info)
{
    setWindowTitle(QStringLiteral("Editor de IPs — ") + info.name);
    setMinimumSize(820, 520);
    resize(900, 620);
    // The widgets must exist before the list is filled, since refreshIpList writes straight into
    // ipTree.
    setupUI();
    refreshIpList();
}

QString ConfigEditor::configType(const QString& path)
{
    // The order matters, because the first keyword found wins: a path with both "dataserver" and
    // "config.json" in it is shown as DataServer, not JSON. Put a more specific keyword before a
    // more general one.
    static const QList<QPair<const char*, const char*>> keywords = {
        {"serverlist", "ServerList"}, {"biserver", "BIServer"},   {"localip", "LocalIP"},
        {"serverip", "ServerIP"},     {"dataserver", "DataServer"}, {"sql", "MySQL"},
        {"server.txt", "Cliente"},    {"config.json", "JSON"},
    };
    for (const auto& entry : keywords) {
        // The whole path is searched without regard to case, so a folder's name can decide the
        // type as well as the file's own name.
        if (path.contains(QLatin1String(entry.first), Qt::CaseInsensitive))
            return QLatin1String(entry.second);
    }
    return QStringLiteral("Outro");
}

void ConfigEditor::setupUI()
{
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(QStringLiteral("<b>IPs encontrados nos arquivos de configuração</b> — "
                                            "duplo-clique para selecionar o IP antigo."),
                             this);
    intro->setTextFormat(Qt::RichText);
    layout->addWidget(intro);

    ipTree = new QTreeWidget(this);
    ipTree->setObjectName(QStringLiteral("ipTree"));
    ipTree->setHeaderLabels({QStringLiteral("IP"), QStringLiteral("Arquivo"), QStringLiteral("Tipo")});
    ipTree->setRootIsDecorated(false);
    ipTree->setAlternatingRowColors(true);
    ipTree->header()->setStretchLastSection(true);
    ipTree->setColumnWidth(0, 160);
    ipTree->setColumnWidth(1, 420);
    // File paths differ at their end (the file) and share their start (the
    // release folder): cut them in the middle, the whole path in the tip.
    ipTree->setTextElideMode(Qt::ElideMiddle);
    layout->addWidget(ipTree, 1);

    auto* changeBox = new QGroupBox(QStringLiteral("Trocar IP específico"), this);
    auto* changeRow = new QHBoxLayout(changeBox);
    oldIpEdit = new QLineEdit(changeBox);
    oldIpEdit->setPlaceholderText(QStringLiteral("IP antigo"));
    newIpEdit = new QLineEdit(changeBox);
    newIpEdit->setPlaceholderText(QStringLiteral("IP novo"));
    auto* changeButton = new QPushButton(QStringLiteral("Trocar IP"), changeBox);
    changeButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#4a90d9")));
    changeRow->addWidget(oldIpEdit, 2);
    changeRow->addWidget(new QLabel(QStringLiteral("→"), changeBox));
    changeRow->addWidget(newIpEdit, 2);
    changeRow->addWidget(changeButton);
    layout->addWidget(changeBox);

    auto* autoBox = new QGroupBox(QStringLiteral("Auto-IP (todos para um único IP)"), this);
    auto* autoRow = new QHBoxLayout(autoBox);
    autoIpEdit = new QLineEdit(autoBox);
    autoIpEdit->setPlaceholderText(QStringLiteral("Novo IP para TODOS os arquivos…"));
    auto* autoButton = new QPushButton(QStringLiteral("Aplicar em tudo"), autoBox);
    autoButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#e67e22")));
    autoRow->addWidget(autoIpEdit, 1);
    autoRow->addWidget(autoButton);
    layout->addWidget(autoBox);

    auto* bottom = new QHBoxLayout;
    auto* refreshButton = new QPushButton(QStringLiteral("Atualizar lista"), this);
    refreshButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    // The status can contain what the user typed and error texts from files; plain text keeps Qt
    // from taking angle brackets in them for markup.
    statusLabel->setTextFormat(Qt::PlainText);
    auto* closeButton = new QPushButton(QStringLiteral("Fechar"), this);
    closeButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    bottom->addWidget(refreshButton);
    bottom->addWidget(statusLabel, 1);
    bottom->addWidget(closeButton);
    layout->addLayout(bottom);

    for (QLineEdit* edit : {oldIpEdit, newIpEdit, autoIpEdit})
        QelTheme::styleLineEdit(edit, QelTheme::Plain);

    connect(changeButton, &QPushButton::clicked, this, &ConfigEditor::onChangeIp);
    connect(autoButton, &QPushButton::clicked, this, &ConfigEditor::onAutoIp);
    connect(refreshButton, &QPushButton::clicked, this, &ConfigEditor::refreshIpList);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Whichever column is double-clicked, the address is taken from column 0. The placeholder row
    // is skipped, as its text is not an address.
    connect(ipTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item && item->text(0) != QLatin1String(kNoneIp))
            oldIpEdit->setText(item->text(0));
    });
}

void ConfigEditor::refreshIpList()
{
    ipTree->clear();
    // Only basePath is carried over from the old scan; the whole result replaces project, so files
    // added or removed since then are noticed.
    project = ProjectScanner().scanProject(project.basePath);
    if (project.configs.isEmpty()) {
        // The item is given the tree as its parent, which adds it and hands over ownership; the
        // clear() of the next refresh deletes it.
        new QTreeWidgetItem(ipTree, {QLatin1String(kNoneIp),
                                     QStringLiteral("Nenhum arquivo de configuração com IP encontrado"), QString()});
        return;
    }
    for (const ConfigFile& config : std::as_const(project.configs)) {
        const QString type = configType(config.path);
        // One row for each address of a file, so a file with three addresses takes three rows with
        // the same path and type.
        for (const QString& ip : config.ips) {
            auto* item = new QTreeWidgetItem(ipTree, {ip, config.path, type});
            item->setToolTip(1, config.path);
        }
    }
}

bool ConfigEditor::checkNewIp(const QString& text)
{
    if (IpRewriter::isValidIpv4(text))
        return true;
    Dialogs::warning(this, QStringLiteral("Erro"),
                     QStringLiteral("IP inválido: '%1'.\nInforme um endereço IPv4 como 192.168.0.10: "
                                    "quatro números de 0 a 255 separados por ponto.")
                         .arg(text));
    return false;
}

void ConfigEditor::onChangeIp()
{
    // Trimmed because pasted text often brings spaces along, and the old address is compared
    // exactly with the listed ones.
    const QString oldIp = oldIpEdit->text().trimmed();
    const QString newIp = newIpEdit->text().trimmed();
    if (oldIp.isEmpty() || newIp.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Erro"), QStringLiteral("Preencha ambos os campos de IP."));
        return;
    }
    // Only the new address is checked for its form. The old one merely has to match an entry of
    // the scan; if it matches none, no file is opened for writing.
    if (!checkNewIp(newIp))
        return;

    // listed counts the files whose last scan held the old address, written those really changed.
    // They differ when a write fails or when a file has changed since the scan.
    int listed = 0;
    int written = 0;
    QStringList failures;
    for (const ConfigFile& config : std::as_const(project.configs)) {
        if (!config.ips.contains(oldIp))
            continue;
        ++listed;
        const IpReplaceResult result = ProjectScanner::replaceIpInFile(config.path, oldIp, newIp);
        // A result that is neither written nor failed is counted in neither group.
        if (result.written)
            ++written;
        else if (result.failed())
            failures.append(result.error);
    }

    // No file was touched, so the list is left as it is and no new scan is made.
    if (listed == 0) {
        updateStatus(QStringLiteral("Nenhum arquivo contém o IP '%1'.").arg(oldIp), false);
        return;
    }
    // Failures come first: with two files written and one failed, the status shows both the count
    // and the error, in the failure colours.
    if (!failures.isEmpty())
        updateStatus(QStringLiteral("%1 arquivo(s) atualizado(s). ").arg(written) + failureText(failures), false);
    else if (written > 0)
        updateStatus(QStringLiteral("%1 arquivo(s) atualizado(s).").arg(written), true);
    else
        updateStatus(QStringLiteral("Nenhum arquivo contém o IP '%1'.").arg(oldIp), false);
    // The files listed it when they were scanned: show what they hold now.
    refreshIpList();
}

void ConfigEditor::onAutoIp()
{
    const QString newIp = autoIpEdit->text().trimmed();
    if (newIp.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Erro"), QStringLiteral("Informe o novo IP."));
        return;
    }
    if (!checkNewIp(newIp))
        return;
    // Asked only after the address has passed the check, and before the first write, so answering
    // anything but Yes leaves every file as it was.
    const QMessageBox::StandardButton answer = Dialogs::question(
        this, QStringLiteral("Confirmar"),
        QStringLiteral("Trocar TODOS os IPs de configuração para:\n%1\n\nContinuar?").arg(newIp),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    int written = 0;
    QStringList failures;
    for (const ConfigFile& config : std::as_const(project.configs)) {
        // The new address is left out of those to replace. A file listing A and B, with B as the
        // new address, has only A replaced; a file listing just B is skipped and not counted.
        QStringList others;
        for (const QString& ip : config.ips) {
            if (ip != newIp)
                others.append(ip);
        }
        if (others.isEmpty())
            continue;
        // All old addresses of a file go into one call, so each file counts at most once in
        // written or failures.
        const IpReplaceResult result = ProjectScanner::replaceIpsInFile(config.path, others, newIp);
        if (result.written)
            ++written;
        else if (result.failed())
            failures.append(result.error);
    }

    const QString done = QStringLiteral("%1 arquivo(s) atualizado(s) para %2.").arg(written).arg(newIp);
    if (failures.isEmpty())
        updateStatus(done, true);
    else
        updateStatus(done + QLatin1Char(' ') + failureText(failures), false);
    // Runs after failures too, because some of the files may have been rewritten.
    refreshIpList();
}

void ConfigEditor::updateStatus(const QString& text, bool ok)
{
    statusLabel->setText(text);
    statusLabel->setStyleSheet(
        ok ? QStringLiteral("QLabel { background: #1a3a2a; color: #50b86c; padding: 6px 10px; border-radius: 6px; }")
           : QStringLiteral("QLabel { background: #3a1a1a; color: #e74c3c; padding: 6px 10px; border-radius: 6px; }"));
}
