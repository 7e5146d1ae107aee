#pragma once

#include <QChar>
#include <QString>

// The text a spreadsheet shows for a number: its number format (a built-in
// format id or a format code such as "#,##0.00", "0%" or "dd.mm.yyyy")
// applied as the spreadsheet applies it, with the interface language's
// decimal separator and short date.
struct TNumberFormat
{
    enum TKind { General, Fixed, Percent, Scientific, Date, Time, DateTime, Text };
    TKind Kind = General;
    int Decimals = 0;
    bool Thousands = false;
    // Of the decimals, the last ones shown only when they are not zero ("0.0#").
    int OptionalDecimals = 0;
    // Digits before the decimal point, zeros in front when the number has
    // fewer ("000000" shows 37 as 000037; "#" shows 0 as nothing).
    int IntegerDigits = 1;
    // Text the format shows before and after the number ("№ 0", "0 шт").
    QString Prefix;
    QString Suffix;
    bool operator==(const TNumberFormat&) const = default;
    // Spreadsheets show at most this many decimals; the same bound holds
    // for the digits before the point.
    static constexpr int kMaxDecimals = 30;
    // A format's own text is a word or a unit, not a page.
    static constexpr int kMaxTextLength = 32;
};

// The format of a built-in id (Excel's 0-49) or of a code; General for
// anything else.
TNumberFormat NumberFormatOf(int builtinId, const QString& code);

struct TNumberSymbols
{
    QChar Decimal = u'.';
    QChar Group = u' ';
};

// A number as the format shows it; a date or time is a serial day number
// (days since 1899-12-30, the fraction the time of day).
QString FormatNumber(double value, const TNumberFormat& format, const TNumberSymbols& symbols);
// A date and time as the interface language writes it (the short date; the
// time of day when it is not midnight or the format shows one).
QString FormatDateTime(int year, int month, int day, int hour, int minute, double second, bool showTime);
