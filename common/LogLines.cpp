#include "LogLines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void LogLines::keepNewest(QTextDocument* doc, int keep)
{
    const int excess = doc->blockCount() - keep;
    if (excess <= 0)
        return;
    // Selected by position: a cursor moved block by block would lay out
    // every line it passes.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.setPosition(doc->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}
