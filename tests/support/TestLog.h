#pragma once

#include <QString>
#include <QStringList>

class QTextEdit;

// Reading a log view in tests: one entry per text block.
class TestLog
{
public:
    static QStringList entries(const QTextEdit* log);
    static int countContaining(const QTextEdit* log, const QString& needle);
};
