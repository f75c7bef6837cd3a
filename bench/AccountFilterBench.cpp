// Times the accounts page's list filter at the size of a large server: each
// keystroke in the filter field until the editor is painted again. Runs
// offscreen over the accounts of a release (qel_demo_release --huge makes
// 10,000 of them) and prints the median and the worst keystroke.
//   qel_bench_account_filter RELEASE
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTextStream>

#include <algorithm>

#include "AccountEditorWidget.h"
#include "KeystrokeTimes.h"
#include "QelTheme.h"

using namespace BenchFigures;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "uso: qel_bench_account_filter RELEASE\n";
        return 2;
    }
    QelTheme::apply(app, QelTheme::Dark);
    AccountEditorWidget editor;
    editor.resize(1100, 700);
    editor.setAccountRoot(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/DataServer/account"));
    editor.show();
    QCoreApplication::processEvents();
    auto* list = editor.findChild<QListWidget*>();
    QLineEdit* field = nullptr;
    for (QLineEdit* e : editor.findChildren<QLineEdit*>()) {
        if (e->placeholderText() == QStringLiteral("Buscar conta"))
            field = e;
    }
    if (!list || !field) {
        out << "campo de filtro nao encontrado\n";
        return 1;
    }
    out << "contas: " << list->count() << '\n';

    // Each keystroke from the new text until the window painted what changed.
    const QList<double> times = KeystrokeTimes::type(&editor, field,
                                                     {QStringLiteral("aldair1"), QStringLiteral("1015"),
                                                      QStringLiteral("ma"), QStringLiteral("zz")})
                                    .total;
    out << "linhas no fim: " << list->count() << '\n';
    out << "filtro de contas, tecla ate a lista pintada (" << times.size() << " teclas): mediana " << median(times)
        << " ms, pior " << worst(times) << " ms (meta: mediana <= 16 ms, pior <= 50 ms)\n";
    return 0;
}
