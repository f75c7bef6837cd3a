// Times the drop page's scan of npc/ at the size of a large release: the
// GameServer folder given on the command line (for example the one of
// "qel_demo_release --large"), or else 5,000 mob files of 1,040 bytes and an
// NPCGener.txt written to a temporary folder. Also times one mob load and
// the gameconfig.txt drop section.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include "MobDropModel.h"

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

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
    double first = 0;
    double best = 1e9;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer t;
        t.start();
        if (!model.scanMobs()) {
            out << "falha: " << model.lastError << '\n';
            return 1;
        }
        const double ms = t.nsecsElapsed() / 1000000.0;
        if (run == 0)
            first = ms;
        best = qMin(best, ms);
    }
    int leaders = 0;
    for (const MobDropEntry& e : model.mobs)
        leaders += e.inNpcGener ? 1 : 0;
    out << "scanMobs: " << model.mobs.size() << " mobs (" << leaders << " em NPCGener): primeira " << first
        << " ms, melhor de 10 " << best << " ms (alvo <= 50 ms)\n";

    QElapsedTimer t;
    t.start();
    const bool loaded = !model.mobs.isEmpty() && model.loadMobInventory(model.mobs.first().fileName);
    out << "loadMobInventory: " << (loaded ? "ok" : "falhou") << ", " << t.nsecsElapsed() / 1000000.0 << " ms\n";
    t.restart();
    const bool taxes = model.loadDropTaxes();
    out << "loadDropTaxes: " << (taxes ? "ok" : "falhou") << ", " << t.nsecsElapsed() / 1000000.0 << " ms\n";
    return 0;
}
