#pragma once

#include <QLocale>
#include <QString>

class QDate;
class QTime;
class QDateTime;

// The regional formats the program takes from the system: short date, long
// time and the decimal separator. One process-wide locale; tests replace it
// to get stable texts.
class TSystemLocale
{
public:
    static QLocale Locale();
    static void SetLocale(const QLocale& locale);

    static QString ShortDate(const QDate& date);
    static QString LongTime(const QTime& time);
    // Short date, a blank and long time: the stamp of log lines.
    static QString DateTime(const QDateTime& dateTime);
    static QChar DecimalSeparator();
};
