#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Decoding of the skill text files, whose lines may be UTF-8 or Latin-1.
class SkillText
{
public:
    // The skill catalog's rule: UTF-8, or Latin-1 when the UTF-8 text holds U+FFFD.
    static QString decodeLineLikeCatalog(const QByteArray& bytes);
    // The editor's rule: UTF-8 when the bytes are valid UTF-8, else Latin-1, so
    // that a valid line always comes back byte for byte when saved as UTF-8.
    static QString decodeLine(const QByteArray& bytes);
    // Splits file contents at LF, dropping one CR before each LF.
    static QList<QByteArray> splitLines(const QByteArray& data);
};
