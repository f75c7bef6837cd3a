/*
 * Runs Python's http.server as a child process and learns about it from its two output streams.
 * The port is read from standard output in start(), while standard error goes to a log file that
 * requests() parses. start() must have succeeded before url() gives a usable address.
 */
#include "PythonHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

PythonHttpServer::PythonHttpServer(const QString& dir)
    : folder(dir)
{
    // The process id and a running number keep the logs of parallel runs and of several servers in
    // one run apart.
    static int serial = 0;
    logPath = QDir::temp().filePath(
        QStringLiteral("qel-http-%1-%2.log").arg(QCoreApplication::applicationPid()).arg(++serial));
}

PythonHttpServer::~PythonHttpServer()
{
    // Asks the child to end, then kills it if it is still there after three seconds. The log is
    // removed only after that.
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QFile::remove(logPath);
}

QString PythonHttpServer::python()
{
    // The Debian package that scripts/deps.sh installs comes first.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    // Empty when python3 is not on PATH either, which start() reports as an error.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

bool PythonHttpServer::start(QString* error)
{
    const QString py = python();
    if (py.isEmpty()) {
        if (error)
            *error = QStringLiteral("python3 not found");
        return false;
    }
    process.setStandardErrorFile(logPath);
    process.setProgram(py);
    // -u turns off output buffering; without it the port line could stay in the child's buffer
    // while start() waits. Port 0 lets the system choose.
    process.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                          QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--directory"), folder});
    process.start();
    if (!process.waitForStarted(5000)) {
        if (error)
            *error = process.errorString();
        return false;
    }
    // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
    static const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
    QDeadlineTimer deadline(10000);
    QByteArray line;
    while (!deadline.hasExpired()) {
        if (process.canReadLine() || process.waitForReadyRead(200)) {
            // Data may arrive without a full line; the loop then waits for the rest.
            if (!process.canReadLine())
                continue;
            line = process.readLine();
            const QRegularExpressionMatch m = portLine.match(QString::fromLatin1(line));
            if (m.hasMatch()) {
                listenPort = m.captured(1).toInt();
                return true;
            }
        }
        // A child that has ended will print no port, so there is no point in waiting out the ten
        // seconds.
        if (process.state() == QProcess::NotRunning)
            break;
    }
    if (error)
        *error = QStringLiteral("no port line from http.server: ") + QString::fromLatin1(line);
    return false;
}

QString PythonHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(listenPort) + path;
}

QStringList PythonHttpServer::requests() const
{
    QFile log(logPath);
    QStringList out;
    if (!log.open(QIODevice::ReadOnly))
        return out;
    // A log line holding "GET /a.txt HTTP/1.1" yields /a.txt.
    static const QRegularExpression get(QStringLiteral("\"GET (\\S+) HTTP"));
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QRegularExpressionMatch m = get.match(QString::fromLatin1(line));
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}
