#include "system_locale.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

QLocale& CurrentLocale()
{
    static QLocale locale = QLocale::system();
    return locale;
}

// Qt's long time format carries the time zone ("t"); the system long time
// format of the workstations we serve does not, so the zone is dropped.
QString LongTimeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar ch : format) {
        if (ch == u'\'')
            quoted = !quoted;
        if (!quoted && ch == u't')
            continue;
        result += ch;
    }
    return result.trimmed();
}

} // namespace

QLocale TSystemLocale::Locale()
{
    return CurrentLocale();
}

void TSystemLocale::SetLocale(const QLocale& locale)
{
    CurrentLocale() = locale;
}

QString TSystemLocale::ShortDate(const QDate& date)
{
    return CurrentLocale().toString(date, QLocale::ShortFormat);
}

QString TSystemLocale::LongTime(const QTime& time)
{
    const QLocale& locale = CurrentLocale();
    return locale.toString(time, LongTimeFormatWithoutZone(locale));
}

QString TSystemLocale::DateTime(const QDateTime& dateTime)
{
    return ShortDate(dateTime.date()) + u' ' + LongTime(dateTime.time());
}

QChar TSystemLocale::DecimalSeparator()
{
    const QString separator = CurrentLocale().decimalPoint();
    return separator.isEmpty() ? QChar(u'.') : separator.front();
}
