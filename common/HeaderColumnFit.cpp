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
{
}

void HeaderColumnFit::fit()
{
    const QHeaderView* header = table->horizontalHeader();
    const int columns = std::min(int(least.size()), header->count());
    for (int c = 0; c < columns; ++c)
        table->setColumnWidth(c, std::max(least.at(c), header->sectionSizeHint(c)));
}

bool HeaderColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::StyleChange && watched == table->horizontalHeader())
        fit();
    return QObject::eventFilter(watched, event);
}
