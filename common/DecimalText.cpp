/*
 * Reads decimal integers out of table text with a short digit loop, and hands whatever that loop
 * turns down to QStringView's own conversion.
 */
#include "DecimalText.h"

#include <QString> // QStringView::toInt is defined there

bool DecimalText::readPlain(QStringView text, int* value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (n > 0 && (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+'))) {
        negative = text.at(0) == QLatin1Char('-');
        i = 1;
    }
    // Nine digits reach 999999999 at most, so v cannot overflow an int; empty text and a lone sign
    // fail here too.
    if (n - i < 1 || n - i > 9)
        return false;
    int v = 0;
    for (qsizetype k = i; k < n; ++k) {
        const char16_t c = text.at(k).unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *value = negative ? -v : v;
    return true;
}

int DecimalText::cell(QStringView text, bool* ok)
{
    return toInt(text.trimmed(), ok);
}

int DecimalText::toInt(QStringView text, bool* ok)
{
    int v = 0;
    bool parsed = readPlain(text, &v);
    // Longer numbers such as 2147483647 are settled here.
    if (!parsed)
        v = text.toInt(&parsed, 10);
    if (ok)
        *ok = parsed;
    return parsed ? v : 0;
}
