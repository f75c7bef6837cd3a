/*
 * Turns the text blocks of a log's document into strings and counts those that hold a needle; the
 * view overloads forward to the document ones.
 */
#include "TestLog.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTextEdit>

QStringList TestLog::entries(const QTextEdit* log)
{
    return entries(log->document());
}

QStringList TestLog::entries(const QPlainTextEdit* log)
{
    return entries(log->document());
}

int TestLog::countContaining(const QTextEdit* log, const QString& needle)
{
    return countContaining(log->document(), needle);
}

int TestLog::countContaining(const QPlainTextEdit* log, const QString& needle)
{
    return countContaining(log->document(), needle);
}

QStringList TestLog::entries(const QTextDocument* doc)
{
    QStringList out;
    // An empty document still has one block, which would otherwise show up as a blank entry.
    if (doc->isEmpty())
        return out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

int TestLog::countContaining(const QTextDocument* log, const QString& needle)
{
    int n = 0;
    // An entry counts once, however often it holds the needle.
    for (const QString& e : entries(log))
        n += e.contains(needle) ? 1 : 0;
    return n;
}
