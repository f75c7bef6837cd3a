/*
 * Finds, reads and rewrites the block of drop taxes inside a text config held as raw lines.
 * splitLines cuts the bytes, locate reports the block as a half-open line range together with its
 * numbers, and replaced swaps that range for new lines from sectionLines, or appends a block when
 * there is no header. Lines outside the range keep their bytes, except that an unterminated last
 * line gains a line ending before an append.
 */
#include "GameConfigDropSection.h"

// Each line keeps its own terminator, so joining the list gives back the input exactly. A last
// line without a newline is still returned, and empty input gives an empty list.
QList<QByteArray> GameConfigDropSection::splitLines(const QByteArray& raw)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < raw.size()) {
        const qsizetype lf = raw.indexOf('\n', start);
        const qsizetype stop = lf < 0 ? raw.size() : lf + 1;
        lines.append(raw.mid(start, stop - start));
        start = stop;
    }
    return lines;
}

QString GameConfigDropSection::lineText(const QByteArray& line)
{
    QByteArray bytes = line;
    bytes.replace('\r', QByteArray());
    return QString::fromUtf8(bytes);
}

bool GameConfigDropSection::isHeader(const QString& trimmed)
{
    if (trimmed.compare(QLatin1String("Game server drop"), Qt::CaseInsensitive) == 0)
        return true;
    return trimmed.contains(QLatin1String("game server"), Qt::CaseInsensitive)
           && trimmed.contains(QLatin1String("drop"), Qt::CaseInsensitive);
}

static bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QList<int> GameConfigDropSection::integersIn(const QString& text, QStringList* tokens)
{
    QList<int> values;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isAsciiDigit(text.at(i))) {
            ++i;
            continue;
        }
        // A minus directly before the digits belongs to the number, so "5-3" reads as 5 and -3.
        const bool negative = i > 0 && text.at(i - 1) == QLatin1Char('-');
        qsizetype j = i;
        while (j < n && isAsciiDigit(text.at(j)))
            ++j;
        const qsizetype from = negative ? i - 1 : i;
        const QString token = text.mid(from, j - from);
        bool ok = false;
        const int v = token.toInt(&ok, 10);
        // A number too large for int becomes 0, while its token keeps the digits as written.
        values.append(ok ? v : 0);
        if (tokens)
            tokens->append(token);
        i = j;
    }
    return values;
}

// Each output pointer may be null. Without a header both indexes come back as -1 and the taxes
// stay at the default, as do slots the section does not fill.
void GameConfigDropSection::locate(const QList<QByteArray>& lines, int* header, int* end, int* taxes,
                                   QStringList* tokens)
{
    if (tokens)
        tokens->clear();
    int h = -1;
    int e = -1;
    int local[kSlots];
    int* out = taxes ? taxes : local;
    for (int k = 0; k < kSlots; ++k)
        out[k] = kDefaultTax;

    int count = 0;
    for (int i = 0; i < lines.size() && e < 0; ++i) {
        const QString t = lineText(lines.at(i)).trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        if (h < 0) {
            if (isHeader(t))
                h = i;
            continue;
        }
        QStringList texts;
        const QList<int> values = integersIn(t, &texts);
        // The first line without digits after the header ends the section and stays outside it.
        if (values.isEmpty()) {
            e = i;
            break;
        }
        for (int n = 0; n < values.size(); ++n) {
            out[count++] = values.at(n);
            if (tokens)
                tokens->append(texts.at(n));
            if (count == kSlots) {
                // The section ends after this whole line. Setting e also stops the outer loop,
                // which the break alone would not do.
                e = i + 1;
                break;
            }
        }
    }
    if (h >= 0 && e < 0)
        e = int(lines.size());
    if (header)
        *header = h;
    if (end)
        *end = e;
}

QList<QByteArray> GameConfigDropSection::valueTexts(const int* taxes)
{
    QList<QByteArray> values;
    for (int k = 0; k < kSlots; ++k)
        values.append(QByteArray::number(taxes[k]));
    return values;
}

QList<QByteArray> GameConfigDropSection::sectionLines(const QList<QByteArray>& values, const QByteArray& eol)
{
    QList<QByteArray> out;
    out.append(QByteArray("Game server drop") + eol);
    // Ten values go on a line, the last line being shorter when kSlots is not a multiple of ten;
    // missing values are written as the default tax.
    for (int first = 0; first < kSlots; first += 10) {
        QByteArray line;
        for (int k = first; k < qMin(first + 10, kSlots); ++k) {
            if (k > first)
                line += ' ';
            line += k < values.size() ? values.at(k) : QByteArray::number(kDefaultTax);
        }
        out.append(line + eol);
    }
    return out;
}

static bool endsWithCrLf(const QByteArray& line)
{
    return line.endsWith("\r\n");
}

QList<QByteArray> GameConfigDropSection::replaced(const QList<QByteArray>& lines, int header, int end,
                                                  const QList<QByteArray>& values, int* newHeader)
{
    QList<QByteArray> out;
    if (header >= 0 && header < lines.size()) {
        const QByteArray eol = endsWithCrLf(lines.at(header)) ? QByteArray("\r\n") : QByteArray("\n");
        out = lines.mid(0, header);
        if (newHeader)
            *newHeader = int(out.size());
        out += sectionLines(values, eol);
        if (end >= 0 && end < lines.size())
            out += lines.mid(end);
        return out;
    }

    const QByteArray eol = !lines.isEmpty() && endsWithCrLf(lines.first()) ? QByteArray("\r\n") : QByteArray("\n");
    out = lines;
    if (!out.isEmpty()) {
        QByteArray& last = out.last();
        const bool blank = lineText(last).trimmed().isEmpty();
        // An unterminated last line would otherwise run into whatever is appended after it.
        if (!last.endsWith('\n'))
            last += eol;
        if (!blank)
            out.append(eol);
    }
    if (newHeader)
        *newHeader = int(out.size());
    out += sectionLines(values, eol);
    return out;
}
