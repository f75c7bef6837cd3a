#include "LoadLosses.h"

QStringList LoadLosses::texts(std::initializer_list<Loss> losses, bool future)
{
    QStringList out;
    for (const Loss& loss : losses) {
        if (loss.count > 0)
            out << (future ? counted(loss.count, loss.oneToCome, loss.manyToCome)
                           : counted(loss.count, loss.oneDone, loss.manyDone));
    }
    return out;
}

QString LoadLosses::counted(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}
