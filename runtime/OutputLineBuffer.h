#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// The output of a child program between two looks at it: decoded, cut into
// lines at the program's own line ends (LF, CR LF, lone CR), each line
// bounded in length, and only the newest lines kept. What a read costs never
// depends on what came before it: a line that never ends keeps its first
// characters and only counts the rest. No widgets.
class OutputLineBuffer
{
public:
    // One line as it is shown: its text (at most maxLineChars characters),
    // how many characters past that were left out, and the second of the
    // day at which it began.
    struct Line
    {
        QString text;
        qint64 cut = 0;
        int second = 0;
    };

    // What arrived since the last take. `lines` are complete lines, oldest
    // first, at most maxLines of them (older ones were dropped); `open` is a
    // line still without its end, when there is one. When
    // `firstContinuesShown` is set, the first of them (the first line, or
    // else the open line) is the open line handed out by the last take,
    // grown longer or ended since.
    struct Batch
    {
        QList<Line> lines;
        bool hasOpen = false;
        Line open;
        bool firstContinuesShown = false;
    };

    OutputLineBuffer(int maxLines, int maxLineChars);

    // Bytes in the local 8-bit encoding (UTF-8). A character whose bytes are
    // not all there yet waits for the next call; `second` is the time of day
    // of their arrival, in seconds.
    void appendBytes(const QByteArray& bytes, int second);
    // Text that is already decoded.
    void appendText(QStringView text, int second);
    // The program's output ended: a character left incomplete is shown as
    // undecodable rather than kept.
    void finishBytes(int second);
    // Forgets everything, also the undecoded bytes and the shown open line
    // (a new program starts).
    void reset();

    bool hasPending() const;
    Batch take();

    // Something else was written after the open line last handed out: what
    // the program writes next to that line goes on a line of its own.
    void detachShownLine();

    // The mark after a cut line's text.
    static QString cutMark(qint64 cut);

    int maxLines() const { return lineLimit; }
    int maxLineChars() const { return charLimit; }

private:
    struct Ref
    {
        int end = 0; // offset in pendingText just past the line
        int second = 0;
        qint64 cut = 0;
    };

    void addToOpen(QStringView part, int second);
    void endOpenLine();
    void dropOldLines();
    void dropAllLines();

    int lineLimit;
    int charLimit;

    // Bytes of a character that began at the end of the last read.
    QByteArray undecoded;
    // The last text ended in CR: a LF first in the next one ends no line.
    bool endedWithCr = false;

    // Complete lines since the last take, back to back.
    QString pendingText;
    QList<Ref> pendingLines;

    // The line that has no end yet.
    QString openText;
    qint64 openCut = 0;
    int openSecond = 0;
    bool openStarted = false;
    // The open line was handed out by a take.
    bool openShown = false;
    // The first pending line is the open line handed out, now ended.
    bool firstPendingContinues = false;
    // The open line changed since the last take.
    bool openChanged = false;
};
