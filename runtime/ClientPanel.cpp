#include "ClientPanel.h"

#include "Dialogs.h"
#include "FirstShowBuilder.h"
#include "ProcessGroup.h"
#include "QelTheme.h"
#include "WineLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <csignal>

namespace {

const int kStartWaitMs = 8000;

// A name without a folder part is a program to look up on the executable
// search path only, never a file of the current folder.
bool isBareName(const QString& path)
{
    return !path.contains(QLatin1Char('/'));
}

bool existsAsPath(const QString& path)
{
    return !path.isEmpty() && !isBareName(path) && QFileInfo::exists(path);
}

} // namespace

ClientPanel::ClientPanel(QWidget* parent)
    : ServerPanel(QStringLiteral("Cliente QEL"), QStringLiteral("#FF9500"), CardBuild::Later, parent)
{
    winePath = findWine();
    clientExe = findDefaultClientExe();

    // The card is built at once, or, in the main window, when first shown
    // or first needed (a start); the paths given until then wait in the
    // members. Whether it runs is asked of the panel, never of its widgets.
    firstShow = new FirstShowBuilder(this, [this] { buildClientCard(); });
    cardBuilder = [this] { firstShow->ensureBuilt(); };
    firstShow->buildUnlessDeferred();
    if (!firstShow->isBuilt())
        refreshPathFields();
}

void ClientPanel::buildClientCard()
{
    buildCard();

    // The Wine row goes into the paths box; its widgets are made there, so
    // nothing is moved between parents once built.
    auto* group = findChild<QGroupBox*>();
    auto* groupLayout = group ? qobject_cast<QVBoxLayout*>(group->layout()) : nullptr;
    QWidget* rowParent = groupLayout ? static_cast<QWidget*>(group) : this;

    auto* wineRow = new QHBoxLayout;
    // Its text before its clear button, as the paths of the card.
    wineEdit = new QLineEdit(winePath, rowParent);
    wineEdit->setPlaceholderText(QStringLiteral("Wine (ex.: /usr/bin/wine)"));
    QelTheme::styleLineEdit(wineEdit, QelTheme::Path);
    wineEdit->setMinimumHeight(34);
    wineRow->addWidget(wineEdit, 1);
    auto* wineBrowse = new QPushButton(QStringLiteral("…"), rowParent);
    QelTheme::styleBrowseButton(wineBrowse);
    wineRow->addWidget(wineBrowse);

    if (groupLayout) {
        groupLayout->insertWidget(0, new QLabel(QStringLiteral("Wine"), group));
        groupLayout->insertLayout(1, wineRow);
        for (QLabel* label : group->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Binário"))
                label->setText(QStringLiteral("Cliente (QEL.exe)"));
            else if (label->text() == QStringLiteral("Diretório"))
                label->setText(QStringLiteral("Pasta do cliente"));
        }
    } else {
        // No path group to host the row: keep it at the end of the card so
        // the field still exists.
        if (auto* cardLayout = qobject_cast<QVBoxLayout*>(layout()))
            cardLayout->addLayout(wineRow);
        else
            delete wineRow;
    }

    binaryEdit->setPlaceholderText(QStringLiteral("…/QELVARIN/QEL.exe"));
    workDirEdit->setPlaceholderText(QStringLiteral("Pasta com itemicon.bin, UI/, etc."));

    connect(wineEdit, &QLineEdit::textChanged, this, [this](const QString& text) { winePath = text.trimmed(); });
    connect(wineBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen = Dialogs::getOpenFileName(this, QStringLiteral("Wine"), wineEdit->text());
        if (!chosen.isEmpty())
            wineEdit->setText(chosen);
    });
    connect(binaryEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        clientExe = text.trimmed();
        if (clientExe.isEmpty() || !QFileInfo::exists(clientExe))
            return;
        const QString folder = workDirEdit->text().trimmed();
        if (folder.isEmpty() || !QFileInfo::exists(folder))
            workDirEdit->setText(QFileInfo(clientExe).absolutePath());
    });

    refreshPathFields();
}

void ClientPanel::setWinePath(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (!trimmed.isEmpty())
        winePath = trimmed;
    if (wineEdit)
        wineEdit->setText(winePath);
}

void ClientPanel::setClientExe(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (!trimmed.isEmpty())
        clientExe = trimmed;
    else if (clientExe.isEmpty())
        clientExe = findDefaultClientExe();
    refreshPathFields();
}

