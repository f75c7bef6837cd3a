#include "HeaderColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

void HeaderColumnFit::install(QTableView* table, const QList<int>& least)
{
    if (!table)
        return;
    auto* fit = new HeaderColumnFit(table, least);
    fit->fit();
    table->horizontalHeader()->installEventFilter(fit);
}

HeaderColumnFit::HeaderColumnFit(QTableView* view, const QList<int>& widths)
    : QObject(view->horizontalHeader())
    , table(view)
    , least(widths)
    , indicatorShown(view->horizontalHeader()->isSortIndicatorShown())
{
}

void HeaderColumnFit::fit()
{
    // The header's size hints are taken as a header that was just made in
    // this place measures them, before any polish: a header restyled by a
    // theme switch measures otherwise (its sheet's bold titles and padding
    // already applied), and its table would come out wider than the same
    // table made in that mode.
    const QHeaderView* header = table->horizontalHeader();
    QHeaderView probe(header->orientation(), table);
    probe.setModel(table->model());
    probe.setSortIndicatorShown(indicatorShown);
    const int columns = std::min(int(least.size()), probe.count());
    for (int c = 0; c < columns; ++c)
        table->setColumnWidth(c, std::max(least.at(c), probe.sectionSizeHint(c)));
}

bool HeaderColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::StyleChange && watched == table->horizontalHeader())
        fit();
    return QObject::eventFilter(watched, event);
}
