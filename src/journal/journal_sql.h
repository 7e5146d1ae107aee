#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// What the journal's own files share: errors and times as the tables hold
// them, and the PostgreSQL locks that order the stations' writing.

inline QString ErrorOf(const QSqlQuery& query)
{
    return query.lastError().text().trimmed();
}

inline QString TimeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// PostgreSQL's advisory locks (transaction-long), keyed by these numbers
// (any constant nobody else uses on the journal's database):
// - the schema is made or upgraded by one station at a time;
constexpr qint64 kSchemaLock = 0x7461766B61000001;
// - a run being written holds this one shared, from choosing its templates
//   until it ends; pruning takes it alone before it removes templates, so
//   that it sees every label that refers to one.
constexpr qint64 kTemplatesLock = 0x7461766B61000002;
