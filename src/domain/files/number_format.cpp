/*
 * Turns spreadsheet number formats into a TNumberFormat and renders numbers with it.
 * NumberFormatOf maps a built-in id directly; otherwise SplitSection reduces the code's first
 * section to its placeholder characters plus the text before and after them, and those
 * placeholders decide the kind, decimals, grouping and minimum integer digits. FormatNumber then
 * renders the value: date and time kinds turn the serial day number into a calendar date and time,
 * while other kinds go through NumberText to Fixed, percent, scientific or General. The format's
 * prefix and suffix are placed around the digits, with the sign kept in front.
 */
#include "number_format.h"

#include "domain/common/system_locale.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace {

// The first section of a code (positive numbers) split into what places
// the number ("#,##0.00", "dd.mm.yyyy") and the text shown before and
// after it: quoted text, escaped characters, the symbol of a "[$₽-419]"
// and the characters a spreadsheet shows as they are. Conditions and
// colours in brackets go ("[h]" stays as "h": elapsed hours are hours);
// "_x" (room for x) and "*x" (fill with x) show nothing of their own.
struct TCodeSection
{
    QString Plain;
    QString Prefix;
    QString Suffix;
};

TCodeSection SplitSection(const QString& code)
{
    TCodeSection section;
    QString literal;       // text since the last placeholder
    bool placed = false;   // a placeholder came before
    const auto addLiteral = [&literal](QStringView text) { literal += text; };
    const auto addPlain = [&](QChar ch) {
        // Text between two placeholders ("000-000") is left out: the
        // number is shown whole.
        if (!placed)
            section.Prefix = literal;
        literal.clear();
        placed = true;
        section.Plain += ch;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            // An unterminated quote takes the rest of the code as literal text and ends the scan.
            addLiteral(QStringView(code).mid(i + 1, end < 0 ? -1 : end - i - 1));
            if (end < 0)
                break;
            i = end;
        } else if (ch == u'\\') {
            // A backslash at the very end of the code adds nothing.
            if (i + 1 < code.size())
                addLiteral(QStringView(code).mid(++i, 1));
        } else if (ch == u'_' || ch == u'*') {
            // Skips the following character too, so neither "_)" nor "*-" adds text.
            ++i;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1);
            const QString lower = inside.toLower();
            // Elapsed-time brackets feed their letters to the placeholders, so "[h]:mm" is still
            // seen as a time. For "[$₽-419]", only the part before the first '-' is kept, giving
            // the literal "₽". Any other bracket adds nothing.
            if (lower == QLatin1String("h") || lower == QLatin1String("hh") || lower == QLatin1String("m") ||
                lower == QLatin1String("mm") || lower == QLatin1String("s") || lower == QLatin1String("ss")) {
                for (QChar letter : lower)
                    addPlain(letter);
            } else if (inside.startsWith(u'$')) {
                addLiteral(QStringView(inside).mid(1).split(u'-').front());
            }
            if (end < 0)
                break;
            i = end;
        } else if (ch == u';') {
            // Only the first section counts; the sections for negatives, zero and text are
            // ignored.
            break;
        } else if (ch == u'$' || ch == u'(' || ch == u')' || ch == u'!' || ch == u'^' || ch == u'&' || ch == u'\'' ||
                   ch == u'~' || ch == u'{' || ch == u'}' || ch == u'<' || ch == u'>' || ch == u'=' ||
                   ((ch == u'-' || ch == u'+' || ch == u' ') && !(i > 0 && (code[i - 1] == u'e' || code[i - 1] == u'E')))) {
            addLiteral(QStringView(code).mid(i, 1));
        } else {
            addPlain(ch);
        }
    }
    // With no placeholder at all, every literal is the prefix.
    if (placed)
        section.Suffix = literal;
    else
        section.Prefix = literal;
    section.Prefix = section.Prefix.left(TNumberFormat::kMaxTextLength);
    section.Suffix = section.Suffix.left(TNumberFormat::kMaxTextLength);
    return section;
}

