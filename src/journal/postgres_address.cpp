// A PostgreSQL journal's address read by libpq's own parser, and handed
// on to Qt's driver whole.

#include "postgres_address.h"

#include <QStringList>

#include <libpq-fe.h>

#include <memory>

// The first option of that name; an option the address does not give and one given empty both
// answer an empty string.
QString TPostgresAddress::Value(const char* key) const
{
    for (const auto& [name, value] : Options) {
        if (name == key)
            return value;
    }
    return QString();
}

QString TPostgresAddress::ConnectOptions() const
{
    // A server that does not answer would hold each print up for long.
    QStringList parts;
    // The default goes first, and only when the address sets no timeout of its own.
    if (Value("connect_timeout").isEmpty())
        parts.append(QStringLiteral("connect_timeout=5"));
    for (const auto& [name, value] : Options) {
        QString quoted = value;
        // Backslashes are doubled before quotes are escaped, else the backslash put before each
        // quote would be doubled too: O'Brien becomes 'O\'Brien'.
        quoted.replace(u'\\', QStringLiteral("\\\\"));
        quoted.replace(u'\'', QStringLiteral("\\'"));
        parts.append(QString::fromLatin1(name) + QStringLiteral("='") + quoted + u'\'');
    }
    return parts.join(u';');
}

bool ParsePostgresUri(const QString& uri, TPostgresAddress& address, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString text = uri.trimmed();
    // The prefix is checked first because libpq's parser also takes a key=value string, which this
    // address must not be.
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://")))
        return fail(QStringLiteral("not a postgresql:// address"));
    char* parseError = nullptr;
    // The parsed options are freed with PQconninfoFree on every return below.
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(text.toUtf8().constData(), &parseError), &PQconninfoFree);
    if (!options) {
        // A null message is reported as running out of memory.
        const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QStringLiteral("out of memory");
        PQfreemem(parseError);
        return fail(QStringLiteral("not an address libpq takes: ") + why);
    }
    address.Options.clear();
    // The array ends at an entry with no keyword and lists every option libpq knows; only those
    // the address set carry a value.
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (!option->val)
            continue;
        const QByteArray name(option->keyword);
        if (name == "password")
            return fail(QStringLiteral("a password does not belong in the address: keep it in ~/.pgpass"));
        const QString value = QString::fromUtf8(option->val);
        // Qt's driver reads ';' as the end of an option, whatever quotes it.
        if (value.contains(u';'))
            return fail(QStringLiteral("the option %1 holds a ';', which Qt's PostgreSQL driver cannot pass on")
                            .arg(QString::fromLatin1(name)));
        address.Options.emplace_back(name, value);
    }
    // A database name is required; host, port and the rest may be left to libpq.
    if (address.Value("dbname").isEmpty())
        return fail(QStringLiteral("the address names no database"));
    return true;
}
