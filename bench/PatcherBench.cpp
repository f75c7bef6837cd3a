// Downloads one large file from python's http.server on the loopback
// interface with the launcher's patcher and, in the same run, with curl -o
// (when curl is installed), and prints both throughputs and the patcher
// process's peak memory.
//   qel_bench_patcher [MiB]   (default 512)
#include "LauncherSettings.h"
#include "PatchManager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>
#include <sys/resource.h>

namespace {
QTextStream out(stdout);

double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

bool writeBigFile(const QString& path, qint64 bytes, QString* digest)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(1024 * 1024, '\0');
    quint32 x = 2463534242u;
    for (qint64 done = 0; done < bytes; done += chunk.size()) {
        quint32* w = reinterpret_cast<quint32*>(chunk.data());
        for (int i = 0; i < chunk.size() / 4; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            w[i] = x;
        }
        hash.addData(chunk);
        if (f.write(chunk) != chunk.size())
            return false;
    }
    *digest = QString::fromLatin1(hash.result().toHex());
    return f.flush();
}

int startServer(QProcess* server, const QString& folder)
{
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    server->setStandardErrorFile(QProcess::nullDevice());
    server->start(python, {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
    if (!server->waitForStarted(5000))
        return 0;
    static const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (!server->canReadLine() && !server->waitForReadyRead(200))
            continue;
        const QRegularExpressionMatch m = portLine.match(QString::fromLatin1(server->readLine()));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    return 0;
}

// One check of the patcher; returns the seconds it took, or a negative value.
double runPatcher(const QString& base, const QString& client, QString* message)
{
    PatchManager pm;
    pm.clientDir = client;
    pm.baseUrl = base;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&pm, &PatchManager::finished, &loop, [&](bool success, const QString& text) {
        ok = success;
        *message = text;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    pm.checkAndUpdate();
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    return ok ? seconds : -1;
}
}

int main(int argc, char** argv)
{
    // The patcher stores the version it installed: keep that away from the
    // user's own launcher settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 512;
    const qint64 bytes = mib * 1024 * 1024;

    QTemporaryDir work;
    const QString served = work.filePath(QStringLiteral("served"));
    const QString client = work.filePath(QStringLiteral("client"));
    QDir().mkpath(served);
    QDir().mkpath(client);
    QString digest;
    out << "Gerando " << mib << " MiB...\n" << Qt::flush;
    if (!writeBigFile(QDir(served).filePath(QStringLiteral("big.bin")), bytes, &digest)) {
        out << "falha ao gerar o arquivo\n";
        return 1;
    }
    auto manifest = [&](const QString& name, bool withDigest) {
        QJsonObject e{{"path", "big.bin"}, {"url", "big.bin"}, {"size", bytes}};
        if (withDigest)
            e.insert(QStringLiteral("sha256"), digest);
        QFile f(QDir(served).filePath(name + QStringLiteral("/manifest.json")));
        QDir().mkpath(QFileInfo(f).absolutePath());
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(QJsonObject{{"version", "9"}, {"files", QJsonArray{e}}}).toJson());
    };
    manifest(QStringLiteral("plain"), false);
    manifest(QStringLiteral("digest"), true);
    // Both manifests name "big.bin" under their own folder: link it there.
    QFile::link(QDir(served).filePath(QStringLiteral("big.bin")), QDir(served).filePath(QStringLiteral("plain/big.bin")));
    QFile::link(QDir(served).filePath(QStringLiteral("big.bin")), QDir(served).filePath(QStringLiteral("digest/big.bin")));

    QProcess server;
    const int port = startServer(&server, served);
    if (!port) {
        out << "http.server nao iniciou (python3 instalado?)\n";
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const double before = peakMiB();
    out << "Servidor: " << base << "  pico de memoria antes: " << QString::number(before, 'f', 1) << " MiB\n";

    double curlSeconds = -1;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (!curl.isEmpty()) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(curl, {"-s", "-o", work.filePath(QStringLiteral("curl.bin")), base + QStringLiteral("big.bin")});
        p.waitForFinished(-1);
        curlSeconds = clock.nsecsElapsed() / 1e9;
        if (p.exitCode() != 0 || QFileInfo(work.filePath(QStringLiteral("curl.bin"))).size() != bytes)
            curlSeconds = -1;
        QFile::remove(work.filePath(QStringLiteral("curl.bin")));
    }

    auto rate = [&](double seconds) { return seconds > 0 ? mib / seconds : 0.0; };
    QString message;
    const double plain = runPatcher(base + QStringLiteral("plain"), client, &message);
    const double afterPlain = peakMiB();
    out << "patcher (sem sha256): " << message << '\n';
    QFile::remove(QDir(client).filePath(QStringLiteral("big.bin")));
    const double hashed = runPatcher(base + QStringLiteral("digest"), client, &message);
    const double afterHashed = peakMiB();
    out << "patcher (com sha256): " << message << '\n';

    out << "\nArquivo de " << mib << " MiB pelo loopback:\n";
    if (curlSeconds > 0)
        out << "  curl -o                : " << QString::number(rate(curlSeconds), 'f', 0) << " MiB/s ("
            << QString::number(curlSeconds, 'f', 2) << " s)\n";
    else
        out << "  curl -o                : nao medido (curl ausente ou falhou)\n";
    out << "  patcher sem sha256     : " << QString::number(rate(plain), 'f', 0) << " MiB/s ("
        << QString::number(plain, 'f', 2) << " s)";
    if (curlSeconds > 0)
        out << "  = " << QString::number(curlSeconds / plain, 'f', 2) << "x curl (meta >= 0.80x)";
    out << '\n';
    out << "  patcher com sha256     : " << QString::number(rate(hashed), 'f', 0) << " MiB/s ("
        << QString::number(hashed, 'f', 2) << " s)";
    if (curlSeconds > 0)
        out << "  = " << QString::number(curlSeconds / hashed, 'f', 2) << "x curl";
    out << '\n';
    out << "  pico de memoria (RSS)  : " << QString::number(afterPlain, 'f', 1) << " MiB sem sha256, "
        << QString::number(afterHashed, 'f', 1) << " MiB com sha256 (meta < 64 MiB; antes do download "
        << QString::number(before, 'f', 1) << " MiB)\n";

    server.terminate();
    server.waitForFinished(3000);
    return plain > 0 && hashed > 0 ? 0 : 1;
}
