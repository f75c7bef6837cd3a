/*
 * Creates the DataServer and GameServer folders and puts one bash script in each, both made from
 * the same template and differing only in name.
 */
#include "DemoRelease.h"

#include <QDir>

// Stand-ins for the two server programs: a start line, a heartbeat every few
// seconds, a clean end on SIGTERM.
static QByteArray serverScript(const QByteArray& name)
{
    // Bash delays a trap until the foreground command ends, but a signal interrupts wait at once.
    // Running sleep in the background therefore lets SIGTERM act without sitting out the 3
    // seconds.
    return "name='" + name + "'\n"
           "trap 'echo \"[$name] SIGTERM recebido, gravando dados...\"; sleep 0.3; echo \"[$name] encerrado.\"; exit 0' TERM\n"
           "echo \"[$name] iniciando (pid $$) em $(pwd)\"\n"
           "n=0\n"
           "while true; do\n"
           "  sleep 3 & wait $!\n"
           "  n=$((n+1))\n"
           "  echo \"[$name] ativo: ciclo $n, jogadores online: $((n % 7))\"\n"
           "done\n";
}

bool writeDemoServers(const DemoOptions& options, QString* error)
{
    const QString ds = options.root + QStringLiteral("/DataServer");
    const QString gs = options.root + QStringLiteral("/GameServer");
    if (!QDir().mkpath(ds + QStringLiteral("/account")) || !QDir().mkpath(gs)) {
        *error = QStringLiteral("Nao foi possivel criar %1").arg(options.root);
        return false;
    }
    return demoWriteScript(ds + QStringLiteral("/dbsrv"), serverScript("dbsrv"), error)
           && demoWriteScript(gs + QStringLiteral("/zrsrv"), serverScript("zrsrv"), error);
}
