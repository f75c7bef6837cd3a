#include "DemoRelease.h"

#include <QFile>

// The outside programs and files the release expects, for a machine that
// has none of them (or whose real docker must not be driven by a demo). The
// sources are kept as plain files in tools/standins and built in as
// resources; each is copied to its place below the release:
//   QEL.exe                          the game client (a bash script the demo's wine runs)
//   QEL_Docker/docker-compose.yml    the compose file the docker page finds from the release
//   scripts/backup-runtime.sh        the runtime backup the docker page runs
//   demo-bin/wine, demo-bin/docker   stand-ins that scripts/demo.sh puts first on the PATH
bool writeDemoStandins(const DemoOptions& options, QString* error)
{
    struct Standin
    {
        const char* resource;
        const char* target;
        bool executable;
    };
    const Standin standins[] = {
        {":/standins/QEL.exe", "QEL.exe", true},
        {":/standins/docker-compose.yml", "QEL_Docker/docker-compose.yml", false},
        {":/standins/backup-runtime.sh", "scripts/backup-runtime.sh", true},
        {":/standins/wine", "demo-bin/wine", true},
        {":/standins/docker", "demo-bin/docker", true},
    };
    for (const Standin& s : standins) {
        QFile source(QLatin1String(s.resource));
        if (!source.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Recurso ausente no gerador: %1").arg(QLatin1String(s.resource));
            return false;
        }
        const QString path = options.root + QLatin1Char('/') + QLatin1String(s.target);
        if (!demoWriteFile(path, source.readAll(), error))
            return false;
        if (s.executable
            && !QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                | QFileDevice::ExeOther)) {
            *error = QStringLiteral("Nao foi possivel tornar %1 executavel").arg(path);
            return false;
        }
    }
    // A fresh release starts from the services' initial state.
    QFile::remove(options.root + QStringLiteral("/QEL_Docker/.estado-demo"));
    return true;
}
