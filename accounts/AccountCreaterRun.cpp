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
    userName = user;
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
    endRun(!crashed && exitCode == 0, crashed, maskSecret(out + err, secret, userName).trimmed());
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
    userName.clear();
    done->disconnect(this);
    done->deleteLater();
    emit finished(ok, crashed, output);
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

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether text[start, start + length) stands as a word of its own: no
// letter, digit or underscore right before or right after it.
bool standsAlone(const QString& text, qsizetype start, qsizetype length)
{
    const qsizetype end = start + length;
    return (start == 0 || !isWordChar(text.at(start - 1))) && (end >= text.size() || !isWordChar(text.at(end)));
}

// Marks in *hidden every whole-word occurrence of secret that is not the
// user name (the tool echoes the name, in any letter case).
void markSecret(const QString& text, const QString& secret, const QString& user, QList<bool>* hidden)
{
    if (secret.isEmpty())
        return;
    const bool secretIsUser = !user.isEmpty() && secret.compare(user, Qt::CaseInsensitive) == 0;
    for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
        if (!standsAlone(text, at, secret.size()))
            continue;
        if (secretIsUser)
            continue;
        for (qsizetype i = at; i < at + secret.size(); ++i)
            (*hidden)[i] = true;
    }
}

} // namespace

QString AccountCreaterRun::maskSecret(const QString& text, const QString& secret, const QString& user)
{
    QList<bool> hidden(text.size(), false);
    markSecret(text, secret, user, &hidden);
    const QString trimmed = secret.trimmed();
    if (trimmed != secret)
        markSecret(text, trimmed, user, &hidden);

    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (!hidden.at(i)) {
            out += text.at(i++);
            continue;
        }
        out += QLatin1String(kMask);
        while (i < text.size() && hidden.at(i))
            ++i;
    }
    return out;
}
