#pragma once

#include <QByteArray>
#include <QString>

// The raw Latin-1 text files of the GameServer (Christmas missions, quest
// scripts) as the pages edit them: one character per byte, line ends read as
// line feeds and written back as line feeds. Nothing else is changed on the
// way in or out, so a byte the operator did not touch comes back as it was.
class Latin1Text
{
public:
    // Reads the whole file (a FIFO or device is refused) and decodes it.
    // False with a text naming the path when it cannot be read.
    static bool read(const QString& path, QString* text, QString* error = nullptr);

    // Latin-1, one character per byte. CR LF and a CR on its own both end a
    // line and arrive as LF, so no line is joined to the next.
    static QString decode(const QByteArray& bytes);

    // Latin-1 bytes of the text. A character Latin-1 cannot hold stops the
    // encoding: false, with a text naming the character and its line (the
    // first such character); bytes is left empty then.
    static bool encode(const QString& text, QByteArray* bytes, QString* error = nullptr);

    // The text of a QTextDocument's toRawText() with its block and line
    // separators turned into LF. Unlike toPlainText() a no-break space stays
    // a no-break space.
    static QString fromDocumentText(const QString& rawText);

private:
    Latin1Text() = delete;
};
