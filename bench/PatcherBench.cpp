// Downloads one large file from python's http.server on the loopback
// interface, in the same run and several times each, with:
//   - curl -o                (writes, never syncs)
//   - curl -o, then fsync    (the same durability as the patcher's commit)
//   - the launcher's patcher without and with a sha256 in the manifest
// and prints the medians, their ratios, SHA-256 alone on this machine and
// how much the patcher grew the process's peak memory.
//   qel_bench_patcher [MiB] [FOLDER] [ROUNDS]   (default 512, the temp folder, 5)
// FOLDER holds the served file and the downloads: a disk folder, or /dev/shm
// for tmpfs. Build it as Release, e.g.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_TESTS=OFF
//   cmake --build build-rel --target qel_bench_patcher
#include "LauncherSettings.h"
#include "PatchManager.h"
#include "Sha256Stream.h"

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

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
// Shared by the helpers and main. The stream buffers its text, so progress that must show before a
// long step is flushed explicitly.
QTextStream out(stdout);

// The peak is a high-water mark that never falls, so the difference between two calls is growth
// beyond the earlier peak, not memory in use. A reading of 524288 gives 512 MiB.
double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Names the file system by the magic number statfs reports, since the results only mean something
// beside the kind of storage. A number not listed is shown in hexadecimal, and a failed call gives
// a question mark.
QString fileSystemOf(const QString& path)
{
    struct statfs fs {};
    if (statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return QStringLiteral("?");
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x01021994: return QStringLiteral("tmpfs");
    case 0xEF53: return QStringLiteral("ext2/3/4");
    case 0x58465342: return QStringLiteral("xfs");
    case 0x9123683E: return QStringLiteral("btrfs");
    case 0x794C7630: return QStringLiteral("overlay");
    default: return QStringLiteral("0x%1").arg(static_cast<unsigned long>(fs.f_type), 0, 16);
    }
}

// Fills the file with pseudo-random data and hashes the same chunks on the way, so the digest
// needs no second read. Only whole 1 MiB chunks are written; main passes a multiple of that, which
// makes the size exactly what the manifest and runCurl expect.
bool writeBigFile(const QString& path, qint64 bytes, QString* digest)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(1024 * 1024, '\0');
    // The xorshift state must not start at zero, or it would stay zero for good. It carries over
    // from chunk to chunk, so the chunks differ, and the fixed start repeats the same data on the
    // next run.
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
    // Pushes out what QFile still buffers, so that the server process can read the whole file.
    return f.flush();
}