void ClientPanel::refreshPathFields()
{
    if (!clientExe.isEmpty()) {
        // The field's change reaction copies the text back into clientExe.
        const QString exe = clientExe;
        binaryPath = exe;
        if (binaryEdit)
            binaryEdit->setText(exe);
        workingDir = QFileInfo(exe).absolutePath();
        if (workDirEdit)
            workDirEdit->setText(workingDir);
    }
    if (wineEdit && !winePath.isEmpty())
        wineEdit->setText(winePath);
}

QString ClientPanel::findWine() const
{
    return WineLocator::find();
}

QString ClientPanel::findDefaultClientExe() const
{
    const QString app = QCoreApplication::applicationDirPath();
    const QString cwd = QDir::currentPath();
    const QStringList candidates = {
        app + QStringLiteral("/../QELVARIN/QEL.exe"),  app + QStringLiteral("/../../QELVARIN/QEL.exe"),
        cwd + QStringLiteral("/QELVARIN/QEL.exe"),     cwd + QStringLiteral("/../QELVARIN/QEL.exe"),
        app + QStringLiteral("/../QELVARIN/Qelvarin.exe"), app + QStringLiteral("/QEL.exe"),
    };
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.exists())
            return info.canonicalFilePath();
    }
    return QString();
}

QString ClientPanel::resolveClientExe() const
{
    QString value = binaryEdit ? binaryEdit->text().trimmed() : clientExe.trimmed();
    if (value.isEmpty())
        value = clientExe;
    if (value.isEmpty())
        value = findDefaultClientExe();
    if (value.isEmpty())
        return QString();
    const QFileInfo info(value);
    return info.exists() ? info.canonicalFilePath() : value;
}

QString ClientPanel::resolveWine() const
{
    QString value = wineEdit ? wineEdit->text().trimmed() : winePath.trimmed();
    if (value.isEmpty())
        value = findWine();
    if (existsAsPath(value))
        return QFileInfo(value).canonicalFilePath();
    const QString found = QStandardPaths::findExecutable(value);
    return found.isEmpty() ? value : found;
}

QString ClientPanel::shellQuote(const QString& value)
{
    QString inner = value;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

void ClientPanel::startServer()
{
    if (running)
        return;
    ensureCard();

    const QString wine = resolveWine();
    const QString exe = resolveClientExe();

    if (exe.isEmpty() || !QFileInfo::exists(exe)) {
        Dialogs::warning(this, QStringLiteral("Cliente"),
                         QStringLiteral("Cliente não encontrado.\n\nAponte para QELVARIN/QEL.exe (pasta do cliente em "
                                        "uso).\nTambém pode configurar em Configuração → Cliente."),
                         QMessageBox::Ok);
        return;
    }
    if (wine.isEmpty() || (!existsAsPath(wine) && QStandardPaths::findExecutable(wine).isEmpty())) {
        Dialogs::warning(this, QStringLiteral("Cliente"),
                         QStringLiteral("Wine não encontrado.\nInstale wine/wine64 ou informe o caminho em Configuração."),
                         QMessageBox::Ok);
        return;
    }

    clientExe = exe;
    winePath = wine;
    wineEdit->setText(wine);
    binaryEdit->setText(exe);

    // Always an absolute folder: the process is started in it and bash then
    // changes into it again, so a relative name would be taken twice, and
    // the Wine prefix below is made from it.
    const QString typedFolder = workDirEdit->text().trimmed();
    const QString folder = (!typedFolder.isEmpty() && QFileInfo(typedFolder).isDir())
                               ? QFileInfo(typedFolder).absoluteFilePath()
                               : QFileInfo(exe).absolutePath();
    workingDir = folder;
    workDirEdit->setText(folder);

    binaryPath = QStringLiteral("/bin/bash");
    args = QStringList{QStringLiteral("-lc"), QStringLiteral("cd %1 && exec %2 %3")
                                                  .arg(shellQuote(folder), shellQuote(wine), shellQuote(exe))};

    appendLog(QStringLiteral("Wine: %1").arg(wine), QLatin1String(kColorInfo));
    appendLog(QStringLiteral("Exe:  %1").arg(exe), QLatin1String(kColorInfo));
    appendLog(QStringLiteral("CWD:  %1").arg(folder), QLatin1String(kColorInfo));

    // The start is waited for below, so its failure is reported there.
    // Wine and whatever the client starts share its group, which the stop
    // signals as a whole.
    QProcess* proc = createProcess(false, true);
    processGroup = 0;
    proc->setProcessChannelMode(QProcess::MergedChannels);
    proc->setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.constBegin(); it != env.constEnd(); ++it)
        environment.insert(it.key(), it.value());
    if (!environment.contains(QStringLiteral("WINEPREFIX")))
        environment.insert(QStringLiteral("WINEPREFIX"), folder + QStringLiteral("/.wine_qel"));
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    proc->setProcessEnvironment(environment);

    appendLog(QStringLiteral("▶ Iniciando %1 …").arg(name), QLatin1String(kColorInfo));
    proc->start(binaryPath, args, QIODevice::ReadWrite);

    if (proc->waitForStarted(kStartWaitMs) && process == proc) {
        processGroup = proc->processId();
        watchdog->start();
        return;
    }
    appendLog(QStringLiteral("Falha ao iniciar (Wine/bash)."), QLatin1String(kColorError));
    Dialogs::warning(this, QStringLiteral("Cliente"),
                     QStringLiteral("Não foi possível iniciar o cliente via Wine.\nVerifique Wine e o caminho de QEL.exe."),
                     QMessageBox::Ok);
    if (process == proc)
        releaseProcess();
}

