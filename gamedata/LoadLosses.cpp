/*
 * Turns loss counts into Portuguese phrases and joins them into the question asked before a save.
 */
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

QString LoadLosses::saveQuestion(QStringList lossesToCome)
{
    // The last text is split off for the final " e ": a, b, c becomes "a, b e c", and a single
    // loss stands alone.
    QString joined = lossesToCome.isEmpty() ? QString() : lossesToCome.takeLast();
    if (!lossesToCome.isEmpty())
        joined = lossesToCome.join(QStringLiteral(", ")) + QStringLiteral(" e ") + joined;
    return QStringLiteral("Este arquivo foi lido com perdas. Ao salvar, %1.\n\nSalvar mesmo assim?").arg(joined);
}
