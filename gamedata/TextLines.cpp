/*
 * Splits bytes or text into views without copying the content, and picks a decoding by the
 * byte-order mark. One template serves both split() overloads, so bytes and text break at the same
 * places.
 */
#include "TextLines.h"

#include <QStringConverter>
#include <QStringDecoder>

namespace {

template <typename View>
QList<View> splitView(View data)
{
    QList<View> lines;
    const qsizetype n = data.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.append(data.sliced(start, i - start));
        // Steps over the LF of a CR LF, which would otherwise add an empty line: "a\r\n\rb" gives
        // "a", "" and "b".
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(data.sliced(start));
    return lines;
}

} // namespace

QList<QByteArrayView> TextLines::split(QByteArrayView data)
{
    return splitView(data);
}

QList<QStringView> TextLines::split(QStringView text)
{
    return splitView(text);
}

QString TextLines::decode(const QByteArray& data)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(data);
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8));
    return decoder.decode(data);
}

bool TextLines::hasWideByteOrderMark(QByteArrayView data)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(data);
    // A UTF-8 mark gives false, as does no mark.
    return marked && *marked != QStringConverter::Utf8;
}

QByteArrayView TextLines::withoutUtf8Mark(QByteArrayView data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return data.sliced(3);
    return data;
}
