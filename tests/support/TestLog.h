#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QTextDocument;
class QTextEdit;

// Reading a log view in tests: one entry per text block.
class TestLog
{
public:
    static QStringList entries(const QTextDocument* log);
    static QStringList entries(const QTextEdit* log);
    static QStringList entries(const QPlainTextEdit* log);
    static int countContaining(const QTextDocument* log, const QString& needle);
    static int countContaining(const QTextEdit* log, const QString& needle);
    static int countContaining(const QPlainTextEdit* log, const QString& needle);
};
