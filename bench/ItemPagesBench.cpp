// Times the item pages at the size of a full item table (6,500 items), as the
// operator meets them: a keystroke in the catalogue's search field until the
// table is painted, the same in the item editor, loading a 6,500-item
// ItemList.csv into the editor, and the ItemList.bin export beside a plain and
// a durable write of the same 910,000 bytes. Runs offscreen; prints its figures.
//   qel_bench_item_pages [RELEASE] [EXPORT_FOLDER]
// QEL_BENCH_DETAIL=1 prints every keystroke; QEL_BENCH_ROUNDS=N repeats the
// catalogue's keystrokes N times (for a profiler); QEL_BENCH_EXPORT_RUNS=N
// sets the number of export runs (15).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include "DemoRelease.h"
#include "ItemBrowserWidget.h"
#include "ItemCatalog.h"
#include "ItemEditorPage.h"
#include "ItemEntryTableModel.h"
#include "ItemFiles.h"
#include "ItemsUnifiedPage.h"
#include "KeystrokeTimes.h"
#include "QelTheme.h"

// The demo generator's file helpers live beside its main(); these stand in.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush())
        return true;
    *error = QStringLiteral("Falha ao gravar %1").arg(path);
    return false;
}

bool demoWriteScript(const QString& path, const QByteArray& body, QString* error)
{
    return demoWriteFile(path, "#!/bin/bash\n" + body, error);
}

using namespace BenchFigures;

namespace {

// The keystrokes of the texts (see KeystrokeTimes), each printed with
// QEL_BENCH_DETAIL set. Returns the worst and the median keystroke.
QPair<double, double> keystrokes(QWidget* window, QLineEdit* field, const QStringList& texts)
{
    const KeystrokeTimes keys = KeystrokeTimes::type(window, field, texts);
    const QList<double>& times = keys.total;
    const bool detail = qEnvironmentVariableIsSet("QEL_BENCH_DETAIL");
    if (detail) {
        for (int i = 0; i < times.size(); ++i)
            QTextStream(stdout) << "  '" << keys.texts.at(i) << "': " << keys.work.at(i) << " + pintura "
                                << times.at(i) - keys.work.at(i) << " ms\n";
        QList<double> paints;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer t;
            t.start();
            window->repaint();
            paints << ms(t);
        }
        QTextStream(stdout) << "  (a janela inteira, sem tecla: mediana " << median(paints) << " ms)\n";
    }
    return {worst(times), median(times)};
}

// open, write every byte, close: no sync.
bool plainWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return f.error() == QFileDevice::NoError;
}

