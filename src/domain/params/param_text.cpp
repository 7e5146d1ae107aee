/*
 * Helpers turning parameter text into numbers and trimming it.
 */
#include "param_text.h"

#include "../common/format_text.h"

#include <cmath>
#include <limits>

TConvertError::TConvertError(const QString& message)
    : std::runtime_error(message.toStdString())
    , FMessage(message)
{
}

int StrToInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const qsizetype digits = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Stopping just past INT_MAX+1 keeps the long long from overflowing on long digit runs;
        // the leftover digits then fail the end check.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            break;
    }
    const long long signedValue = negative ? -value : value;
    // Rejected: no digits ('' or '-'), trailing text including blanks ('12 '), or out of range;
    // '-2147483648' passes because INT_MAX+1 is allowed before negation.
    if (i == digits || i != text.size() || signedValue > std::numeric_limits<int>::max() ||
        signedValue < std::numeric_limits<int>::min())
        throw TConvertError(FormatText(QStringLiteral("'%s' is not a valid integer value"), {text}));
    return static_cast<int>(signedValue);
}

std::optional<double> ReadFloat(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Any non-finite result is refused, so callers only get finite numbers.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString TrimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit up to U+0020 counts as blank, so tabs, CR, LF and NUL are trimmed.
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}
