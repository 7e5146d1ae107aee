#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// Rows written in bulk through the database's own interface, on the
// connection (and inside the transaction) Qt's driver holds: Qt's binding
// costs more per row than the database's writing does.
struct TBulkRow
{
    qint64 Numbers[6];
    QByteArray Text; // UTF-8
};
// Gives the next row; false when there is none.
using TBulkSource = std::function<bool(TBulkRow&)>;

// SQLite: one prepared statement, stepped per row. The insert names its
// seven columns, the numbers first, with "?" placeholders.
bool SqliteBulkInsert(const QVariant& driverHandle, const QByteArray& insert, const TBulkSource& rows, QString* error);
// PostgreSQL: COPY ... FROM STDIN with the same seven columns.
bool PostgresBulkCopy(const QVariant& driverHandle, const QByteArray& copy, const TBulkSource& rows, QString* error);