// What a durable replacement of a file costs at the least: the bytes into a
// temporary file beside the target, one fdatasync, a rename over the target.
bool durableWrite(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    const bool synced = ::fdatasync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed && ::rename(temporary.constData(), target.constData()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QelTheme::apply(app, QelTheme::Dark);
    QTextStream out(stdout);

    QTemporaryDir tmp;
    DemoOptions options;
    // Arguments: [release folder] [folder for the export]; an empty or no
    // release folder writes a 6,500-item demo release first.
    const bool generate = argc <= 1 || argv[1][0] == '\0';
    options.root = generate ? tmp.path() : QString::fromLocal8Bit(argv[1]);
    options.items = 6500;
    QString error;
    if (generate && (!writeDemoGameData(options, &error) || !writeDemoItemEditor(options, &error))) {
        out << error << '\n';
        return 1;
    }
    {
        // What the two pages add to the main window's start-up: built, not loaded.
        QList<double> builds, constructs;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            ItemsUnifiedPage items;
            ItemEditorPage editor;
            constructs << ms(t);
            items.resize(1050, 640);
            editor.resize(1050, 640);
            items.show();
            editor.show();
            QCoreApplication::processEvents();
            builds << ms(t);
        }
        out << "paginas Itens e Editar Itens: construir " << median(constructs) << " ms, construir e mostrar "
            << median(builds) << " ms (medianas)\n";
    }

    const QString gs = options.root + QStringLiteral("/GameServer/");
    const QString editorCsv = options.root + QStringLiteral("/ItemEditor/ItemList.csv");

    ItemCatalog catalog;
    if (!catalog.load(gs + QStringLiteral("ItemList.csv"), gs + QStringLiteral("ItemEffect.h"))) {
        out << "falha: " << catalog.failureText() << '\n';
        return 1;
    }
    out << "catalogo: " << catalog.items.size() << " itens\n";

    const QStringList typical{QStringLiteral("espada"), QStringLiteral("82"), QStringLiteral("a"),
                              QStringLiteral("poção"), QStringLiteral("zzz"), QStringLiteral("dragão_9"),
                              QStringLiteral("6499")};
    // Per text the median of 50 calls (the scheduler's hiccups aside), and
    // the slowest text.
    double worstSearch = 0;
    QString worstText;
    for (const QString& text : typical) {
        QList<double> runs;
        int hits = 0;
        for (int run = 0; run < 50; ++run) {
            QElapsedTimer t;
            t.start();
            hits = int(catalog.searchItems(text, 500).size());
            runs << ms(t);
        }
        out << "  searchItems(\"" << text << "\", 500): " << hits << " itens, mediana " << median(runs) << " ms, pior "
            << *std::max_element(runs.begin(), runs.end()) << " ms\n";
        if (median(runs) > worstSearch) {
            worstSearch = median(runs);
            worstText = text;
        }
    }
    out << "searchItems, texto tipico mais lento (\"" << worstText << "\"): " << worstSearch
        << " ms (meta <= 1 ms)\n";

    {
        ItemBrowserWidget browser;
        browser.resize(1050, 560);
        browser.show();
        QCoreApplication::processEvents();
        browser.setCatalog(&catalog);
        browser.repaint();
        const int rounds = qEnvironmentVariableIntValue("QEL_BENCH_ROUNDS");
        for (int r = 1; r < rounds; ++r)
            keystrokes(&browser, browser.findChild<QLineEdit*>(), {QStringLiteral("espada"), QStringLiteral("824")});
        const auto [worst, med] = keystrokes(&browser, browser.findChild<QLineEdit*>(),
                                             {QStringLiteral("espada"), QStringLiteral("824"), QStringLiteral("zz")});
        out << "catalogo, tecla ate a tabela pintada: pior " << worst << " ms, mediana " << med
            << " ms (meta <= 16 ms)\n";
    }

    {
        QList<double> loads;
        ItemEditorPage editor;
        editor.resize(1050, 560);
        editor.show();
        QCoreApplication::processEvents();
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            editor.loadCsv(editorCsv);
            QCoreApplication::processEvents();
            editor.repaint();
            loads << ms(t);
        }
        out << "editor, carregar " << editor.tableModel()->entryCount() << " itens: pior "
            << *std::max_element(loads.begin(), loads.end()) << " ms, mediana " << median(loads)
            << " ms (meta <= 150 ms)\n";

        QLineEdit* search = nullptr;
        for (QLineEdit* e : editor.findChildren<QLineEdit*>()) {
            if (e->placeholderText() == QLatin1String("Buscar nome ou ID..."))
                search = e;
        }
        const auto [worst, med] =
            keystrokes(&editor, search, {QStringLiteral("espada"), QStringLiteral("824"), QStringLiteral("zz")});
        out << "editor, tecla ate a tabela pintada: pior " << worst << " ms, mediana " << med
            << " ms (meta <= 16 ms)\n";

        // The export beside two writes of the same bytes in the same folder:
        // a plain one (open, write, close: the data may still sit in the page
        // cache) and a durable one (write a temporary file, fdatasync, rename
        // over the target), which is what a save that survives a power cut
        // costs. The three take turns, run after run; medians, and the first
        // run of each.
        const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
        const QString binPath = folder + QStringLiteral("/ItemList.bench.bin");
        const QString plainPath = folder + QStringLiteral("/plain.bench.bin");
        const QString durablePath = folder + QStringLiteral("/durable.bench.bin");
        const QByteArray bytes = ItemFiles::binImage(editor.tableModel()->entries());
        const int runs = qMax(1, qEnvironmentVariableIsSet("QEL_BENCH_EXPORT_RUNS")
                                     ? qEnvironmentVariableIntValue("QEL_BENCH_EXPORT_RUNS")
                                     : 15);
        QList<double> plain, durable, exported, images;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            if (ItemFiles::binImage(editor.tableModel()->entries()).size() != bytes.size())
                return 1;
            images << ms(t);

            t.restart();
            if (!plainWrite(plainPath, bytes))
                return 1;
            plain << ms(t);

            t.restart();
            if (!durableWrite(durablePath, bytes))
                return 1;
            durable << ms(t);

            t.restart();
            if (!editor.exportBin(binPath))
                return 1;
            exported << ms(t);
        }
        QFile::remove(binPath);
        QFile::remove(plainPath);
        QFile::remove(durablePath);
        out << "exportar ItemList.bin (" << runs << " vezes, medianas; primeira entre parenteses), em " << folder
            << ":\n";
        out << "  exportacao: " << median(exported) << " ms (" << exported.first() << "), dos quais montar a tabela "
            << median(images) << " ms (" << images.first() << ")\n";
        out << "  escrita duravel de " << bytes.size() << " bytes (write, fdatasync, rename): " << median(durable)
            << " ms (" << durable.first() << ")\n";
        out << "  escrita simples (write, sem sync): " << median(plain) << " ms (" << plain.first() << ")\n";
        out << "  razao exportacao / escrita duravel: " << median(exported) / qMax(median(durable), 1e-6)
            << "x (meta <= 1.5x); exportacao / escrita simples: " << median(exported) / qMax(median(plain), 1e-6)
            << "x\n";
    }
    return 0;
}
