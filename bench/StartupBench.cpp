// Start-up time of qel_manager beside two yardsticks, measured the same way
// for all three: from just before the program is launched to the end of its
// first painted window, offscreen. The yardsticks are a bare QMainWindow and
// a text window (the program's theme, nine sidebar labels, a title, four
// buttons and a line of text, no data). The programs are unchanged; the
// qel_firstpaint plugin (built next to this program) is loaded into each with
// QT_QPA_GENERIC_PLUGINS, notes the monotonic clock once the first window is
// painted and ends the process. Each launch gets an empty settings store of its
// own and starts in the release folder, so qel_manager detects the release as
// on a first start. One warm-up launch of each is not counted; then the
// programs take turns and the medians of the runs are printed with their
// ratios. The launches of all the releases take turns as well, so the
// growth from one release to the next is measured under the same load.
// Then qel_manager is launched again in each release and clicks its way
// through every page and every section of the events hub, and the first
// visit of each (click to the end of the next paint) is printed as a median
// and worst.
//
// Build without sanitizers, then run from anywhere:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_TESTS=OFF
//   cmake --build build-bench --parallel 6 --target qel_manager qel_demo_release qel_bench_startup
//   build-bench/bench/qel_bench_startup [--runs 10] [--sizes small,large,huge] [--release DIR]
// Without --release, a release of each size is generated in a temporary
// folder first (qel_demo_release with no option, --large and --huge); the
// default sizes are small and large. --manager, --text and --bare name other
// programs to compare.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

const int kLaunchTimeoutMs = 120000;

// Every page of the main window and every section of the events hub, in an
// order where each button is on screen when its turn comes.
const char* const kVisits[] = {"Contas",  "Cliente",  "Itens",   "Eventos", "Editor", "Evolucao",
                               "Missoes", "Agenda",   "Natal",   "Quests",  "Runtime", "Drop",
                               "Skills",  "Editar Itens", "Docker", "Configuração"};
constexpr int kVisitCount = int(sizeof(kVisits) / sizeof(kVisits[0]));

long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Target
{
    QString label;
    QString program;
    std::vector<double> runsMs;   // to the end of the first paint
    std::vector<double> beginsMs; // to the start of the first paint
};

struct Launch
{
    double paintedMs = -1; // start to the end of the first paint
    double beganMs = -1;   // start to the start of the first paint
    std::vector<double> visitsMs; // per click: click to the end of the next paint, -1 when not found
};

