#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// What a table load could not read, in the words of the editor pages: the
// load's status line says what happened (past), the question before a save
// says what the save would lose (future). Only the losses there are.
class LoadLosses
{
public:
    struct Loss
    {
        int count;
        const char* oneDone;
        const char* manyDone;
        const char* oneToCome;
        const char* manyToCome;
    };

    static QStringList texts(std::initializer_list<Loss> losses, bool future);

    // The question before a save that would lose what the load could not
    // read: losses in their future words, listed "a, b e c".
    static QString saveQuestion(QStringList lossesToCome);

    // "1 linha …" or "3 linhas …": the count with the singular or plural text.
    static QString counted(int n, const char* one, const char* many);

private:
    LoadLosses() = delete;
};
