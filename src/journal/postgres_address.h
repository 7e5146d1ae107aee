#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// A PostgreSQL journal's address: a connection URI as libpq reads it
// ("postgresql://user@host:port/database?sslmode=verify-full"). Every
// option libpq knows is kept and handed to the connection; one it does not
// know refuses the address, named. A password in the address is refused:
// it would stand in the settings in the clear (~/.pgpass or PGPASSWORD
// hold it).
struct TPostgresAddress
{
    // libpq's options as the address gives them, in libpq's order: host,
    // port, user, dbname, sslmode, connect_timeout ...
    std::vector<std::pair<QByteArray, QString>> Options;

    // An option's value; empty when the address does not give it.
    QString Value(const char* key) const;
    // The options as Qt's PostgreSQL driver passes them on to libpq
    // ("key='value';..."), with a connection timeout of 5 seconds unless
    // the address gives one.
    QString ConnectOptions() const;
};

// False with the reason when the text is not such an address.
bool ParsePostgresUri(const QString& uri, TPostgresAddress& address, QString* error);
