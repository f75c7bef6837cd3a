// Times a theme switch of qel_manager as the operator meets it: from choosing
// the other mode until the window has painted it, once the window was opened
// and again after every page, every section of the events hub and every tab
// was shown (and the items catalogue loaded). Runs offscreen in a release
// folder; prints the median and the worst of several switches each way.
//
// Build without sanitizers, then run:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_TESTS=OFF
//   cmake --build build-bench --target qel_demo_release qel_bench_theme_switch
//   build-bench/tools/qel_demo_release --large /tmp/large-release
//   build-bench/bench/qel_bench_theme_switch /tmp/large-release [--switches 7]
// QEL_BENCH_DETAIL=1 also times a switch after each page was shown.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include "GameToolsPanel.h"
#include "ItemsPage.h"
#include "ItemsUnifiedPage.h"
#include "BenchFigures.h"
#include "QelTheme.h"
#include "ServerManager.h"

using namespace BenchFigures;

namespace {

// Lets queued work (polish requests, layouts, deferred builds) run and the
// window paint it.
void settle(QWidget* window)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &frame);
}

// One switch the way the settings page makes it: the mode is stored, the
// window applies it; then the next frame paints the window.
double switchTo(ServerManager& w, QelTheme::Mode mode)
{
    QElapsedTimer t;
    t.start();
    QelTheme::savePreferredMode(mode);
    w.onThemeChanged();
    settle(&w);
    return ms(t);
}

// Switches back and forth; prints and returns the medians of both ways.
double measure(ServerManager& w, int switches, const QString& label)
{
    QList<double> toLight;
    QList<double> toDark;
    for (int i = 0; i < switches; ++i) {
        toLight << switchTo(w, QelTheme::Light);
        toDark << switchTo(w, QelTheme::Dark);
    }
    QTextStream(stdout) << label << ": escuro->claro mediana " << median(toLight) << " ms (pior " << worst(toLight)
                        << "), claro->escuro mediana " << median(toDark) << " ms (pior " << worst(toDark) << ")\n";
    return std::max(median(toLight), median(toDark));
}

void showEverything(ServerManager& w)
{
    for (int page = 0; page < ServerManager::kPageCount; ++page) {
        w.selectPage(page);
        settle(&w);
        if (auto* items = qobject_cast<ItemsUnifiedPage*>(w.page(page)))
            items->catalogPage()->reload();
        if (auto* hub = qobject_cast<GameToolsPanel*>(w.page(page))) {
            for (int section = 0; section < 9; ++section) {
                hub->setNavIndex(section);
                settle(&w);
            }
        }
        if (qEnvironmentVariableIsSet("QEL_BENCH_DETAIL"))
            measure(w, 1, QStringLiteral("  depois da pagina %1").arg(page));
        // Every tab of the page, nested ones included.
        for (int round = 0; round < 3; ++round) {
            for (QTabWidget* tabs : w.page(page)->findChildren<QTabWidget*>()) {
                if (!tabs->isVisible())
                    continue;
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    settle(&w);
                }
                tabs->setCurrentIndex(0);
            }
        }
    }
    w.selectPage(8);
    settle(&w);
    if (qEnvironmentVariableIsSet("QEL_BENCH_DETAIL"))
        QTextStream(stdout) << "  " << w.findChildren<QWidget*>().size() << " widgets\n";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QEL Manager"));
    QCoreApplication::setOrganizationName(QStringLiteral("ZRProject"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tempo de troca de tema do qel_manager"));
    parser.addHelpOption();
    QCommandLineOption switchesOption(QStringLiteral("switches"), QStringLiteral("Trocas em cada sentido."),
                                      QStringLiteral("N"), QStringLiteral("7"));
    parser.addOption(switchesOption);
    parser.addPositionalArgument(QStringLiteral("release"), QStringLiteral("Pasta Release (qel_demo_release --large)"));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        QTextStream(stderr) << "uso: qel_bench_theme_switch RELEASE [--switches N]\n";
        return 2;
    }
    const int switches = qMax(1, parser.value(switchesOption).toInt());

    // A settings store of its own; the release is detected from its folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    if (!QDir::setCurrent(parser.positionalArguments().first())) {
        QTextStream(stderr) << "pasta nao encontrada: " << parser.positionalArguments().first() << "\n";
        return 2;
    }

    QelTheme::savePreferredMode(QelTheme::Dark);
    QelTheme::apply(app, QelTheme::Dark);
    ServerManager w;
    w.showPage(QStringLiteral("servers"));
    w.show();
    w.resize(1320, 860);
    settle(&w);

    const double opened = measure(w, switches, QStringLiteral("janela aberta"));
    showEverything(w);
    const double everything = measure(w, switches, QStringLiteral("todas as paginas vistas"));
    QTextStream(stdout) << "pior mediana: " << std::max(opened, everything) << " ms (meta 300 ms)\n";
    return 0;
}
