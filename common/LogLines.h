#pragma once

class QTextDocument;

// The logs keep their newest lines under a limit of their own: the
// document's block limit would lay out every line it drops.
class LogLines
{
public:
    // Drops the oldest lines of `doc` until it holds at most `keep`.
    static void keepNewest(QTextDocument* doc, int keep);
};
