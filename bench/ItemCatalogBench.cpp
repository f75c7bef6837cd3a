// Times the item catalogue at the size of a full item table: writes a
// 6,500-item ItemList.csv with its ItemEffect.h (or uses the GameServer folder
// given on the command line), loads it several times and runs typical
// searches; prints medians, with the first run beside them.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include "BenchFigures.h"
#include "ItemCatalog.h"

using namespace BenchFigures;

namespace {

// True only when every byte was taken and the flush handed Qt's buffer to the system; a short
// write counts as failure. Older content at the path is dropped.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush();
}

QByteArray benchHeader()
{
    // The eleven effect names that benchItems puts in its rows are all defined here, so a name
    // added there needs its line here too.
    QByteArray h = "#define EF_NONE 0\n#define EF_DAMAGE 2\n#define EF_AC 3\n#define EF_HP 4\n#define EF_MP 5\n"
                   "#define EF_STR 7\n#define EF_INT 8\n#define EF_DEX 9\n#define EF_CON 10\n#define EF_SANC 43\n"
                   "#define EF_CRITICAL 42\n#define EF_RESISTALL 54\n";
    // Adds 100 more defines, numbered 60 to 159 and so clear of the fixed ones, whose highest is
    // 54. No generated row uses them; they only give the header more lines to read.
    for (int i = 60; i < 160; ++i)
        h += "#define EF_EXTRA_" + QByteArray::number(i) + ' ' + QByteArray::number(i) + '\n';
    return h;
}

// Each field follows from the row number alone, so the same count gives the same bytes on every
// run and timings stay comparable.
QByteArray benchItems(int count)
{
    const char* const kinds[] = {"Espada", "Arco", "Cajado", "Peitoral", "Calça", "Luva", "Bota", "Elmo", "Anel",
                                 "Colar", "Escudo", "Poção", "Pergaminho"};
    const char* const effects[] = {"EF_DAMAGE", "EF_AC", "EF_HP", "EF_MP", "EF_STR", "EF_INT",
                                   "EF_DEX", "EF_CON", "EF_SANC", "EF_CRITICAL", "EF_RESISTALL"};
    QString out = QStringLiteral("# id,nome,mesh,score,unique,preco,pos,efeito,raridade,efeitos...\n");
    for (int i = 1; i <= count; ++i) {
        QStringList f;
        // Row 82, for example, becomes Calça_Bench_82 (82 % 13 = 4), mesh 182.2, score
        // 82.32.22.0.0, unique 0, price 820 and pos 2 (1 << 1), then two zeros.
        f << QString::number(i) << QStringLiteral("%1_Bench_%2").arg(QString::fromUtf8(kinds[i % 13])).arg(i % 97)
          << QStringLiteral("%1.%2").arg(100 + i % 900).arg(i % 4)
          << QStringLiteral("%1.%2.%3.0.0").arg(i % 400).arg(i % 50).arg(i % 30) << QString::number(i % 2)
          << QString::number(i * 10) << QString::number(1 << (i % 9)) << QStringLiteral("0") << QStringLiteral("0");
        // Zero to six name and value pairs, so row lengths vary. Row 82 gets five, from EF_INT,74
        // to EF_CRITICAL,78. The names are consecutive entries of an array of eleven, so none
        // repeats within a row.
        for (int k = 0; k < i % 7; ++k)
            f << QString::fromLatin1(effects[(i + k) % 11]) << QString::number((i * 7 + k) % 100);
        out += f.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    // Needed with a given folder as well: the variant list is written here, and the given folder
    // is only read.
    QTemporaryDir tmp;
    QString csvPath;
    QString headerPath;
    const QStringList args = app.arguments();
    if (args.size() > 1) {
        csvPath = args.at(1) + QStringLiteral("/ItemList.csv");
        headerPath = args.at(1) + QStringLiteral("/ItemEffect.h");
    } else {
        csvPath = tmp.filePath(QStringLiteral("ItemList.csv"));
        headerPath = tmp.filePath(QStringLiteral("ItemEffect.h"));
        QElapsedTimer t;
        t.start();
        // The rows are built inside this condition, so the time printed below covers generating
        // the texts as well as writing them.
        if (!writeFile(headerPath, benchHeader()) || !writeFile(csvPath, benchItems(6500))) {
            out << "nao foi possivel gravar os arquivos de teste\n";
            return 1;
        }
        out << "gravar ItemList.csv (6500 itens): " << ms(t) << " ms\n";
    }

    // Catalogues of the same, unchanged files share one parse; to time the
    // parse itself every run reads other bytes than the run before (the list
    // and a copy with one more comment line, in turns). Several runs,
    // medians, the first beside them (it also pays for cold caches).
    QFile source(csvPath);
    if (!source.open(QIODevice::ReadOnly)) {
        out << "nao foi possivel ler " << csvPath << '\n';
        return 1;
    }
    const QString variantPath = tmp.filePath(QStringLiteral("ItemList.variante.csv"));
    // The leading line break keeps the comment on a line of its own even when the source list
    // doesn't end with one.
    if (!writeFile(variantPath, source.readAll() + "\n# variante\n")) {
        out << "nao foi possivel gravar " << variantPath << '\n';
        return 1;
    }
    ItemCatalog catalog;
    QList<double> loads, shared;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer t;
        t.start();
        // Even runs read the original and odd ones the variant. Run 10, the last, is even, so the
        // catalogue ends up holding the original list for the searches below.
        if (!catalog.load(run % 2 ? variantPath : csvPath, headerPath)) {
            out << "falha: " << catalog.failureText() << '\n';
            return 1;
        }
        loads << ms(t);
    }
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer t;
        t.start();
        // A new object each time, while the catalogue above still holds the same files. The clock
        // stops before the object is destroyed, so only construction and loading count.
        ItemCatalog again;
        if (!again.load(csvPath, headerPath))
            return 1;
        shared << ms(t);
    }
    out << "carregar " << catalog.items.size() << " itens: mediana " << median(loads) << " ms de " << loads.size()
        << " (primeira " << loads.first() << " ms); de novo os mesmos arquivos (parse compartilhado): mediana "
        << median(shared) << " ms\n";

    // From a single letter to a string that no generated name contains, with one non-ASCII word
    // among them.
    const QStringList texts{QStringLiteral("espada"), QStringLiteral("82"), QStringLiteral("a"),
                            QStringLiteral("poção"), QStringLiteral("zzz"), QStringLiteral("bench_9")};
    for (const QString& text : texts) {
        QList<double> runs;
        int hits = 0;
        for (int run = 0; run < 21; ++run) {
            QElapsedTimer t;
            t.start();
            hits = int(catalog.searchItems(text, 500).size());
            runs << ms(t);
        }
        out << "buscar \"" << text << "\": " << hits << " resultados, mediana " << median(runs) << " ms de "
            << runs.size() << " (primeira " << runs.first() << " ms, pior "
            << *std::max_element(runs.begin(), runs.end()) << " ms)\n";
    }
    return 0;
}
