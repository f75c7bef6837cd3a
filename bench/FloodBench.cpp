// A DataServer that prints as fast as it can, in the manager's window: how
// fast its output is taken in, how long the window's event loop is held at
// most, how much the manager's memory grows, how soon "Parar" has the server
// offline, and whether the panel's log holds its newest lines under its cap.
// Runs offscreen in a HOME of its own; prints the median of each figure.
//   qel_bench_flood [SECONDS] [RUNS] [MODES]
// SECONDS per run (default 60), RUNS per mode (default 3), MODES a comma
// list of short (2-byte lines, as "yes x"), long (120-character lines) and
// huge (20 MB lines); default all three. On request also wide (5,000-character
// lines, shown cut: a log at its limit holding the most text it can).
// The bench is its own server stand-in: qel_bench_flood --serve MODE FILE
// writes until SIGTERM, then writes how many bytes it wrote to FILE.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "BenchFigures.h"
#include "ProjectSettings.h"
#include "ServerManager.h"
#include "ServerPanel.h"

using BenchFigures::median;

namespace {

// Times every event it delivers; with QEL_BENCH_DETAIL the slowest are
// named after each run.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    struct Slow
    {
        double ms;
        QString what;
    };
    QList<Slow> slowest;
    int depth = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        // Named before delivery: the event may delete its receiver.
        const int type = event->type();
        const char* className = receiver->metaObject()->className();
        const QString objectName = receiver->objectName();
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, event);
        const double ms = clock.nsecsElapsed() / 1e6;
        --depth;
        if (ms > 20) {
            slowest.append({ms, QStringLiteral("%1 to %2 %3").arg(type).arg(QLatin1String(className), objectName)});
            std::sort(slowest.begin(), slowest.end(), [](const Slow& a, const Slow& b) { return a.ms > b.ms; });
            if (slowest.size() > 8)
                slowest.removeLast();
        }
        return result;
    }
};

volatile sig_atomic_t stopRequested = 0;

void onTerm(int)
{
    stopRequested = 1;
}

// The stand-in: one buffer of whole lines written again and again; a huge
// line goes out in pieces with its line end after the last one.
int serve(const char* mode, const char* countFile)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerm; // no SA_RESTART: a blocked write returns
    sigaction(SIGTERM, &action, nullptr);

    // What one turn writes: 64 KiB of whole lines, or a 20,000,000-byte
    // line (its line end included) in 64 KiB pieces.
    QByteArray piece;
    qint64 turn = 0;
    if (std::strcmp(mode, "short") == 0) {
        for (int i = 0; i < 32768; ++i)
            piece += "x\n";
        turn = piece.size();
    } else if (std::strcmp(mode, "long") == 0 || std::strcmp(mode, "wide") == 0) {
        const QByteArray line = QByteArray(std::strcmp(mode, "long") == 0 ? 119 : 4999, 'y') + '\n';
        while (piece.size() < 65536)
            piece += line;
        turn = piece.size();
    } else {
        piece = QByteArray(1 << 16, 'z');
        turn = 20000000;
    }
    const bool oneLine = turn > piece.size();
    long long written = 0;
    while (!stopRequested) {
        qint64 left = turn;
        while (left > 0 && !stopRequested) {
            const char* data = "\n";
            size_t size = 1;
            if (!oneLine) {
                const qint64 offset = turn - left;
                data = piece.constData() + offset;
                size = size_t(left);
            } else if (left > 1) {
                data = piece.constData();
                size = size_t(std::min<qint64>(piece.size(), left - 1));
            }
            const ssize_t n = ::write(STDOUT_FILENO, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                stopRequested = 1;
                break;
            }
            written += n;
            left -= n;
        }
    }
    if (FILE* f = std::fopen(countFile, "w")) {
        std::fprintf(f, "%lld\n", written);
        std::fclose(f);
    }
    return 0;
}

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

struct Figures
{
    double intakeMBs = 0;
    double longestStallMs = 0;
    double rssGrowthMB = 0;
    double stopToOfflineMs = 0;
    double blocks = 0;
    double newestKept = 0; // 1 when the log ends with the server's newest line
};

