/*
 * Command-line entry point of the demo release generator, plus the two file helpers the area
 * writers share. main turns the arguments into one DemoOptions, then passes it to each writer in
 * turn until one fails. A writer reports failure by returning false and filling the error text,
 * which main prints before exiting with 1.
 */
#include "DemoRelease.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

bool demoWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("Nao foi possivel criar a pasta de %1").arg(path);
        return false;
    }
    QFile f(path);
    // The flush belongs to the check because write may only fill QFile's buffer; without it, a
    // full disk could show up only at close, where nobody looks. The file is truncated on opening,
    // so a failed write does not leave the old content behind.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush()) {
        *error = QStringLiteral("Falha ao gravar %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool demoWriteScript(const QString& path, const QByteArray& body, QString* error)
{
    // The interpreter line is added here, so callers pass only the script body.
    if (!demoWriteFile(path, "#!/bin/bash\n" + body, error))
        return false;
    // Adds the execute bits to the permissions the new file already has, leaving its read and
    // write bits as they are.
    if (!QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                         | QFileDevice::ExeOther)) {
        *error = QStringLiteral("Nao foi possivel tornar %1 executavel").arg(path);
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qel_demo_release"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Gera uma pasta Release sintetica para demonstracao e benchmarks."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("pasta"), QStringLiteral("Pasta Release a criar."));
    QCommandLineOption items(QStringLiteral("items"), QStringLiteral("Numero de itens."), QStringLiteral("N"));
    QCommandLineOption mobs(QStringLiteral("mobs"), QStringLiteral("Numero de arquivos de mob."), QStringLiteral("N"));
    QCommandLineOption accounts(QStringLiteral("accounts"), QStringLiteral("Numero de contas."), QStringLiteral("N"));
    QCommandLineOption generators(QStringLiteral("generators"),
                                  QStringLiteral("Numero de geradores extras do NPCGener.txt."), QStringLiteral("N"));
    QCommandLineOption large(QStringLiteral("large"),
                             QStringLiteral("Escala de benchmark: 6500 itens, 5000 mobs, 1000 contas, 200 geradores."));
    QCommandLineOption huge(QStringLiteral("huge"),
                            QStringLiteral("Dez vezes a escala de benchmark: 65000 itens, 50000 mobs, 10000 contas, "
                                           "2000 geradores."));
    parser.addOptions({items, mobs, accounts, generators, large, huge});
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // arguments that parsed.
    parser.process(app);

    QTextStream err(stderr);
    if (parser.positionalArguments().size() != 1) {
        err << "uso: qel_demo_release [--large|--huge] [--items N] [--mobs N] [--accounts N] [--generators N] PASTA\n";
        return 2;
    }

    DemoOptions options;
    // Made absolute once, so the paths the writers build do not depend on the current folder.
    options.root = QDir(parser.positionalArguments().first()).absolutePath();
    if (parser.isSet(large)) {
        options.items = 6500;
        options.mobs = 5000;
        options.accounts = 1000;
        options.generators = 200;
    }
    // Tested after --large, so --huge wins when both are given.
    if (parser.isSet(huge)) {
        options.items = 65000;
        options.mobs = 50000;
        options.accounts = 10000;
        options.generators = 2000;
    }
    // An absent option counts as success and leaves the default or preset alone. Text that is not
    // an integer, or a negative number, is refused before out is touched; 0 is accepted.
    auto number = [&](const QCommandLineOption& o, int* out) {
        if (!parser.isSet(o))
            return true;
        bool ok = false;
        const int v = parser.value(o).toInt(&ok);
        if (!ok || v < 0)
            return false;
        *out = v;
        return true;
    };
    // Runs after the presets so that explicit numbers override them: --large --mobs 10 gives 6500
    // items but 10 mobs.
    if (!number(items, &options.items) || !number(mobs, &options.mobs) || !number(accounts, &options.accounts)
        || !number(generators, &options.generators)) {
        err << "valor invalido: use um numero inteiro >= 0\n";
        return 2;
    }

    QString error;
    // One writer per area, in this order: later areas add to what the
    // earlier ones wrote (the events' generators, the mobs' drops).
    using Writer = bool (*)(const DemoOptions&, QString*);
    const Writer writers[] = {
        writeDemoServers,
        writeDemoAccounts,
        writeDemoGameData,
        writeDemoItemEditor,
        writeDemoConfigs,
        writeDemoMobs,
        writeDemoEvents,
        writeDemoDrops,
        writeDemoMissions,
        writeDemoServerFiles,
        writeDemoStandins,
    };
    bool ok = true;
    for (const Writer write : writers) {
        // The assignment is intended: ok keeps the result for the test after the loop. Stopping
        // here leaves the files of earlier writers in place.
        if (!(ok = write(options, &error)))
            break;
    }
    if (!ok) {
        err << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "Release de demonstracao em " << options.root << '\n';
    return 0;
}