// Port 0 lets the system choose a free port, which the server then announces on its standard
// output. The result is that port, or 0 for any failure, as no server can be reached on port 0.
int startServer(QProcess* server, const QString& folder)
{
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // The server logs each request to standard error, which nobody reads here. The -u below keeps
    // Python from holding back the port line while its output is a pipe.
    server->setStandardErrorFile(QProcess::nullDevice());
    server->start(python, {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
    if (!server->waitForStarted(5000))
        return 0;
    static const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
    QDeadlineTimer deadline(10000);
    // Lines already buffered are read first; otherwise the wait goes in steps of 200 ms, so the
    // ten-second limit is checked between them. For "... port 41234 ..." the capture yields 41234.
    while (!deadline.hasExpired()) {
        if (!server->canReadLine() && !server->waitForReadyRead(200))
            continue;
        const QRegularExpressionMatch m = portLine.match(QString::fromLatin1(server->readLine()));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    return 0;
}

// One curl -o of the file, with an fsync of the written file when `durable`;
// returns the seconds it took, or a negative value.
double runCurl(const QString& curl, const QString& url, const QString& target, qint64 bytes, bool durable)
{
    // Removed before the clock starts, so a leftover of an earlier round can't pass for this
    // round's download.
    QFile::remove(target);
    QProcess p;
    QElapsedTimer clock;
    // Starting the curl process is part of the measured time.
    clock.start();
    p.start(curl, {"-s", "-o", target, url});
    p.waitForFinished(-1);
    if (durable) {
        // Linux syncs the file's data whichever descriptor wrote it, so reopening the file after
        // curl has exited is enough. This happens before the clock is read, so the sync is part of
        // the durable figure.
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0)
            return -1;
        ::close(fd);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Without -f, curl also exits with 0 after an HTTP error page; the size check catches that
    // case.
    const bool ok = p.exitCode() == 0 && QFileInfo(target).size() == bytes;
    QFile::remove(target);
    return ok ? seconds : -1;
}

// One check of the patcher; returns the seconds it took, or a negative value.
double runPatcher(const QString& base, const QString& client, QString* message)
{
    // Without an earlier copy in the client folder, each round starts from the same state.
    QFile::remove(QDir(client).filePath(QStringLiteral("big.bin")));
    PatchManager pm;
    pm.clientDir = client;
    pm.baseUrl = base;
    QEventLoop loop;
    bool ok = false;
    // The lambda writes to locals by reference; they stay valid because the loop below keeps this
    // function running until the signal has come.
    QObject::connect(&pm, &PatchManager::finished, &loop, [&](bool success, const QString& text) {
        ok = success;
        *message = text;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    pm.checkAndUpdate();
    // The signal has to arrive while this loop runs, as a quit before exec has no effect. There is
    // no time limit of its own here.
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    QFile::remove(QDir(client).filePath(QStringLiteral("big.bin")));
    return ok ? seconds : -1;
}

// Takes a copy because sorting must not disturb the order of the rounds that runs() prints. The
// values 1, 2, 3 and 10 give 2.5; an empty list gives -1, which the rate and ratio helpers in main
// treat as not measured.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Keeps the order of the rounds, so a single slow one stays visible beside the median.
QString runs(const QList<double>& values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'f', 2);
    return parts.join(QLatin1Char(' '));
}
}

int main(int argc, char** argv)
{
    // The patcher stores the version it installed: keep that away from the
    // user's own launcher settings.
    QTemporaryDir config;
    // Set before anything opens the settings, because their folder on Linux follows from this
    // variable.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 512;
    // Computed in 64 bits, since 2048 MiB would already overflow a 32-bit int. The default 512
    // gives 536870912 bytes.
    const qint64 bytes = mib * 1024 * 1024;
    const QString where = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    // At least one round, as the loop below reads the last entry of its lists and the medians need
    // a value.
    const int rounds = argc > 3 ? qMax(1, QByteArray(argv[3]).toInt()) : 5;

    // The served file, the patcher's client folder and curl's target all lie below this folder, so
    // the roads compared use the same file system.
    QTemporaryDir work(QDir(where).filePath(QStringLiteral("qel-bench-patcher-XXXXXX")));
    if (!work.isValid()) {
        out << "nao foi possivel criar uma pasta em " << where << '\n';
        return 1;
    }
    const QString served = work.filePath(QStringLiteral("served"));
    const QString client = work.filePath(QStringLiteral("client"));
    QDir().mkpath(served);
    QDir().mkpath(client);
    QString digest;
    out << "Pasta: " << work.path() << " (" << fileSystemOf(work.path()) << ")\n";
    out << "Gerando " << mib << " MiB...\n" << Qt::flush;
    if (!writeBigFile(QDir(served).filePath(QStringLiteral("big.bin")), bytes, &digest)) {
        out << "falha ao gerar o arquivo\n";
        return 1;
    }
    // Writes a manifest with a single file entry into a folder of its own. The two manifests
    // differ only in the sha256 key; version, size and URL are the same.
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
    // On Linux these are symbolic links, so the large file lies on disk once and both manifests
    // lead to the same data.
    QFile::link(QDir(served).filePath(QStringLiteral("big.bin")), QDir(served).filePath(QStringLiteral("digest/big.bin")));

    QProcess server;
    const int port = startServer(&server, served);
    // Covers a missing python as well as a port line that didn't come in time. The destructor of
    // QProcess ends a server that is still running.
    if (!port) {
        out << "http.server nao iniciou (python3 instalado?)\n";
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // Read after the file was generated, so the memory used for that belongs to the baseline and
    // not to the patcher's growth.
    const double before = peakMiB();
    out << "Servidor: " << base << "  pico de memoria antes: " << QString::number(before, 'f', 1) << " MiB\n";

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const QString curlTarget = work.filePath(QStringLiteral("curl.bin"));
    QList<double> curlPlain, curlDurable, plain, hashed;
    QString message;
    bool failed = false;
    // Interleaved rounds: a slower moment of the machine touches every road.
    for (int round = 1; round <= rounds; ++round) {
        if (!curl.isEmpty()) {
            curlPlain << runCurl(curl, base + QStringLiteral("big.bin"), curlTarget, bytes, false);
            curlDurable << runCurl(curl, base + QStringLiteral("big.bin"), curlTarget, bytes, true);
        }
        plain << runPatcher(base + QStringLiteral("plain"), client, &message);
        // A failed round is reported and remembered for the exit code, but the remaining rounds
        // still run.
        if (plain.last() < 0) {
            out << "patcher (sem sha256): " << message << '\n';
            failed = true;
        }
        hashed << runPatcher(base + QStringLiteral("digest"), client, &message);
        if (hashed.last() < 0) {
            out << "patcher (com sha256): " << message << '\n';
            failed = true;
        }
        out << "rodada " << round << '/' << rounds << " feita\n" << Qt::flush;
    }
    // Must be read before the hash test below, whose 16 MiB block would otherwise count towards
    // the patcher's peak.
    const double after = peakMiB();

    // SHA-256 alone, on data already in memory.
    double hashSeconds = -1;
    {
        QByteArray block(16 * 1024 * 1024, '\x5a');
        Sha256Stream sha;
        QElapsedTimer clock;
        clock.start();
        // For 512 MiB the same block goes through 32 times, so neither disk nor network takes
        // part.
        for (qint64 done = 0; done < bytes; done += block.size())
            sha.addData(block.constData(), block.size());
        sha.hexDigest();
        hashSeconds = clock.nsecsElapsed() / 1e9;
    }

    // 512 MiB in 1.6 s gives 320 MiB/s. Zero or negative seconds give 0 rather than a division by
    // zero or a negative speed.
    auto rate = [&](double seconds) { return seconds > 0 ? mib / seconds : 0.0; };
    // Prints the speed but returns the median in seconds, which is what the ratio helper takes.
    auto line = [&](const char* name, const QList<double>& values) {
        const double m = median(values);
        out << "  " << name << QString::number(rate(m), 'f', 0).rightJustified(6) << " MiB/s (mediana "
            << QString::number(m, 'f', 2) << " s; " << runs(values) << ")\n";
        return m;
    };
    out << "\nArquivo de " << mib << " MiB pelo loopback, " << rounds << " rodadas, em " << fileSystemOf(work.path())
        << ":\n";
    // These stay at -1 when curl is absent.
    double mCurl = -1, mDurable = -1;
    if (!curl.isEmpty()) {
        mCurl = line("curl -o              :", curlPlain);
        mDurable = line("curl -o + fsync      :", curlDurable);
    } else {
        out << "  curl -o              : nao medido (curl ausente)\n";
    }
    const double mPlain = line("patcher sem sha256   :", plain);
    const double mHashed = line("patcher com sha256   :", hashed);
    out << "  SHA-256 sozinho      :" << QString::number(rate(hashSeconds), 'f', 0).rightJustified(6)
        << " MiB/s (" << QString::number(hashSeconds, 'f', 2) << " s para " << mib << " MiB em memoria)\n";

    // Both arguments are seconds, so dividing the anchor by the measured time gives the ratio of
    // speeds: 2.0 s against 1.6 s prints 1.25x, and above 1 the measured side is faster. A time
    // that isn't positive prints a question mark.
    auto ratio = [](double anchor, double measured) {
        return anchor > 0 && measured > 0 ? QString::number(anchor / measured, 'f', 2) + QStringLiteral("x")
                                          : QStringLiteral("?");
    };
    out << "\nRazoes (velocidade do patcher / velocidade da ancora, medianas):\n";
    if (!curl.isEmpty()) {
        out << "  sem sha256 / curl + fsync : " << ratio(mDurable, mPlain) << "  (meta >= 1.00x em disco)\n";
        out << "  sem sha256 / curl         : " << ratio(mCurl, mPlain) << "  (meta >= 0.80x em tmpfs)\n";
        out << "  com sha256 / curl + fsync : " << ratio(mDurable, mHashed) << '\n';
    }
    // Here the patcher without a digest is the anchor: 1.6 s without and 2.0 s with one give
    // 0.80x, just on the goal.
    out << "  com sha256 / sem sha256   : " << ratio(mPlain, mHashed) << "  (meta >= 0.80x)\n";
    out << "  pico de memoria (RSS)     : " << QString::number(after, 'f', 1) << " MiB, crescimento "
        << QString::number(after - before, 'f', 1) << " MiB (meta < 32 MiB; antes do primeiro download "
        << QString::number(before, 'f', 1) << " MiB)\n";

    // Asks the server to stop and waits up to three seconds. As it was declared after the work
    // folder, its object is destroyed first, so the server is gone before the folder is deleted.
    server.terminate();
    server.waitForFinished(3000);
    return failed ? 1 : 0;
}
