// Start-up time of qel_manager beside a bare QMainWindow program, measured the
// same way for both: from just before the program is launched to the end of
// its first painted window, offscreen. The programs are unchanged; the
// qel_firstpaint plugin (built next to this program) is loaded into each with
// QT_QPA_GENERIC_PLUGINS, notes the monotonic clock once the first window is
// painted and ends the process. Each launch gets an empty settings store of its
// own and starts in the release folder, so qel_manager detects the release as
// on a first start. One warm-up launch of each is not counted; then the two
// programs alternate and the medians of the runs are printed with their ratio.
//
// Build without sanitizers, then run from anywhere:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_TESTS=OFF
//   cmake --build build-bench --parallel 6 --target qel_manager qel_demo_release qel_bench_startup
//   build-bench/bench/qel_bench_startup [--runs 10] [--release DIR]
// Without --release, a `qel_demo_release --large` folder is generated in a
// temporary folder first. --manager and --bare name other programs to compare.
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

const int kLaunchTimeoutMs = 60000;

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

// One launch: milliseconds from just before the start to the end of the first
// painted window (and to its start in *beganMs), or a negative value (with the
// reason in *error).
double launchOnce(const QString& program, const QString& releaseDir, const QString& pluginDir, double* beganMs,
                  QString* error)
{
    QTemporaryDir config;
    if (!config.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return -1;
    }
    const QString stampFile = config.filePath(QStringLiteral("firstpaint.txt"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), pluginDir);
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("qel_firstpaint"));
    env.insert(QStringLiteral("QEL_FIRSTPAINT_OUT"), stampFile);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(releaseDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    const long long started = monotonicNs();
    process.start(program, {});
    if (!process.waitForStarted(kLaunchTimeoutMs)) {
        *error = QStringLiteral("%1 could not be started: %2").arg(program, process.errorString());
        return -1;
    }
    if (!process.waitForFinished(kLaunchTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("%1 did not paint within %2 s").arg(program).arg(kLaunchTimeoutMs / 1000);
        return -1;
    }
    QFile stamp(stampFile);
    if (!stamp.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 ended (code %2) without painting a window").arg(program).arg(process.exitCode());
        return -1;
    }
    const QList<QByteArray> stamps = stamp.readAll().simplified().split(' ');
    bool ok1 = false;
    bool ok2 = false;
    const long long began = stamps.value(0).toLongLong(&ok1);
    const long long painted = stamps.value(1).toLongLong(&ok2);
    if (!ok1 || !ok2 || began < started || painted < began) {
        *error = QStringLiteral("unreadable stamp from %1").arg(program);
        return -1;
    }
    *beganMs = double(began - started) / 1e6;
    return double(painted - started) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString here = QCoreApplication::applicationDirPath();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Launch to first painted window: qel_manager and a bare window."));
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Counted launches of each program."),
                                  QStringLiteral("N"), QStringLiteral("10"));
    QCommandLineOption releaseOption(QStringLiteral("release"), QStringLiteral("Release folder to start in."),
                                     QStringLiteral("DIR"));
    QCommandLineOption managerOption(QStringLiteral("manager"), QStringLiteral("qel_manager to measure."),
                                     QStringLiteral("PATH"), here + QStringLiteral("/../app/qel_manager"));
    QCommandLineOption bareOption(QStringLiteral("bare"), QStringLiteral("Bare window program to compare with."),
                                  QStringLiteral("PATH"), here + QStringLiteral("/qel_bench_bare_window"));
    parser.addOptions({runsOption, releaseOption, managerOption, bareOption});
    parser.process(app);

    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString pluginDir = here + QStringLiteral("/plugins");

    QTemporaryDir generated;
    QString releaseDir = parser.value(releaseOption);
    if (releaseDir.isEmpty()) {
        releaseDir = generated.filePath(QStringLiteral("release"));
        err << "generating a --large demo release in " << releaseDir << " ...\n";
        err.flush();
        const int code = QProcess::execute(here + QStringLiteral("/../tools/qel_demo_release"),
                                           {QStringLiteral("--large"), releaseDir});
        if (code != 0) {
            err << "qel_demo_release failed (" << code << ")\n";
            return 1;
        }
    }
    releaseDir = QDir(releaseDir).absolutePath();

    // Absolute paths: each program starts in the release folder.
    Target targets[] = {{QStringLiteral("qel_manager"), QFileInfo(parser.value(managerOption)).absoluteFilePath(), {}, {}},
                        {QStringLiteral("bare window"), QFileInfo(parser.value(bareOption)).absoluteFilePath(), {}, {}}};

    QString error;
    double began = 0;
    for (const Target& t : targets) {
        if (launchOnce(t.program, releaseDir, pluginDir, &began, &error) < 0) {
            err << "warm-up failed: " << error << '\n';
            return 1;
        }
    }
    for (int i = 0; i < runs; ++i) {
        // Alternate the order so that neither program always runs second.
        for (int k = 0; k < 2; ++k) {
            Target& t = targets[(i + k) % 2];
            const double ms = launchOnce(t.program, releaseDir, pluginDir, &began, &error);
            if (ms < 0) {
                err << "run " << (i + 1) << " failed: " << error << '\n';
                return 1;
            }
            t.runsMs.push_back(ms);
            t.beginsMs.push_back(began);
        }
    }

    out << "Launch to first painted window, offscreen, " << runs << " runs each, release " << releaseDir << '\n';
    for (const Target& t : targets) {
        const auto [lo, hi] = std::minmax_element(t.runsMs.begin(), t.runsMs.end());
        out << QStringLiteral("  %1  median %2 ms  (min %3, max %4; first paint began at %5 ms)\n")
                   .arg(t.label, -12)
                   .arg(median(t.runsMs), 7, 'f', 1)
                   .arg(*lo, 0, 'f', 1)
                   .arg(*hi, 0, 'f', 1)
                   .arg(median(t.beginsMs), 0, 'f', 1);
    }
    const double bare = median(targets[1].runsMs);
    const double bareBegan = median(targets[1].beginsMs);
    out << QStringLiteral("  ratio        %1 (qel_manager / bare window; %2 to the start of the first paint)\n")
               .arg(bare > 0 ? median(targets[0].runsMs) / bare : 0.0, 0, 'f', 2)
               .arg(bareBegan > 0 ? median(targets[0].beginsMs) / bareBegan : 0.0, 0, 'f', 2);
    return 0;
}