// One launch, optionally clicking through `clicks`; false (with the reason in
// *error) when the program did not paint.
bool launchOnce(const QString& program, const QString& releaseDir, const QString& pluginDir,
                const QStringList& clicks, Launch* result, QString* error)
{
    QTemporaryDir config;
    if (!config.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString stampFile = config.filePath(QStringLiteral("firstpaint.txt"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), pluginDir);
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("qel_firstpaint"));
    env.insert(QStringLiteral("QEL_FIRSTPAINT_OUT"), stampFile);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    if (clicks.isEmpty())
        env.remove(QStringLiteral("QEL_FIRSTPAINT_CLICK"));
    else
        env.insert(QStringLiteral("QEL_FIRSTPAINT_CLICK"), clicks.join(QLatin1Char('|')));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(releaseDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    const long long started = monotonicNs();
    process.start(program, {});
    if (!process.waitForStarted(kLaunchTimeoutMs)) {
        *error = QStringLiteral("%1 could not be started: %2").arg(program, process.errorString());
        return false;
    }
    if (!process.waitForFinished(kLaunchTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("%1 did not paint within %2 s").arg(program).arg(kLaunchTimeoutMs / 1000);
        return false;
    }
    QFile stamp(stampFile);
    if (!stamp.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 ended (code %2) without painting a window").arg(program).arg(process.exitCode());
        return false;
    }
    const QList<QByteArray> lines = stamp.readAll().trimmed().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> stamps = lines.at(i).simplified().split(' ');
        bool ok1 = false;
        bool ok2 = false;
        const long long from = stamps.value(0).toLongLong(&ok1);
        const long long to = stamps.value(1).toLongLong(&ok2);
        if (!ok1 || !ok2 || to < from || (i == 0 && from < started)) {
            *error = QStringLiteral("unreadable stamp from %1").arg(program);
            return false;
        }
        if (i == 0) {
            result->beganMs = double(from - started) / 1e6;
            result->paintedMs = double(to - started) / 1e6;
        } else {
            result->visitsMs.push_back(from == 0 ? -1.0 : double(to - from) / 1e6);
        }
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct SizeResult
{
    QString name;
    double manager = 0;
    double text = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString here = QCoreApplication::applicationDirPath();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Launch to first painted window: qel_manager beside a text window and a bare window."));
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Counted launches of each program."),
                                  QStringLiteral("N"), QStringLiteral("10"));
    QCommandLineOption sizesOption(QStringLiteral("sizes"),
                                   QStringLiteral("Generated releases to start in: small, large, huge."),
                                   QStringLiteral("LIST"), QStringLiteral("small,large"));
    QCommandLineOption releaseOption(QStringLiteral("release"), QStringLiteral("Release folder to start in."),
                                     QStringLiteral("DIR"));
    QCommandLineOption managerOption(QStringLiteral("manager"), QStringLiteral("qel_manager to measure."),
                                     QStringLiteral("PATH"), here + QStringLiteral("/../app/qel_manager"));
    QCommandLineOption textOption(QStringLiteral("text"), QStringLiteral("Text window program to compare with."),
                                  QStringLiteral("PATH"), here + QStringLiteral("/qel_bench_text_window"));
    QCommandLineOption bareOption(QStringLiteral("bare"), QStringLiteral("Bare window program to compare with."),
                                  QStringLiteral("PATH"), here + QStringLiteral("/qel_bench_bare_window"));
    QCommandLineOption noVisitsOption(QStringLiteral("no-visits"), QStringLiteral("Skip the first visits of the pages."));
    parser.addOptions({runsOption, sizesOption, releaseOption, managerOption, textOption, bareOption, noVisitsOption});
    parser.process(app);

    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString pluginDir = here + QStringLiteral("/plugins");

    // (name, folder) of each release to start in.
    QTemporaryDir generated;
    QList<QPair<QString, QString>> releases;
    if (parser.isSet(releaseOption)) {
        releases.append({QStringLiteral("given"), QDir(parser.value(releaseOption)).absolutePath()});
    } else {
        for (const QString& size : parser.value(sizesOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QStringList args;
            if (size == QLatin1String("large"))
                args << QStringLiteral("--large");
            else if (size == QLatin1String("huge"))
                args << QStringLiteral("--huge");
            else if (size != QLatin1String("small")) {
                err << "unknown size " << size << " (small, large, huge)\n";
                return 2;
            }
            const QString dir = generated.filePath(size);
            err << "generating the " << size << " demo release in " << dir << " ...\n";
            err.flush();
            const int code = QProcess::execute(here + QStringLiteral("/../tools/qel_demo_release"), args << dir);
            if (code != 0) {
                err << "qel_demo_release failed (" << code << ")\n";
                return 1;
            }
            releases.append({size, dir});
        }
    }

    // Every release with its three programs. The launches of all of them take
    // turns, release by release and program by program, so that a machine
    // that gets slower or faster during the run weighs on every figure alike
    // and the figures of the releases compare with each other.
    struct SizeRun
    {
        QString name;
        QString dir;
        std::vector<Target> targets;
    };
    std::vector<SizeRun> sizes;
    for (const auto& [sizeName, releaseDir] : releases) {
        // Absolute paths: each program starts in the release folder.
        sizes.push_back({sizeName, releaseDir,
                         {{QStringLiteral("qel_manager"), QFileInfo(parser.value(managerOption)).absoluteFilePath(), {}, {}},
                          {QStringLiteral("text window"), QFileInfo(parser.value(textOption)).absoluteFilePath(), {}, {}},
                          {QStringLiteral("bare window"), QFileInfo(parser.value(bareOption)).absoluteFilePath(), {}, {}}}});
    }
    const int sizeCount = int(sizes.size());
    constexpr int kTargets = 3;

    QString error;
    for (const SizeRun& size : sizes) {
        for (const Target& t : size.targets) {
            Launch launch;
            if (!launchOnce(t.program, size.dir, pluginDir, {}, &launch, &error)) {
                err << "warm-up failed: " << error << '\n';
                return 1;
            }
        }
    }
    for (int i = 0; i < runs; ++i) {
        // Rotate the orders so that no launch always runs in the same place.
        for (int j = 0; j < sizeCount; ++j) {
            SizeRun& size = sizes[size_t((i + j) % sizeCount)];
            for (int k = 0; k < kTargets; ++k) {
                Target& t = size.targets[size_t((i + k) % kTargets)];
                Launch one;
                if (!launchOnce(t.program, size.dir, pluginDir, {}, &one, &error)) {
                    err << "run " << (i + 1) << " failed: " << error << '\n';
                    return 1;
                }
                t.runsMs.push_back(one.paintedMs);
                t.beginsMs.push_back(one.beganMs);
            }
        }
    }

    QList<SizeResult> results;
    for (const SizeRun& size : sizes) {
        out << "Launch to first painted window, offscreen, " << runs << " runs each, " << size.name << " release "
            << size.dir << '\n';
        for (const Target& t : size.targets) {
            const auto [lo, hi] = std::minmax_element(t.runsMs.begin(), t.runsMs.end());
            out << QStringLiteral("  %1  median %2 ms  (min %3, max %4; first paint began at %5 ms)\n")
                       .arg(t.label, -12)
                       .arg(median(t.runsMs), 7, 'f', 1)
                       .arg(*lo, 0, 'f', 1)
                       .arg(*hi, 0, 'f', 1)
                       .arg(median(t.beginsMs), 0, 'f', 1);
        }
        const double manager = median(size.targets[0].runsMs);
        const double text = median(size.targets[1].runsMs);
        const double bare = median(size.targets[2].runsMs);
        out << QStringLiteral("  ratio        %1 to the text window, %2 to the bare window\n")
                   .arg(text > 0 ? manager / text : 0.0, 0, 'f', 2)
                   .arg(bare > 0 ? manager / bare : 0.0, 0, 'f', 2);
        results.append({size.name, manager, text});
    }

    if (!parser.isSet(noVisitsOption)) {
        QStringList clicks;
        for (const char* v : kVisits)
            clicks << QString::fromUtf8(v);
        for (const SizeRun& size : sizes) {
            std::vector<std::vector<double>> visits(kVisitCount);
            for (int i = 0; i < runs; ++i) {
                Launch one;
                if (!launchOnce(size.targets[0].program, size.dir, pluginDir, clicks, &one, &error)) {
                    err << "visit run " << (i + 1) << " failed: " << error << '\n';
                    return 1;
                }
                for (int v = 0; v < kVisitCount && v < int(one.visitsMs.size()); ++v)
                    visits[size_t(v)].push_back(one.visitsMs[size_t(v)]);
            }
            out << "First visit of each page (click to the end of the next paint), " << runs << " runs, " << size.name
                << " release:\n";
            double worstMedian = 0;
            for (int v = 0; v < kVisitCount; ++v) {
                const std::vector<double>& ms = visits[size_t(v)];
                if (ms.empty() || *std::min_element(ms.begin(), ms.end()) < 0) {
                    out << QStringLiteral("    %1  button not found\n").arg(QString::fromUtf8(kVisits[v]), -14);
                    continue;
                }
                const double m = median(ms);
                worstMedian = std::max(worstMedian, m);
                out << QStringLiteral("    %1  median %2 ms  (max %3)\n")
                           .arg(QString::fromUtf8(kVisits[v]), -14)
                           .arg(m, 6, 'f', 1)
                           .arg(*std::max_element(ms.begin(), ms.end()), 0, 'f', 1);
            }
            out << QStringLiteral("    slowest page: median %1 ms\n").arg(worstMedian, 0, 'f', 1);
        }
    }

    // Growth of the start-up from one size of release to the next.
    for (int i = 1; i < results.size(); ++i) {
        const SizeResult& a = results.at(i - 1);
        const SizeResult& b = results.at(i);
        if (a.manager > 0)
            out << QStringLiteral("Growth %1 -> %2: %3 % (%4 -> %5 ms), %6 x\n")
                       .arg(a.name, b.name)
                       .arg((b.manager / a.manager - 1.0) * 100.0, 0, 'f', 1)
                       .arg(a.manager, 0, 'f', 1)
                       .arg(b.manager, 0, 'f', 1)
                       .arg(b.manager / a.manager, 0, 'f', 2);
    }
    return 0;
}
