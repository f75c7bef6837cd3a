#pragma once

#include <QList>
#include <QObject>

class QTableView;

// Columns at least as wide as their header texts need, in the look the
// header has now and again whenever it is restyled (a theme switch changes
// the headers' padding and weight), so a table made in one mode shows in
// the other as a table made there.
//
//   HeaderColumnFit::install(table, {56, 200, 48});   // columns 0 to 2
class HeaderColumnFit : public QObject
{
    Q_OBJECT

public:
    // Column c gets the larger of least[c] and its header's size hint; the
    // columns beyond the list are left as they are.
    static void install(QTableView* table, const QList<int>& least);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HeaderColumnFit(QTableView* table, const QList<int>& least);
    void fit();

    QTableView* table;
    QList<int> least;
    bool indicatorShown;
};
