#pragma once

#include <QLocale>
#include <QString>

class QDate;
class QTime;
class QDateTime;

// The regional formats of the program: short date, long time and the
// decimal separator, those of the interface language. One process-wide
// locale; tests replace it to get stable texts.
class TSystemLocale
{
public:
    static QLocale Locale();
    static void SetLocale(const QLocale& locale);
    // The formats of an interface language ("ru", "en", "ua" ...): the
    // system's own when it speaks that language, else the language's usual
    // ones (dates 13.12.2026 in Russian, 13/12/2026 in English).
    static QLocale ForLanguage(const QString& code);

    static QString ShortDate(const QDate& date);
    static QString LongTime(const QTime& time);
    // Short date, a blank and long time: the stamp of log lines.
    static QString DateTime(const QDateTime& dateTime);
    static QChar DecimalSeparator();
};
