#include "OutputLineBuffer.h"

#include <algorithm>

namespace {

// Bytes at the end of `bytes` that begin a UTF-8 sequence still missing
// some of its bytes (0 when the end is complete or not UTF-8 at all).
int incompleteTail(const QByteArray& bytes)
{
    const int size = int(bytes.size());
    for (int back = 1; back <= 3 && back <= size; ++back) {
        const uchar c = uchar(bytes.at(size - back));
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: its lead lies further back
        int length = 1;
        if (c >= 0xF0 && c <= 0xF7)
            length = 4;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xC0 && c <= 0xDF)
            length = 2;
        return length > back ? back : 0;
    }
    return 0;
}

// Characters that need a look while cutting text into lines: the line ends,
// and the two that a text document would take for frame boundaries.
inline bool needsLook(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

} // namespace

OutputLineBuffer::OutputLineBuffer(int maxLines, int maxLineChars)
    : lineLimit(std::max(1, maxLines))
    , charLimit(std::max(1, maxLineChars))
{
}

QString OutputLineBuffer::cutMark(qint64 cut)
{
    return QStringLiteral(" … [+%1 caracteres]").arg(cut);
}

void OutputLineBuffer::appendBytes(const QByteArray& bytes, int second)
{
    if (bytes.isEmpty())
        return;
    QByteArray data;
    if (undecoded.isEmpty()) {
        data = bytes;
    } else {
        data = undecoded + bytes;
        undecoded.clear();
    }
    const int tail = incompleteTail(data);
    if (tail > 0)
        undecoded = data.right(tail);
    if (data.size() > tail)
        appendText(QString::fromLocal8Bit(data.constData(), data.size() - tail), second);
}

void OutputLineBuffer::finishBytes(int second)
{
    if (undecoded.isEmpty())
        return;
    const QString rest = QString::fromLocal8Bit(undecoded);
    undecoded.clear();
    appendText(rest, second);
}

void OutputLineBuffer::appendText(QStringView text, int second)
{
    if (text.isEmpty())
        return;
    const char16_t* chars = text.utf16();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    if (endedWithCr && chars[0] == u'\n')
        pos = 1;
    endedWithCr = chars[size - 1] == u'\r';

    // Only the newest lines are kept: when this text alone ends more lines
    // than that, everything up to the last line end of the ones it drops
    // goes unread, found from the end backwards.
    int ends = 0;
    for (qsizetype at = size - 1; at >= pos; --at) {
        const char16_t c = chars[at];
        if (c != u'\n' && c != u'\r' && c != 0x2029)
            continue;
        const qsizetype after = at + 1;
        if (c == u'\n' && at > pos && chars[at - 1] == u'\r')
            --at; // CR LF: one line end
        if (++ends > lineLimit) {
            dropAllLines();
            pos = after;
            break;
        }
    }

    while (pos < size) {
        qsizetype at = pos;
        while (at < size && !needsLook(chars[at]))
            ++at;
        const QStringView part(chars + pos, at - pos);
        if (at == size) {
            addToOpen(part, second);
            break;
        }
        const char16_t c = chars[at];
        if (c == 0xFDD0 || c == 0xFDD1) {
            addToOpen(part, second);
            addToOpen(u"\uFFFD", second);
            pos = at + 1;
            continue;
        }
        if (!openStarted) {
            // The common case, a whole line inside one read: straight in.
            const qsizetype kept = std::min<qsizetype>(part.size(), charLimit);
            pendingText.append(part.left(kept));
            pendingLines.append(Ref{int(pendingText.size()), second, qint64(part.size() - kept)});
        } else {
            addToOpen(part, second);
            endOpenLine();
        }
        pos = at + 1;
        if (c == u'\r' && pos < size && chars[pos] == u'\n')
            ++pos;
    }
    dropOldLines();
}

void OutputLineBuffer::addToOpen(QStringView part, int second)
{
    if (!openStarted) {
        openStarted = true;
        openSecond = second;
    }
    if (part.isEmpty())
        return;
    const qsizetype room = std::max<qsizetype>(0, charLimit - openText.size());
    const qsizetype kept = std::min(room, part.size());
    if (kept > 0)
        openText.append(part.left(kept));
    openCut += part.size() - kept;
    openChanged = true;
}

void OutputLineBuffer::endOpenLine()
{
    pendingText.append(openText);
    pendingLines.append(Ref{int(pendingText.size()), openSecond, openCut});
    // Only ever the first pending line: a take empties the list and marks
    // the open line handed out.
    if (openShown)
        firstPendingContinues = pendingLines.size() == 1;
    openText.clear();
    openCut = 0;
    openStarted = false;
    openShown = false;
    openChanged = false;
}

void OutputLineBuffer::dropAllLines()
{
    pendingText.clear();
    pendingLines.clear();
    firstPendingContinues = false;
    openText.clear();
    openCut = 0;
    openStarted = false;
    openShown = false;
    openChanged = false;
}

void OutputLineBuffer::dropOldLines()
{
    // Amortised: drop in one go once twice the limit has piled up.
    if (pendingLines.size() <= 2 * qsizetype(lineLimit))
        return;
    const qsizetype drop = pendingLines.size() - lineLimit;
    const int offset = pendingLines.at(drop - 1).end;
    pendingText.remove(0, offset);
    pendingLines.remove(0, drop);
    for (Ref& ref : pendingLines)
        ref.end -= offset;
    firstPendingContinues = false;
}

bool OutputLineBuffer::hasPending() const
{
    return !pendingLines.isEmpty() || (openStarted && (!openShown || openChanged));
}

OutputLineBuffer::Batch OutputLineBuffer::take()
{
    Batch batch;
    batch.hasOpen = openStarted && (!openShown || openChanged);
    const qsizetype room = lineLimit - (batch.hasOpen ? 1 : 0);
    const qsizetype first = std::max<qsizetype>(0, pendingLines.size() - room);
    const bool continuesLine = first == 0 && firstPendingContinues && !pendingLines.isEmpty();
    const bool continuesOpen = pendingLines.isEmpty() && batch.hasOpen && openShown;
    batch.firstContinuesShown = continuesLine || continuesOpen;

    batch.lines.reserve(pendingLines.size() - first);
    int start = first > 0 ? pendingLines.at(first - 1).end : 0;
    for (qsizetype i = first; i < pendingLines.size(); ++i) {
        const Ref& ref = pendingLines.at(i);
        batch.lines.append(Line{pendingText.mid(start, ref.end - start), ref.cut, ref.second});
        start = ref.end;
    }
    if (batch.hasOpen) {
        batch.open = Line{openText, openCut, openSecond};
        openShown = true;
        openChanged = false;
    }

    pendingText.clear();
    pendingLines.clear();
    firstPendingContinues = false;
    return batch;
}

void OutputLineBuffer::detachShownLine()
{
    if (!openShown || openChanged)
        return;
    openText.clear();
    openCut = 0;
    openStarted = false;
    openShown = false;
}

void OutputLineBuffer::reset()
{
    undecoded.clear();
    endedWithCr = false;
    pendingText.clear();
    pendingLines.clear();
    openText.clear();
    openCut = 0;
    openSecond = 0;
    openStarted = false;
    openShown = false;
    firstPendingContinues = false;
    openChanged = false;
}