QString GroupDigits(const QString& digits, QChar group)
{
    QString grouped;
    // The first group takes the leftover digits; e.g. "1234567" has first 1, so separators go
    // before indexes 1 and 4, giving "1 234 567"; "123456" gives "123 456".
    const qsizetype first = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - first) % 3 == 0)
            grouped += group;
        grouped += digits[i];
    }
    return grouped;
}

QString Fixed(double value, const TNumberFormat& format, const TNumberSymbols& symbols)
{
    // The absolute value is formatted and the sign added back, so the check below can see whether
    // any nonzero digit survived rounding; e.g. -0.004 with 2 decimals becomes "0.00" with no
    // minus.
    QString text = QString::number(std::fabs(value), 'f', format.Decimals);
    // A value that rounds to zero shows no minus sign.
    bool nonZero = false;
    for (QChar ch : text)
        nonZero = nonZero || (ch >= u'1' && ch <= u'9');
    const bool negative = value < 0 && nonZero;
    QString whole = text.section(u'.', 0, 0);
    QString fraction = text.section(u'.', 1);
    // E.g. "0.0#" has Decimals 2 and OptionalDecimals 1: 1.50 shows as "1.5", while 1.25 keeps
    // both digits.
    for (int dropped = 0; dropped < format.OptionalDecimals && fraction.endsWith(u'0'); ++dropped)
        fraction.chop(1);
    // IntegerDigits 0 ("#.00") shows 0.5 as ".50"; IntegerDigits 6 shows 37 as "000037".
    if (whole == QLatin1String("0") && format.IntegerDigits == 0)
        whole.clear();
    else if (whole.size() < format.IntegerDigits)
        whole.prepend(QString(format.IntegerDigits - whole.size(), u'0'));
    if (format.Thousands)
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
    // Whole numbers below 1e15 print as integers with no point or exponent; larger ones like 1e20
    // go through 'g' and show "1E+20".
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
    // Ids not listed fall through to parsing the code.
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
    const TCodeSection section = SplitSection(code);
    const QString plain = section.Plain.toLower();
    // An '@' anywhere among the placeholders makes the whole format text.
    if (plain.contains(u'@')) {
        format.Kind = TNumberFormat::Text;
        return format;
    }
    format.Prefix = section.Prefix;
    format.Suffix = section.Suffix;
    // An empty code or "General" stays General but keeps any prefix and suffix already taken from
    // the code.
    if (plain.isEmpty() || plain == QLatin1String("general") || plain == QLatin1String("standard"))
        return format;
    // A lone "m" or "mm" is neither date nor time here; with no digit placeholder either, such a
    // code ends as General below. Resetting the format drops the prefix and suffix for dates and
    // times.
    const bool date = plain.contains(u'y') || plain.contains(u'd') || plain.contains(QLatin1String("mmm"));
    const bool time = plain.contains(u'h') || plain.contains(u's');
    if (date || time) {
        // "m" alone is a month in a date and minutes in a time.
        format = {};
        format.Kind = date && time ? TNumberFormat::DateTime : date ? TNumberFormat::Date : TNumberFormat::Time;
        return format;
    }
    // Codes with only text and no digit placeholder show the number as General, wrapped in their
    // text.
    if (!plain.contains(u'0') && !plain.contains(u'#') && !plain.contains(u'?'))
        return format;
    // A fraction ("# ?/?") is shown as the number it stands for.
    if (plain.contains(u'/')) {
        format = {};
        return format;
    }
    // indexOf gives -1 when a form is absent, so the larger value is the position of whichever
    // form is present.
    const qsizetype exponent = std::max(plain.indexOf(QLatin1String("e+")), plain.indexOf(QLatin1String("e-")));
    const QString mantissa = exponent >= 0 ? plain.left(exponent) : plain;
    const qsizetype point = mantissa.indexOf(u'.');
    if (point >= 0) {
        // As many as the spreadsheet programs show at most: a format of a
        // million zeros would otherwise ask for a million digits.
        int optional = 0;
        // Counts placeholders after the point up to the first other character, at most
        // kMaxDecimals. The optional count restarts at each '0', so "0.0##" gives 3 decimals with
        // 2 optional, while "0.#0" gives 2 with 0 optional.
        for (qsizetype i = point + 1; i < mantissa.size() && (mantissa[i] == u'0' || mantissa[i] == u'#' || mantissa[i] == u'?') &&
                                      format.Decimals < TNumberFormat::kMaxDecimals;
             ++i) {
            ++format.Decimals;
            optional = mantissa[i] == u'0' ? 0 : optional + 1;
        }
        format.OptionalDecimals = optional;
    }
    const QString integer = point >= 0 ? mantissa.left(point) : mantissa;
    // A comma in the integer part counts as grouping only together with a digit placeholder; e.g.
    // "#,##0" qualifies.
    format.Thousands = integer.contains(u',') && (integer.contains(u'0') || integer.contains(u'#'));
    // Only zeros force digits: "#,##0" gives 1, "000000" gives 6 and "#" gives 0.
    format.IntegerDigits = static_cast<int>(std::min<qsizetype>(integer.count(u'0'), TNumberFormat::kMaxDecimals));
    // An exponent wins over a percent sign.
    if (exponent >= 0)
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
    // Seconds are rounded; 59.6 becomes 60, and the time below uses 59 so that QTime stays valid.
    const int wholeSeconds = static_cast<int>(std::lround(second));
    // Midnight without showTime gives only the date. With showTime set, midnight shows as "<date>
    // 00:00".
    if (!showTime && hour == 0 && minute == 0 && wholeSeconds == 0)
        return TSystemLocale::ShortDate(date);
    const QTime time(hour, minute, std::min(wholeSeconds, 59));
    QString text = TSystemLocale::ShortDate(date);
    // Seconds are shown only when they are not zero.
    text += u' ' + time.toString(wholeSeconds == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    return text;
}

namespace {

// A number (not a date or time) as the format shows it, without the
// format's own text.
QString NumberText(double value, const TNumberFormat& format, const TNumberSymbols& symbols)
{
    switch (format.Kind) {
    case TNumberFormat::Fixed:
        return Fixed(value, format, symbols);
    case TNumberFormat::Percent:
        return Fixed(value * 100, format, symbols) + u'%';
    case TNumberFormat::Scientific: {
        QString text = QString::number(value, 'E', format.Decimals);
        text.replace(u'.', symbols.Decimal);
        return text;
    }
    default:
        return General(value, symbols);
    }
}

} // namespace

QString FormatNumber(double value, const TNumberFormat& format, const TNumberSymbols& symbols)
{
    switch (format.Kind) {
    case TNumberFormat::Text:
        return General(value, symbols);
    case TNumberFormat::Date:
    case TNumberFormat::Time:
    case TNumberFormat::DateTime: {
        // NaN, infinities and serials beyond ±1e7 days are shown as plain numbers, which keeps the
        // QDateTime arithmetic within range.
        if (std::isnan(value) || value < -1e7 || value > 1e7)
            return General(value, symbols);
        // Flooring keeps the fraction positive for negative serials; e.g. -0.25 gives day -1 and
        // fraction 0.75, which is 1899-12-29 18:00.
        const double days = std::floor(value);
        const QDateTime at = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addDays(static_cast<qint64>(days)).addMSecs(
            static_cast<qint64>(std::llround((value - days) * 86400000.0)));
        if (format.Kind == TNumberFormat::Time)
            return at.time().toString(at.time().second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
        return FormatDateTime(at.date().year(), at.date().month(), at.date().day(), at.time().hour(), at.time().minute(),
                              at.time().second(), format.Kind == TNumberFormat::DateTime);
    }
    default:
        break;
    }
    // Percent, Scientific, Fixed and General values reach here; Text and the date kinds returned
    // above.
    QString text = NumberText(value, format, symbols);
    if (format.Prefix.isEmpty() && format.Suffix.isEmpty())
        return text;
    // The sign stays in front ("-№ 5"); room the format keeps at its ends
    // for alignment is not part of the value.
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    text = format.Prefix + text + format.Suffix;
    return (negative ? u'-' + text : text).trimmed();
}
