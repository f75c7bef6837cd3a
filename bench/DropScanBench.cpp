// Times the drop page at the size of a large release: the GameServer folder
// given on the command line (for example the one of "qel_demo_release
// --large", or of "--mobs 50000" for ten times that), or else 5,000 mob files
// of 1,040 bytes and an NPCGener.txt written to a temporary folder.
// Prints, each as the median of several runs beside the first one:
// - the scan of npc/ (MobDropModel::scanMobs);
// - the page's whole reload (scan, gameconfig.txt, BlockDropItem.txt and the
//   mob list filled);
// - the mob filter, one keystroke at a time, from the new text until the
//   page has painted what changed (median and worst), typed after the field
//   took the focus;
// and one mob load and the gameconfig.txt drop section.
// Runs offscreen; QEL_BENCH_RUNS sets the number of runs (default 11).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>

#include "DropManagerWidget.h"
#include "KeystrokeTimes.h"
#include "MobDropModel.h"
#include "QelTheme.h"

using namespace BenchFigures;

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush();
}

bool writeRelease(const QString& gameServer, int mobs)
{
    if (!QDir().mkpath(gameServer + QStringLiteral("/npc")))
        return false;
    QByteArray gener;
    for (int i = 0; i < mobs; ++i) {
        const QByteArray name = "BenchMob" + QByteArray::number(i);
        QByteArray rec(1040, '\0');
        rec.replace(0, name.size(), name);
        qToLittleEndian<qint32>(1 + i % 400, rec.data() + 92);
        qToLittleEndian<quint16>(quint16(1 + i % 6500), rec.data() + 284);
        if (!writeFile(gameServer + QStringLiteral("/npc/") + QString::fromLatin1(name), rec))
            return false;
        if (i % 10 == 0)
            gener += "#\t[BENCH]\n\tLeader:\t\t" + name + "\n\tStartX:\t\t2100\n\tStartY:\t\t2100\n";
    }
    QByteArray config = "ServerIP: 192.0.2.10\nGame server drop\n";
    for (int k = 0; k < 7; ++k)
        config += "400 400 400 400 400 400 400 400 400 400\n";
    return writeFile(gameServer + QStringLiteral("/NPCGener.txt"), gener)
           && writeFile(gameServer + QStringLiteral("/gameconfig.txt"), config);
}

// The mob filter's keystrokes (see KeystrokeTimes), each printed with
// QEL_BENCH_DETAIL set.
QList<double> keystrokes(QWidget* page, QLineEdit* field, const QStringList& texts)
{
    const KeystrokeTimes times = KeystrokeTimes::type(page, field, texts);
    if (qEnvironmentVariableIsSet("QEL_BENCH_DETAIL")) {
        for (int i = 0; i < times.total.size(); ++i)
            QTextStream(stdout) << "  '" << times.texts.at(i) << "': " << times.total.at(i) << " ms\n";
    }
    return times.total;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QelTheme::apply(app, QelTheme::Dark);
    QTextStream out(stdout);
    const int runs = qMax(3, qEnvironmentVariableIsSet("QEL_BENCH_RUNS") ? qEnvironmentVariableIntValue("QEL_BENCH_RUNS")
                                                                          : 11);

    QTemporaryDir tmp;
    QString gameServer;
    if (app.arguments().size() > 1) {
        gameServer = app.arguments().at(1);
    } else {
        gameServer = tmp.filePath(QStringLiteral("GameServer"));
        if (!writeRelease(gameServer, 5000)) {
            out << "nao foi possivel gravar os arquivos de teste\n";
            return 1;
        }
    }

    MobDropModel model;
    model.setGameServerPath(gameServer);
    QList<double> scans;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        if (!model.scanMobs()) {
            out << "falha: " << model.lastError << '\n';
            return 1;
        }
        scans << ms(t);
    }
    int leaders = 0;
    for (const MobDropEntry& e : model.mobs)
        leaders += e.inNpcGener ? 1 : 0;
    out << "scanMobs: " << model.mobs.size() << " mobs (" << leaders << " em NPCGener): primeira " << scans.first()
        << " ms, mediana de " << runs << ' ' << median(scans) << " ms, pior " << worst(scans) << " ms\n";

    {
        QList<double> builds;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            DropManagerWidget page;
            builds << ms(t);
        }
        out << "pagina Drop, construir: primeira " << builds.first() << " ms, mediana " << median(builds) << " ms\n";
    }
    {
        DropManagerWidget page;
        page.resize(1100, 700);
        page.setGameServerPath(gameServer);
        QList<double> reloads;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            page.reload();
            reloads << ms(t);
        }
        out << "pagina Drop, reload (varredura, taxas, bloqueados, lista): primeira " << reloads.first()
            << " ms, mediana " << median(reloads) << " ms\n";

        page.show();
        QCoreApplication::processEvents();
        page.repaint();
        QLineEdit* field = page.findChild<QLineEdit*>();
        // The operator clicks into the field before typing.
        page.activateWindow();
        QApplication::setActiveWindow(&page);
        field->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        const QStringList texts{QStringLiteral("lobo"), QStringLiteral("lv 12"), QStringLiteral("cinzento"),
                                QStringLiteral("zzz"), QStringLiteral("★"), QStringLiteral("e")};
        QList<double> first = keystrokes(&page, field, texts);
        QList<double> all = first;
        for (int run = 1; run < qMax(1, runs / 4); ++run)
            all += keystrokes(&page, field, texts);
        out << "filtro de mobs, tecla ate a lista pintada (" << all.size() << " teclas): mediana " << median(all)
            << " ms, pior " << worst(all) << " ms (meta: mediana <= 16 ms, pior <= 50 ms); primeira rodada: mediana "
            << median(first) << " ms, pior " << worst(first) << " ms\n";
    }

    QElapsedTimer t;
    t.start();
    const bool loaded = !model.mobs.isEmpty() && model.loadMobInventory(model.mobs.first().fileName);
    out << "loadMobInventory: " << (loaded ? "ok" : "falhou") << ", " << ms(t) << " ms\n";
    t.restart();
    const bool taxes = model.loadDropTaxes();
    out << "loadDropTaxes: " << (taxes ? "ok" : "falhou") << ", " << ms(t) << " ms\n";
    return 0;
}