void ClientPanel::stopServer()
{
    if (!process || !running || endPending())
        return;
    appendLog(QStringLiteral("■ Parando %1 …").arg(name), QLatin1String(kColorStopping));
    watchdog->stop();
    terminateGroup();
    const QPointer<QProcess> target = process;
    const qint64 group = processGroup;
    QTimer::singleShot(kKillGraceMs, Qt::CoarseTimer, this, [this, target, group] { killGroup(group, target); });
}

void ClientPanel::stopAndWait(int msecs)
{
    if (!process || process->state() == QProcess::NotRunning) {
        flushOutput();
        return;
    }
    // The finish report runs during the waits and releases `process`.
    const QPointer<QProcess> target = process;
    const qint64 group = processGroup;
    appendLog(QStringLiteral("■ Parando %1 …").arg(name), QLatin1String(kColorStopping));
    watchdog->stop();
    terminateGroup();
    QElapsedTimer clock;
    clock.start();
    const bool clientEnded = target->waitForFinished(msecs);
    // What the client started gets the rest of the grace.
    const int left = int(qMax<qint64>(0, msecs - clock.elapsed()));
    if (!clientEnded || !ProcessGroup::waitUntilEmpty(group, left)) {
        killGroup(group, target);
        ProcessGroup::waitUntilEmpty(group, kKillGraceMs);
    }
    stoppingGroups.remove(group);
    if (target && target->state() != QProcess::NotRunning)
        target->waitForFinished(kKillGraceMs);
    // An end that waits for its output to be drawn is reported now.
    flushOutput();
}

ClientPanel::~ClientPanel()
{
    if (process && process->state() != QProcess::NotRunning) {
        // No report may reach the panel while it goes away.
        process->disconnect(this);
        terminateGroup();
        process->waitForFinished(kKillGraceMs);
    }
    for (auto it = stoppingGroups.constBegin(); it != stoppingGroups.constEnd(); ++it) {
        const int left = int(qMax<qint64>(0, it.value().remainingTime()));
        if (!ProcessGroup::waitUntilEmpty(it.key(), left)) {
            ProcessGroup::signal(it.key(), SIGKILL);
            ProcessGroup::waitUntilEmpty(it.key(), kKillGraceMs);
        }
    }
    stoppingGroups.clear();
}

void ClientPanel::terminateGroup()
{
    if (!process)
        return;
    if (processGroup > 1 && ProcessGroup::signal(processGroup, SIGTERM)) {
        stoppingGroups.insert(processGroup, QDeadlineTimer(kKillGraceMs));
        return;
    }
    process->terminate();
}

void ClientPanel::killGroup(qint64 group, QProcess* target)
{
    const bool clientRuns = target && target->state() != QProcess::NotRunning;
    // Once the client has ended, its group's id is only ours while members
    // of it live: test before the kill, so no later group is ever touched.
    if (group > 1 && (clientRuns || ProcessGroup::hasLiveMembers(group)))
        ProcessGroup::signal(group, SIGKILL);
    if (clientRuns)
        target->kill();
    stoppingGroups.remove(group);
}
