/*
 * Writes rows in bulk through SQLite's and libpq's own calls, using the native handle that Qt's
 * driver holds in a QVariant. Both functions pull rows from the source until it returns false or a
 * write fails. SQLite binds six integers and one text to a single prepared statement for each row.
 * PostgreSQL starts the given COPY, streams the rows in COPY's text format in chunks, ends the
 * copy and reads every result.
 */
#include "bulk_insert.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// The QVariant's type name must match exactly before its data is read as a stored pointer. An
// invalid variant or any other type gives nullptr.
template <typename THandle>
THandle* HandleOf(const QVariant& handle, const char* typeName)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<THandle* const*>(handle.data());
}

// A text field of COPY's text format: backslash, tab and line ends escaped.
void AppendCopyText(QByteArray& out, const QByteArray& text)
{
    // For example, a tab inside the text becomes a backslash followed by t, so it cannot be read
    // as a column separator. Every other byte, UTF-8 included, passes unchanged.
    for (char ch : text) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
}

} // namespace

bool SqliteBulkInsert(const QVariant& driverHandle, const QByteArray& insert, const TBulkSource& rows, QString* error)
{
    sqlite3* database = HandleOf<sqlite3>(driverHandle, "sqlite3*");
    if (!database) {
        if (error)
            *error = QStringLiteral("no SQLite connection");
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    // The statement's length is passed explicitly, so the text does not rely on a terminating
    // zero.
    if (sqlite3_prepare_v2(database, insert.constData(), static_cast<int>(insert.size()), &statement, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(database));
        return false;
    }
    TBulkRow row;
    bool ok = true;
    // One row object is reused for every row and refilled by the source. The loop stops after the
    // first failed step without asking for more rows.
    while (ok && rows(row)) {
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_int64(statement, i + 1, row.Numbers[i]);
        // SQLITE_STATIC lets SQLite use row.Text's bytes without copying them. This works because
        // the step runs before the source refills the row.
        sqlite3_bind_text(statement, 7, row.Text.constData(), static_cast<int>(row.Text.size()), SQLITE_STATIC);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        // Resetting makes the statement ready to step again; the next row's values overwrite all
        // seven bindings.
        sqlite3_reset(statement);
    }
    if (!ok && error)
        *error = QString::fromUtf8(sqlite3_errmsg(database));
    sqlite3_finalize(statement);
    return ok;
}

bool PostgresBulkCopy(const QVariant& driverHandle, const QByteArray& copy, const TBulkSource& rows, QString* error)
{
    // Qt names the type by libpq's struct.
    PGconn* connection = HandleOf<PGconn>(driverHandle, "pg_conn*");
    if (!connection)
        connection = HandleOf<PGconn>(driverHandle, "PGconn*");
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!connection)
        return fail(QStringLiteral("no PostgreSQL connection"));
    PGresult* started = PQexec(connection, copy.constData());
    // Only PGRES_COPY_IN means the server is waiting for data. Any other status ends here with the
    // connection's message.
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        return fail(QString::fromUtf8(PQerrorMessage(connection)).trimmed());
    // Sent a megabyte at a time.
    QByteArray buffer;
    buffer.reserve(1 << 20);
    TBulkRow row;
    bool sent = true;
    while (sent && rows(row)) {
        for (int i = 0; i < 6; ++i) {
            buffer += QByteArray::number(row.Numbers[i]);
            buffer += '\t';
        }
        AppendCopyText(buffer, row.Text);
        buffer += '\n';
        // Once 1 048 576 bytes or more have built up, they are sent and the buffer is emptied.
        // Whatever remains is sent after the loop.
        if (buffer.size() >= (1 << 20)) {
            sent = PQputCopyData(connection, buffer.constData(), static_cast<int>(buffer.size())) == 1;
            buffer.clear();
        }
    }
    if (sent && !buffer.isEmpty())
        sent = PQputCopyData(connection, buffer.constData(), static_cast<int>(buffer.size())) == 1;
    // Passing a message to PQputCopyEnd makes the server abandon the copy, so a failed send
    // commits none of its rows.
    const bool ended = PQputCopyEnd(connection, sent ? nullptr : "the journal's rows could not be sent") == 1;
    bool ok = sent && ended;
    // Every pending result is read until null so the connection is free for its next command. Any
    // status other than PGRES_COMMAND_OK makes the whole call fail.
    while (PGresult* result = PQgetResult(connection)) {
        ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    // On success the error text is left as it is. On failure it receives the connection's last
    // message, trimmed of its line end.
    return ok || fail(QString::fromUtf8(PQerrorMessage(connection)).trimmed());
}
