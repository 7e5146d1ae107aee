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
    bool operator==(const TNumberFormat&) const = default;
    // Spreadsheets show at most this many decimals.
    static constexpr int kMaxDecimals = 30;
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
