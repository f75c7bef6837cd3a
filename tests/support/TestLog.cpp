#include "TestLog.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

QStringList TestLog::entries(const QTextEdit* log)
{
    QStringList out;
    const QTextDocument* doc = log->document();
    if (doc->isEmpty())
        return out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

int TestLog::countContaining(const QTextEdit* log, const QString& needle)
{
    int n = 0;
    for (const QString& e : entries(log))
        n += e.contains(needle) ? 1 : 0;
    return n;
}
