#include "AccountCreaterRun.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kKillWaitMs = 3000;
const char kMask[] = "********";

} // namespace

AccountCreaterRun::AccountCreaterRun(QObject* parent)
    : QObject(parent)
{
}

AccountCreaterRun::~AccountCreaterRun()
{
    if (!process)
        return;
    process->disconnect(this);
    process->kill();
    process->waitForFinished(kKillWaitMs);
    delete process;
    process = nullptr;
}

bool AccountCreaterRun::start(const QString& program, const QString& workingFolder, const QString& user,
                              const QString& password)
{
    if (process)
        return false;
    secret = password;
    process = new QProcess(this);
    process->setWorkingDirectory(workingFolder);
    process->setProgram(program);
    process->setArguments({user, password});
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::finished, this, &AccountCreaterRun::onProcessFinished);
    connect(process, &QProcess::errorOccurred, this, &AccountCreaterRun::onProcessError);
    QProcess* started = process;
    started->start(QIODevice::ReadWrite);
    // Nothing is ever typed into the tool: it reads the end of its input.
    if (process == started)
        started->closeWriteChannel();
    return true;
}

void AccountCreaterRun::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!process)
        return;
    const QString out = QString::fromLocal8Bit(process->readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process->readAllStandardError());
    const bool crashed = status != QProcess::NormalExit;
    endRun(!crashed && exitCode == 0, crashed, maskSecret(out + err, secret).trimmed());
}

void AccountCreaterRun::onProcessError(QProcess::ProcessError error)
{
    // A crash also reports finished(); only a failed start never does. The
    // failure may come from inside start(), so it is reported from the
    // event loop, like every other end of a run.
    if (error != QProcess::FailedToStart || !process)
        return;
    QProcess* failed = process;
    QMetaObject::invokeMethod(
        this,
        [this, failed] {
            if (process == failed)
                endRun(false, false, QString());
        },
        Qt::QueuedConnection);
}

void AccountCreaterRun::endRun(bool ok, bool crashed, const QString& output)
{
    QProcess* done = process;
    process = nullptr;
    secret.clear();
    done->disconnect(this);
    done->deleteLater();
    Q_EMIT finished(ok, crashed, output);
}

bool AccountCreaterRun::isValidUserName(const QString& user)
{
    if (user.isEmpty() || user.size() > 15)
        return false;
    for (const QChar ch : user) {
        const ushort u = ch.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!ok)
            return false;
    }
    return true;
}

QString AccountCreaterRun::dataServerFolderFor(const QString& accountRoot)
{
    if (accountRoot.trimmed().isEmpty())
        return QString();
    return QFileInfo(QDir::cleanPath(accountRoot)).absolutePath();
}

QString AccountCreaterRun::maskSecret(const QString& text, const QString& secret)
{
    QString out = text;
    if (!secret.isEmpty())
        out.replace(secret, QLatin1String(kMask));
    const QString trimmed = secret.trimmed();
    if (!trimmed.isEmpty() && trimmed != secret)
        out.replace(trimmed, QLatin1String(kMask));
    return out;
}
