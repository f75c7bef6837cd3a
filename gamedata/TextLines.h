#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Line splitting and decoding shared by the text files of the GameServer
// folder. LF, CR LF and a lone CR all end a line; no byte is ever dropped
// inside a line. A last line without an end is still a line; a file that ends
// with a line end has no empty line after it.
class TextLines
{
public:
    // Views into data; they live as long as data does.
    static QList<QByteArrayView> split(QByteArrayView data);
    // Views into text; they live as long as text does.
    static QList<QStringView> split(QStringView text);

    // The whole file as text: a byte-order mark selects its encoding (and is
    // not part of the text); without one the bytes are read as UTF-8.
    static QString decode(const QByteArray& data);
    // True when data starts with a UTF-16 or UTF-32 byte-order mark; such
    // files are decoded whole with decode().
    static bool hasWideByteOrderMark(QByteArrayView data);
    // Skips a UTF-8 byte-order mark.
    static QByteArrayView withoutUtf8Mark(QByteArrayView data);
};