Figures runOnce(ServerManager& window, const QString& mode, int seconds, const QString& countFile)
{
    Figures f;
    ServerPanel* panel = window.dataServer();
    QFile::remove(countFile);
    panel->setBinaryPath(QCoreApplication::applicationFilePath());
    panel->setArgs({QStringLiteral("--serve"), mode, countFile});
    panel->logWidget()->clear();

    // The event loop's pulse: the longest gap between two ticks of a 5 ms
    // timer, less the 5 ms, is the longest time it was held.
    QElapsedTimer pulse;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = pulse.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    long rssPeak = 0;
    QTimer sampler;
    sampler.setInterval(100);
    QObject::connect(&sampler, &QTimer::timeout, [&] { rssPeak = std::max(rssPeak, rssKb()); });

    QSignalSpy status(panel, &ServerPanel::statusChanged);
    const long rssBefore = rssKb();
    panel->startServer();
    if (!status.wait(10000)) {
        QTextStream(stderr) << "the stand-in did not start\n";
        return f;
    }
    QElapsedTimer clock;
    clock.start();
    pulse.start();
    lastTick = 0;
    ticker.start();
    sampler.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();

    // "Parar", as the operator clicks it.
    QElapsedTimer stopClock;
    stopClock.start();
    const double runSeconds = clock.nsecsElapsed() / 1e9;
    for (QPushButton* b : panel->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Parar")) {
            b->click();
            break;
        }
    }
    while (panel->isRunning() && stopClock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    f.stopToOfflineMs = stopClock.elapsed();
    ticker.stop();
    sampler.stop();
    f.longestStallMs = std::max<qint64>(0, longest - 5000000) / 1e6;
    f.rssGrowthMB = std::max<long>(0, rssPeak - rssBefore) / 1024.0;
    QFile counted(countFile);
    if (counted.open(QIODevice::ReadOnly))
        f.intakeMBs = counted.readAll().trimmed().toDouble() / 1e6 / runSeconds;

    const QTextDocument* doc = panel->logWidget()->document();
    f.blocks = doc->blockCount();
    // The newest output line: the last block that is not one of the panel's
    // own ("Parando", "offline").
    QTextBlock b = doc->lastBlock();
    while (b.isValid() && (b.text().contains(QStringLiteral(" Parando ")) || b.text().contains(QStringLiteral(" offline ("))))
        b = b.previous();
    const QString newest = b.text();
    if (qEnvironmentVariableIsSet("QEL_BENCH_DETAIL")) {
        int shown = 0;
        for (QTextBlock t = doc->lastBlock(); t.isValid() && shown < 4; t = t.previous(), ++shown)
            QTextStream(stdout) << "    | " << t.text().left(50) << " … " << t.text().right(40) << "\n";
    }
    if (mode == QLatin1String("short"))
        f.newestKept = newest.endsWith(QStringLiteral("] x")) ? 1 : 0;
    else if (mode == QLatin1String("long"))
        f.newestKept = newest.endsWith(QStringLiteral(" y")) || newest.endsWith(QStringLiteral("yy")) ? 1 : 0;
    else if (mode == QLatin1String("wide"))
        f.newestKept = newest.contains(QStringLiteral("y … [+")) || newest.endsWith(QLatin1Char('y')) ? 1 : 0;
    else
        f.newestKept = newest.contains(QStringLiteral("z … [+")) || newest.endsWith(QLatin1Char('z')) ? 1 : 0;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--serve") == 0)
        return serve(argv[2], argv[3]);

    // Never the operator's own settings.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QDir::setCurrent(home.path());

    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QStringList modes = argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','))
                                       : QStringList{QStringLiteral("short"), QStringLiteral("long"),
                                                     QStringLiteral("huge")};

    ServerManager window;
    window.resize(1320, 860);
    window.show();
    QCoreApplication::processEvents();

    QTextStream out(stdout);
    out << "flood of " << seconds << " s, median of " << runs << " runs\n";
    out << "mode   intake MB/s (>=20)  longest stall ms (<=50)  RSS growth MB (<=100)  Parar to offline ms (<5000)  "
           "log blocks (<=8000)  newest line kept\n";
    const QString countFile = home.path() + QStringLiteral("/written.txt");
    for (const QString& mode : modes) {
        QList<double> intake, stall, rss, stop, blocks, newest;
        for (int r = 0; r < runs; ++r) {
            const Figures f = runOnce(window, mode, seconds, countFile);
            intake << f.intakeMBs;
            stall << f.longestStallMs;
            rss << f.rssGrowthMB;
            stop << f.stopToOfflineMs;
            blocks << f.blocks;
            newest << f.newestKept;
            if (qEnvironmentVariableIsSet("QEL_BENCH_DETAIL")) {
                for (const TimedApplication::Slow& slow : std::as_const(app.slowest))
                    out << "    slow event " << QString::number(slow.ms, 'f', 1) << " ms: " << slow.what << "\n";
            }
            app.slowest.clear();
            if (qEnvironmentVariableIsSet("QEL_BENCH_DETAIL"))
                out << "  run " << r + 1 << ": " << f.intakeMBs << " MB/s, stall " << f.longestStallMs
                    << " ms, RSS +" << f.rssGrowthMB << " MB, stop " << f.stopToOfflineMs << " ms, "
                    << f.blocks << " blocks\n" << Qt::flush;
        }
        out << qSetFieldWidth(6) << Qt::left << mode << qSetFieldWidth(0) << " " << QString::number(median(intake), 'f', 1)
            << "  " << QString::number(median(stall), 'f', 1) << "  " << QString::number(median(rss), 'f', 1) << "  "
            << QString::number(median(stop), 'f', 0) << "  " << median(blocks) << "  "
            << (median(newest) > 0 ? "yes" : "no") << "\n"
            << Qt::flush;
    }
    return 0;
}
