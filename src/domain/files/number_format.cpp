#include "number_format.h"

#include "domain/common/system_locale.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace {

// The first section of a code (positive numbers) without quoted text,
// escaped characters and bracketed conditions or colours ("[h]" stays as
// "h": elapsed hours are hours).
QString PlainSection(const QString& code)
{
    QString plain;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            quoted = ch != u'"';
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i; // the next character is shown as it is, or is padding
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inside == QLatin1String("h") || inside == QLatin1String("hh") || inside == QLatin1String("m") ||
                inside == QLatin1String("mm") || inside == QLatin1String("s") || inside == QLatin1String("ss"))
                plain += inside;
            if (end < 0)
                break;
            i = end;
        } else if (ch == u';') {
            break;
        } else {
            plain += ch;
        }
    }
    return plain;
}

QString GroupDigits(const QString& digits, QChar group)
{
    QString grouped;
    const qsizetype first = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - first) % 3 == 0)
            grouped += group;
        grouped += digits[i];
    }
    return grouped;
}

QString Fixed(double value, int decimals, bool thousands, const TNumberSymbols& symbols)
{
    QString text = QString::number(std::fabs(value), 'f', decimals);
    // A value that rounds to zero shows no minus sign.
    bool nonZero = false;
    for (QChar ch : text)
        nonZero = nonZero || (ch >= u'1' && ch <= u'9');
    const bool negative = value < 0 && nonZero;
    QString whole = text.section(u'.', 0, 0);
    const QString fraction = text.section(u'.', 1);
    if (thousands)
        whole = GroupDigits(whole, symbols.Group);
    text = whole;
    if (!fraction.isEmpty())
        text += symbols.Decimal + fraction;
    return negative ? u'-' + text : text;
}

QString General(double value, const TNumberSymbols& symbols)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits, the precision a spreadsheet keeps; the
    // noise of binary fractions (0.30000000000000004) goes with it.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e'))
        text = text.toUpper();
    text.replace(u'.', symbols.Decimal);
    return text;
}

} // namespace

TNumberFormat NumberFormatOf(int builtinId, const QString& code)
{
    TNumberFormat format;
    switch (builtinId) {
    case 1: format = {TNumberFormat::Fixed, 0, false}; return format;
    case 2: format = {TNumberFormat::Fixed, 2, false}; return format;
    case 3: case 37: case 38: format = {TNumberFormat::Fixed, 0, true}; return format;
    case 4: case 39: case 40: format = {TNumberFormat::Fixed, 2, true}; return format;
    case 9: format = {TNumberFormat::Percent, 0, false}; return format;
    case 10: format = {TNumberFormat::Percent, 2, false}; return format;
    case 11: case 48: format = {TNumberFormat::Scientific, 2, false}; return format;
    case 14: case 15: case 16: case 17: format.Kind = TNumberFormat::Date; return format;
    case 18: case 19: case 20: case 21: case 45: case 46: case 47: format.Kind = TNumberFormat::Time; return format;
    case 22: format.Kind = TNumberFormat::DateTime; return format;
    case 49: format.Kind = TNumberFormat::Text; return format;
    default: break;
    }
    const QString plain = PlainSection(code).toLower();
    if (plain.isEmpty() || plain == QLatin1String("general") || plain == QLatin1String("standard"))
        return format;
    if (plain.contains(u'@')) {
        format.Kind = TNumberFormat::Text;
        return format;
    }
    const bool date = plain.contains(u'y') || plain.contains(u'd') || plain.contains(QLatin1String("mmm"));
    const bool time = plain.contains(u'h') || plain.contains(u's');
    if (date || time) {
        // "m" alone is a month in a date and minutes in a time.
        format.Kind = date && time ? TNumberFormat::DateTime : date ? TNumberFormat::Date : TNumberFormat::Time;
        return format;
    }
    if (!plain.contains(u'0') && !plain.contains(u'#') && !plain.contains(u'?'))
        return format;
    const qsizetype point = plain.indexOf(u'.');
    if (point >= 0) {
        // As many as the spreadsheet programs show at most: a format of a
        // million zeros would otherwise ask for a million digits.
        for (qsizetype i = point + 1; i < plain.size() && (plain[i] == u'0' || plain[i] == u'#' || plain[i] == u'?') &&
                                      format.Decimals < TNumberFormat::kMaxDecimals;
             ++i)
            ++format.Decimals;
    }
    const QString integer = point >= 0 ? plain.left(point) : plain;
    format.Thousands = integer.contains(u',') && (integer.contains(u'0') || integer.contains(u'#'));
    if (plain.contains(QLatin1String("e+")) || plain.contains(QLatin1String("e-")))
        format.Kind = TNumberFormat::Scientific;
    else if (plain.contains(u'%'))
        format.Kind = TNumberFormat::Percent;
    else
        format.Kind = TNumberFormat::Fixed;
    return format;
}

QString FormatDateTime(int year, int month, int day, int hour, int minute, double second, bool showTime)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return QString();
    const int wholeSeconds = static_cast<int>(std::lround(second));
    if (!showTime && hour == 0 && minute == 0 && wholeSeconds == 0)
        return TSystemLocale::ShortDate(date);
    const QTime time(hour, minute, std::min(wholeSeconds, 59));
    QString text = TSystemLocale::ShortDate(date);
    text += u' ' + time.toString(wholeSeconds == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    return text;
}

QString FormatNumber(double value, const TNumberFormat& format, const TNumberSymbols& symbols)
{
    switch (format.Kind) {
    case TNumberFormat::General:
    case TNumberFormat::Text:
        return General(value, symbols);
    case TNumberFormat::Fixed:
        return Fixed(value, format.Decimals, format.Thousands, symbols);
    case TNumberFormat::Percent:
        return Fixed(value * 100, format.Decimals, format.Thousands, symbols) + u'%';
    case TNumberFormat::Scientific: {
        QString text = QString::number(value, 'E', format.Decimals);
        text.replace(u'.', symbols.Decimal);
        return text;
    }
    case TNumberFormat::Date:
    case TNumberFormat::Time:
    case TNumberFormat::DateTime: {
        if (std::isnan(value) || value < -1e7 || value > 1e7)
            return General(value, symbols);
        const double days = std::floor(value);
        const QDateTime at = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addDays(static_cast<qint64>(days)).addMSecs(
            static_cast<qint64>(std::llround((value - days) * 86400000.0)));
        if (format.Kind == TNumberFormat::Time)
            return at.time().toString(at.time().second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
        return FormatDateTime(at.date().year(), at.date().month(), at.date().day(), at.time().hour(), at.time().minute(),
                              at.time().second(), format.Kind == TNumberFormat::DateTime);
    }
    }
    return General(value, symbols);
}
