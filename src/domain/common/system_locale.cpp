#include "system_locale.h"

#include <QHash>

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
    // Qt's own widgets (number boxes, the file dialog's dates) follow it.
    QLocale::setDefault(locale);
}

QLocale TSystemLocale::ForLanguage(const QString& code)
{
    static const QHash<QString, QLocale::Language> languages = {
        {QStringLiteral("ru"), QLocale::Russian},   {QStringLiteral("en"), QLocale::English},
        {QStringLiteral("lt"), QLocale::Lithuanian}, {QStringLiteral("lv"), QLocale::Latvian},
        {QStringLiteral("ro"), QLocale::Romanian},  {QStringLiteral("ua"), QLocale::Ukrainian},
        {QStringLiteral("bg"), QLocale::Bulgarian}, {QStringLiteral("vm"), QLocale::Vietnamese},
    };
    const QLocale::Language language = languages.value(code.isEmpty() ? QStringLiteral("ru") : code, QLocale::Russian);
    const QLocale system = QLocale::system();
    if (system.language() == language)
        return system;
    // English as the workshops of Europe write it, not the US form.
    return language == QLocale::English ? QLocale(QLocale::English, QLocale::UnitedKingdom) : QLocale(language);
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
