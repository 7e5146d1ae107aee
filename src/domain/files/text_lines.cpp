/*
 * Splits text into lines at CR LF, LF or a lone CR, and joins lines back with a CR LF after each
 * one. A split followed by a join turns every line end into CR LF, and the result always ends with
 * one.
 */
#include "text_lines.h"

QStringList SplitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text[i];
        if (ch != u'\r' && ch != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        // CR followed by LF is one line end: stepping past the LF keeps "a\r\nb" as two lines
        // rather than three with an empty one between.
        if (ch == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start).toString());
    return lines;
}

QString JoinTextLines(const QStringList& lines)
{
    QString text;
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}
